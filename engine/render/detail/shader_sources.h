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
/// Sky gradient on a dome around the camera, and the sun's disc added over it.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSunVertex;
extern const char* const kSunFragment;
/// Camera-facing round particles.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// 2D overlay quads in pixels.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;
/// The 3D view drawn at a smaller size, stretched over the window with one bilinear tap per pixel.
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;

}  // namespace engine::render_detail
