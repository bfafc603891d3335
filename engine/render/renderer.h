#pragma once
// The renderer's back end. It takes plain data each frame (camera matrices,
// sun and sky settings, meshes with materials and world matrices, snow,
// 2D overlay quads) and draws it on OpenGL ES 3.0: shadow maps from the sun
// (a fine cascade near the camera, a coarse one out to the shadow distance),
// the lit scene with fog, the sky, particles, then the overlay. Meshes out of
// a pass's view are left out of it; the camera's opaque draws go front to back.
// The 3D view may draw at a render scale (offscreen, stretched to the window)
// and multisampled; the overlay always draws at the window's resolution.
// Linked programs can be kept between runs as the driver's binaries. It knows
// nothing of scene objects; components feed it.
//
// Colours are given as they appear on screen (0..1 per channel); lighting is
// worked out in linear light internally. Main thread only; the Window that
// owns the GL context must outlive the Renderer.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/mesh_data.h"

namespace engine {

class Window;

/// A mesh uploaded to the GPU; id 0 means none.
struct MeshHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const MeshHandle&) const = default;
};

/// A texture on the GPU; id 0 means none (plain white).
struct TextureHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TextureHandle&) const = default;
};

/// How a surface looks. Draws with equal mesh and material are drawn together in one call.
struct Material {
  /// Tint multiplied with the texture; alpha below 1 draws the surface see-through.
  glm::vec4 color{1.f};
  /// Picture on the surface; none means plain colour.
  TextureHandle texture{};
  /// Light the surface gives off by itself (lamps, windows at night); added after lighting.
  glm::vec3 emission{0.f};
  /// Repeats of the texture across the mesh's uv square (default 1 x 1); large ground planes tile.
  glm::vec2 uvScale{1.f};
  /// Strength of the sun's highlight on the surface (0 = matte, the default; painted metal about 0.12).
  float glint = 0.f;
  /// Drawn into the sun's shadow map (default true); ground planes that cast on nothing skip it.
  bool castShadows = true;
  bool operator==(const Material&) const = default;
};

/// Everything about a frame that is not a draw: camera, sun, sky, fog, shadows.
struct FrameSettings {
  /// World-to-camera matrix.
  glm::mat4 view{1.f};
  /// Camera-to-clip matrix (OpenGL depth range -1..1, e.g. glm::perspective).
  glm::mat4 projection{1.f};
  /// Camera position in world space (m).
  glm::vec3 cameraPosition{0.f};

  /// Direction the sunlight travels (from the sun towards the ground); need not be unit length.
  glm::vec3 lightDirection{-0.45f, -0.8f, -0.4f};
  /// Sunlight colour.
  glm::vec3 lightColor{1.f, 0.95f, 0.86f};
  /// Sunlight strength multiplier (default 1; 0 = night).
  float lightIntensity = 1.f;
  /// Light that reaches every surface, shadowed or not (the sky's fill light).
  glm::vec3 ambientColor{0.52f, 0.58f, 0.68f};

  /// Draws the sky gradient as background; when off, clearColor shows instead.
  bool skyEnabled = true;
  /// Sky colour straight up.
  glm::vec3 skyTop{0.27f, 0.49f, 0.82f};
  /// Sky colour at the horizon.
  glm::vec3 skyHorizon{0.76f, 0.85f, 0.94f};
  /// Colour below the horizon, seen past the edge of the ground.
  glm::vec3 skyGround{0.42f, 0.44f, 0.40f};
  /// Draws the sun's disc and glow in the sky, in the light's direction.
  bool sunDisc = true;

  /// Blends distant surfaces towards fogColor.
  bool fogEnabled = true;
  /// Colour far surfaces fade to; best kept close to skyHorizon.
  glm::vec3 fogColor{0.76f, 0.85f, 0.94f};
  /// Distance where fog begins (m, default 60).
  float fogStart = 60.f;
  /// Distance where surfaces are fully fogged (m, default 320).
  float fogEnd = 320.f;

  /// Casts shadows from the sun.
  bool shadowsEnabled = true;
  /// How far from the camera shadows reach (m, default 60); the shadow map is fitted to this stretch of view.
  float shadowDistance = 60.f;

  /// Background when the sky is off.
  glm::vec4 clearColor{0.f, 0.f, 0.f, 1.f};
  bool operator==(const FrameSettings&) const = default;
};

