// The silent back end: playing state follows the clock that update() advances.

#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log/log_output.h"
#include "tests/case_names.h"
#include "tests/engine/audio/test_wav.h"

namespace engine {
namespace {

// Drives the shared audio device in headless mode and checks what it reports about sounds, clips
// and volumes. The fixture opens the device and loads two short clips, a test starts them through
// AudioSource objects, and time moves when the test calls update(). Results are read back from the
// source or from the device. Because the tests share one device, the fixture puts its volumes back
// to full before and after a test.
constexpr float kFrame = 1.0f / 60.0f;

class HeadlessAudio : public testing::Test {
 protected:
  // The clips must be loaded after open(), and again for the next test, because close() in
  // TearDown turns their handles silent.
  void SetUp() override {
    LogOutput::setEcho(false);
    device().open(true);
    device().setListenerVolume(1.0f);
    resetPlayerVolumes();
    halfSecond_ = device().loadClip(test::writeSilentWav("half_second.wav", 0.5));
    quarterSecond_ = device().loadClip(test::writeSilentWav("quarter_second.wav", 0.25));
  }
  void TearDown() override {
    resetPlayerVolumes();
    device().close();
    LogOutput::setEcho(true);
  }

  static AudioDevice& device() { return AudioDevice::instance(); }
  // The device outlives each test, and the options' volumes with it.
  static void resetPlayerVolumes() {
    device().setMasterVolume(1.0f);
    device().setMuted(false);
    device().setGroupVolume(SoundGroup::Effects, 1.0f);
    device().setGroupVolume(SoundGroup::Vehicles, 1.0f);
  }
  // Steps the clock frame by frame, frames / 60 seconds in total: run(30) is half a second, the
  // length of the longer clip.
  static void run(int frames) {
    for (int i = 0; i < frames; ++i) device().update(kFrame);
  }

  ClipHandle halfSecond_;
  ClipHandle quarterSecond_;
};

TEST_F(HeadlessAudio, OpeningHeadlessLogsOneLine) {
  // The capture starts after SetUp has already opened the device, so the one entry comes from this
  // second open().
  LogCapture log;
  device().open(true);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].text.find("running silent"), std::string::npos);
  EXPECT_TRUE(device().isHeadless());
}

