#pragma once
// The scene side of rendering: components that scene objects carry (cameras,
// mesh renderers, the directional light, scene-wide light and sky settings,
// falling snow) and the system that turns them into one frame for the renderer.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset_ref.h"
#include "engine/content/registry.h"
#include "engine/core/runtime.h"
#include "engine/render/renderer.h"

namespace engine {

class Window;

/// A view into the scene. The enabled camera with the highest depth draws.
class Camera : public Behaviour {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;     // m
  float farClip = 1000.f;    // m
  int depth = 0;

  void onEnable() override;
  void onDisable() override;
  /// The camera that draws this frame, or null.
  /// The enabled camera with the greatest depth in the game `context` runs, or null.
  static Camera* main(Context& context);
  glm::mat4 view() const;
  glm::mat4 projection(float aspect) const;
  static void describe(FieldTable<Camera>& t);
};

/// Draws a primitive mesh ("box", "cylinder", "sphere", "plane", "cone") with a material.
/// The mesh is unit-sized and centred; the object's scale sizes it.
class MeshRenderer : public Behaviour {
 public:
  std::string mesh = "box";
  glm::vec4 color{1.f};
  std::string texture;      // picture in content/images; empty: plain colour
  glm::vec3 emission{0.f};  // light given off by itself (lamps)
  glm::vec2 uvScale{1.f};   // texture repeats across the mesh
  float glint = 0.f;        // strength of the sun's highlight: 0 matte (default), about 0.12 for paint
  bool castShadows = true;  // off for ground planes: they shade nothing, and the shadow pass is costly

  void onEnable() override;
  void onDisable() override;
  static void describe(FieldTable<MeshRenderer>& t);
};

/// The sun (or moon): its direction is the object's forward axis.
class DirectionalLight : public Behaviour {
 public:
  glm::vec4 color{1.f, 0.95f, 0.86f, 1.f};
  float intensity = 1.f;
  void onEnable() override;
  void onDisable() override;
  /// The first enabled light of the game `context` runs, or null.
  static DirectionalLight* main(Context& context);
  static void describe(FieldTable<DirectionalLight>& t);
};

/// A sky: a gradient of top, horizon and ground colours, loaded by name ("Sky Day").
class SkyMaterial : public SettingsAsset {
 public:
  glm::vec4 top{0.27f, 0.49f, 0.82f, 1.f};
  glm::vec4 horizon{0.76f, 0.85f, 0.94f, 1.f};
  glm::vec4 ground{0.42f, 0.44f, 0.40f, 1.f};
  bool sunDisc = true;
  static void describe(FieldTable<SkyMaterial>& t);
};
struct SkyKind {};
using SkyMaterialRef = AssetRef<SkyKind>;

/// Scene-wide lighting: the sky material, the ambient light colour and distance fog.
/// A scene carries one; the game swaps the sky and the ambient colour at run time.
class RenderSettings : public Behaviour {
 public:
  SkyMaterialRef skybox;
  glm::vec4 ambientLight{0.52f, 0.58f, 0.68f, 1.f};
  bool fog = true;
  glm::vec4 fogColor{0.76f, 0.85f, 0.94f, 1.f};
  float fogStart = 60.f;  // m
  float fogEnd = 320.f;   // m
  bool shadows = true;

  void onCreate() override;
  static void describe(FieldTable<RenderSettings>& t);

  /// The scene's sky; an unknown name keeps the current sky and logs one error.
  static void setSkybox(Context& context, const SkyMaterialRef& sky);
  static SkyMaterialRef skyboxName(Context& context);
  static void setAmbientLight(Context& context, const glm::vec4& colour);
  static glm::vec4 ambientLightColour(Context& context);
};

/// Falling snow around the drawing camera.
class SnowParticles : public Behaviour {
 public:
  int count = 1500;
  float radius = 25.f;     // m around the camera
  float height = 14.f;     // m of the falling column
  float fallSpeed = 1.6f;  // m/s
  float size = 0.07f;      // m across
  void onStart() override;
  void onFrame() override;
  void onEnable() override;
  void onDisable() override;
  const std::vector<glm::vec3>& flakes() const { return flakes_; }
  static void describe(FieldTable<SnowParticles>& t);

