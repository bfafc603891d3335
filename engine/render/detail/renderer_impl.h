#pragma once
// The renderer's GL state, shared by renderer.cpp (resources, queueing) and
// renderer_passes.cpp (drawing a frame). Internal to the renderer.

#include <GLES3/gl3.h>

#include <memory>
#include <vector>

#include "engine/render/detail/frame_queue.h"
#include "engine/render/detail/gl_program.h"
#include "engine/render/detail/program_cache.h"
#include "engine/render/detail/shadow_fit.h"
#include "engine/render/renderer.h"

namespace engine::render_detail {

/// A mesh on the GPU: interleaved vertices (position, normal, uv) and 32-bit indices.
struct GpuMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
  /// Holds every vertex, in the mesh's own space.
  Sphere bounds{};
};

/// The passes that draw meshes, each with its own culled draw list and instance buffer.
enum MeshPass : int { kCameraPass = 0, kNearCascadePass = 1, kFarCascadePass = 2, kMeshPassCount = 3 };

/// A texture on the GPU.
struct GpuTexture {
  GLuint id = 0;
  glm::ivec2 size{0};
};

/// One overlay vertex as the overlay program reads it.
struct OverlayVertex {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
};

/// Consecutive overlay quads with the same texture, drawn in one call.
struct OverlayRun {
  GLuint texture = 0;
  GLsizei firstQuad = 0;
  GLsizei quadCount = 0;
};

struct LitUniforms {
  GLint viewProj, shadowNear, shadowFar, normalOffset, cascadeSplit, uvScale, texture, shadowMap, color,
      emission, toLight, lightColor, ambient, cameraPos, cameraForward, fogColor, fog, shadowFade,
      alphaCutoff, glint;
};

/// Features a lit draw may need; each combination is its own compiled program.
enum LitFeature : unsigned { kTextured = 1, kShadowed = 2, kGlint = 4, kLitVariantCount = 8 };

/// One compiled combination of lit features, with its uniform locations.
struct LitVariant {
  GlProgram program;
  LitUniforms uniforms{};
  /// The pass (counted by Impl::litPassSerial) whose frame-wide uniforms the program holds.
  unsigned passSerial = 0;
  /// Set once the driver has refused to build it, so it is not tried on every draw.
  bool failed = false;
};
struct DepthUniforms {
  GLint lightViewProj;
};
struct SkyUniforms {
  GLint viewProj, top, horizon, ground, toSun, sunColor, fogColor, fogOn;
};
struct SunUniforms {
  GLint viewProj, toSun, right, up, span, sunColor, fogOn;
};
struct ParticleUniforms {
  GLint viewProj, right, up, size, cameraPos, color, fogColor, fog;
};
struct OverlayUniforms {
  GLint screenSize, texture;
};
struct UpscaleUniforms {
  GLint texture, uvMax;
};

/// The 3D view's own colour and depth when it draws at a smaller size than the window.
/// With multisampling the view draws into the multisampled buffers and is resolved into color (or
/// straight into the window when it is not scaled).
struct SceneTarget {
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;
  GLuint msaaFramebuffer = 0;
  GLuint msaaColor = 0;
  GLuint msaaDepth = 0;
  int samples = 0;
  glm::ivec2 size{0};
  /// Where the 3D passes draw.
  GLuint drawFramebuffer() const { return samples > 0 ? msaaFramebuffer : framebuffer; }
};

}  // namespace engine::render_detail

namespace engine {

struct Renderer::Impl {
  explicit Impl(Window& w, const RendererOptions& o) : window(w), options(o) {}
  ~Impl();

  // Set-up, in renderer_passes.cpp.
  bool buildPrograms(std::string* error);
  /// Builds one lit variant on its first use.
  bool buildLitVariant(unsigned features, std::string* error);
  bool buildShadowMap(std::string* error);
  void freeShadowMap();
  void buildStreamingBuffers();
  void buildSkyDome();