/// One rectangle of the 2D overlay, in drawable pixels with the origin at the top-left.
struct OverlayQuad {
  glm::vec2 min{0.f};
  glm::vec2 max{0.f};
  /// Texture coordinates at min and max ((0,0) is the picture's top-left).
  glm::vec2 uvMin{0.f};
  glm::vec2 uvMax{1.f};
  /// Tint (and opacity) multiplied with the texture.
  glm::vec4 color{1.f};
  /// Picture; none means plain colour. One-channel textures tint color by their coverage.
  TextureHandle texture{};
  bool operator==(const OverlayQuad&) const = default;
};

/// How a generated texture is sampled.
struct TextureOptions {
  /// Repeats outside 0..1 (true) or clamps to the edge (false).
  bool repeat = true;
  /// Builds mipmaps for smooth minification.
  bool mipmaps = true;
  /// Blends neighbouring texels (true) or picks the nearest (false).
  bool smooth = true;
};

/// Choices the renderer starts with; the shadow map size and the multisampling may change later
/// (Renderer::setShadowMapSize(), Renderer::setMsaaSamples()).
struct RendererOptions {
  /// Side in texels of the sun's near shadow cascade (default 1024); the far one is half as wide.
  int shadowMapSize = 1024;
  /// Folder where linked shader programs are kept as the driver's binaries between runs (the game
  /// uses $XDG_CACHE_HOME/tractor); empty compiles every program on every start (default).
  std::string programCacheFolder;
  /// Most pixels the 3D view draws before the automatic render scale draws it smaller and stretches
  /// it to the window (default 1,050,000: a 1280 x 720 window draws at full size, a 2340 x 1080
  /// phone screen at 0.64 per side). The 2D overlay always draws at the window's own resolution.
  /// Drivers that draw in software always draw the view at full size unless a scale is set: the
  /// stretch costs them as much as it saves.
  int viewPixelBudget = 1'050'000;
  /// Multisample anti-aliasing samples per pixel of the 3D view at start, drawn offscreen and resolved;
  /// -1 (the default) takes the window's choice (Window::msaaSamples()). Capped by the driver.
  int msaaSamples = -1;
  /// Leaves a frame undrawn when it would show exactly what the last one showed: the same settings,
  /// draws, particles and overlay at the same size, with no mesh, texture or target changed in between
  /// (see Renderer::frameDrawn()). Off by default, so a caller that reads the back buffer after every
  /// frame always finds the frame in it; the game turns it on, so a still menu costs next to nothing.
  bool skipStillFrames = false;
  /// Cheaper shadows (default on): the far shadow cascade leaves out casters under two of its texels
  /// across and draws the others with their stand-in meshes (setShadowStandIn()), and surfaces wholly
  /// beyond the shadow distance are drawn without shadow lookups. The near shadows look the same.
  bool cheapShadows = true;
};

/// What the program cache did while the renderer was made.
struct ProgramCacheReport {
  bool enabled = false;
  int loaded = 0;
  int compiled = 0;
  int rejected = 0;
  int stored = 0;
};

