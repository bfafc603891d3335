// The audio source component on scene objects, on the silent back end, with the game's own sounds.

#include "engine/audio/audio_source_component.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/music_track.h"
#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"

namespace engine {
namespace {

constexpr float kStep = 0.02f;  // seconds per frame

struct Sources : ::testing::Test {
  void SetUp() override {
    LogOutput::setEcho(false);
    registerAudioTypes(registry);
    // The device is a single instance shared by the whole process, so each test opens it here and
    // closes it in TearDown.
    AudioDevice::instance().open(true);
    context.setContent(&library);
    rt.addSystem(&audio);
  }
  void TearDown() override {
    // Volumes live in the shared device and would carry over into the next test. The fixture's
    // members are destroyed after TearDown, so the sources go away with the device already closed.
    AudioDevice::instance().setListenerVolume(1.f);
    AudioDevice::instance().setGroupVolume(SoundGroup::Vehicles, 1.f);
    AudioDevice::instance().close();
  }
  // The fields are set after the component is added but before a tick, in time for playOnStart,
  // which starts the clip in the first frame.
  AudioSourceComponent& make(const std::string& clip, bool loop, bool playOnStart) {
    SceneObject& o = rt.createObject("Speaker");
    AudioSourceComponent& s = o.addComponent<AudioSourceComponent>();
    s.clip.name = clip;
    s.loop = loop;
    s.playOnStart = playOnStart;
    return s;
  }
  void run(float seconds) {
    // Nothing sleeps here: sounds advance by the seconds handed to tick, so a 5 s case takes no 5
    // s. Adding 0.5 rounds to the nearest whole number of frames.
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) rt.tick(kStep);
  }
  Registry registry;
  Context context;
  ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  AudioUpdateSystem audio;
  // Declared last and so destroyed first, while the context, library and audio system it works
  // with still exist.
  Runtime rt{context};
};

struct PlayCase {
  const char* what;
  const char* clip;  // engine_hum lasts exactly 2 s
  bool loop;
  bool playOnStart;
  // Applied to the game clock, while the seconds below count unscaled time.
  float timeScale;
  float seconds;
  bool playing;
};

struct Playing : Sources, ::testing::WithParamInterface<PlayCase> {};

TEST_P(Playing, AfterSomeRealTime) {
  const PlayCase& c = GetParam();
  AudioSourceComponent& s = make(c.clip, c.loop, c.playOnStart);
  rt.clock().setTimeScale(c.timeScale);
  run(c.seconds);
  EXPECT_EQ(s.isPlaying(), c.playing) << c.what;
}

// The hum lasts 2 s, so 1.5 s is inside it and 2.5 s past its end. At a time scale of 0.01 those
// 2.5 s are 0.025 s of game time; the clip must be over all the same, which shows that sounds
// follow real time. The looping row covers two and a half passes.
INSTANTIATE_TEST_SUITE_P(
    Audio, Playing,
    ::testing::Values(
        PlayCase{"a clip plays from the first frame", "engine_hum", false, true, 1.f, 1.5f, true},
        PlayCase{"and ends with the clip", "engine_hum", false, true, 1.f, 2.5f, false},
        PlayCase{"a paused game does not stretch a sound", "engine_hum", false, true, 0.01f, 2.5f, false},
        PlayCase{"a looping clip goes on", "engine_hum", true, true, 1.f, 5.f, true},
        PlayCase{"play-on-start off stays quiet", "engine_hum", true, false, 1.f, 0.5f, false},
        PlayCase{"no clip plays nothing", "", false, true, 1.f, 0.1f, false},
        PlayCase{"a missing file plays nothing", "no_such_sound", false, true, 1.f, 0.1f, false}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(Sources, OneShotsOverlapTheMainClipAndStopEndsThemAll) {
  AudioSourceComponent& s = make("engine_hum", true, true);
  // Starts the main clip, which the count of 3 below includes along with the two one-shots.
  rt.tick(kStep);
  s.playOneShot(AudioClipRef{"success"});
  s.playOneShot(AudioClipRef{"success"});
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 3);
  run(1.5f);
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 1) << "the one-shots end, the loop goes on";
  // By now the loop is the one sound left for stop to end.
  s.stop();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, PlayRestartsTheMainClipAndDisablingStopsIt) {
  AudioSourceComponent& s = make("engine_hum", false, true);
  run(1.5f);
  s.play();
  // 3 s after the start. Without the restart the 2 s clip would have ended 0.5 s into this run.
  run(1.5f);
  EXPECT_TRUE(s.isPlaying()) << "the restart plays the whole 2 s again";
  s.object().setActive(false);
  // No tick lies between, so the sound must stop within setActive itself, and start again within
  // it below.
  EXPECT_FALSE(s.isPlaying());
  s.object().setActive(true);
  EXPECT_TRUE(s.isPlaying()) << "play-on-start plays again at every enabling";
}

TEST_F(Sources, AMissingFileIsReportedOnceNotAtEveryPlay) {
  LogCapture log;
  AudioSourceComponent& s = make("no_such_sound", false, false);
  for (int i = 0; i < 3; ++i) s.play();
  int lines = 0;
  // The comparison adds 0 or 1, so this counts the log lines that name the clip.
  for (const LogEntry& e : log.entries()) lines += e.text.find("no_such_sound") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(Sources, WithoutAContentLibraryTheSourceSaysSoAndStaysQuiet) {
  // Takes away the library SetUp installed, before the source tries to load its clip in the first
  // frame.
  context.setContent(nullptr);
  LogCapture log;
  AudioSourceComponent& s = make("success", false, true);
  rt.tick(kStep);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(log.contains("audio: Speaker: no content library to load the clip 'success' from"));
}

TEST_F(Sources, ContentSetsTheFieldsAndRejectsAVolumeAboveOne) {
  const char* scene = R"({"objects": [{"name": "Radio", "components": [
      {"type": "AudioSource", "clip": "success", "loop": true, "playOnStart": false, "volume": 0.25}]},
    {"name": "Loud", "components": [{"type": "AudioSource", "volume": 1.5}]}]})";
  std::vector<ContentError> errors;
  std::vector<std::shared_ptr<SceneObject>> roots;
  library.buildSceneFromText(&rt, "scenes/Radio.json", scene, roots, errors);
  // The one error comes from Loud. The roots are not adopted by the runtime, so this test looks at
  // fields and plays nothing.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].format().find("volume must lie within 0 and 1"), std::string::npos);
  auto* s = roots[0]->getComponent<AudioSourceComponent>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->clip.name, "success");
  EXPECT_TRUE(s->loop);
  EXPECT_FALSE(s->playOnStart);
  EXPECT_FLOAT_EQ(s->volume, 0.25f);
  // A component with a value out of range is left out, but its object stays in the list of roots.
  EXPECT_EQ(roots[1]->getComponent<AudioSourceComponent>(), nullptr);
}