TEST_F(HeadlessAudio, OneShotPlaysExactlyItsLength) {
  AudioSource source;
  source.playOneShot(halfSecond_);
  EXPECT_TRUE(source.isPlaying());
  // 0.02f is a shade under 0.02, so 25 steps sum to a shade under 0.5 s: the clip must
  // still end on the 25th step rather than linger a frame.
  for (int i = 0; i < 24; ++i) device().update(0.02f);
  EXPECT_TRUE(source.isPlaying());
  device().update(0.02f);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(HeadlessAudio, PlayRestartsTheMainClip) {
  AudioSource source;
  source.setClip(halfSecond_);
  source.play();
  run(24);  // 0.4 s in
  source.play();
  run(24);  // 0.8 s since the first start, 0.4 s since the restart
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(device().playingSoundCount(), 1) << "a restart replaces the main clip, it does not add one";
  // Six more frames make 30 since the restart, which is the clip's whole 0.5 s.
  run(6);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(HeadlessAudio, OneShotsOnOneSourceOverlap) {
  AudioSource source;
  source.playOneShot(halfSecond_);
  run(15);  // 0.25 s
  source.playOneShot(halfSecond_);
  // The first sound covers frames 0 to 30 and the second 15 to 45, so two play now, one after
  // frame 30 and none after frame 45. The source reads as playing while either one lasts.
  EXPECT_EQ(device().playingSoundCount(), 2);
  run(15);  // the first has ended, the second is halfway
  EXPECT_EQ(device().playingSoundCount(), 1);
  EXPECT_TRUE(source.isPlaying());
  run(15);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(HeadlessAudio, StopEndsTheMainClipAndEveryOneShot) {
  AudioSource source;
  AudioSource other;
  source.setClip(halfSecond_);
  source.play();
  source.playOneShot(halfSecond_);
  source.playOneShot(quarterSecond_);
  other.playOneShot(halfSecond_);
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(other.isPlaying()) << "stopping one source must leave the others alone";
  EXPECT_EQ(device().playingSoundCount(), 1);
}

TEST_F(HeadlessAudio, LoopingClipPlaysPastItsLengthUntilStopped) {
  AudioSource source;
  source.setClip(quarterSecond_);
  source.setLoop(true);
  source.play();
  run(600);  // ten seconds, forty times the clip
  EXPECT_TRUE(source.isPlaying());
  source.stop();
  EXPECT_FALSE(source.isPlaying());
}

// The one-shot ignores the source's loop flag, which applies to the main clip. Sixteen frames are
// about 0.267 s, one frame past the 0.25 s clip.
TEST_F(HeadlessAudio, OneShotsNeverLoopEvenOnALoopingSource) {
  AudioSource source;
  source.setLoop(true);
  source.playOneShot(quarterSecond_);
  run(16);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(HeadlessAudio, DestroyingASourceStopsWhatItPlays) {
  {
    AudioSource source;
    source.setLoop(true);
    source.setClip(halfSecond_);
    source.play();
    source.playOneShot(halfSecond_);
    // The main clip and the one-shot count separately, and the destructor has to end both: the
    // looping one would otherwise play on with no source left to stop it.
    EXPECT_EQ(device().playingSoundCount(), 2);
  }
  EXPECT_EQ(device().playingSoundCount(), 0);
  // The freed slot is handed out again, fresh.
  AudioSource reused;
  EXPECT_FALSE(reused.isPlaying());
  EXPECT_FALSE(reused.loop());
  EXPECT_TRUE(reused.clip().isSilent());
}

// Moving hands the playing sound over to second. If first kept its hold on it, the stop() below
// would silence second too.
TEST_F(HeadlessAudio, MovedSourceKeepsPlayingAndTheOldOneIsInert) {
  AudioSource first;
  first.playOneShot(halfSecond_);
  AudioSource second(std::move(first));
  EXPECT_TRUE(second.isPlaying());
  first.stop();  // NOLINT(bugprone-use-after-move): a moved-from source must be harmless
  EXPECT_FALSE(first.isPlaying());
  EXPECT_TRUE(second.isPlaying());
}

TEST_F(HeadlessAudio, BadStepsDoNotRunTheClock) {
  AudioSource source;
  source.playOneShot(halfSecond_);
  // Neither a negative step nor a NaN may reach the clock: a sum with NaN stays NaN, and no end
  // time could be compared with it afterwards.
  device().update(-5.0f);
  device().update(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(source.isPlaying());
}

struct VolumeCase {
  float set;
  float expected;
};

// WithParamInterface adds just the parameter, since HeadlessAudio already brings in testing::Test;
// TestWithParam would bring in a second one.
class ListenerVolume : public HeadlessAudio, public testing::WithParamInterface<VolumeCase> {};

// The sources exist before the listener's volume changes, so the new value has to reach them. With
// 0.25 set, loud is heard at 0.25 and quiet at 0.5 * 0.25 = 0.125.
TEST_P(ListenerVolume, IsClampedAndScalesEverySource) {
  AudioSource loud;
  AudioSource quiet;
  quiet.setVolume(0.5f);
  device().setListenerVolume(GetParam().set);
  EXPECT_FLOAT_EQ(device().listenerVolume(), GetParam().expected);
  EXPECT_FLOAT_EQ(loud.audibleVolume(), GetParam().expected);
  EXPECT_FLOAT_EQ(quiet.audibleVolume(), 0.5f * GetParam().expected);
}

// Values outside 0..1 land on the nearest end, -1 on 0 and 3 on 1. NaN fails every ordered
// comparison, so it needs a case of its own and comes out as 0.
INSTANTIATE_TEST_SUITE_P(Values, ListenerVolume,
                         testing::Values(VolumeCase{0.0f, 0.0f}, VolumeCase{0.25f, 0.25f},
                                         VolumeCase{1.0f, 1.0f}, VolumeCase{-1.0f, 0.0f},
                                         VolumeCase{3.0f, 1.0f},
                                         VolumeCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}),
                         [](const auto& info) { return case_names::join("set", info.param.set); });

// ---- the options' volumes ----

struct MixCase {
  const char* name;
  SoundGroup group;
  // The cases below fill these by position, so swapping two of them still compiles.
  float source, effects, vehicles, master, listener;
  bool muted;
  // The expected product: source * own group * master * listener, with the group and master
  // clamped to 0..1, or 0 when muted.
  float audible;
};

class VolumeMix : public HeadlessAudio, public testing::WithParamInterface<MixCase> {};

// The volumes multiply for a sound already playing, set in any order after it started.
TEST_P(VolumeMix, MultipliesForASoundAlreadyPlaying) {
  const MixCase& c = GetParam();
  AudioSource source;
  source.setGroup(c.group);
  source.setLoop(true);
  source.setClip(halfSecond_);
  source.play();
  ASSERT_FLOAT_EQ(source.audibleVolume(), 1.0f);
  source.setVolume(c.source);
  device().setGroupVolume(SoundGroup::Effects, c.effects);
  device().setGroupVolume(SoundGroup::Vehicles, c.vehicles);
  device().setMasterVolume(c.master);
  device().setListenerVolume(c.listener);
  device().setMuted(c.muted);
  run(3);
  EXPECT_TRUE(source.isPlaying()) << "no volume stops a sound";
  EXPECT_NEAR(source.audibleVolume(), c.audible, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, VolumeMix,
    testing::Values(
        MixCase{"all_full", SoundGroup::Effects, 1, 1, 1, 1, 1, false, 1},
        MixCase{"effect_follows_its_group", SoundGroup::Effects, 0.5f, 0.5f, 0.1f, 1, 1, false, 0.25f},
        MixCase{"vehicle_follows_its_group", SoundGroup::Vehicles, 0.5f, 0.1f, 0.5f, 1, 1, false, 0.25f},
        MixCase{"master_over_group", SoundGroup::Vehicles, 1, 1, 0.5f, 0.5f, 1, false, 0.25f},
        MixCase{"master_and_listener_both", SoundGroup::Effects, 0.8f, 1, 1, 0.5f, 0.5f, false, 0.2f},
        MixCase{"group_off_silences_only_it", SoundGroup::Effects, 1, 0, 1, 1, 1, false, 0},
        MixCase{"muted", SoundGroup::Vehicles, 1, 1, 1, 1, 1, true, 0},
        MixCase{"master_clamped_above_one", SoundGroup::Effects, 0.5f, 1, 1, 4, 1, false, 0.5f},
        MixCase{"group_clamped_below_zero", SoundGroup::Vehicles, 1, 1, -2, 1, 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessAudio, TheGroupVolumeReachesOnlyItsOwnSourcesAndFollowsAMove) {
  AudioSource engine;
  engine.setGroup(SoundGroup::Vehicles);
  AudioSource knock;
  EXPECT_EQ(knock.group(), SoundGroup::Effects) << "sources start as effects";
  engine.playOneShot(halfSecond_);
  knock.playOneShot(halfSecond_);
  device().setGroupVolume(SoundGroup::Vehicles, 0.3f);
  EXPECT_FLOAT_EQ(engine.audibleVolume(), 0.3f);
  EXPECT_FLOAT_EQ(knock.audibleVolume(), 1.0f);
  // Changing the group of a sound already playing takes effect at once, with no update() between:
  // knock drops from 1.0 to 0.3.
  knock.setGroup(SoundGroup::Vehicles);
  EXPECT_FLOAT_EQ(knock.audibleVolume(), 0.3f);
  EXPECT_FLOAT_EQ(device().groupVolume(SoundGroup::Vehicles), 0.3f);
  EXPECT_FLOAT_EQ(device().groupVolume(SoundGroup::Effects), 1.0f);
}

TEST_F(HeadlessAudio, MutingKeepsEveryVolumeForUnmuting) {
  AudioSource source;
  source.setVolume(0.5f);
  source.setGroup(SoundGroup::Vehicles);
  source.playOneShot(halfSecond_);
  device().setMasterVolume(0.8f);
  device().setGroupVolume(SoundGroup::Vehicles, 0.5f);
  device().setMuted(true);
  EXPECT_TRUE(device().muted());
  EXPECT_FLOAT_EQ(source.audibleVolume(), 0.0f);
  // Volumes changed while muted are kept and heard after.
  device().setMasterVolume(0.4f);
  EXPECT_FLOAT_EQ(source.audibleVolume(), 0.0f);
  device().setMuted(false);
  EXPECT_FALSE(device().muted());
  EXPECT_FLOAT_EQ(device().masterVolume(), 0.4f);
  EXPECT_FLOAT_EQ(device().groupVolume(SoundGroup::Vehicles), 0.5f);
  EXPECT_FLOAT_EQ(source.volume(), 0.5f);
  // The master in the product is the 0.4 set under mute, not the earlier 0.8: 0.5 * 0.5 * 0.4 =
  // 0.1.
  EXPECT_FLOAT_EQ(source.audibleVolume(), 0.5f * 0.5f * 0.4f);
}

TEST_F(HeadlessAudio, AReusedSourceStartsAsAnEffect) {
  {
    AudioSource gone;
    gone.setGroup(SoundGroup::Vehicles);
  }
  // With vehicles at zero, a group left over from the destroyed source would make fresh inaudible
  // instead of full.
  device().setGroupVolume(SoundGroup::Vehicles, 0.0f);
  AudioSource fresh;
  EXPECT_EQ(fresh.group(), SoundGroup::Effects);
  EXPECT_FLOAT_EQ(fresh.audibleVolume(), 1.0f);
}

TEST_F(HeadlessAudio, SourceVolumeIsClamped) {
  AudioSource source;
  source.setVolume(1.5f);
  EXPECT_FLOAT_EQ(source.volume(), 1.0f);
  source.setVolume(-0.5f);
  EXPECT_FLOAT_EQ(source.volume(), 0.0f);
}

TEST_F(HeadlessAudio, ClipLengthComesFromTheFile) {
  EXPECT_FLOAT_EQ(device().clipLength(halfSecond_), 0.5f);
  EXPECT_FLOAT_EQ(device().clipLength(quarterSecond_), 0.25f);
}

TEST_F(HeadlessAudio, LoadingAPathTwiceGivesTheSameClip) {
  const std::string path = test::writeSilentWav("twice.wav", 0.1);
  EXPECT_EQ(device().loadClip(path), device().loadClip(path));
}

TEST_F(HeadlessAudio, ClosingTurnsOldClipsSilent) {
  device().close();
  EXPECT_EQ(device().clipLength(halfSecond_), 0.0f);
  // A clip loaded after closing must not be mistaken for the one freed.
  const ClipHandle fresh = device().loadClip(test::writeSilentWav("fresh.wav", 1.0));
  // If the freed handle were given out again, halfSecond_ would now play this one-second file.
  EXPECT_NE(fresh, halfSecond_);
  AudioSource source;
  source.playOneShot(halfSecond_);
  EXPECT_FALSE(source.isPlaying());
}

class BadClip : public HeadlessAudio, public testing::WithParamInterface<const char*> {};

// A missing or broken file logs one error naming it and gives the silent clip, which never
// reads as playing, not even for a frame.
TEST_P(BadClip, LogsOneErrorAndPlaysSilence) {
  const std::string name = GetParam();
  // missing.wav gets a path in the scratch directory with nothing written to it, while the other
  // two are written first. name is a std::string, so == compares the text, not pointers.
  const std::string path = name == "missing.wav"
                               ? (test::scratchDir() / name).string()
                               : test::writeFile(name, name == "empty.wav" ? "" : "not a wav");
  LogCapture log;
  const ClipHandle clip = device().loadClip(path);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].type, LogType::Error);
  EXPECT_NE(log.entries()[0].text.find(path), std::string::npos);
  EXPECT_TRUE(clip.isSilent());
  EXPECT_EQ(device().clipLength(clip), 0.0f);

  AudioSource source;
  source.setClip(clip);
  source.play();
  source.playOneShot(clip);
  EXPECT_FALSE(source.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Files, BadClip, testing::Values("missing.wav", "empty.wav", "garbage.wav"),
                         [](const auto& info) { return case_names::join(info.param); });

TEST_F(HeadlessAudio, ThousandsOfSourcesPlayIndependently) {
  std::vector<AudioSource> sources(2000);
  for (AudioSource& s : sources) s.playOneShot(quarterSecond_);
  EXPECT_EQ(device().playingSoundCount(), 2000);
  // Sixteen frames, one more than the 0.25 s clip needs, end all the sounds together.
  run(16);
  EXPECT_EQ(device().playingSoundCount(), 0);
}

}  // namespace
}  // namespace engine
