#pragma once
// Where the sun's shadow maps look: orthographic boxes around stretches of the
// camera's view. A near cascade covers the first part of the shadowed view with
// fine texels, a far one the whole of it with coarse ones; both sit side by side
// in one shadow texture. Internal to the renderer.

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
  /// Radius of the shadowed region (m).
  float radius = 0.f;
  /// World size of one shadow texel (m).
  float texelWorld = 0.f;
};

/// Extra room behind the shadowed region towards the sun, for tall casters out of view (m, default 80).
inline constexpr float kShadowCasterReach = 80.f;

/// Fits a shadow map of mapSize texels a side around the view between two distances in front of the
/// camera (m; the near plane bounds the first). The box is snapped to whole texels, so shadows hold
/// still while the camera moves.
ShadowFit fitShadow(const FrameSettings& settings, int mapSize, float fromDistance, float toDistance);

/// Share of the shadow distance the near cascade covers (default 0.25: 15 m of the default 60 m).
inline constexpr float kNearCascadeShare = 0.25f;

/// The sun's two cascades for a frame.
struct ShadowCascades {
  /// [0] the near stretch of the view, [1] all of it out to the shadow distance.
  ShadowFit fits[2];
  /// Distance in front of the camera where lookups move from the near cascade to the far one (m).
  float split = 0.f;
  /// World to shadow-texture coordinates (x, y in 0..1 across the whole texture) and depth (0..1),
  /// per cascade; the near cascade fills the left half of the texture, the far one the lower left
  /// quarter of the right half.
  glm::mat4 lookup[2]{glm::mat4(1.f), glm::mat4(1.f)};
  bool on() const { return fits[1].radius > 0.f; }
};

/// Side in texels of the far cascade: half the near one's. Its texels are coarse anyway, and seen far
/// off they shade few pixels, so a quarter of the texels to draw costs the shadow little.
inline int farCascadeSize(int mapSize) { return mapSize / 2; }

/// Fits both cascades: the near one mapSize texels a side, the far one farCascadeSize(mapSize).
ShadowCascades fitCascades(const FrameSettings& settings, int mapSize);

/// The sun's travel direction as a unit vector; straight down if the given one is zero.
glm::vec3 sunDirection(const FrameSettings& settings);

}  // namespace engine::render_detail
