#pragma once
// Builds WAV files byte by byte for the audio tests, independently of the engine's reader.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace engine::test {

/// What to put in a hand-built WAV file.
struct WavLayout {
  int format = 1;
  int channels = 1;
  int sampleRate = 44100;
  int bitsPerSample = 16;
  std::uint32_t frames = 0;
  /// Put an odd-sized LIST chunk between fmt and data (readers must skip it and its pad byte).
  bool listChunk = false;
  /// Bytes the data chunk claims; by default exactly what is written.
  std::int64_t claimedDataBytes = -1;
};

inline void put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

/// The bytes of a WAV file laid out as asked, with silent samples.
inline std::string wavBytes(const WavLayout& w) {
  const int blockAlign = w.channels * w.bitsPerSample / 8;
  const std::uint32_t dataBytes = w.frames * static_cast<std::uint32_t>(blockAlign);
  std::string body = "WAVE";
  body += "fmt ";
  put(body, 16, 4);
  put(body, static_cast<std::uint32_t>(w.format), 2);
  put(body, static_cast<std::uint32_t>(w.channels), 2);
  put(body, static_cast<std::uint32_t>(w.sampleRate), 4);
  put(body, static_cast<std::uint32_t>(w.sampleRate * blockAlign), 4);
  put(body, static_cast<std::uint32_t>(blockAlign), 2);
  put(body, static_cast<std::uint32_t>(w.bitsPerSample), 2);
  if (w.listChunk) {
    body += "LIST";
    put(body, 5, 4);
    body += "INFOx";
    body.push_back('\0');  // pad to even length
  }
  body += "data";
  put(body, w.claimedDataBytes >= 0 ? static_cast<std::uint32_t>(w.claimedDataBytes) : dataBytes, 4);
  body.append(dataBytes, '\0');
  std::string file = "RIFF";
  put(file, static_cast<std::uint32_t>(body.size()), 4);
  return file + body;
}

/// A per-process scratch folder for test files.
inline std::filesystem::path scratchDir() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tractor_audio_tests_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

/// Writes raw bytes to a file in the scratch folder and returns its path.
inline std::string writeFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = scratchDir() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

/// Writes a silent mono 16-bit 44.1 kHz WAV lasting `seconds` and returns its path.
inline std::string writeSilentWav(const std::string& name, double seconds) {
  WavLayout w;
  w.frames = static_cast<std::uint32_t>(seconds * w.sampleRate + 0.5);
  return writeFile(name, wavBytes(w));
}

}  // namespace engine::test
