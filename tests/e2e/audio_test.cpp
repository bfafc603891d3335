// The game's sound, recorded: a windowed run on the offscreen video driver with SDL's `disk`
// audio driver writes what the mixer plays to a file. While the tractor drives, the engine must
// be heard, and no clip may clip the mix; and the menus play their music.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "run_tractor.h"

namespace {

std::vector<std::int16_t> readSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

double rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(AudioRecording, DrivingIsHeardAndNothingClips) {
  e2e::TempDir dir("tractor-audio");
  const std::filesystem::path raw = dir.path / "mix.raw";
  // No --headless: the sound device opens, and it is the disk driver.
  e2e::Result r = e2e::runTractor("--verbose --scene GamePlay --autoplay --seed 2 --data-dir " +
                                      dir.path.string() + " --fixed-dt 0.0166 --frames 420",
                                  "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 "
                                  "SDL_DISKAUDIOFILE=" +
                                      raw.string());
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("sound device open (disk)"), std::string::npos) << r.output;
  const std::vector<std::int16_t> s = readSamples(raw);
  ASSERT_GT(s.size(), 44100u) << "less than half a second recorded";
  // The last third: the objective is confirmed and the tractor drives.
  const double driving = rms(s, s.size() * 2 / 3, s.size());
  EXPECT_GT(driving, 300.0) << "the drive is (nearly) silent";
  int clipped = 0;
  for (std::int16_t v : s) clipped += v == 32767 || v == -32768;
  EXPECT_LT(clipped, static_cast<int>(s.size() / 1000)) << "the mix is too loud";
}

// The main menu on its own, recorded the same way: its music plays from the start.
TEST(AudioRecording, TheMenusHaveMusic) {
  e2e::TempDir dir("tractor-audio-menu");
  const std::filesystem::path raw = dir.path / "mix.raw";
  e2e::Result r = e2e::runTractor("--verbose --scene MainMenu --size 320x180 --data-dir " +
                                      dir.path.string() + " --fixed-dt 0.0166 --frames 240",
                                  "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 "
                                  "SDL_DISKAUDIOFILE=" +
                                      raw.string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::int16_t> s = readSamples(raw);
  ASSERT_GT(s.size(), 44100u) << "less than half a second recorded";
  // The disk driver writes ahead of the frames; by the last third the music has faded in.
  EXPECT_GT(rms(s, s.size() * 2 / 3, s.size()), 300.0) << "the menu is (nearly) silent";
}

}  // namespace
