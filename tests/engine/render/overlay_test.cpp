// The 2D overlay: pixels from the top-left, drawn in submission order,
// alpha-blended, one-channel textures as coverage, batched by texture, and
// scaled with the picture in screenshots.

#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>

#include "render_fixture.h"

namespace engine::test {
namespace {

// Tests list quads in pixel coordinates, draw them as a whole frame through renderOverlay, and
// then read colours at chosen pixels, count draw calls or save a screenshot. SetUp turns the sky
// off and clears to black, so any colour comes from the quads. The overlay is submitted between
// beginFrame and endFrame, and the pixels are read after that.
class OverlayTest : public RenderFixture {
 protected:
  void SetUp() override {
    // GoogleTest calls only this override, so the base set-up has to be run by hand, and first, as
    // the lines below adjust its settings.
    RenderFixture::SetUp();
    settings_.skyEnabled = false;
    settings_.clearColor = {0.f, 0.f, 0.f, 1.f};
  }

  std::vector<std::uint8_t> renderOverlay(std::span<const OverlayQuad> quads) {
    renderer_->beginFrame(settings_);
    renderer_->drawOverlay(quads);
    renderer_->endFrame();
    return renderer_->readPixels();
  }

  static OverlayQuad quad(glm::vec2 min, glm::vec2 max, glm::vec4 color, TextureHandle texture = {}) {
    OverlayQuad q;
    q.min = min;
    q.max = max;
    q.color = color;
    q.texture = texture;
    return q;
  }
};

TEST_F(OverlayTest, QuadsSitFromTheTopLeftAndLaterOnesCoverEarlier) {
  // The squares overlap from 10 to 20 pixels, so (15, 15) lies in both, (5, 5) only in the red one
  // and (25, 25) only in the blue one.
  const OverlayQuad quads[] = {quad({0, 0}, {20, 20}, {1, 0, 0, 1}), quad({10, 10}, {30, 30}, {0, 0, 1, 1})};
  auto pixels = renderOverlay(quads);
  EXPECT_LT(distance(at(pixels, glm::ivec2(5, 5)), {1, 0, 0}), 2.f) << at(pixels, glm::ivec2(5, 5));
  EXPECT_LT(distance(at(pixels, glm::ivec2(15, 15)), {0, 0, 1}), 2.f) << "the later quad must be on top";
  EXPECT_LT(distance(at(pixels, glm::ivec2(25, 25)), {0, 0, 1}), 2.f);
  // If y ran upwards, the red square would show up here.
  EXPECT_EQ(at(pixels, glm::ivec2(5, kHeight - 5)).sum(), 0) << "the bottom-left must be untouched";
  EXPECT_EQ(at(pixels, glm::ivec2(35, 35)).sum(), 0);
}

TEST_F(OverlayTest, SeeThroughQuadsBlendWithWhatIsBehind) {
  // Half of white over black is 0.5 * 255 = 127.5, hence 128 with a little slack.
  const OverlayQuad quads[] = {quad({0, 0}, {kWidth, kHeight}, {1, 1, 1, 0.5f})};
  Pixel p = at(renderOverlay(quads), glm::ivec2(kWidth / 2, kHeight / 2));
  EXPECT_NEAR(p.r, 128, 3);
  EXPECT_NEAR(p.g, 128, 3);
}

TEST_F(OverlayTest, OneChannelTextureTintsByCoverage) {
  // The left texel covers fully and the right one not at all; stretched over the screen, their
  // centres fall at a quarter and three quarters of the width.
  const std::uint8_t coverage[2] = {255, 0};
  TextureOptions crisp;
  crisp.repeat = false;
  crisp.mipmaps = false;
  crisp.smooth = false;
  TextureHandle atlas = renderer_->createTexture(2, 1, 1, coverage, crisp);
  ASSERT_NE(atlas, renderer_->placeholderTexture());
  // Over a red backdrop: covered texels show the tint, uncovered ones leave the red alone.
  const OverlayQuad quads[] = {quad({0, 0}, {kWidth, kHeight}, {1, 0, 0, 1}),
                               quad({0, 0}, {kWidth, kHeight}, {0, 1, 0, 1}, atlas)};
  auto pixels = renderOverlay(quads);
  EXPECT_LT(distance(at(pixels, glm::ivec2(kWidth / 4, 10)), {0, 1, 0}), 2.f)
      << at(pixels, glm::ivec2(kWidth / 4, 10));
  EXPECT_LT(distance(at(pixels, glm::ivec2(3 * kWidth / 4, 10)), {1, 0, 0}), 2.f)
      << "no coverage must leave what is behind: " << at(pixels, glm::ivec2(3 * kWidth / 4, 10));
}

TEST_F(OverlayTest, QuadsShareACallUntilTheTextureChanges) {
  const std::uint8_t white[4] = {255, 255, 255, 255};
  TextureHandle picture = renderer_->createTexture(1, 1, 4, white);
  std::vector<OverlayQuad> plain(10, quad({0, 0}, {4, 4}, {1, 1, 1, 1}));
  renderOverlay(plain);
  // The count has to be read now, because the next frame replaces it.
  const int plainCalls = renderer_->drawCallsLastFrame();
  // This makes runs of 3, 2 and 5 quads. Sorting by texture would save a call but could change
  // which quad ends up on top.
  plain[3].texture = picture;
  plain[4].texture = picture;
  renderOverlay(plain);
  // plain, picture, plain: the order on screen must hold, so two more calls.
  EXPECT_EQ(plainCalls, 1);
  EXPECT_EQ(renderer_->drawCallsLastFrame(), 3);
}

TEST_F(OverlayTest, ScreenshotScalesTheOverlayWithThePicture) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("overlay_test_" + std::to_string(getpid()) + ".png"))
          .string();
  const OverlayQuad quads[] = {quad({0, 0}, {20, 20}, {1, 0, 0, 1})};
  renderOverlay(quads);
  ASSERT_TRUE(renderer_->saveScreenshot(path, 3));
  int width = 0, height = 0, channels = 0;
  // The last argument forces four channels whatever the file holds, which the size of the copy
  // below relies on.
  stbi_uc* shot = stbi_load(path.c_str(), &width, &height, &channels, 4);
  // Removed before the assertion, so a failed load leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_NE(shot, nullptr);
  std::vector<std::uint8_t> pixels(shot, shot + static_cast<std::ptrdiff_t>(width) * height * 4);
  stbi_image_free(shot);
  // At scale 3 the quad's edge moves from 20 to 60 pixels, so 50 is inside and 70 outside.
  EXPECT_LT(distance(at(pixels, glm::ivec2(50, 50), width), {1, 0, 0}), 2.f)
      << "the quad must grow threefold";
  EXPECT_EQ(at(pixels, glm::ivec2(70, 70), width).sum(), 0);
}

}  // namespace
}  // namespace engine::test
