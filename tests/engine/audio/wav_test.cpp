/*
 * Feeds WAV files built in memory to readWavInfo and checks the frame count, length, format fields
 * and data offset it reports, or the reason it gives for refusing. Bytes flow from a WavLayout
 * through wavBytes into parse, which wraps them in a stream; only the last test uses the overload
 * that takes a path. Two tables drive the parameterised suites, one of readable layouts and one of
 * files to refuse, and the small layout helpers below build their entries. Single tests cover
 * truncation and offsets.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/engine/audio/test_wav.h"

namespace engine {
namespace {

using test::wavBytes;
using test::WavLayout;

std::optional<WavInfo> parse(const std::string& bytes, std::string* why = nullptr) {
  std::istringstream in(bytes);
  return readWavInfo(in, why);
}

// The name becomes part of the gtest case name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct LengthCase {
  const char* name;
  WavLayout layout;
  double seconds;
  std::uint32_t frames;
};

class WavLength : public testing::TestWithParam<LengthCase> {};

TEST_P(WavLength, FramesAndSecondsComeFromTheHeader) {
  const LengthCase& c = GetParam();
  const std::optional<WavInfo> info = parse(wavBytes(c.layout));
  // An assertion that stops the test is needed here, since the lines below dereference the
  // optional.
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->frames, c.frames);
  EXPECT_DOUBLE_EQ(info->seconds(), c.seconds);
  EXPECT_EQ(info->channels, c.layout.channels);
  EXPECT_EQ(info->sampleRate, c.layout.sampleRate);
}

// Leaves format at 1, so a case for another format sets that field itself.
WavLayout layout(int channels, int rate, int bits, std::uint32_t frames) {
  WavLayout w;
  w.channels = channels;
  w.sampleRate = rate;
  w.bitsPerSample = bits;
  w.frames = frames;
  return w;
}

WavLayout withList(WavLayout w) {
  w.listChunk = true;
  return w;
}

// Changes only the size written in the data header. The samples that follow still come from the
// frame count, so claim and content can disagree.
WavLayout claiming(WavLayout w, std::int64_t bytes) {
  w.claimedDataBytes = bytes;
  return w;
}

// Seconds are frames over sample rate: 11025 / 44100 = 0.25. The placeholder case claims
// 4294967295 bytes but holds 441 * 2 = 882, so it must still give 441 frames and 0.01 s.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WavLength,
    testing::Values(LengthCase{"MonoHalfSecond", layout(1, 44100, 16, 22050), 0.5, 22050},
                    // Stereo frames are twice as wide: the length must divide by the frame size, not 2 bytes.
                    LengthCase{"StereoQuarterSecond", layout(2, 44100, 16, 11025), 0.25, 11025},
                    LengthCase{"EightBitAt8k", layout(1, 8000, 8, 4000), 0.5, 4000},
                    LengthCase{"StereoFloatAt48k",
                               [] {
                                 auto w = layout(2, 48000, 32, 48000);
                                 w.format = 3;
                                 return w;
                               }(),
                               1.0, 48000},
                    LengthCase{"OddListChunkBeforeData", withList(layout(1, 44100, 16, 4410)), 0.1, 4410},
                    // A streaming writer leaves the size at its maximum; only the bytes present count.
                    LengthCase{"PlaceholderDataSize", claiming(layout(1, 44100, 16, 441), 0xFFFFFFFF), 0.01,
                               441},
                    LengthCase{"EmptyData", layout(1, 44100, 16, 0), 0.0, 0}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(WavInfoTest, TruncatedDataCountsOnlyWholeFramesPresent) {
  // A frame is 2 channels * 2 bytes = 4 bytes, so the header claims 4000. Cutting 6 leaves 3994,
  // which is 998.5 frames, and the half is dropped.
  std::string bytes = wavBytes(layout(2, 44100, 16, 1000));
  bytes.resize(bytes.size() - 6);  // one and a half frames missing
  const std::optional<WavInfo> info = parse(bytes);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->frames, 998u);
}

TEST(WavInfoTest, DataOffsetPointsAtTheFirstSample) {
  const std::string plain = wavBytes(layout(1, 44100, 16, 10));
  const std::string listed = wavBytes(withList(layout(1, 44100, 16, 10)));
  // 12 bytes of RIFF header, 24 of fmt chunk and 8 of data chunk header come before the samples.
  EXPECT_EQ(parse(plain)->dataOffset, 44u);
  // "LIST", size, 5 bytes of body and one pad byte.
  EXPECT_EQ(parse(listed)->dataOffset, 44u + 8u + 6u);
}

struct BadCase {
  const char* name;
  std::string bytes;
  const char* reason;
};

class WavRejects : public testing::TestWithParam<BadCase> {};

TEST_P(WavRejects, WithAReason) {
  std::string why;
  EXPECT_FALSE(parse(GetParam().bytes, &why).has_value());
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

std::string withoutFmt() {
  std::string b = wavBytes(layout(1, 44100, 16, 4));
  // The fmt chunk starts after the 12-byte RIFF header and takes 8 bytes of header plus 16 of
  // body.
  b.erase(12, 24);  // drop the whole fmt chunk
  return b;
}

std::string withoutData() {
  std::string b = wavBytes(layout(1, 44100, 16, 0));
  // 12 + 24 = 36, so the bytes end just where the data chunk would begin.
  return b.substr(0, 36);
}

// The reasons are fragments of the message. ShortFmt keeps 28 bytes, which is the RIFF header, the
// fmt header and only 8 of the 16 bytes that header promises.
INSTANTIATE_TEST_SUITE_P(
    Files, WavRejects,
    testing::Values(BadCase{"Empty", "", "RIFF"}, BadCase{"NotRiff", "OggS\0\0\0\0WAVEfmt ", "RIFF"},
                    BadCase{"NoFmt", withoutFmt(), "fmt"}, BadCase{"NoData", withoutData(), "no data"},
                    BadCase{"ADPCM",
                            [] {
                              auto w = layout(1, 44100, 4, 8);
                              w.format = 2;
                              return wavBytes(w);
                            }(),
                            "unsupported"},
                    BadCase{"ZeroChannels", wavBytes(layout(0, 44100, 16, 0)), "unsupported"},
                    BadCase{"ShortFmt", wavBytes(layout(1, 44100, 16, 0)).substr(0, 28), "fmt"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(WavInfoTest, MissingFileSaysCannotOpen) {
  std::string why;
  EXPECT_FALSE(readWavInfo(std::string("/no/such/folder/x.wav"), &why).has_value());
  EXPECT_EQ(why, "cannot open");
}

}  // namespace
}  // namespace engine
