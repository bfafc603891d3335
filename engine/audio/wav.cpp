/*
 * Reads a WAV stream's header by walking its chunks, without loading or decoding samples. The path
 * overload opens the file and hands it to the stream overload, which checks the RIFF/WAVE tag and
 * then steps from chunk to chunk. The fmt chunk must come before the data chunk, because the frame
 * count is the data size divided by the block size found in fmt. Each failure leaves through
 * fail(), which gives an empty result and an optional reason.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Low byte first: FE FF gives 0xFE | 0xFF00 = 0xFFFE, which compares equal to kFormatExtensible
// because the result is an int and stays positive.
int le16(const unsigned char* p) { return p[0] | p[1] << 8; }

bool readBytes(std::istream& in, unsigned char* out, std::size_t n) {
  in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
  return static_cast<std::size_t>(in.gcount()) == n;
}

std::optional<WavInfo> fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

// Fills the format fields from a "fmt " chunk body; false if the format cannot play.
bool readFormat(const unsigned char* body, WavInfo& info) {
  info.format = le16(body);
  info.channels = le16(body + 2);
  info.sampleRate = static_cast<int>(le32(body + 4));
  info.blockAlign = le16(body + 12);
  info.bitsPerSample = le16(body + 14);
  const bool knownFormat =
      info.format == kFormatPcm || info.format == kFormatFloat || info.format == kFormatExtensible;
  // A rate above the int range turns negative in the cast and is refused here. A blockAlign of
  // zero must not get through, since readWavInfo divides by it.
  return knownFormat && info.channels > 0 && info.sampleRate > 0 && info.blockAlign > 0 &&
         info.bitsPerSample > 0;
}

}  // namespace

std::optional<WavInfo> readWavInfo(std::istream& in, std::string* why) {
  const std::streamoff start = in.tellg();
  in.seekg(0, std::ios::end);
  // The stream's end bounds the data chunk's claimed size further down.
  const std::streamoff end = in.tellg();
  in.seekg(start);

  std::array<unsigned char, 12> riff{};
  if (!readBytes(in, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    return fail(why, "no RIFF/WAVE header");
  }

  WavInfo info;
  bool haveFormat = false;
  std::array<unsigned char, 8> chunk{};
  while (readBytes(in, chunk.data(), chunk.size())) {
    const std::uint32_t size = le32(chunk.data() + 4);
    const std::streamoff bodyStart = in.tellg();
    if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
      std::array<unsigned char, 16> body{};
      if (size < body.size() || !readBytes(in, body.data(), body.size())) return fail(why, "short fmt chunk");
      if (!readFormat(body.data(), info)) return fail(why, "unsupported sample format");
      haveFormat = true;
    } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
      if (!haveFormat) return fail(why, "data chunk before fmt chunk");
      // A truncated file (or a streaming writer's placeholder size) holds fewer bytes than it claims.
      const std::uint64_t present = static_cast<std::uint64_t>(end - bodyStart);
      const std::uint64_t bytes = std::min<std::uint64_t>(size, present);
      // Division drops a partial last frame: with blockAlign 4, a claim of 1000 bytes and 402
      // present, this gives 100 frames.
      info.frames = static_cast<std::uint32_t>(bytes / static_cast<std::uint64_t>(info.blockAlign));
      info.dataOffset = static_cast<std::uint64_t>(bodyStart);
      return info;
    }
    // Chunks are padded to an even length.
    in.clear();
    // Seeks from the body's start, because a fmt body may be only partly read. A size of 5 moves 6
    // bytes on.
    in.seekg(bodyStart + static_cast<std::streamoff>(size) + (size & 1u));
    if (!in) break;
  }
  return fail(why, haveFormat ? "no data chunk" : "no fmt chunk");
}

std::optional<WavInfo> readWavInfo(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(why, "cannot open");
  return readWavInfo(in, why);
}

}  // namespace engine