// A scene file puts a source in the vehicle group; the group's volume then reaches its loop as it plays.
TEST_F(Sources, ContentPutsASourceInAGroupWhoseVolumeReachesItWhilePlaying) {
  const char* scene = R"({"objects": [
    {"name": "Engine", "components": [{"type": "AudioSource", "clip": "engine_hum", "loop": true,
                                       "volume": 0.5, "group": "Vehicles"}]},
    {"name": "Bell", "components": [{"type": "AudioSource", "clip": "engine_hum", "loop": true}]},
    {"name": "Horn", "components": [{"type": "AudioSource", "group": "Horns"}]}]})";
  std::vector<ContentError> errors;
  std::vector<std::shared_ptr<SceneObject>> roots;
  library.buildSceneFromText(&rt, "scenes/Yard.json", scene, roots, errors);
  // The one error is Horn's unknown group name; Engine and Bell must load beside it.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].format().find("Horns"), std::string::npos) << errors[0].format();
  ASSERT_GE(roots.size(), 2u);
  // Horn is left behind, so just the two good sources can play.
  rt.adopt({roots[0], roots[1]});
  auto* engine = roots[0]->getComponent<AudioSourceComponent>();
  auto* bell = roots[1]->getComponent<AudioSourceComponent>();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(engine->group, SoundGroup::Vehicles);
  EXPECT_EQ(bell->group, SoundGroup::Effects) << "sources are effects unless the content says otherwise";
  run(0.1f);
  // The scene says nothing of playOnStart, so this also relies on sources starting by themselves
  // unless told otherwise.
  ASSERT_TRUE(engine->isPlaying());
  EXPECT_EQ(engine->playingGroup(), SoundGroup::Vehicles);
  AudioDevice::instance().setGroupVolume(SoundGroup::Vehicles, 0.4f);
  // The source's own volume times its group's: 0.5 * 0.4 = 0.2. No tick has run since the change,
  // so it must reach a sound that is already playing.
  EXPECT_FLOAT_EQ(engine->audibleVolume(), 0.5f * 0.4f);
  // The bell belongs to the effects, whose volume is still 1, and must not follow the vehicles.
  EXPECT_FLOAT_EQ(bell->audibleVolume(), 1.f);
  // Moved to the effects while it plays, it follows their volume at once.
  engine->setGroup(SoundGroup::Effects);
  EXPECT_FLOAT_EQ(engine->audibleVolume(), 0.5f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

struct PlayOutCase {
  // Used as the test's name, so letters, digits and underscores only, and no two rows alike.
  const char* name;
  bool playOut;
  bool destroyed;  // the object is destroyed (its scene ends), else only deactivated
  bool heard;      // the one-shot goes on after it
};
// Must stand in the same namespace as the type for GoogleTest to find it; without it a failure
// prints the struct's raw bytes.
void PrintTo(const PlayOutCase& c, std::ostream* os) { *os << c.name; }

struct PlayOut : Sources, ::testing::WithParamInterface<PlayOutCase> {};

// A click on a button that changes the screen: the one-shot starts, then its object goes.
TEST_P(PlayOut, AOneShotPlaysToItsEndOnlyWhenItsSourceSaysSo) {
  const PlayOutCase& c = GetParam();
  // The empty clip means there is no main sound, so the device's count below is the one-shot's
  // alone.
  AudioSourceComponent& s = make("", false, false);
  s.playOut = c.playOut;
  run(kStep);
  s.playOneShot(AudioClipRef{"success"});  // about a second long
  run(0.1f);
  ASSERT_TRUE(s.isPlaying());
  // Taken while the source is still there. Once the object is destroyed neither reference may be
  // used, so the later checks ask the device and the static count instead.
  SceneObject& o = s.object();
  if (c.destroyed)
    rt.destroy(&o);
  else
    o.setActive(false);
  run(kStep);
  EXPECT_EQ(AudioDevice::instance().playingSoundCount() > 0, c.heard);
  // Counts the one-shots that go on without their source. One that was cut short must not be
  // counted, so the expected number follows the row's heard flag.
  EXPECT_EQ(AudioSourceComponent::playingOut(context), c.heard ? 1 : 0);
  // It still ends when the clip does.
  run(1.2f);
  // About 1.3 s after the start, longer than the clip, so a sound left playing for good would show
  // here.
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 0);
  EXPECT_EQ(AudioSourceComponent::playingOut(context), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayOut,
                         ::testing::Values(PlayOutCase{"cut_when_destroyed", false, true, false},
                                           PlayOutCase{"cut_when_deactivated", false, false, false},
                                           PlayOutCase{"plays_out_when_destroyed", true, true, true},
                                           PlayOutCase{"plays_out_when_deactivated", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Music : Sources {
  SceneObject& track(const std::string& clip) {
    SceneObject& o = rt.createObject("Music " + clip);
    MusicTrack& m = o.addComponent<MusicTrack>();
    m.clip.name = clip;
    // With a fade of one second, the seconds run in a test read directly as the share of the fade
    // that is done.
    m.fadeSeconds = 1.f;
    // The object is returned, not the component, because tests end a track by destroying the
    // object that carries it.
    return o;
  }
};

TEST_F(Music, ANewScenesTrackCrossfadesInAndTheSameTrackPlaysOnUndisturbed) {
  SceneObject& menu = track("music_menu");
  // Longer than the fade, so the track has reached its full level.
  run(1.2f);
  EXPECT_EQ(MusicTrack::nowPlaying(context), "music_menu");
  EXPECT_FLOAT_EQ(MusicTrack::levelOf(context, "music_menu"), 1.f);
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 1);
  // The next scene: the menu's track goes with its scene, the drive's comes in.
  rt.destroy(&menu);
  SceneObject& drive = track("music_drive");
  // Half of the one-second fade. The bounds from 0.2 to 0.8 tell a fade from a cut without fixing
  // the shape of its curve.
  run(0.5f);
  EXPECT_EQ(MusicTrack::nowPlaying(context), "music_drive");
  // The menu's object is gone, so its level is asked for by clip name; the fading sound must
  // outlive the component that started it.
  const float menuMid = MusicTrack::levelOf(context, "music_menu");
  const float driveMid = MusicTrack::levelOf(context, "music_drive");
  EXPECT_GT(menuMid, 0.2f) << "cut instead of faded";
  EXPECT_LT(menuMid, 0.8f);
  EXPECT_GT(driveMid, 0.2f);
  EXPECT_LT(driveMid, 0.8f);
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 2) << "both sound during the crossfade";
  // 1.3 s since the change, past the end of the fade. The old track must then be gone and not
  // merely silent, hence the count of one sound.
  run(0.8f);
  EXPECT_EQ(MusicTrack::levelOf(context, "music_menu"), 0.f);
  EXPECT_FLOAT_EQ(MusicTrack::levelOf(context, "music_drive"), 1.f);
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 1) << "the faded track still plays";
  // A restart of the level: the same track, which goes on at full level.
  rt.destroy(&drive);
  // The old track goes and the new one arrives between two ticks, so no frame passes without a
  // track that wants this clip.
  track("music_drive");
  run(kStep);
  // A track started afresh would stand at about 0.02 after one frame of a one-second fade, so full
  // level shows that the old sound went on. The count below rules out a second copy of it.
  EXPECT_FLOAT_EQ(MusicTrack::levelOf(context, "music_drive"), 1.f);
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 1);
}

TEST_F(Music, AScenesTrackOfNothingFadesTheMusicOut) {
  track("music_menu");
  run(1.2f);
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 1);
  // The menu's track is still in place here, so the newer track must win even though its clip is
  // empty. Empty thus means silence, not "leave the music as it is".
  track("");
  run(0.5f);
  EXPECT_GT(MusicTrack::levelOf(context, "music_menu"), 0.f) << "cut instead of faded";
  // 1.2 s in all, past the one-second fade, so the sound must have ended and no longer be named as
  // playing.
  run(0.7f);
  EXPECT_EQ(MusicTrack::nowPlaying(context), "");
  EXPECT_EQ(AudioDevice::instance().playingSoundCount(), 0);
}

}  // namespace
}  // namespace engine
