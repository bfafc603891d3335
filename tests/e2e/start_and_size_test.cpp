// The real program: the window size and the render scale from the command line, and the shader
// program cache in $XDG_CACHE_HOME/tractor that a second start uses.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "run_tractor.h"

namespace {

namespace fs = std::filesystem;

// Width and height from a PNG file's header, or 0 x 0.
std::pair<int, int> pngSize(const fs::path& file) {
  unsigned char header[24] = {};
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return {0, 0};
  std::size_t read = std::fread(header, 1, sizeof(header), f);
  std::fclose(f);
  if (read != sizeof(header)) return {0, 0};
  auto be = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return {be(16), be(20)};
}

TEST(StartAndSize, APhoneSizedWindowGivesAPhoneSizedScreenshot) {
  e2e::TempDir dir("tractor-size");
  fs::path png = dir.path / "phone.png";
  e2e::Result r = e2e::runTractor(
      "--headless --scene GamePlay --frames 3 --fixed-dt 0.0166 --size 2340x1080 --data-dir " +
          dir.path.string() + " --screenshot " + png.string(),
      "XDG_CACHE_HOME=" + (dir.path / "cache").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(pngSize(png), std::make_pair(2340, 1080));
}

// RGBA pixels of a PNG, top row first; empty if unreadable.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  int at(int x, int y, int channel) const {
    return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + channel];
  }
};

Picture load(const fs::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
  if (!data) return {};
  p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
  stbi_image_free(data);
  return p;
}

// Pixels of the rectangle where the two pictures differ by more than `step` in some channel.
int differing(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, int step) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(a.at(x, y, c) - b.at(x, y, c)) > step) {
          ++count;
          break;
        }
  return count;
}

TEST(StartAndSize, ARenderScaleStretchesThe3DViewAndLeavesTheInterfaceSharp) {
  e2e::TempDir dir("tractor-scale");
  auto shot = [&](const std::string& scale) {
    fs::path png = dir.path / ("scale-" + scale + ".png");
    e2e::Result r = e2e::runTractor(
        "--headless --scene GamePlay --frames 90 --fixed-dt 0.0166 --size 640x360 "
        "--render-scale " +
            scale + " --data-dir " + dir.path.string() + " --screenshot " + png.string(),
        "XDG_CACHE_HOME=" + (dir.path / "cache").string());
    EXPECT_EQ(r.status, 0) << r.output;
    return load(png);
  };
  // Two scales, so both screenshots take the same path (a full-size view is multisampled in them).
  Picture half = shot("0.5"), quarter = shot("0.25");
  ASSERT_EQ(half.width, 640);
  ASSERT_EQ(quarter.width, 640);
  ASSERT_EQ(quarter.height, 360);
  // The level's objective panel sits in the middle of the screen, over the 3D view: it and its text
  // are drawn at the window's resolution either way, to the pixel.
  EXPECT_EQ(differing(half, quarter, 180, 120, 460, 240, 2), 0);
  // The fields and trees behind it come out of views with a quarter and a sixteenth of the pixels.
  EXPECT_GT(differing(half, quarter, 0, 60, 640, 110, 24), 500);
}

struct BadOption {
  const char* args;
  const char* message;
};
const BadOption kBadOptions[] = {
    {"--size 0x720", "--size needs WIDTHxHEIGHT"},
    {"--size 1280", "--size needs WIDTHxHEIGHT"},
    {"--size wide", "--size needs WIDTHxHEIGHT"},
    {"--size 1280x", "--size needs WIDTHxHEIGHT"},
    {"--size 99999x100", "--size needs WIDTHxHEIGHT"},
    {"--size -5x10", "--size needs WIDTHxHEIGHT"},
    {"--render-scale 0.1", "--render-scale needs a scale"},
    {"--render-scale 2", "--render-scale needs a scale"},
    {"--render-scale half", "--render-scale needs a scale"},
};

TEST(StartAndSize, AnUnusableSizeOrScaleIsABadUsageNamingIt) {
  for (const BadOption& c : kBadOptions) {
    SCOPED_TRACE(c.args);
    e2e::Result r = e2e::runTractor(std::string("--headless --frames 1 ") + c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST(StartAndSize, TheSecondStartUsesTheProgramsTheFirstKept) {
  e2e::TempDir dir("tractor-programs");
  fs::path cache = dir.path / "cache";
  // The driver's own cache lives in the test's folder too, so the run leaves nothing behind.
  std::string env =
      "XDG_CACHE_HOME=" + cache.string() + " MESA_SHADER_CACHE_DIR=" + (dir.path / "mesa").string();
  std::string args =
      "--headless --scene GamePlay --frames 2 --fixed-dt 0.0166 --data-dir " + dir.path.string();
  e2e::Result first = e2e::runTractor(args, env);
  ASSERT_EQ(first.status, 0) << first.output;
  if (first.output.find("keeps no program binaries") != std::string::npos)
    GTEST_SKIP() << "this driver hands out no program binaries";
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(cache / "tractor")) kept.push_back(e.path());
  ASSERT_FALSE(kept.empty());
  for (const fs::path& file : kept) EXPECT_EQ(file.extension(), ".bin") << file;
  auto stamp = fs::last_write_time(kept.front());
  e2e::Result second = e2e::runTractor(args, env);
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(second.output.find("refused"), std::string::npos) << second.output;
  // Loaded, not written again.
  EXPECT_EQ(fs::last_write_time(kept.front()), stamp);
  std::size_t after = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(cache / "tractor")) ++after;
  EXPECT_EQ(after, kept.size());
}

}  // namespace
