// The SDL_mixer back end, on SDL's dummy driver. The dummy driver plays in real time,
// so these tests use a long clip and check only what holds at once after each call.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/log/log_output.h"
#include "tests/engine/audio/test_wav.h"

namespace engine {
namespace {

class MixerAudio : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    LogOutput::setEcho(false);
    ASSERT_TRUE(device().open(false)) << "the dummy driver should always open";
    device().setListenerVolume(1.0f);
    resetPlayerVolumes();
    // Ten seconds: far longer than any test takes, so nothing ends on its own.
    long_ = device().loadClip(test::writeSilentWav("ten_seconds.wav", 10.0));
  }
  void TearDown() override {
    resetPlayerVolumes();
    device().close();
    LogOutput::setEcho(true);
  }

  static AudioDevice& device() { return AudioDevice::instance(); }
  static void resetPlayerVolumes() {
    device().setMasterVolume(1.0f);
    device().setMuted(false);
    device().setGroupVolume(SoundGroup::Effects, 1.0f);
    device().setGroupVolume(SoundGroup::Vehicles, 1.0f);
  }

  ClipHandle long_;
};

TEST_F(MixerAudio, PlaysAndStopsOnTheMixer) {
  ASSERT_FALSE(device().isHeadless());
  EXPECT_FLOAT_EQ(device().clipLength(long_), 10.0f);
  AudioSource source;
  source.setClip(long_);
  source.play();
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 1);
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudio, OneShotsOverlapOnSeparateChannelsAndStopTogether) {
  AudioSource source;
  source.playOneShot(long_);
  source.playOneShot(long_);
  EXPECT_EQ(Mix_Playing(-1), 2);
  source.stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(MixerAudio, MoreSoundsThanChannelsGrowTheMixer) {
  std::vector<AudioSource> sources(100);
  for (AudioSource& s : sources) s.playOneShot(long_);
  EXPECT_EQ(Mix_Playing(-1), 100);
  for (const AudioSource& s : sources) EXPECT_TRUE(s.isPlaying());
}

// A channel freed by one source and reused by another belongs to the new one: the old
// source must neither read it as its own nor stop it.
TEST_F(MixerAudio, AReusedChannelBelongsToItsNewSource) {
  AudioSource first;
  AudioSource second;
  first.playOneShot(long_);
  Mix_HaltChannel(-1);  // as if first's sound had ended
  second.playOneShot(long_);
  EXPECT_FALSE(first.isPlaying());
  first.stop();
  EXPECT_TRUE(second.isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(MixerAudio, VolumesReachTheMixerChannels) {
  AudioSource half;
  half.setVolume(0.5f);
  half.playOneShot(long_);
  AudioSource full;
  full.playOneShot(long_);
  const auto playingVolumes = [] {
    std::vector<int> volumes;
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c) {
      if (Mix_Playing(c)) volumes.push_back(Mix_Volume(c, -1));
    }
    std::sort(volumes.begin(), volumes.end());
    return volumes;
  };
  EXPECT_EQ(playingVolumes(), (std::vector<int>{MIX_MAX_VOLUME / 2, MIX_MAX_VOLUME}));
  device().setListenerVolume(0.0f);
  EXPECT_EQ(playingVolumes(), (std::vector<int>{0, 0}));
  device().setListenerVolume(1.0f);
  half.setVolume(0.25f);
  EXPECT_EQ(playingVolumes(), (std::vector<int>{MIX_MAX_VOLUME / 4, MIX_MAX_VOLUME}));
}

// The options' volumes reach the channels of sounds that are already playing.
TEST_F(MixerAudio, GroupMasterAndMuteReachChannelsAlreadyPlaying) {
  AudioSource engine;
  engine.setGroup(SoundGroup::Vehicles);
  engine.setLoop(true);
  engine.setClip(long_);
  engine.play();
  AudioSource knock;
  knock.playOneShot(long_);
  const auto volumes = [] {
    std::vector<int> v;
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c) {
      if (Mix_Playing(c)) v.push_back(Mix_Volume(c, -1));
    }
    std::sort(v.begin(), v.end());
    return v;
  };
  device().setGroupVolume(SoundGroup::Vehicles, 0.5f);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME / 2, MIX_MAX_VOLUME}));
  device().setMasterVolume(0.5f);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME / 4, MIX_MAX_VOLUME / 2}));
  device().setMuted(true);
  EXPECT_EQ(volumes(), (std::vector<int>{0, 0}));
  EXPECT_EQ(Mix_Playing(-1), 2) << "muting silences without stopping";
  device().setMuted(false);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME / 4, MIX_MAX_VOLUME / 2}));
  // A sound started under the volumes starts at them.
  AudioSource late;
  late.setGroup(SoundGroup::Vehicles);
  late.playOneShot(long_);
  EXPECT_EQ(volumes(), (std::vector<int>{MIX_MAX_VOLUME / 4, MIX_MAX_VOLUME / 4, MIX_MAX_VOLUME / 2}));
}

TEST_F(MixerAudio, MissingFileIsASilentClipHereToo) {
  LogCapture log;
  const ClipHandle clip = device().loadClip((test::scratchDir() / "nowhere.wav").string());
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(clip.isSilent());
  AudioSource source;
  source.playOneShot(clip);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
}  // namespace engine
