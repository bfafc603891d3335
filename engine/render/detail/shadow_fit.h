#pragma once
// Where the sun's shadow map looks: an orthographic box around the stretch of
// the camera's view that gets shadows. Internal to the renderer.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {
struct FrameSettings;
}

namespace engine::render_detail {

/// The sun's camera for one frame.
struct ShadowFit {
  /// World to the shadow map's clip space.
  glm::mat4 lightViewProj{1.f};
  /// Centre of the shadowed region (m).
  glm::vec3 centre{0.f};
  /// Radius of the shadowed region (m).
  float radius = 0.f;
  /// World size of one shadow texel (m).
  float texelWorld = 0.f;
};

/// Extra room behind the shadowed region towards the sun, for tall casters out of view (m, default 80).
inline constexpr float kShadowCasterReach = 80.f;

/// Fits the shadow map around the view from the near plane out to settings.shadowDistance.
/// The box is snapped to whole texels, so shadows hold still while the camera moves.
ShadowFit fitShadow(const FrameSettings& settings, int mapSize);

/// The sun's travel direction as a unit vector; straight down if the given one is zero.
glm::vec3 sunDirection(const FrameSettings& settings);

}  // namespace engine::render_detail
