// The sun's shadow boxes: each must cover its stretch of what the camera sees,
// and sit on whole texels so shadows hold still as the camera moves; the two
// cascades must land in their own halves of the shadow texture.

#include "engine/render/detail/shadow_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/renderer.h"

namespace engine::render_detail {
namespace {

constexpr int kMapSize = 2048;

FrameSettings camera(glm::vec3 eye, glm::vec3 target, glm::vec3 light) {
  FrameSettings s;
  s.cameraPosition = eye;
  s.view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
  s.projection = glm::perspective(glm::radians(60.f), 16.f / 9.f, 0.1f, 500.f);
  s.lightDirection = light;
  s.shadowDistance = 50.f;
  return s;
}

struct FitCase {
  const char* name;
  FrameSettings settings;
};

const FitCase kCases[] = {
    {"low sun across a field", camera({0, 2, 0}, {0, 2, -10}, {-0.8f, -0.3f, 0.2f})},
    {"noon sun straight down", camera({5, 10, 5}, {0, 0, 0}, {0, -1, 0})},
    {"camera far from the origin", camera({900, 3, -700}, {890, 1, -720}, {-0.45f, -0.8f, -0.4f})},
    {"light given as zero", camera({0, 2, 0}, {0, 0, -10}, {0, 0, 0})},
};

TEST(ShadowFitTest, BoxCoversTheViewOutToTheShadowDistance) {
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ShadowFit fit = fitShadow(c.settings, kMapSize, 0.f, c.settings.shadowDistance);
    ASSERT_TRUE(std::isfinite(fit.radius));
    glm::mat4 toWorld = glm::inverse(c.settings.projection * c.settings.view);
    // Points on the edges of the view at the near plane and out to the shadow distance.
    for (float distance : {0.1f, 10.f, 49.f}) {
      glm::vec4 clip = c.settings.projection * glm::vec4(0, 0, -distance, 1);
      for (glm::vec2 edge : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
        glm::vec4 world = toWorld * glm::vec4(edge, clip.z / clip.w, 1.f);
        glm::vec4 light = fit.lightViewProj * (world / world.w);
        for (int axis = 0; axis < 3; ++axis) {
          EXPECT_LE(std::abs(light[axis]), 1.f) << "distance " << distance << " axis " << axis;
        }
      }
    }
  }
}

TEST(ShadowFitTest, WorldOriginSitsOnATexelCornerWhereverTheCameraIs) {
  for (float step = 0.f; step < 3.f; step += 0.37f) {
    ShadowFit fit = fitShadow(camera({step, 2, step * 0.5f}, {step, 0, -10}, {-0.45f, -0.8f, -0.4f}),
                              kMapSize, 0.f, 50.f);
    glm::vec4 origin = fit.lightViewProj * glm::vec4(0, 0, 0, 1);
    glm::vec2 texels = glm::vec2(origin) * (kMapSize * 0.5f);
    EXPECT_NEAR(texels.x, std::round(texels.x), 0.02f) << "camera step " << step;
    EXPECT_NEAR(texels.y, std::round(texels.y), 0.02f) << "camera step " << step;
  }
}

TEST(ShadowFitTest, TurningTheCameraKeepsTheTexelSize) {
  float first = fitShadow(camera({0, 2, 0}, {0, 2, -10}, {0, -1, 0.3f}), kMapSize, 0.f, 50.f).texelWorld;
  for (float yaw = 0.f; yaw < 6.28f; yaw += 0.5f) {
    glm::vec3 target{std::sin(yaw) * 10.f, 2.f, -std::cos(yaw) * 10.f};
    EXPECT_FLOAT_EQ(fitShadow(camera({0, 2, 0}, target, {0, -1, 0.3f}), kMapSize, 0.f, 50.f).texelWorld,
                    first);
  }
}

TEST(ShadowFitTest, CascadesLookUpTheirOwnHalfOfTheTexture) {
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ShadowCascades cascades = fitCascades(c.settings, kMapSize);
    ASSERT_TRUE(cascades.on());
    EXPECT_FLOAT_EQ(cascades.split, c.settings.shadowDistance * kNearCascadeShare);
    EXPECT_LT(cascades.fits[0].texelWorld * 2.f, cascades.fits[1].texelWorld)
        << "the near cascade is not finer";
    glm::mat4 toWorld = glm::inverse(c.settings.projection * c.settings.view);
    // Each cascade's lookups of points in its stretch of view fall inside its half, with depth in 0..1.
    struct Stretch {
      int cascade;
      float from, to, left, right;
    };
    for (Stretch stretch : {Stretch{0, 0.1f, cascades.split, 0.f, 0.5f},
                            Stretch{1, 0.1f, c.settings.shadowDistance - 1.f, 0.5f, 1.f}}) {
      for (float distance : {stretch.from, (stretch.from + stretch.to) * 0.5f, stretch.to}) {
        glm::vec4 clip = c.settings.projection * glm::vec4(0, 0, -distance, 1);
        for (glm::vec2 edge : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
          glm::vec4 world = toWorld * glm::vec4(edge, clip.z / clip.w, 1.f);
          glm::vec4 p = cascades.lookup[stretch.cascade] * (world / world.w);
          SCOPED_TRACE(testing::Message() << "cascade " << stretch.cascade << " distance " << distance);
          EXPECT_GE(p.x, stretch.left);
          EXPECT_LE(p.x, stretch.right);
          for (float v : {p.y, p.z}) {
            EXPECT_GE(v, 0.f);
            EXPECT_LE(v, 1.f);
          }
        }
      }
    }
  }
}

TEST(ShadowFitTest, FarCascadeHasHalfTheTexelsAndLooksUpItsOwnQuarter) {
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ShadowCascades cascades = fitCascades(c.settings, kMapSize);
    ASSERT_TRUE(cascades.on());
    // Half the texels a side over the same stretch as a full-size map: each texel twice as wide.
    ShadowFit fullSize = fitShadow(c.settings, kMapSize, 0.f, c.settings.shadowDistance);
    EXPECT_FLOAT_EQ(cascades.fits[1].texelWorld, 2.f * fullSize.texelWorld);
    glm::mat4 toWorld = glm::inverse(c.settings.projection * c.settings.view);
    for (float distance :
         {cascades.split, c.settings.shadowDistance * 0.6f, c.settings.shadowDistance - 1.f}) {
      glm::vec4 clip = c.settings.projection * glm::vec4(0, 0, -distance, 1);
      for (glm::vec2 edge : {glm::vec2(-1, -1), glm::vec2(1, 1), glm::vec2(0, 0)}) {
        glm::vec4 world = toWorld * glm::vec4(edge, clip.z / clip.w, 1.f);
        glm::vec4 p = cascades.lookup[1] * (world / world.w);
        SCOPED_TRACE(testing::Message() << "distance " << distance);
        // The lower left quarter of the right half: the texels the far pass draws into.
        EXPECT_GE(p.x, 0.5f);
        EXPECT_LE(p.x, 0.75f);
        EXPECT_GE(p.y, 0.f);
        EXPECT_LE(p.y, 0.5f);
      }
    }
  }
}

}  // namespace
}  // namespace engine::render_detail
