#include "engine/render/detail/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/render/renderer.h"

namespace engine::render_detail {
namespace {

// Depth in clip space (-1..1) of a point the given distance in front of the camera.
float clipDepthAt(const glm::mat4& projection, float distance) {
  glm::vec4 clip = projection * glm::vec4(0.f, 0.f, -distance, 1.f);
  if (std::abs(clip.w) < 1e-6f) return 1.f;
  return std::clamp(clip.z / clip.w, -1.f, 1.f);
}

}  // namespace

glm::vec3 sunDirection(const FrameSettings& settings) {
  float length = glm::length(settings.lightDirection);
  if (!(length > 1e-6f)) return {0.f, -1.f, 0.f};
  return settings.lightDirection / length;
}

ShadowFit fitShadow(const FrameSettings& settings, int mapSize) {
  // The eight corners of the view between the near plane and the shadow distance.
  glm::mat4 toWorld = glm::inverse(settings.projection * settings.view);
  float farDepth = clipDepthAt(settings.projection, std::max(settings.shadowDistance, 0.1f));
  glm::vec3 corners[8];
  glm::vec3 centre{0.f};
  for (int i = 0; i < 8; ++i) {
    glm::vec4 clip{(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? farDepth : -1.f, 1.f};
    glm::vec4 world = toWorld * clip;
    corners[i] = glm::vec3(world) / world.w;
    centre += corners[i] / 8.f;
  }
  float radius = 0.f;
  for (const glm::vec3& corner : corners) radius = std::max(radius, glm::distance(corner, centre));
  // A radius in whole sixteenths of a metre keeps the texel size steady as the camera turns.
  radius = std::ceil(std::max(radius, 1.f) * 16.f) / 16.f;

  glm::vec3 direction = sunDirection(settings);
  glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
  glm::vec3 eye = centre - direction * (radius + kShadowCasterReach);
  glm::mat4 lightView = glm::lookAt(eye, centre, up);
  glm::mat4 lightProjection =
      glm::ortho(-radius, radius, -radius, radius, 0.f, 2.f * radius + kShadowCasterReach);

  // Move the box by less than a texel so the world origin falls on a texel corner.
  glm::mat4 lightViewProj = lightProjection * lightView;
  float halfSize = static_cast<float>(mapSize) * 0.5f;
  glm::vec4 origin = lightViewProj * glm::vec4(0.f, 0.f, 0.f, 1.f);
  glm::vec2 texels = glm::vec2(origin) * halfSize;
  glm::vec2 shift = (glm::round(texels) - texels) / halfSize;
  lightProjection[3][0] += shift.x;
  lightProjection[3][1] += shift.y;

  ShadowFit fit;
  fit.lightViewProj = lightProjection * lightView;
  fit.centre = centre;
  fit.radius = radius;
  fit.texelWorld = 2.f * radius / static_cast<float>(mapSize);
  return fit;
}

}  // namespace engine::render_detail
