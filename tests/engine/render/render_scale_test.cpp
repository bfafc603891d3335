// The 3D view at a render scale under an overlay at the window's resolution, the warm-up that leaves
// no trace, and the order in which the camera's draws are made, on the real offscreen window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "engine/render/detail/frame_queue.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

class RenderScaleTest : public RenderFixture {};

struct ScaleCase {
  const char* name;
  float asked;
  glm::ivec2 view;  // for the 160 x 120 window
};

// The fixture's window is drawn in software, where the automatic scale stays at full size.
const ScaleCase kScales[] = {
    {"automatic", 0.f, {160, 120}}, {"full", 1.f, {160, 120}},
    {"half", 0.5f, {80, 60}},       {"below the floor", 0.1f, {40, 30}},
    {"above one", 3.f, {160, 120}}, {"not a number", std::nanf(""), {160, 120}},
};

TEST_F(RenderScaleTest, ViewSizeFollowsTheScaleWithinItsLimits) {
  ASSERT_TRUE(window_->softwareRenderer()) << "the automatic case assumes a software driver";
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(c.name);
    renderer_->setRenderScale(c.asked);
    EXPECT_EQ(renderer_->viewSize(window_->drawableSize()), c.view);
    EXPECT_FLOAT_EQ(renderer_->renderScale(), static_cast<float>(c.view.x) / kWidth);
  }
}

// Counts the columns across a row where the colour jumps by more than `step` (0..765 summed).
TEST_F(RenderScaleTest, AQuarterSizeViewStillShowsTheSceneWhileTheOverlayStaysPixelSharp) {
  // One white overlay column a single pixel wide over the scene, at both scales.
  const OverlayQuad line{{100.f, 0.f}, {101.f, 120.f}, {0.f, 0.f}, {1.f, 1.f}, glm::vec4(1.f), {}};
  auto frame = [&](float scale) {
    renderer_->setRenderScale(scale);
    return render([&] {
      renderer_->draw(box_, Material{glm::vec4(0.9f, 0.1f, 0.1f, 1.f)}, boxAt({0.f, 0.5f, 0.f}));
      renderer_->drawOverlay(std::span(&line, 1));
    });
  };
  std::vector<std::uint8_t> full = frame(1.f);
  std::vector<std::uint8_t> quarter = frame(0.25f);
  // The box is still red where it stands.
  Pixel box = at(quarter, glm::vec3(0.f, 0.5f, 0.5f));
  EXPECT_GT(box.r, 150) << box;
  EXPECT_LT(box.g, 90) << box;
  // The overlay column is pure white and its neighbours are not, at either scale.
  for (const auto* pixels : {&full, &quarter}) {
    EXPECT_EQ(at(*pixels, {100, 20}).sum(), 765);
    EXPECT_LT(at(*pixels, {99, 20}).sum(), 700);
    EXPECT_LT(at(*pixels, {101, 20}).sum(), 700);
  }
  // The 3D view itself was drawn smaller and stretched, so it is not the full-size picture.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < full.size(); ++i)
    if (std::abs(int(full[i]) - int(quarter[i])) > 24) ++differing;
  EXPECT_GT(differing, 100u) << "the quarter-size view looks exactly like the full-size one";
  renderer_->setRenderScale(0.f);
}

TEST_F(RenderScaleTest, ScreenshotAtAScaleMatchesTheScreensSize) {
  renderer_->setRenderScale(0.5f);
  renderBox(Material{glm::vec4(0.2f, 0.3f, 0.9f, 1.f)});
  std::string path = testing::TempDir() + "render-scale-shot.png";
  ASSERT_TRUE(renderer_->saveScreenshot(path, 2));
  int width = 0, height = 0;
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char header[24] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof(header), file), sizeof(header));
  std::fclose(file);
  width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
  height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
  EXPECT_EQ(width, 2 * kWidth);
  EXPECT_EQ(height, 2 * kHeight);
  renderer_->setRenderScale(0.f);
}

