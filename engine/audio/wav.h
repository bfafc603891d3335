#pragma once
// Reading the header of a WAV file: what the sound is made of and how long it
// plays. The mixer decodes the samples itself; the silent back end needs only
// the length, and tools and tests use the data position to read samples.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace engine {

/// What a WAV header says about its sound.
struct WavInfo {
  /// 1 = integer PCM, 3 = float, 0xFFFE = extensible.
  int format = 0;
  int channels = 0;
  /// Frames per second, e.g. 44100.
  int sampleRate = 0;
  int bitsPerSample = 0;
  /// Bytes per frame (all channels of one sample instant).
  int blockAlign = 0;
  /// Whole frames present in the file (a truncated data chunk counts what is there).
  std::uint32_t frames = 0;
  /// Byte offset of the first sample from the start of the file.
  std::uint64_t dataOffset = 0;

  /// Playing time in seconds.
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

/// Reads a WAV header from a stream positioned at the file's start. On failure returns
/// nothing and, if `why` is given, a short reason ("no RIFF header", "no data chunk"...).
std::optional<WavInfo> readWavInfo(std::istream& in, std::string* why = nullptr);

/// Reads the header of the WAV file at `path`; as above, and "cannot open" for a missing file.
std::optional<WavInfo> readWavInfo(const std::string& path, std::string* why = nullptr);

}  // namespace engine
