#pragma once
// GLSL ES 3.00 sources of the renderer's programs. Internal to the renderer.

namespace engine::render_detail {

/// Lit surfaces: sun with shadows, ambient fill, specular glint, emission and fog. These two have no
/// version line: the renderer adds it with the variant's feature defines (see litVariantHeader()).
extern const char* const kLitVertex;
extern const char* const kLitFragment;
/// Depth only, from the sun, for the shadow map.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
/// Full-screen sky gradient with the sun's disc.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Camera-facing round particles.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// 2D overlay quads in pixels.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace engine::render_detail