/// Draws frames into the window. See the file comment for the order of passes.
class Renderer {
 public:
  /// Builds shaders and buffers on the window's context; null and one line in *error (or the log) on failure.
  static std::unique_ptr<Renderer> create(Window& window, std::string* error,
                                          const RendererOptions& options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Uploads a mesh. Missing normals are worked out from the triangles, missing uvs are zero;
  /// inconsistent data logs one error and returns the empty handle.
  MeshHandle createMesh(const MeshData& data);
  /// Frees a mesh; later draws with its handle are ignored.
  void destroyMesh(MeshHandle mesh);

  /// Loads a PNG/JPEG/TGA/BMP file as RGBA; an unreadable file logs one error and returns the magenta
  /// placeholder.
  TextureHandle loadTexture(const std::string& path);
  /// Why the image file at `path` would not load as a texture ("" if it would): it is decoded whole.
  static std::string imageProblem(const std::string& path);
  /// Uploads a picture of channels 1..4 bytes per texel, rows top first. One channel is coverage
  /// (white with that alpha, for font atlases); two are grey and alpha.
  TextureHandle createTexture(int width, int height, int channels, const std::uint8_t* data,
                              const TextureOptions& options = {});
  /// Frees a texture (the placeholder stays).
  void destroyTexture(TextureHandle texture);
  /// Size in texels, or 0 x 0 for an unknown handle.
  glm::ivec2 textureSize(TextureHandle texture) const;
  /// The magenta texture that stands in for pictures that failed to load.
  TextureHandle placeholderTexture() const { return placeholder_; }

  /// Starts a frame; draws queued before the next endFrame() use these settings.
  void beginFrame(const FrameSettings& settings);
  /// Queues one mesh with a material at a world matrix (no mirroring scale).
  void draw(MeshHandle mesh, const Material& material, const glm::mat4& world);
  /// Queues camera-facing round particles (snow), size in metres across, colour with opacity.
  void drawParticles(std::span<const glm::vec3> positions, float size, glm::vec4 color);
  /// Queues 2D quads drawn over the scene in submission order, alpha-blended.
  void drawOverlay(std::span<const OverlayQuad> quads);
  /// Renders the queued frame into the window's back buffer (the caller swaps). With
  /// RendererOptions::skipStillFrames, a frame that shows nothing new is not drawn (see frameDrawn()).
  void endFrame();
  /// False when the last endFrame() left its frame undrawn because it showed nothing new: the picture
  /// on screen is already right, so the caller should not swap (Window::skipPresent() instead).
  bool frameDrawn() const { return frameDrawn_; }
  /// The frame being queued is drawn even if it looks like the last one: something drawn outside the
  /// renderer (the immediate-mode GUI) goes over it.
  void redrawThisFrame();
  /// Turns RendererOptions::skipStillFrames on or off from the next frame (the benchmarks compare both).
  void setSkipStillFrames(bool on);
  /// Turns RendererOptions::cheapShadows on or off from the next frame.
  void setCheapShadows(bool on);
  /// With cheap shadows, the far shadow cascade draws `standIn` wherever `mesh` is drawn (a simpler mesh
  /// of the same shape); an empty stand-in clears it.
  void setShadowStandIn(MeshHandle mesh, MeshHandle standIn);

  /// Scale per side of the 3D view against the window (0.25..1), or 0 (the default) to pick it from
  /// RendererOptions::viewPixelBudget. Out-of-range values are clamped.
  void setRenderScale(float scale);
  /// The scale per side the next frame's 3D view draws at.
  float renderScale() const;
  /// Pixel size of the 3D view for a window of that size, after the render scale.
  glm::ivec2 viewSize(glm::ivec2 windowSize) const;

  /// Side in texels of the near shadow cascade (256..4096, and within the driver's texture limit; the far
  /// cascade is half as wide). The shadow map is rebuilt now when the size changes; a size out of range
  /// is clamped with one log line, and one the driver refuses keeps the old map with one log line.
  void setShadowMapSize(int texels);
  /// Side in texels of the near shadow cascade the renderer draws with.
  int shadowMapSize() const;
  /// Multisample anti-aliasing samples per pixel of the 3D view (0 = off; 2 and 4 are the usual choices),
  /// capped by the driver; negative reads as 0. The offscreen target of the view is rebuilt for the
  /// next frame.
  void setMsaaSamples(int samples);
  /// Samples per pixel the 3D view draws with (0 = none), after the driver's cap.
  int msaaSamples() const;

  /// Draws each shader program once, in the states these materials need and into the targets the next
  /// frame draws into, too small to be seen, so the driver finishes its work on them before they are
  /// needed on screen. The shadow map, the sky, the overlay (both kinds of texture) and, if asked,
  /// particles are warmed too. Call between beginFrame() and endFrame(); the frame then draws over it.
  void warmUp(std::span<const Material> materials, bool particles);
  /// How the shader programs were made.
  ProgramCacheReport programCacheReport() const;

  /// GL draw calls the last endFrame() issued, all passes included.
  int drawCallsLastFrame() const { return drawCalls_; }
  /// Pixel size of the last rendered frame.
  glm::ivec2 frameSize() const;

  /// Renders the last frame again at multiplier times the size per side (1..8) and writes it as a PNG.
  bool saveScreenshot(const std::string& pngPath, int multiplier = 1);
  /// The back buffer as RGBA bytes, top row first; call after endFrame() and before swapping.
  std::vector<std::uint8_t> readPixels() const;

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
  TextureHandle placeholder_{};
  int drawCalls_ = 0;
  bool frameDrawn_ = true;
};

}  // namespace engine
