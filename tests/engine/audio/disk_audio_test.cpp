// What the mixer really sends to the sound device, recorded by SDL's "disk" audio driver, which writes
// the device's samples to a file as a sound card would play them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/log/log_output.h"
#include "tests/engine/audio/test_wav.h"

namespace engine {
namespace {

// The mixer's output: 44.1 kHz, 16-bit, stereo.
constexpr std::uintmax_t kBytesPerSecond = 44100 * 2 * 2;

// A second of a 440 Hz sine at half of full scale, mono 16-bit 44.1 kHz.
std::string writeTone(const std::string& name) {
  test::WavLayout w;
  w.frames = 44100;
  std::string bytes = test::wavBytes(w);
  const std::size_t data = bytes.size() - w.frames * 2;
  for (std::uint32_t i = 0; i < w.frames; ++i) {
    const double sample = 0.5 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0);
    const auto value = static_cast<std::int16_t>(std::lround(sample * 32767.0));
    std::memcpy(&bytes[data + 2 * i], &value, 2);
  }
  return test::writeFile(name, bytes);
}

// Root mean square of the 16-bit samples between two byte offsets of the recording.
double rms(const std::vector<char>& recording, std::uintmax_t from, std::uintmax_t to) {
  double sum = 0.0;
  std::size_t count = 0;
  for (std::uintmax_t i = from & ~std::uintmax_t{1}; i + 1 < to && i + 1 < recording.size(); i += 2) {
    std::int16_t value = 0;
    std::memcpy(&value, &recording[i], 2);
    sum += static_cast<double>(value) * value;
    ++count;
  }
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// Waits until the recording holds at least `bytes`; false after ten seconds without.
bool waitForRecording(const std::filesystem::path& file, std::uintmax_t bytes) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code error;
  while (std::filesystem::file_size(file, error) < bytes || error) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(DiskAudio, TheRecordedLoudnessFallsWithTheMasterVolume) {
  LogOutput::setEcho(false);
  const std::filesystem::path file = test::scratchDir() / "recording.raw";
  std::filesystem::remove(file);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  AudioDevice& device = AudioDevice::instance();
  const bool opened = device.open(false);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!opened || std::strcmp(SDL_GetCurrentAudioDriver(), "disk") != 0) {
    device.close();
    GTEST_SKIP() << "this SDL has no disk audio driver";
  }
  device.setListenerVolume(1.0f);
  device.setMasterVolume(1.0f);
  AudioSource tone;
  tone.setClip(device.loadClip(writeTone("tone.wav")));
  tone.setLoop(true);
  tone.play();
  ASSERT_TRUE(tone.isPlaying());

  // A quarter of a second at full volume, then a quarter at a quarter of it.
  ASSERT_TRUE(waitForRecording(file, kBytesPerSecond / 4));
  const std::uintmax_t change = std::filesystem::file_size(file);
  device.setMasterVolume(0.25f);
  ASSERT_TRUE(waitForRecording(file, change + kBytesPerSecond / 4));
  device.close();
  device.setMasterVolume(1.0f);

  std::ifstream in(file, std::ios::binary);
  const std::vector<char> recording((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Buffers mixed before the change but written after it are skipped: a tenth of a second holds four.
  const double before = rms(recording, change - kBytesPerSecond / 10, change);
  const double after = rms(recording, change + kBytesPerSecond / 10, change + kBytesPerSecond / 4);
  // A sine of half of full scale has an RMS of 0.5 / sqrt(2) of 32767.
  EXPECT_NEAR(before, 0.5 / std::sqrt(2.0) * 32767.0, 1500.0);
  EXPECT_NEAR(after / before, 0.25, 0.03);
  LogOutput::setEcho(true);
}

}  // namespace
}  // namespace engine
