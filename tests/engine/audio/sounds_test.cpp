// The game's generated sounds in content/sounds (written by tools/make_sounds).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/wav.h"
#include "engine/log/log_output.h"

namespace engine {
namespace {

// Checks the wav files under content/sounds as they sit on disk, and one of them through the audio
// device too. soundPath turns a bare file name into a full path; readWavInfo then gives the
// header, and samplesOf uses that header to find and decode the samples for the tests on the loop
// seam and the quiet ends. samplesOf relies on the mono 16-bit layout that GameSound checks.
std::string soundPath(const std::string& name) {
  return std::string(TRACTOR_CONTENT_DIR) + "/sounds/" + name;
}

struct SoundCase {
  const char* file;
  double minSeconds;
  double maxSeconds;
};

class GameSound : public testing::TestWithParam<SoundCase> {};

TEST_P(GameSound, IsMono16BitAt44kAndAsLongAsItShouldBe) {
  std::string why;
  const std::optional<WavInfo> info = readWavInfo(soundPath(GetParam().file), &why);
  ASSERT_TRUE(info.has_value()) << why;
  EXPECT_EQ(info->format, 1);
  EXPECT_EQ(info->channels, 1);
  EXPECT_EQ(info->bitsPerSample, 16);
  EXPECT_EQ(info->sampleRate, 44100);
  EXPECT_GE(info->seconds(), GetParam().minSeconds);
  EXPECT_LE(info->seconds(), GetParam().maxSeconds);
}

// The bounds are inclusive, so engine_hum.wav with 2.0 twice must last exactly two seconds.
INSTANTIATE_TEST_SUITE_P(Content, GameSound,
                         testing::Values(SoundCase{"button_click.wav", 0.01, 0.1},
                                         SoundCase{"coin_tick.wav", 0.02, 0.12},
                                         SoundCase{"success.wav", 0.8, 1.2},
                                         SoundCase{"failure.wav", 0.8, 1.2},
                                         SoundCase{"engine_hum.wav", 2.0, 2.0}),
                         [](const testing::TestParamInfo<SoundCase>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(GameSounds, ClipLengthMatchesTheFile) {
  LogOutput::setEcho(false);
  AudioDevice::instance().open(true);
  EXPECT_FLOAT_EQ(
      AudioDevice::instance().clipLength(AudioDevice::instance().loadClip(soundPath("engine_hum.wav"))),
      2.0f);
  AudioDevice::instance().close();
  LogOutput::setEcho(true);
}

// Returns one int per frame, which fits mono files, or nothing when the header can't be read;
// callers check the size before indexing.
std::vector<int> samplesOf(const std::string& path) {
  const std::optional<WavInfo> info = readWavInfo(path);
  if (!info) return {};
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(info->dataOffset));
  std::vector<int> samples(info->frames);
  for (int& s : samples) {
    unsigned char b[2] = {0, 0};
    in.read(reinterpret_cast<char*>(b), 2);
    // Low byte first: FF FF makes 65535, which the cast to 16 bits turns into -1.
    s = static_cast<std::int16_t>(b[0] | b[1] << 8);
  }
  return samples;
}

// The hum loops under the tractor for minutes: the step from the last sample back to the
// first must be no bigger than steps inside the loop, or every loop clicks.
TEST(GameSounds, EngineHumLoopsWithoutAClick) {
  const std::vector<int> s = samplesOf(soundPath("engine_hum.wav"));
  ASSERT_GT(s.size(), 1000u);
  std::vector<int> steps;
  for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
  std::sort(steps.begin(), steps.end());
  // The 99th percentile, not the largest step, so a few stray jumps can't loosen the limit. Two
  // seconds give 88200 samples and 88199 steps, so the index is 87317.
  const int typicalStep = steps[steps.size() * 99 / 100];
  EXPECT_LE(std::abs(s.front() - s.back()), typicalStep);
}

// Sounds start and end near silence so they do not pop when played.
TEST(GameSounds, OneShotsStartAndEndQuietly) {
  for (const char* name : {"button_click.wav", "coin_tick.wav", "success.wav", "failure.wav"}) {
    const std::vector<int> s = samplesOf(soundPath(name));
    // front() and back() need at least one sample, and samplesOf returns none for an unreadable
    // file.
    ASSERT_FALSE(s.empty()) << name;
    EXPECT_LE(std::abs(s.front()), 1000) << name;
    EXPECT_LE(std::abs(s.back()), 1000) << name;
  }
}

}  // namespace
}  // namespace engine
