// The UI feedback sounds, on the silent audio back end with the game's own clips.

#include "game/settings/sound_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_source_component.h"
#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "game/register_types.h"
#include "game/settings/game_settings.h"

using Vantrel::GameSettings;
using Vantrel::SoundManager;

namespace {

// Each test gets its own store, context and runtime, but the audio device is one shared instance,
// so it is opened and closed around every test.
struct Sounds : ::testing::Test {
  // The store and content go into the context before the manager is created. No frame is run here,
  // so each test decides whether the manager's channels exist yet.
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    context.setStore(store.get());
    context.setContent(&library);
    engine::AudioDevice::instance().open(true);
    rt.addSystem(&audio);
    manager = &rt.createObject("Sounds").addComponent<SoundManager>();
  }
  void TearDown() override { engine::AudioDevice::instance().close(); }
  // Seconds the settings' click lasts.
  float clickLength() {
    // Measured from the shipped clip, so the timings below follow it if the clip is replaced.
    return engine::AudioDevice::instance().clipLength(engine::AudioSourceComponent::resolveClip(
        context, GameSettings::getButtonClickSound(context), "test"));
  }
  // Counts across the whole device, not just this fixture's manager.
  int playing() const { return engine::AudioDevice::instance().playingSoundCount(); }

  // Declaration order matters: the library is built from the registry and the runtime from the
  // context, and the runtime is destroyed before the audio system and context it uses.
  engine::Registry registry = gameTypes();
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  engine::Context context;
  engine::AudioUpdateSystem audio;
  engine::Runtime rt{context};

  static engine::Registry gameTypes() {
    engine::Registry r;
    game::registerTypes(r);
    return r;
  }
  SoundManager* manager = nullptr;
};

TEST_F(Sounds, TheLastCreatedIsTheInstanceAndItsChannelsAreMadeOnTheFirstFrame) {
  // Created after the fixture's own manager, so it takes over Instance; the first one still gets
  // its channels.
  SoundManager& second = rt.createObject("More Sounds").addComponent<SoundManager>();
  EXPECT_EQ(SoundManager::Instance.get(), &second);
  EXPECT_FALSE(manager->buttonClickAudioSource);
  rt.tick(0.02f);
  ASSERT_TRUE(manager->buttonClickAudioSource && manager->eventAudioSource);
  EXPECT_NE(manager->buttonClickAudioSource.get(), manager->eventAudioSource.get());
  EXPECT_EQ(manager->buttonClickAudioSource->clip.name, "button_click");
  EXPECT_FALSE(manager->buttonClickAudioSource->playOnStart);
  EXPECT_FALSE(manager->eventAudioSource->loop);
  // The event channel has no clip of its own, as PlayClip is handed one with each call.
  EXPECT_TRUE(manager->eventAudioSource->clip.empty());
  EXPECT_EQ(playing(), 0) << "nothing sounds until asked";
}

// With a click of length L, the second starts at 0.5 L. At 1.25 L the first would be over, but the
// second is only 0.75 L in; at 1.75 L it has passed its end at 1.5 L.
TEST_F(Sounds, ASecondClickRestartsTheSoundInsteadOfLayeringIt) {
  rt.tick(0.02f);
  const float length = clickLength();
  ASSERT_GT(length, 0.f);
  manager->playButtonClickSound();
  rt.tick(length * 0.5f);
  manager->playButtonClickSound();
  EXPECT_EQ(playing(), 1) << "the first click is cut off";
  rt.tick(length * 0.75f);
  EXPECT_TRUE(manager->buttonClickAudioSource->isPlaying())
      << "the first would have ended; the second goes on";
  rt.tick(length * 0.5f);
  EXPECT_FALSE(manager->buttonClickAudioSource->isPlaying());
}

// No frame runs between the calls, so no sound ends by itself: one event and one restarted click
// make two, and another event makes three.
TEST_F(Sounds, AnEventSoundAndAClickAreBothHeardOnSeparateChannels) {
  rt.tick(0.02f);
  manager->PlayClip(GameSettings::getSuccessfulEventSound(context));
  manager->playButtonClickSound();
  manager->playButtonClickSound();
  EXPECT_TRUE(manager->eventAudioSource->isPlaying()) << "clicks never cut an event sound";
  EXPECT_TRUE(manager->buttonClickAudioSource->isPlaying());
  EXPECT_EQ(playing(), 2);
  manager->PlayClip(GameSettings::getUnSuccessfulEventSound(context));
  EXPECT_EQ(playing(), 3) << "event sounds overlap";
}

TEST_F(Sounds, ASoundAskedForBeforeTheManagersFirstFrameStillPlays) {
  // No frame has run, so this call has to make the event channel itself, and the first frame must
  // not replace it and cut the sound.
  manager->PlayClip(GameSettings::getSuccessfulEventSound(context));
  EXPECT_EQ(playing(), 1);
  rt.tick(0.02f);
  EXPECT_TRUE(manager->eventAudioSource->isPlaying()) << "the first frame keeps the channels already made";
}

TEST_F(Sounds, WithoutClipsInTheSettingsNothingIsHeardAndNothingReported) {
  // Another game, whose content folder has no settings.
  engine::ContentLibrary empty(std::filesystem::temp_directory_path() / "tractor-no-content", registry);
  engine::Context bare;
  bare.setContent(&empty);
  engine::Runtime other(bare);
  // The fixture's audio system serves this second runtime too, and both play on the same device,
  // so playing() covers it.
  other.addSystem(&audio);
  SoundManager& quiet = other.createObject("Sounds").addComponent<SoundManager>();
  other.tick(0.02f);
  // Capturing starts after the first frame, so only what the two requests and the settings lookup
  // log is counted.
  engine::LogCapture log;
  quiet.playButtonClickSound();
  quiet.PlayClip(GameSettings::getSuccessfulEventSound(bare));
  EXPECT_EQ(playing(), 0);
  EXPECT_TRUE(log.entries().empty());
}

}  // namespace
