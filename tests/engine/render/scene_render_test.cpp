// The showcase scene drawn headless through the scene components.

#include "engine/render/scene_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "engine/render/window.h"

namespace {

struct ShowcaseRender : ::testing::Test {
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    engine::registerRenderTypes(registry);
    context.setContent(&library);
    engine::WindowOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 180;
    o.msaaSamples = 0;
    std::string error;
    window = engine::Window::create(o, &error);
    ASSERT_TRUE(window) << error;
    renderer = engine::Renderer::create(*window, &error);
    ASSERT_TRUE(renderer) << error;
    system = std::make_unique<engine::RenderSystem>(renderer.get(), window.get());
    system->setPresent(false);
    rt.setContentProvider(&library);
    rt.addSystem(system.get());
  }
  void TearDown() override { rt.removeSystem(system.get()); }
  // RGB of the pixel at (x, y) of the last frame, 0..255.
  glm::ivec3 pixel(const std::vector<std::uint8_t>& px, int x, int y) {
    glm::ivec2 s = renderer->frameSize();
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * s.x + x) * 4];
    return {p[0], p[1], p[2]};
  }
  engine::Registry registry;
  engine::Context context;
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  engine::Runtime rt{context};
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::RenderSystem> system;
};

TEST_F(ShowcaseRender, ThePictureIsNotBlank) {
  ASSERT_TRUE(rt.loadSceneNow("Showcase"));
  rt.tick(0.02f);
  auto px = renderer->readPixels();
  ASSERT_FALSE(px.empty());
  std::set<int> distinct;
  for (std::size_t i = 0; i < px.size(); i += 4 * 97)
    distinct.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
  EXPECT_GT(distinct.size(), 50u);
  EXPECT_GT(system->meshesDrawn(), 100);
  // The woods' hundred trees (trunks and crowns) take a few draws, not one or two each.
  const int withWoods = renderer->drawCallsLastFrame();
  engine::SceneObject* woods = rt.findByPath("Woods");
  ASSERT_NE(woods, nullptr);
  woods->setActive(false);
  rt.tick(0.02f);
  EXPECT_LT(withWoods - renderer->drawCallsLastFrame(), 20) << "the hundred trees are batched";
}

TEST_F(ShowcaseRender, SkyAndLightSetByCodeShowWhereExpected) {
  ASSERT_TRUE(rt.loadSceneNow("Showcase"));
  rt.tick(0.02f);
  auto day = renderer->readPixels();
  glm::ivec3 skyDay = pixel(day, 160, 2);
  glm::ivec3 groundDay = pixel(day, 160, 170);

  // The night sky: top colour #04070F.
  engine::RenderSettings::setSkybox(context, {"Sky Night"});
  auto* sun = engine::DirectionalLight::main(context);
  ASSERT_NE(sun, nullptr);
  sun->color = {1.f, 0.f, 0.f, 1.f};
  engine::RenderSettings::setAmbientLight(context, {0.f, 0.f, 0.f, 1.f});
  rt.tick(0.02f);
  auto night = renderer->readPixels();
  glm::ivec3 skyNight = pixel(night, 160, 2);
  glm::ivec3 groundNight = pixel(night, 160, 170);
  EXPECT_GT(skyDay.b, 150);
  EXPECT_LT(skyNight.r + skyNight.g + skyNight.b, 90) << "the night sky is dark near the top";
  // Red sunlight and no ambient: the lit grass loses its green and keeps some red.
  EXPECT_GT(groundDay.g, groundDay.r);
  EXPECT_LT(groundNight.g, groundDay.g / 3);
  EXPECT_GE(groundNight.r, groundNight.g);
}

TEST_F(ShowcaseRender, TheHighestDepthEnabledCameraDraws) {
  ASSERT_TRUE(rt.loadSceneNow("Showcase"));
  rt.tick(0.02f);
  EXPECT_EQ(engine::Camera::main(context)->object().name(), "Main Camera");
  rt.findByPath("Top Camera")->setActive(true);
  // Checked before the tick: switching the object on changes the main camera at once.
  EXPECT_EQ(engine::Camera::main(context)->object().name(), "Top Camera");
  rt.tick(0.02f);
  auto top = renderer->readPixels();
  // Looking straight down: no sky at the top of the picture.
  glm::ivec3 p = pixel(top, 160, 2);
  EXPECT_GT(p.g, p.b);
}

TEST_F(ShowcaseRender, AnUnknownMeshIsOneErrorAndAMagentaBox) {
  engine::LogCapture log;
  auto& cam = rt.createObject("cam");
  cam.addComponent<engine::Camera>();
  cam.transform().setPosition({0, 0, 3});
  auto& thing = rt.createObject("thing");
  thing.addComponent<engine::MeshRenderer>().mesh = "teapot";
  // The name was set after the component was added; switching off and on enables it again with
  // that name in place.
  thing.setActive(false);
  thing.setActive(true);
  rt.tick(0.02f);
  EXPECT_TRUE(log.contains("unknown mesh 'teapot'"));
  auto px = renderer->readPixels();
  // The camera at z = 3 faces the object at the origin, so the box covers the centre.
  glm::ivec3 c = pixel(px, 160, 90);
  EXPECT_GT(c.r, 60);
  EXPECT_GT(c.b, 60);
  EXPECT_LT(c.g, c.r / 2);
}

// How far two pictures of the same size are apart, channel by channel, in 0..255.
struct PictureDifference {
  int largest = 0;
  /// Share of pixels with a channel more than 2 apart.
  double shareOverTwo = 0;
  /// The largest difference in the bottom half, where the ground and things close to the camera are.
  int largestBelow = 0;
};

PictureDifference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                          glm::ivec2 size) {
  PictureDifference d;
  long over = 0;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * size.x + x) * 4;
      int pixel = 0;
      for (int c = 0; c < 3; ++c) pixel = std::max(pixel, std::abs(int(a[i + c]) - int(b[i + c])));
      d.largest = std::max(d.largest, pixel);
      // Rows are read from the top.
      if (y >= size.y / 2) d.largestBelow = std::max(d.largestBelow, pixel);
      over += pixel > 2 ? 1 : 0;
    }
  }
  d.shareOverTwo = static_cast<double>(over) / (static_cast<double>(size.x) * size.y);
  return d;
}

// Cheap shadows and the split ground change the picture only where it is far off: the ground and the
// props near the camera look the same, and only a few far pixels move at all.
TEST_F(ShowcaseRender, CheapShadowsAndTheSplitGroundKeepThePicture) {
  for (const char* scene : {"Showcase", "ShowcaseNight"}) {
    ASSERT_TRUE(rt.loadSceneNow(scene)) << scene;
    rt.tick(0.02f);
    rt.tick(0.f);
    const auto cheap = renderer->readPixels();
    renderer->setCheapShadows(false);
    system->setSplitPlanes(false);
    rt.tick(0.f);
    const auto full = renderer->readPixels();
    renderer->setCheapShadows(true);
    system->setSplitPlanes(true);
    ASSERT_EQ(cheap.size(), full.size());
    const PictureDifference d = compare(cheap, full, renderer->frameSize());
    EXPECT_LE(d.largestBelow, 2) << scene;
    EXPECT_LT(d.shareOverTwo, 0.01) << scene;
  }
}

}  // namespace