 private:
  std::vector<glm::vec3> flakes_;
  std::vector<float> drift_;
  glm::vec3 centre_{0.f};
};

/// Player-chosen limits on what the scene asks for; the scene's RenderSettings still decide within them.
struct RenderQuality {
  /// False: no shadow pass at all, whatever the scene says (default true).
  bool shadows = true;
  /// Texels per side of the near shadow cascade, 256..4096 (default 1024); the far cascade is half as
  /// wide. The shadow map is rebuilt when it changes.
  int shadowMapSize = 1024;
  /// How far from the camera shadows reach (m, default 60).
  float shadowDistance = 60.f;
  /// False: no distance fog, whatever the scene says (default true).
  bool fog = true;
  /// False: SnowParticles neither simulate nor draw (default true).
  bool snow = true;
};

/// Draws the active scene each frame; writes requested screenshots at the end of the frame.
class RenderSystem : public System {
 public:
  RenderSystem(Renderer* renderer, Window* window);
  ~RenderSystem() override;
  /// Publishes this system as the context's renderer while it is added to the context's runtime.
  void attached(Context& context) override;
  void detached(Context& context) override;

  void render(Runtime& rt) override;
  void endFrame(Runtime& rt) override;
  void sceneUnloading(Runtime& rt) override;

  /// Writes the frame to a PNG at the end of this frame, `multiplier` times the screen per side.
  void requestScreenshot(std::string path, int multiplier = 1);
  Renderer* renderer() const { return renderer_; }
  /// The window it draws into (null for renderer-less tests).
  Window* window() const { return window_; }
  /// Draw calls of the last frame.
  int drawCalls() const { return renderer_ ? renderer_->drawCallsLastFrame() : 0; }
  /// Swap the window after each frame (off for tests that read pixels after the frame).
  void setPresent(bool on) { present_ = on; }

  /// Mesh renderers drawn last frame (for tests and benchmarks).
  int meshesDrawn() const { return meshesDrawn_; }
  /// Of those, the round ones drawn with their simpler mesh because they were small on screen.
  int lowDetailDrawn() const { return lowDetailDrawn_; }
  /// Kinds of surface the last warm-up drew (each scene's second frame warms every surface it holds).
  int warmedMaterials() const { return warmedMaterials_; }
  /// Turns the simpler round meshes for things small on screen on or off (default on).
  void setLowDetail(bool on) { lowDetailEnabled_ = on; }
  /// Turns on or off drawing planes over 200 m long as pieces about 100 m long (default on), so those out
  /// of view are culled and those past the shadow distance are drawn without shadow lookups.
  void setSplitPlanes(bool on) { splitPlanes_ = on; }
  /// Applies the player's quality limits from the next frame on (the shadow map is rebuilt at once when
  /// its size changes). Values out of range are clamped with one log line.
  void setQuality(const RenderQuality& quality);
  /// The limits in force; the shadow map size is the renderer's own.
  const RenderQuality& quality() const { return quality_; }
  /// Turns the warm-up of each new scene's shaders on or off (default on).
  void setWarmUp(bool on) {
    warmUpPending_ = on;
    warmUpEnabled_ = on;
  }

 private:
  MeshHandle meshFor(const std::string& name, bool lowDetail, bool& known);
  /// The mesh of makePlanePart(columns, rows, column, row), made on first use.
  MeshHandle planePartFor(int columns, int rows, int column, int row);
  MeshHandle cachedMesh(const std::string& key, const MeshData& data);
  Material materialOf(const MeshRenderer& m, bool known);
  void warmUp(Runtime& rt);
  TextureHandle textureFor(const std::string& name);

  Renderer* renderer_;
  Window* window_;
  Context* context_ = nullptr;  // of the runtime this system is added to
  bool present_ = true;
  int meshesDrawn_ = 0;
  int lowDetailDrawn_ = 0;
  int warmedMaterials_ = 0;
  bool warmUpEnabled_ = true;
  bool lowDetailEnabled_ = true;
  bool splitPlanes_ = true;
  bool warmUpPending_ = true;
  RenderQuality quality_;
  /// The next frame is the first of its scene.
  bool sceneFirstFrame_ = true;
  std::vector<std::pair<std::string, MeshHandle>> meshCache_;
  std::vector<std::pair<std::string, TextureHandle>> textureCache_;
  std::vector<std::pair<std::string, int>> screenshots_;
  bool frameBegun_ = false;
};

/// Registers the rendering components and the sky material asset.
void registerRenderTypes(Registry& r);

}  // namespace engine