TEST_F(RenderScaleTest, WarmUpLeavesNoTraceOnTheFrameThatFollows) {
  const Material red{glm::vec4(0.9f, 0.1f, 0.1f, 1.f)};
  std::vector<std::uint8_t> plain = renderBox(red);
  // Every kind of surface, see-through and highlighted ones included, plus particles and the overlay.
  const Material kinds[] = {red, Material{glm::vec4(0.2f, 0.8f, 0.2f, 0.5f)},
                            Material{glm::vec4(0.8f), {}, glm::vec3(0.f), glm::vec2(1.f), 0.3f}};
  renderer_->beginFrame(settings_);
  renderer_->warmUp(kinds, true);
  renderer_->draw(ground_, Material{glm::vec4(0.4f, 0.6f, 0.3f, 1)},
                  glm::scale(glm::mat4(1.f), glm::vec3(100.f, 1.f, 100.f)));
  renderer_->draw(box_, red, boxAt({0.f, 0.5f, 0.f}));
  renderer_->endFrame();
  std::vector<std::uint8_t> warmed = renderer_->readPixels();
  ASSERT_EQ(warmed.size(), plain.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (std::abs(int(plain[i]) - int(warmed[i])) > 1) ++differing;
  EXPECT_EQ(differing, 0u);
}

// Distinct colours of a frame: anti-aliased edges add the blends between their two sides.
std::size_t distinctColours(const std::vector<std::uint8_t>& pixels) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    colours.insert(std::uint32_t(pixels[i]) << 16 | std::uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
  return colours.size();
}

TEST_F(RenderScaleTest, AMultisampledViewSmoothsItsEdgesAtFullAndAtReducedScale) {
  // A tilted box on plain ground with no sky, fog or shadows: few colours but for its edges.
  settings_.skyEnabled = false;
  settings_.shadowsEnabled = false;
  const glm::mat4 tilted =
      glm::rotate(boxAt({0.f, 0.8f, 0.f}, glm::vec3(1.4f)), 0.6f, glm::vec3(0.3f, 1.f, 0.2f));
  auto frame = [&](int samples, float scale) {
    RendererOptions options;
    options.msaaSamples = samples;
    std::string error;
    auto renderer = Renderer::create(*window_, &error, options);
    EXPECT_NE(renderer, nullptr) << error;
    if (!renderer) return std::vector<std::uint8_t>{};
    renderer->setRenderScale(scale);
    MeshHandle box = renderer->createMesh(makeBox()), ground = renderer->createMesh(makePlane());
    renderer->beginFrame(settings_);
    renderer->draw(ground, Material{glm::vec4(0.2f, 0.5f, 0.2f, 1)},
                   glm::scale(glm::mat4(1.f), glm::vec3(100.f)));
    renderer->draw(box, Material{glm::vec4(0.9f, 0.1f, 0.1f, 1.f)}, tilted);
    renderer->endFrame();
    return renderer->readPixels();
  };
  for (float scale : {1.f, 0.5f}) {
    SCOPED_TRACE(scale);
    std::vector<std::uint8_t> plain = frame(0, scale), smooth = frame(4, scale);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(smooth.empty());
    EXPECT_GT(distinctColours(smooth), distinctColours(plain) + 10);
    // The box still shows red in the middle.
    Pixel middle = at(smooth, glm::vec3(0.f, 0.8f, 0.f));
    EXPECT_GT(middle.r, 2 * middle.g) << middle;
  }
}

}  // namespace
}  // namespace engine::test

// ---- draw order, without GL -----------------------------------------------------------------------

namespace engine::render_detail {
namespace {

glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.f), p); }

TEST(DrawOrderTest, OpaqueFrontToBackGroundAfterAndSeeThroughBackToFront) {
  FrameQueue frame;
  FrameSettings settings;
  settings.cameraPosition = glm::vec3(0.f);
  settings.view = glm::lookAt(glm::vec3(0.f), glm::vec3(0.f, 0.f, -1.f), glm::vec3(0, 1, 0));
  settings.projection = glm::perspective(glm::radians(60.f), 1.f, 0.1f, 500.f);
  frame.reset(settings);
  const Sphere unit{glm::vec3(0.f), 1.f};
  auto add = [&](std::uint32_t mesh, Material m, float z) {
    frame.draws.push_back({MeshHandle{mesh}, m, at({0.f, 0.f, z}), placeSphere(unit, at({0.f, 0.f, z}))});
  };
  Material ground{glm::vec4(0.3f, 0.6f, 0.3f, 1.f)};
  ground.castShadows = false;
  const Material far{glm::vec4(1.f, 0.f, 0.f, 1.f)}, near{glm::vec4(0.f, 0.f, 1.f, 1.f)},
      glass{glm::vec4(1.f, 1.f, 1.f, 0.5f)}, smoke{glm::vec4(0.5f, 0.5f, 0.5f, 0.5f)};
  add(1, ground, -5.f);
  add(2, far, -40.f);
  add(2, far, -20.f);
  add(3, near, -10.f);
  add(4, glass, -8.f);
  add(5, smoke, -30.f);
  frame.buildBatches();
  PassDraws camera;
  camera.cull(frame, settings.projection * settings.view, [](const Batch&) { return true; });
  camera.sortForCamera(settings.cameraPosition);
  struct Expected {
    std::uint32_t mesh;
    float firstZ;
  };
  // Nearest standing surface first, the ground after all that stands on it, then see-through ones from
  // the far one in; within the two-instance batch the nearer instance comes first.
  const Expected order[] = {{3, -10.f}, {2, -20.f}, {1, -5.f}, {5, -30.f}, {4, -8.f}};
  ASSERT_EQ(camera.batches.size(), std::size(order));
  for (std::size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    const Batch& b = camera.batches[i];
    EXPECT_EQ(b.mesh.id, order[i].mesh);
    EXPECT_FLOAT_EQ(camera.instances[b.first][3].z, order[i].firstZ);
  }
  const Batch& twin = camera.batches[1];
  ASSERT_EQ(twin.count, 2u);
  EXPECT_FLOAT_EQ(camera.instances[twin.first + 1][3].z, -40.f);
}

}  // namespace
}  // namespace engine::render_detail
