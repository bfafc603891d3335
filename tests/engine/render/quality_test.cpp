// The player's quality limits on the real offscreen window, through the render system and scene
// components built from content text: shadows, their reach and map size, fog and snow, each changed
// while the game runs.

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log_output.h"
#include "engine/render/scene_render.h"
#include "tests/engine/render/rendered_scene.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr float kStep = 0.02f;

struct Quality : render_test::RenderedScene {
  Quality() : RenderedScene(kWidth, kHeight, "quality.json") {}

  // A camera above and behind the origin looking down at it, the sun, and a wide grey ground.
  static std::string yard(const std::string& settings = R"("fog": false)", int pitch = -20) {
    return R"({"name": "Camera", "transform": {"position": [0, 4, 10], "rotation": [)" +
           std::to_string(pitch) +
           R"(, 0, 0]},
               "components": [{"type": "Camera", "fieldOfView": 60}]},
              {"name": "Sun", "transform": {"rotation": [-50, 30, 0]},
               "components": [{"type": "DirectionalLight"}]},
              {"name": "Settings", "components": [{"type": "RenderSettings", )" +
           settings + R"(}]},
              {"name": "Ground", "transform": {"scale": [200, 1, 200]},
               "components": [{"type": "MeshRenderer", "mesh": "plane", "color": "#B0B0B0",
                               "castShadows": false}]})";
  }

  // A box of side `side` standing on the ground at (x, z).
  static std::string box(float x, float z, float side, const std::string& colour = "#C0C0C0") {
    std::string s = std::to_string(side);
    return R"(, {"name": "Box", "transform": {"position": [)" + std::to_string(x) + "," +
           std::to_string(side * 0.5f) + "," + std::to_string(z) + R"(], "scale": [)" + s + "," + s + "," +
           s + R"(]}, "components": [{"type": "MeshRenderer", "mesh": "box", "color": ")" + colour +
           R"("}]})";
  }

  std::vector<std::uint8_t> frame() {
    rt->tick(kStep);
    return renderer->readPixels();
  }

  // Pixels at least `by` (summed over RGB) darker in `a` than in `b`.
  static int darkerPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                          int by = 30) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
      int sumA = a[i] + a[i + 1] + a[i + 2], sumB = b[i] + b[i + 1] + b[i + 2];
      if (sumA + by < sumB) ++count;
    }
    return count;
  }

  static glm::ivec3 middle(const std::vector<std::uint8_t>& px) {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4];
    return {p[0], p[1], p[2]};
  }
};

struct ShadowCase {
  const char* name;
  float boxZ;            // m along the ground; the camera stands at z = 10
  float boxSide;         // m
  int mapSize;           // texels
  float shadowDistance;  // m
  bool shadowed;
};

const ShadowCase kShadowCases[] = {
    {"a box close by", 0.f, 1.5f, 1024, 60.f, true},
    {"a small map", 0.f, 1.5f, 256, 60.f, true},
    {"a large map", 0.f, 1.5f, 2048, 60.f, true},
    {"a box far off within the reach", -30.f, 10.f, 1024, 60.f, true},
    {"a box far off past a short reach", -30.f, 10.f, 1024, 20.f, false},
};

// Each case changes the limits on the running scene, then compares with the same frame drawn with
// shadows off: what the box's shadow darkens.
TEST_F(Quality, ShadowsFollowTheirSwitchReachAndMapSize) {
  for (const ShadowCase& c : kShadowCases) {
    SCOPED_TRACE(c.name);
    restart();
    load(yard() + box(0.f, c.boxZ, c.boxSide));
    engine::RenderQuality q;
    q.shadows = false;
    system->setQuality(q);
    std::vector<std::uint8_t> unshadowed = frame();
    const int callsWithout = renderer->drawCallsLastFrame();

    q.shadows = true;
    q.shadowMapSize = c.mapSize;
    q.shadowDistance = c.shadowDistance;
    system->setQuality(q);
    EXPECT_EQ(renderer->shadowMapSize(), c.mapSize);
    EXPECT_EQ(system->quality().shadowMapSize, c.mapSize);
    std::vector<std::uint8_t> shadowed = frame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    if (c.shadowed) {
      EXPECT_GT(darkerPixels(shadowed, unshadowed), 30) << "the box casts a shadow";
      EXPECT_GT(renderer->drawCallsLastFrame(), callsWithout) << "the shadow pass draws";
    } else {
      EXPECT_EQ(darkerPixels(shadowed, unshadowed), 0);
    }
    EXPECT_EQ(darkerPixels(unshadowed, shadowed), 0) << "shadows only ever darken";
  }
}

TEST_F(Quality, TheShadowMapSizeIsClampedWithOneLineAndTheSceneSwitchStillDecides) {
  load(yard(R"("fog": false, "shadows": false)") + box(0.f, 0.f, 1.5f));
  engine::RenderQuality q;
  q.shadows = false;
  system->setQuality(q);
  std::vector<std::uint8_t> off = frame();
  engine::LogCapture log;
  q.shadows = true;
  q.shadowMapSize = 100000;
  system->setQuality(q);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_LE(renderer->shadowMapSize(), 4096);
  EXPECT_GE(renderer->shadowMapSize(), 256);
  EXPECT_EQ(system->quality().shadowMapSize, renderer->shadowMapSize());
  EXPECT_EQ(darkerPixels(frame(), off), 0) << "the scene turned shadows off; the player cannot turn them on";
}

// A red box 60 m off in a blue fog that is full from 30 m: fogged it is blue, unfogged red.
TEST_F(Quality, FogOffShowsAFarObjectInItsOwnColour) {
  load(yard(R"("fog": true, "fogColor": "#2040FF", "fogStart": 5, "fogEnd": 30)", 0) +
       box(0.f, -50.f, 14.f, "#E02010"));
  glm::ivec3 fogged = middle(frame());
  EXPECT_GT(fogged.z, 2 * fogged.x) << "fogged: " << fogged.x << " " << fogged.y << " " << fogged.z;
  engine::RenderQuality q;
  q.fog = false;
  system->setQuality(q);
  glm::ivec3 clear = middle(frame());
  EXPECT_GT(clear.x, 2 * clear.z) << "clear: " << clear.x << " " << clear.y << " " << clear.z;
  q.fog = true;
  system->setQuality(q);
  EXPECT_EQ(middle(frame()), fogged) << "turned on again, the fog is back";
}

TEST_F(Quality, SnowOffNeitherFallsNorDraws) {
  load(yard() +
       R"(, {"name": "Snow", "components": [{"type": "SnowParticles", "count": 400, "size": 0.3}]})");
  auto* snow = rt->findAll<engine::SnowParticles>(true).front();
  frame();
  std::vector<std::uint8_t> falling = frame();
  const int callsWithSnow = renderer->drawCallsLastFrame();
  engine::RenderQuality q;
  q.snow = false;
  system->setQuality(q);
  const std::vector<glm::vec3> before = snow->flakes();
  std::vector<std::uint8_t> still = frame();
  frame();
  EXPECT_TRUE(snow->flakes() == before) << "the flakes stay where they were";
  EXPECT_EQ(renderer->drawCallsLastFrame(), callsWithSnow - 1) << "the particle pass draws nothing";
  EXPECT_GT(darkerPixels(still, falling, 60), 20) << "white flakes are gone from the picture";
  q.snow = true;
  system->setQuality(q);
  frame();
  EXPECT_FALSE(snow->flakes() == before) << "turned on again, the snow falls on";
  EXPECT_EQ(renderer->drawCallsLastFrame(), callsWithSnow);
}

}  // namespace
