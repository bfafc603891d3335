#include "engine/render/detail/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/render/renderer.h"

namespace engine::render_detail {
namespace {

// Depth in clip space (-1..1) of a point the given distance in front of the camera; the eye itself
// counts as the near plane.
float clipDepthAt(const glm::mat4& projection, float distance) {
  glm::vec4 clip = projection * glm::vec4(0.f, 0.f, -distance, 1.f);
  if (std::abs(clip.w) < 1e-6f) return -1.f;
  return std::clamp(clip.z / clip.w, -1.f, 1.f);
}

}  // namespace

glm::vec3 sunDirection(const FrameSettings& settings) {
  float length = glm::length(settings.lightDirection);
  if (!(length > 1e-6f)) return {0.f, -1.f, 0.f};
  return settings.lightDirection / length;
}

ShadowFit fitShadow(const FrameSettings& settings, int mapSize, float fromDistance, float toDistance) {
  // The eight corners of the view between the two distances.
  glm::mat4 toWorld = glm::inverse(settings.projection * settings.view);
  float farDepth = clipDepthAt(settings.projection, std::max(toDistance, 0.1f));
  float nearDepth = std::min(clipDepthAt(settings.projection, std::max(fromDistance, 0.f)), farDepth);
  glm::vec3 corners[8];
  glm::vec3 centre{0.f};
  for (int i = 0; i < 8; ++i) {
    glm::vec4 clip{(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? farDepth : nearDepth, 1.f};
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
  fit.radius = radius;
  fit.texelWorld = 2.f * radius / static_cast<float>(mapSize);
  return fit;
}

ShadowCascades fitCascades(const FrameSettings& settings, int mapSize) {
  ShadowCascades cascades;
  float distance = std::max(settings.shadowDistance, 0.1f);
  cascades.split = distance * kNearCascadeShare;
  cascades.fits[0] = fitShadow(settings, mapSize, 0.f, cascades.split);
  cascades.fits[1] = fitShadow(settings, farCascadeSize(mapSize), 0.f, distance);
  for (int i = 0; i < 2; ++i) {
    // Clip space -1..1 to 0..1, then into the cascade's square of the texture: the near cascade fills
    // the left half, the far one the bottom-left quarter of the right half.
    float share = i == 0 ? 1.f : static_cast<float>(farCascadeSize(mapSize)) / static_cast<float>(mapSize);
    glm::mat4 toTexture(1.f);
    toTexture[0][0] = 0.25f * share;
    toTexture[1][1] = 0.5f * share;
    toTexture[2][2] = 0.5f;
    toTexture[3] = glm::vec4(0.5f * static_cast<float>(i) + 0.25f * share, 0.5f * share, 0.5f, 1.f);
    cascades.lookup[i] = toTexture * cascades.fits[i].lightViewProj;
  }
  return cascades;
}

}  // namespace engine::render_detail