  // One frame, in renderer_passes.cpp.
  void uploadFrame();
  /// Draws the last frame into framebuffer: the 3D view at the render scale, the overlay at full size.
  /// samples > 0 draws the view multisampled offscreen and resolves it.
  int render(GLuint framebuffer, glm::ivec2 size, int samples);
  /// The 3D passes (shadows, lit surfaces, sky, see-through surfaces, particles) into one target.
  void renderView(GLuint framebuffer, glm::ivec2 size, int& drawCalls);
  /// Stretches the scene target over size pixels of framebuffer.
  void upscalePass(GLuint framebuffer, glm::ivec2 size, int& drawCalls);
  /// Scene target of this size and multisampling; false if the driver refuses one.
  bool ensureSceneTarget(glm::ivec2 size, int samples);
  void freeSceneTarget();
  glm::ivec2 viewSizeFor(glm::ivec2 windowSize) const;
  void shadowPass(const render_detail::ShadowCascades& shadows, int& drawCalls);
  void litPass(bool transparent, const render_detail::ShadowCascades& shadows, int& drawCalls);
  void skyPass(int& drawCalls);
  void particlePass(int& drawCalls);
  void overlayPass(int& drawCalls);
  /// Culls the frame's batches for each mesh pass; drawBatch() uploads the instances each draw keeps.
  void cullPasses(const render_detail::ShadowCascades& shadows);
  void drawBatch(const render_detail::Batch& batch, render_detail::MeshPass pass, int& drawCalls);

  // Resources, in renderer.cpp.
  GLuint glTexture(TextureHandle handle) const;
  TextureHandle addTexture(GLuint id, glm::ivec2 size);

  Window& window;
  RendererOptions options;

  /// Makes the lit variant with these features current, building it on its first use and giving it this
  /// pass's frame-wide uniforms first; null if the driver refuses to build it.
  const render_detail::LitUniforms* useLit(unsigned features, const render_detail::ShadowCascades& shadows,
                                           float alphaCutoff);

  std::unique_ptr<render_detail::ProgramCache> programCache;
  render_detail::LitVariant litVariants[render_detail::kLitVariantCount];
  unsigned litPassSerial = 0;
  render_detail::GlProgram depthProgram, skyProgram, sunProgram, particleProgram, overlayProgram,
      upscaleProgram;
  render_detail::UpscaleUniforms upscale{};
  /// Multisampling of the 3D view (0 = none).
  int viewSamples = 0;
  /// 0 picks the scale from options.viewPixelBudget.
  float renderScaleSetting = 0.f;
  render_detail::SceneTarget sceneTarget;
  bool sceneTargetRefused = false;
  /// A small box that warmUp() draws with.
  MeshHandle warmBox{};
  render_detail::DepthUniforms depth{};
  render_detail::SkyUniforms sky{};
  render_detail::SunUniforms sun{};
  render_detail::ParticleUniforms particle{};
  render_detail::OverlayUniforms overlay{};

  std::vector<render_detail::GpuMesh> meshes;
  std::vector<render_detail::GpuTexture> textures;
  TextureHandle white{};
  TextureHandle placeholder{};

  GLuint shadowFramebuffer = 0;
  GLuint shadowTexture = 0;
  render_detail::PassDraws passDraws[render_detail::kMeshPassCount];
  /// By mesh id - 1: what the far shadow cascade draws in its place (empty: the mesh itself).
  std::vector<MeshHandle> shadowStandIns;
  /// Each draw's instance matrices, copied to its start just before the draw (see drawBatch()), and the
  /// bytes it holds.
  GLuint instanceBuffer = 0;
  std::size_t instanceCapacity = 0;
  /// The sky dome's directions and triangles; the sun's square needs no buffers, only skyVao bound.
  GLuint skyVao = 0;
  GLuint domeVao = 0;
  GLuint domeVertexBuffer = 0;
  GLuint domeIndexBuffer = 0;
  GLsizei domeIndexCount = 0;
  GLuint particleVao = 0;
  GLuint particleCornerBuffer = 0;
  GLuint particleBuffer = 0;
  GLuint overlayVao = 0;
  GLuint overlayVertexBuffer = 0;
  GLuint overlayIndexBuffer = 0;
  std::size_t overlayIndexQuads = 0;

  std::vector<render_detail::OverlayVertex> overlayVertices;
  std::vector<render_detail::OverlayRun> overlayRuns;
  std::vector<std::uint32_t> overlayIndices;

  /// The frame being queued, and the last one rendered (kept for screenshots).
  render_detail::FrameQueue pending;
  render_detail::FrameQueue last;
  bool warnedBadDraw = false;
  /// Counts changes that alter a frame's picture without changing its queue (meshes, textures, targets,
  /// the warm-up's drawing); a frame drawn at another count is always drawn again.
  unsigned resourceSerial = 1;
  unsigned drawnSerial = 0;
  /// redrawThisFrame() was called for the frame being queued.
  bool redrawAsked = false;
};

}  // namespace engine
