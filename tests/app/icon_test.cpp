/*
 * Checks the drawn icon through its alpha channel alone, at points given as fractions of the side
 * so that the same coordinates serve several sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/case_names.h"
#include "tractor_icon.h"

namespace {

// Both fractions must be at least 0 and below 1 to stay inside the picture. The casts round down:
// 0.30 at size 16 is 4.8, so column 4.
std::uint8_t alphaAt(const std::vector<std::uint8_t>& rgba, int size, float x, float y) {
  const int px = static_cast<int>(x * size);
  const int py = static_cast<int>(y * size);
  return rgba[(static_cast<std::size_t>(py) * size + px) * 4 + 3];
}

class IconSizes : public testing::TestWithParam<int> {};

// At every size: transparent around the tractor, solid on its wheels and body, with soft edges between.
TEST_P(IconSizes, TheTractorStandsOnATransparentGround) {
  const int size = GetParam();
  const std::vector<std::uint8_t> rgba = tractor_icon::draw(size);
  // Stops here on a wrong size, before alphaAt indexes the buffer.
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size) * size * 4);
  EXPECT_EQ(alphaAt(rgba, size, 0.01f, 0.01f), 0) << "top-left corner";
  EXPECT_EQ(alphaAt(rgba, size, 0.98f, 0.02f), 0) << "top-right corner";
  EXPECT_EQ(alphaAt(rgba, size, 0.30f, 0.66f), 255) << "rear hub";
  EXPECT_EQ(alphaAt(rgba, size, 0.60f, 0.55f), 255) << "body";
  int partial = 0;
  for (std::size_t i = 3; i < rgba.size(); i += 4) partial += rgba[i] > 0 && rgba[i] < 255;
  EXPECT_GT(partial, 0) << "edges are smoothed";
}

INSTANTIATE_TEST_SUITE_P(Hicolor, IconSizes, testing::Values(16, 32, 64, 256),
                         [](const auto& info) { return case_names::join("px", info.param); });

// A negative size has to be clamped before it is squared, or -4 would ask for 16 pixels.
TEST(Icon, ANonPositiveSizeDrawsNothing) {
  EXPECT_TRUE(tractor_icon::draw(0).empty());
  EXPECT_TRUE(tractor_icon::draw(-4).empty());
}

}  // namespace
