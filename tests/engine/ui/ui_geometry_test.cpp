// Layout arithmetic: anchors, pivots and sizes inside a parent, scaling about
// the pivot, the canvas scaler, and the quads of plain and filled images.

#include "engine/ui/ui_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/ui/canvas.h"

namespace engine {
namespace {

// EXPECT_NEAR does not stop the test, so one call reports each edge that is off. The default
// tolerance of a thousandth absorbs float rounding.
void expectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, float tolerance = 1e-3f) {
  EXPECT_NEAR(r.min.x, min.x, tolerance);
  EXPECT_NEAR(r.min.y, min.y, tolerance);
  EXPECT_NEAR(r.max.x, max.x, tolerance);
  EXPECT_NEAR(r.max.y, max.y, tolerance);
}

// All five arguments are glm::vec2, so swapping two of them still compiles. The order is
// anchorMin, anchorMax, pivot, position, size, and for stretched anchors the size is added to the
// anchor span instead of being the whole size.
RectTransform rectOf(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 size) {
  RectTransform r;
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = pivot;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

struct PlaceCase {
  const char* name;
  RectTransform rect;
  UiRect parent;
  UiRect expected;
};

class PlaceRect : public ::testing::TestWithParam<PlaceCase> {};

// Canvas space has y up. For TopBarStretchedAcross the anchors span x 0 to 200 at y 100, so the
// size is 200 + 0 by 0 + 30. The pivot (0.5, 1) lands on (100, 100) + (0, -5) = (100, 95), which
// puts the box at (0, 65) to (200, 95).
TEST_P(PlaceRect, PutsTheElementWhereItsAnchorsSay) {
  const PlaceCase& c = GetParam();
  expectRect(placeRect(c.rect, c.parent), c.expected.min, c.expected.max);
}

// Width and height differ, so a mix-up of the two axes shows in the results.
const UiRect kParent{{0, 0}, {200, 100}};

// StretchWithMargins gives 200 - 20 by 100 - 10, centred on (100, 50). A size below zero is held
// at zero on that axis, so the box collapses to x = 100, while a box pushed past its parent (215
// of 200) is not clipped. The case names become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceRect,
    ::testing::Values(PlaceCase{"CentredByDefault",
                                rectOf({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {40, 20}),
                                kParent,
                                {{80, 40}, {120, 60}}},
                      PlaceCase{"BottomLeftCorner",
                                rectOf({0, 0}, {0, 0}, {0, 0}, {10, 5}, {30, 20}),
                                kParent,
                                {{10, 5}, {40, 25}}},
                      PlaceCase{"TopRightCornerInset",
                                rectOf({1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}),
                                kParent,
                                {{140, 70}, {190, 90}}},
                      PlaceCase{"PivotMovesTheBoxNotTheAnchor",
                                rectOf({.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {40, 20}),
                                kParent,
                                {{100, 30}, {140, 50}}},
                      PlaceCase{"StretchWithMargins",
                                rectOf({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}),
                                kParent,
                                {{10, 5}, {190, 95}}},
                      PlaceCase{"TopBarStretchedAcross",
                                rectOf({0, 1}, {1, 1}, {.5f, 1}, {0, -5}, {0, 30}),
                                kParent,
                                {{0, 65}, {200, 95}}},
                      PlaceCase{"StretchOffsetByPosition",
                                rectOf({0, 0}, {1, 1}, {.5f, .5f}, {15, -5}, {0, 0}),
                                kParent,
                                {{15, -5}, {215, 95}}},
                      PlaceCase{"NegativeSizeShrinksToNothing",
                                rectOf({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {-40, 20}),
                                kParent,
                                {{100, 40}, {100, 60}}},
                      PlaceCase{"ParentNotAtTheOrigin",
                                rectOf({0, 0}, {.5f, 1}, {0, 0}, {0, 0}, {0, 0}),
                                UiRect{{100, 50}, {300, 150}},
                                {{100, 50}, {200, 150}}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(UiMapping, ScalesAboutThePivotAndFlipsToScreen) {
  // A 1000 x 500 screen at 0.5 pixels per unit: canvas (0,0) is the bottom-left pixel corner.
  const UiMapping screen = canvasToScreen({1000, 500}, 0.5f);
  // 2000 x 1000 units at 0.5 pixels per unit are exactly the 1000 x 500 screen.
  expectRect(screen.apply(UiRect{{0, 0}, {2000, 1000}}), {0, 0}, {1000, 500});
  // The flip swaps the vertical edges: canvas top 100 becomes screen y 500 - 50 = 450, the new
  // min, and canvas bottom 0 becomes 500, the new max.
  expectRect(screen.apply(UiRect{{0, 0}, {200, 100}}), {0, 450}, {100, 500});
  // Doubling about the centre of (100,100)-(300,200) keeps the centre where it was.
  const UiMapping popped = screen.scaledAbout({200, 150}, {2, 2});
  // On the canvas the rect grows to (0, 50)-(400, 250). Halved and flipped, its x runs from 0 to
  // 200 and its y from 500 - 125 = 375 to 500 - 25 = 475.
  expectRect(popped.apply(UiRect{{100, 100}, {300, 200}}), {0, 375}, {200, 475});
  // Scaling about a corner pivot keeps that corner still.
  const UiMapping fromCorner = screen.scaledAbout({100, 100}, {0.5f, 0.5f});
  // The canvas rect shrinks to (100, 100)-(200, 150). Its pivot corner stays at screen (50, 450),
  // which is the lower left because y points down there.
  expectRect(fromCorner.apply(UiRect{{100, 100}, {300, 200}}), {50, 425}, {100, 450});
}

struct ScalerCase {
  glm::vec2 screen;
  float match;
  float expected;
};

TEST(CanvasScaler, BlendsWidthAndHeightMatches) {
  // The blend is geometric: 3840 x 1080 has ratios 2 and 1 against 1920 x 1080, and halfway is the
  // square root of 2, not 1.5. Likewise 0.5625 and 1 meet at 0.75. A match of 7 acts as 1, and an
  // empty screen gives a scale of 1 instead of 0.
  const ScalerCase cases[] = {
      {{1920, 1080}, 0.5f, 1.f},
      {{1280, 720}, 0.f, 2.f / 3.f},
      {{1280, 720}, 1.f, 2.f / 3.f},
      {{1080, 1080}, 0.f, 0.5625f},
      {{1080, 1080}, 1.f, 1.f},
      {{1080, 1080}, 0.5f, 0.75f},
      {{3840, 1080}, 0.5f, std::sqrt(2.f)},
      {{1080, 1080}, 7.f, 1.f},
      {{0, 0}, 0.5f, 1.f},
  };
  CanvasScaler scaler;
  for (const ScalerCase& c : cases) {
    scaler.matchWidthOrHeight = c.match;
    EXPECT_NEAR(scaler.scaleFor(c.screen), c.expected, 1e-4f)
        << c.screen.x << " x " << c.screen.y << " matching " << c.match;
  }
}

// ---- images ----

const UiRect kBox{{100, 50}, {300, 150}};  // 200 x 100 pixels, y down

// The colour and the handle 7 are arbitrary marks that LinearFill looks for in the output. The
// quads come back by value, so they outlive an image that was a temporary in the call.
std::vector<OverlayQuad> quadsOf(const Image& image, const UiRect& rect = kBox) {
  std::vector<OverlayQuad> out;
  appendImageQuads(image, rect, {1, 0.5f, 0, 1}, TextureHandle{7}, out);
  return out;
}

// What origin means depends on the method: for Horizontal 0 is left and 1 right, for Vertical 0 is
// bottom and 1 top, and for Radial360 0 to 3 are top, right, bottom and left.
std::unique_ptr<Image> filled(FillMethod method, int origin, float amount) {
  auto image = std::make_unique<Image>();
  image->type = ImageType::Filled;
  image->fillMethod = method;
  image->fillOrigin = origin;
  image->setFillAmount(amount);
  return image;
}

struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  UiRect expected;
  UiRect expectedUv;
};

class LinearFill : public ::testing::TestWithParam<FillCase> {};

// The fill crops the picture and does not squeeze it, so rect and texture coordinates are cut by
// the same share. FromBottom at 0.3 keeps the lowest 30 of 100 pixels, y 120 to 150, and with v
// also pointing down that is v 0.7 to 1.
TEST_P(LinearFill, ShowsTheFilledShareFromTheOrigin) {
  const FillCase& c = GetParam();
  std::vector<OverlayQuad> quads = quadsOf(*filled(c.method, c.origin, c.amount));
  // This has to be fatal, since the checks below index the first quad.
  ASSERT_EQ(quads.size(), 1u);
  expectRect({quads[0].min, quads[0].max}, c.expected.min, c.expected.max);
  expectRect({quads[0].uvMin, quads[0].uvMax}, c.expectedUv.min, c.expectedUv.max);
  EXPECT_EQ(quads[0].texture, TextureHandle{7});
  EXPECT_EQ(quads[0].color, glm::vec4(1, 0.5f, 0, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinearFill,
    ::testing::Values(
        FillCase{"FromLeft", FillMethod::Horizontal, 0, 0.6f, {{100, 50}, {220, 150}}, {{0, 0}, {0.6f, 1}}},
        FillCase{
            "FromRight", FillMethod::Horizontal, 1, 0.25f, {{250, 50}, {300, 150}}, {{0.75f, 0}, {1, 1}}},
        FillCase{"FromBottom", FillMethod::Vertical, 0, 0.3f, {{100, 120}, {300, 150}}, {{0, 0.7f}, {1, 1}}},
        FillCase{"FromTop", FillMethod::Vertical, 1, 0.5f, {{100, 50}, {300, 100}}, {{0, 0}, {1, 0.5f}}},
        FillCase{
            "FullRadialIsOneQuad", FillMethod::Radial360, 0, 1.f, {{100, 50}, {300, 150}}, {{0, 0}, {1, 1}}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(ImageQuads, SimpleImagesIgnoreTheFillAndEmptyFillsDrawNothing) {
  std::unique_ptr<Image> simple = filled(FillMethod::Horizontal, 0, 0.2f);
  simple->type = ImageType::Simple;
  ASSERT_EQ(quadsOf(*simple).size(), 1u);
  // The 0.2 fill would have put the right edge at 100 + 40 = 140.
  EXPECT_EQ(quadsOf(*simple)[0].max.x, 300.f);
  // An empty fill must add no quad at all, not one of zero width.
  EXPECT_TRUE(quadsOf(*filled(FillMethod::Horizontal, 0, 0.f)).empty());
  EXPECT_TRUE(quadsOf(*filled(FillMethod::Radial360, 2, 0.f)).empty());
}

// Overlaps are counted twice, so quads that cover each other push the sum above the filled share
// and fail the tests that use it.
float areaOf(const std::vector<OverlayQuad>& quads) {
  float area = 0.f;
  for (const OverlayQuad& q : quads) area += (q.max.x - q.min.x) * (q.max.y - q.min.y);
  return area;
}

TEST(RadialFill, CoversTheFilledShareOfTheArea) {
  // In a square every eighth of a turn sweeps an eighth of the area (a corner triangle).
  const UiRect square{{0, 0}, {120, 120}};
  for (int origin = 0; origin < 4; ++origin) {
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f}) {
      std::vector<OverlayQuad> quads = quadsOf(*filled(FillMethod::Radial360, origin, amount), square);
      // An eighth is a triangle with legs of 60, so 1800 of 14400 square pixels. The quads are
      // upright rectangles and can only approximate a slanted edge, hence the allowance of 0.02,
      // or 288 square pixels.
      EXPECT_NEAR(areaOf(quads) / (120.f * 120.f), amount, 0.02f)
          << "origin " << origin << " fill " << amount;
      for (const OverlayQuad& q : quads) {
        EXPECT_GE(q.min.x, -1e-3f);
        EXPECT_LE(q.max.y, 120.f + 1e-3f);
      }
    }
  }
}

TEST(RadialFill, SweepsClockwiseFromItsOrigin) {
  // A quarter turn covers the quadrant clockwise after the origin: top -> upper right, right -> lower right,
  // bottom -> lower left, left -> upper left (screen y points down).
  const UiRect square{{0, 0}, {100, 100}};
  // Indexed by the fill origin, so the order must stay top, right, bottom, left.
  const UiRect quadrants[] = {
      {{50, 0}, {100, 50}}, {{50, 50}, {100, 100}}, {{0, 50}, {50, 100}}, {{0, 0}, {50, 50}}};
  for (int origin = 0; origin < 4; ++origin) {
    std::vector<OverlayQuad> quads = quadsOf(*filled(FillMethod::Radial360, origin, 0.25f), square);
    // With no quads the loop below would pass without checking anything.
    ASSERT_FALSE(quads.empty());
    const UiRect& q = quadrants[origin];
    for (const OverlayQuad& quad : quads) {
      EXPECT_GE(quad.min.x, q.min.x - 1e-3f) << "origin " << origin;
      EXPECT_GE(quad.min.y, q.min.y - 1e-3f) << "origin " << origin;
      EXPECT_LE(quad.max.x, q.max.x + 1e-3f) << "origin " << origin;
      EXPECT_LE(quad.max.y, q.max.y + 1e-3f) << "origin " << origin;
    }
    // The bounds keep the quads inside the quadrant, and the area, 50 x 50, shows that they also
    // fill it.
    EXPECT_NEAR(areaOf(quads), 2500.f, 60.f) << "origin " << origin;
  }
}

TEST(RadialFill, TextureFollowsThePosition) {
  const UiRect square{{0, 0}, {100, 100}};
  for (const OverlayQuad& q : quadsOf(*filled(FillMethod::Radial360, 1, 0.6f), square)) {
    // The square starts at the origin and is 100 wide, so a texture coordinate is simply the
    // position over 100. Each quad must show its own part of the picture, not a whole copy.
    EXPECT_NEAR(q.uvMin.x, q.min.x / 100.f, 1e-4f);
    EXPECT_NEAR(q.uvMax.y, q.max.y / 100.f, 1e-4f);
  }
}

}  // namespace
}  // namespace engine
