/*
 * Turns the enabled components of a scene into one renderer frame. Cameras, meshes, lights and
 * snow enter and leave per-context lists as they are enabled and disabled, while RenderSettings
 * writes light, sky and fog into a per-context Environment. RenderSystem::render reads both,
 * narrows them by the player's RenderQuality, begins the frame and submits meshes, then snow.
 * endFrame must follow render: it closes the frame, writes queued screenshots and presents.
 * sceneUnloading resets the Environment and arms the shader warm-up for the next scene, while the
 * mesh and texture caches live on in the system.
 */
#include "engine/render/scene_render.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include "engine/content/content_library.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/window.h"

namespace engine {
namespace {

// Components register themselves while enabled, so a frame walks only what draws.
struct Drawables {
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> meshes;
  std::vector<DirectionalLight*> lights;
  std::vector<SnowParticles*> snow;
};

Drawables& drawables(Context& context) { return context.local<Drawables>(); }

template <class T>
void addTo(std::vector<T*>& list, T* item) {
  // An item already in the list is not added again, so enabling a component twice cannot make it
  // draw twice a frame.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
  // Erasing an item that is not in the list does nothing, so a disable without a matching enable
  // is harmless.
  std::erase(list, item);
}

// Scene-wide light and sky, set from the scene's RenderSettings and changed by the game.
struct Environment {
  // The reference and the loaded asset change together in setSkybox; a null skyAsset leaves the
  // renderer's default sky colours in FrameSettings.
  SkyMaterialRef sky;
  std::shared_ptr<SkyMaterial> skyAsset;
  glm::vec4 ambient{0.52f, 0.58f, 0.68f, 1.f};
  bool fog = true;
  glm::vec4 fogColor{0.76f, 0.85f, 0.94f, 1.f};
  float fogStart = 60.f;
  float fogEnd = 320.f;
  bool shadows = true;
};

Environment& environment(Context& context) { return context.local<Environment>(); }

// Each name but "box" needs its own branch in meshFor, which builds a box for whatever it does not
// match.
const char* const kMeshNames[] = {"box", "cylinder", "sphere", "plane", "cone"};

bool isKnownMesh(const std::string& name) {
  return std::find(std::begin(kMeshNames), std::end(kMeshNames), name) != std::end(kMeshNames);
}

glm::vec3 rgb(const glm::vec4& c) { return glm::vec3(c); }

// Round meshes that span fewer pixels of the view's height than this draw with their simpler version
// (default 40 px): at that size 24 sides and 8 look the same, and trees come by the hundred.
constexpr float kLowDetailPixels = 40.f;
// Sides of the simpler cylinders and cones, rings and sides of the simpler sphere.
constexpr int kLowDetailSegments = 8;
constexpr int kLowDetailRings = 5;

// Planes longer than twice this are drawn as pieces about this long (m, default 100), at most this many
// a side (default 4): each piece is a draw of its own, and a software driver pays for every draw about
// what the lookups past the shadow distance in a smaller piece would save.
constexpr float kPlanePartMetres = 100.f;
constexpr int kMostPlaneParts = 4;

bool hasLowDetail(const std::string& name) {
  return name == "cylinder" || name == "cone" || name == "sphere";
}

// Largest length along the object's axes in the world (m): the unit mesh scaled.
float largestScale(const glm::mat4& world) {
  // Columns 0 to 2 of the matrix are the object's scaled axes and column 3 its position, which is
  // left out. An unrotated object without parents, scaled (2, 1, 5), gives 5.
  return std::max(
      {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
}

}  // namespace

// ---- components ----------------------------------------------------------

void Camera::onEnable() { addTo(drawables(context()).cameras, this); }
void Camera::onDisable() { removeFrom(drawables(context()).cameras, this); }

Camera* Camera::main(Context& context) {
  Camera* best = nullptr;
  // The comparison is strict, so of several enabled cameras with the same depth the one that was
  // registered first wins.
  for (Camera* c : drawables(context).cameras)
    if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
  return best;
}

glm::mat4 Camera::view() const {
  const Transform& t = transform();
  glm::vec3 p = t.position();
  return glm::lookAt(p, p + t.forward(), t.up());
}

glm::mat4 Camera::projection(float aspect) const {
  // An aspect of zero or less, as from a window with no width, becomes 1, because glm::perspective
  // divides by it.
  return glm::perspective(glm::radians(fieldOfView), aspect > 0.f ? aspect : 1.f, nearClip, farClip);
}

void Camera::describe(FieldTable<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("depth", &Camera::depth)
      .check([](const Camera& c) -> std::optional<std::string> {
        // The range test is negated as a whole so that NaN, which fails every comparison, is
        // rejected too.
        if (!(c.fieldOfView > 0.f && c.fieldOfView < 180.f))
          return "fieldOfView must lie between 0 and 180 degrees";
        if (!(c.nearClip > 0.f && c.farClip > c.nearClip)) return "clip planes need 0 < nearClip < farClip";
        return std::nullopt;
      });
}

void MeshRenderer::onEnable() {
  // An unknown mesh is still registered after the error; meshFor and materialOf put the magenta
  // box in its place at draw time.
  if (!isKnownMesh(mesh))
    Log::error("render: " + object().path() + ": unknown mesh '" + mesh + "'; drawn as a magenta box");
  addTo(drawables(context()).meshes, this);
}
void MeshRenderer::onDisable() { removeFrom(drawables(context()).meshes, this); }

void MeshRenderer::describe(FieldTable<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::texture)
      .field("emission", &MeshRenderer::emission)
      .field("uvScale", &MeshRenderer::uvScale)
      .field("glint", &MeshRenderer::glint)
      .field("castShadows", &MeshRenderer::castShadows)
      .check([](const MeshRenderer& m) -> std::optional<std::string> {
        if (!(m.glint >= 0.f && m.glint <= 1.f)) return "glint must lie between 0 and 1";
        return std::nullopt;
      })
      // The game draws an unknown mesh as a magenta box; the checker calls it what it is.
      .lint([](const MeshRenderer& m, const std::filesystem::path&) -> std::optional<std::string> {
        if (!isKnownMesh(m.mesh)) return "unknown mesh '" + quoteValue(m.mesh) + "'";
        return std::nullopt;
      });
}

void DirectionalLight::onEnable() { addTo(drawables(context()).lights, this); }
void DirectionalLight::onDisable() { removeFrom(drawables(context()).lights, this); }

DirectionalLight* DirectionalLight::main(Context& context) {
  for (DirectionalLight* l : drawables(context).lights)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void DirectionalLight::describe(FieldTable<DirectionalLight>& t) {
  t.field("color", &DirectionalLight::color).field("intensity", &DirectionalLight::intensity);
}

void SkyMaterial::describe(FieldTable<SkyMaterial>& t) {
  t.field("top", &SkyMaterial::top)
      .field("horizon", &SkyMaterial::horizon)
      .field("ground", &SkyMaterial::ground)
      .field("sunDisc", &SkyMaterial::sunDisc);
}

// Copies the component's fields into the context's Environment, which is what render reads.
// Changing these fields afterwards does not alter the picture; the static setters write to the
// Environment directly.
void RenderSettings::onCreate() {
  Environment& e = environment(context());
  e.ambient = ambientLight;
  e.fog = fog;
  e.fogColor = fogColor;
  e.fogStart = fogStart;
  e.fogEnd = fogEnd;
  e.shadows = shadows;
  // An unnamed skybox leaves the Environment's sky alone and avoids the error that a failed load
  // would log.
  if (!skybox.empty()) setSkybox(context(), skybox);
}

void RenderSettings::describe(FieldTable<RenderSettings>& t) {
  t.field("skybox", &RenderSettings::skybox)
      .field("ambientLight", &RenderSettings::ambientLight)
      .field("fog", &RenderSettings::fog)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogStart", &RenderSettings::fogStart)
      .field("fogEnd", &RenderSettings::fogEnd)
      .field("shadows", &RenderSettings::shadows);
}

void RenderSettings::setSkybox(Context& context, const SkyMaterialRef& sky) {
  // The asset is loaded before anything is changed, so a failed load keeps the old name and the
  // old colours in step.
  std::shared_ptr<SkyMaterial> asset = loadSettingsAsset<SkyMaterial>(context, sky.name);
  if (!asset) {
    Log::error("render: no sky material named '" + sky.name + "'; the sky stays as it is");
    return;
  }
  environment(context).sky = sky;
  environment(context).skyAsset = asset;
}

SkyMaterialRef RenderSettings::skyboxName(Context& context) { return environment(context).sky; }
void RenderSettings::setAmbientLight(Context& context, const glm::vec4& colour) {
  environment(context).ambient = colour;
}
glm::vec4 RenderSettings::ambientLightColour(Context& context) { return environment(context).ambient; }

void SnowParticles::onEnable() { addTo(drawables(context()).snow, this); }
void SnowParticles::onDisable() { removeFrom(drawables(context()).snow, this); }

void SnowParticles::onStart() {
  // The fixed seed gives the same starting flakes on each run with the same standard library.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> u(-1.f, 1.f);
  // A negative count becomes zero before the conversion to an unsigned size, which would otherwise
  // ask for an enormous vector.
  flakes_.resize(std::max(0, count));
  drift_.resize(flakes_.size());
  for (std::size_t i = 0; i < flakes_.size(); ++i) {
    // Positions are relative to the column, not to the world: x and z lie within radius either
    // side of zero, and y is remapped from -1..1 to 0..height.
    flakes_[i] = {u(rng) * radius, (u(rng) * 0.5f + 0.5f) * height, u(rng) * radius};
    drift_[i] = u(rng);
  }
}

void SnowParticles::onFrame() {
  // Snow turned off by the player stays where it is until it is turned on again.
  if (const RenderSystem* render = context().findRender(); render && !render->quality().snow) return;
  // The column of snow follows the drawing camera; flakes wrap around inside it.
  if (Camera* cam = Camera::main(context())) centre_ = cam->transform().position();
  float dt = runtime().clock().frameDeltaTime();
  double t = runtime().clock().gameTime();
  for (std::size_t i = 0; i < flakes_.size(); ++i) {
    glm::vec3& f = flakes_[i];
    // The flake's drift value, -1 to 1, scales its speed between 0.8 and 1.2, so at the default
    // 1.6 m/s flakes fall at 1.28 to 1.92 m/s and do not move as one sheet.
    f.y -= fallSpeed * dt * (0.8f + 0.4f * (drift_[i] * 0.5f + 0.5f));
    // Sideways speed swings up to 0.3 m/s either way, and the drift value shifts each flake's
    // phase by up to 6 radians. Integrated over time this sways a flake about 0.43 m (0.3 / 0.7)
    // to each side, so x is not wrapped.
    f.x += std::sin(static_cast<float>(t) * 0.7f + drift_[i] * 6.f) * 0.3f * dt;
    // Adding the height instead of setting y to it keeps the overshoot: with a height of 14, a
    // flake at -0.02 reappears at 13.98, so flakes do not line up at the top.
    if (f.y < 0.f) f.y += height;
  }
}

void SnowParticles::describe(FieldTable<SnowParticles>& t) {
  t.field("count", &SnowParticles::count)
      .field("radius", &SnowParticles::radius)
      .field("height", &SnowParticles::height)
      .field("fallSpeed", &SnowParticles::fallSpeed)
      .field("size", &SnowParticles::size);
}

// ---- the system ----------------------------------------------------------

RenderSystem::RenderSystem(Renderer* renderer, Window* window) : renderer_(renderer), window_(window) {
  // Starts from the size the renderer really uses, so quality() is right before setQuality is
  // first called.
  if (renderer_) quality_.shadowMapSize = renderer_->shadowMapSize();
}

void RenderSystem::setQuality(const RenderQuality& quality) {
  RenderQuality q = quality;
  // The negated comparison catches zero, negatives and NaN; isfinite catches infinity. The
  // distance in force is then kept, while the other settings of the request still apply.
  if (!(q.shadowDistance > 0.f) || !std::isfinite(q.shadowDistance)) {
    std::string line = "render: a shadow distance of ";
    line += std::to_string(q.shadowDistance);
    line += " m is not a positive distance; it stays at ";
    line += std::to_string(quality_.shadowDistance);
    line += " m";
    Log::warning(line);
    q.shadowDistance = quality_.shadowDistance;
  }
  if (renderer_) {
    renderer_->setShadowMapSize(q.shadowMapSize);
    // Read back because the renderer may settle on another size than the one asked for, and
    // quality() reports the one in force.
    q.shadowMapSize = renderer_->shadowMapSize();
  }
  quality_ = q;
}

RenderSystem::~RenderSystem() { leaveRuntime(); }

void RenderSystem::attached(Context& context) {
  context.setRender(this);
  context_ = &context;
}
void RenderSystem::detached(Context& context) {
  // Clears the context's pointer only if it still names this system, so a system attached later is
  // not unpublished by the departure of an earlier one.
  if (context.findRender() == this) context.setRender(nullptr);
  context_ = nullptr;
}

// Finds a mesh by key in meshCache_ or builds it on first use, and reports through `known` whether
// the name was valid. The first request for a full "cylinder" makes two entries: "cylinder" with
// 24 sides, then "cylinder low" with 8.
MeshHandle RenderSystem::meshFor(const std::string& name, bool lowDetail, bool& known) {
  known = isKnownMesh(name);
  const std::string& base = known ? name : std::string("box");
  // Boxes and planes have no simpler version, so the request is dropped here and both detail
  // levels share one cache entry.
  lowDetail = lowDetail && hasLowDetail(base);
  std::string key = lowDetail ? base + " low" : base;
  for (auto& [n, h] : meshCache_)
    if (n == key) return h;
  int segments = lowDetail ? kLowDetailSegments : 24;
  MeshData data = base == "cylinder" ? makeCylinder(segments)
                  : base == "sphere" ? makeSphere(lowDetail ? kLowDetailRings : 12, segments)
                  : base == "plane"  ? makePlane()
                  : base == "cone"   ? makeCone(segments)
                                     : makeBox();
  MeshHandle h = cachedMesh(key, data);
  // The far shadow cascade's texels are coarse: the simpler round mesh casts the same shadow there.
  if (!lowDetail && hasLowDetail(base)) {
    // The recursive call asks for low detail and so skips this block, which ends the recursion
    // after one step. The flag only fills the reference parameter, since base is a known name by
    // now.
    bool alsoKnown = true;
    renderer_->setShadowStandIn(h, meshFor(base, true, alsoKnown));
  }
  return h;
}

// Does not look for an existing entry: callers search meshCache_ first, or a second copy of the
// mesh would be created.
MeshHandle RenderSystem::cachedMesh(const std::string& key, const MeshData& data) {
  MeshHandle h = renderer_->createMesh(data);
  meshCache_.emplace_back(key, h);
  return h;
}

MeshHandle RenderSystem::planePartFor(int columns, int rows, int column, int row) {
  std::string key = "plane ";
  // The space after each number keeps keys apart: columns 1, rows 11 and columns 11, rows 1 would
  // otherwise begin alike. No part's key equals that of the whole "plane".
  for (int n : {columns, rows, column, row}) key += std::to_string(n) + " ";
  for (auto& [n, h] : meshCache_)
    if (n == key) return h;
  return cachedMesh(key, makePlanePart(columns, rows, column, row));
}

Material RenderSystem::materialOf(const MeshRenderer& m, bool known) {
  Material mat;
  // An unknown mesh loses its colour and texture so that the magenta shows plainly; its other
  // surface settings are kept.
  mat.color = known ? m.color : glm::vec4(1.f, 0.f, 1.f, 1.f);
  mat.texture = known ? textureFor(m.texture) : TextureHandle{};
  mat.emission = m.emission;
  mat.uvScale = m.uvScale;
  mat.glint = m.glint;
  mat.castShadows = m.castShadows;
  return mat;
}

void RenderSystem::warmUp(Runtime& rt) {
  // Every surface of the scene, shown or not yet, so a level or a dialog switched on later finds its
  // shaders ready instead of compiling them in play.
  std::vector<Material> materials;
  for (MeshRenderer* m : rt.findAll<MeshRenderer>(true)) {
    // Building the material also loads its texture through textureFor, so pictures of hidden
    // objects are in the cache before they are shown.
    Material mat = materialOf(*m, isKnownMesh(m->mesh));
    // Only what decides the shader and its state matters: texture, highlight, see-through, shadows.
    bool seen = std::any_of(materials.begin(), materials.end(), [&](const Material& other) {
      return other.texture == mat.texture && (other.glint > 0.f) == (mat.glint > 0.f) &&
             (other.color.a < 1.f) == (mat.color.a < 1.f) && other.castShadows == mat.castShadows;
    });
    // The first material of each kind stands for the rest: two opaque, untextured surfaces with
    // glints of 0.12 and 0.3 and equal shadow casting count as one.
    if (!seen) materials.push_back(mat);
  }
  renderer_->warmUp(materials, !rt.findAll<SnowParticles>(true).empty());
  warmedMaterials_ = static_cast<int>(materials.size());
}

TextureHandle RenderSystem::textureFor(const std::string& name) {
  if (name.empty()) return {};
  for (auto& [n, h] : textureCache_)
    if (n == name) return h;
  ContentLibrary* lib = context_ ? context_->findContent() : nullptr;
  std::string path = lib ? (lib->root() / "images" / (name + ".png")).string() : name;
  TextureHandle h = renderer_->loadTexture(path);
  // Whatever handle loadTexture returns is cached under the name, so each name is loaded once, and
  // a file changed later is not read again.
  textureCache_.emplace_back(name, h);
  return h;
}

void RenderSystem::render(Runtime& rt) {
  Context& context = rt.context();
  if (!renderer_) return;
  FrameSettings fs;
  // Without a window a 1280x720 frame is assumed.
  glm::ivec2 size = window_ ? window_->drawableSize() : glm::ivec2(1280, 720);
  float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.f;
  if (Camera* cam = Camera::main(context)) {
    fs.view = cam->view();
    fs.projection = cam->projection(aspect);
    fs.cameraPosition = cam->transform().position();
  } else {
    // Stands in for a missing camera with the default field of view and clip planes of Camera; the
    // view and camera position keep their FrameSettings defaults.
    fs.projection = glm::perspective(glm::radians(60.f), aspect, 0.3f, 1000.f);
  }
  const Environment& env = environment(context);
  if (DirectionalLight* light = DirectionalLight::main(context)) {
    fs.lightDirection = light->transform().forward();
    fs.lightColor = rgb(light->color);
    fs.lightIntensity = light->intensity;
  } else {
    fs.lightIntensity = 0.f;
  }
  fs.ambientColor = rgb(env.ambient);
  if (env.skyAsset) {
    fs.skyTop = rgb(env.skyAsset->top);
    fs.skyHorizon = rgb(env.skyAsset->horizon);
    fs.skyGround = rgb(env.skyAsset->ground);
    fs.sunDisc = env.skyAsset->sunDisc;
  }
  // Both the scene and the player must allow fog, so the quality setting can switch it off but
  // cannot force it on. Shadows follow the same rule below.
  fs.fogEnabled = env.fog && quality_.fog;
  fs.fogColor = rgb(env.fogColor);
  fs.fogStart = env.fogStart;
  fs.fogEnd = env.fogEnd;
  fs.shadowsEnabled = env.shadows && quality_.shadows;
  fs.shadowDistance = quality_.shadowDistance;
  renderer_->beginFrame(fs);
  frameBegun_ = true;
  // A scene's first frame builds what it shows as it draws it; the warm-up waits for the second frame and
  // readies the rest (surfaces switched on later, snow), so the scene is on screen sooner.
  if (warmUpPending_ && !sceneFirstFrame_) {
    warmUpPending_ = false;
    warmUp(rt);
  }
  // Cleared after the test above, so a scene's first frame leaves the warm-up pending and its
  // second runs it.
  sceneFirstFrame_ = false;

  // How many pixels of the view's height one metre spans at one metre's distance.
  float fieldOfView = Camera::main(context) ? Camera::main(context)->fieldOfView : 60.f;
  // With a view 720 pixels high and a 60 degree field of view this is 720 / (2 * tan 30°), about
  // 624. A sphere 1 m across then drops below 40 pixels beyond about 15.6 m. The clamp keeps the
  // tangent positive and finite.
  float pixelsPerMetre = static_cast<float>(renderer_->viewSize(size).y) /
                         (2.f * std::tan(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)) * 0.5f));
  meshesDrawn_ = 0;
  lowDetailDrawn_ = 0;
  for (MeshRenderer* m : drawables(context).meshes) {
    if (!m->isActiveAndEnabled()) continue;
    const glm::mat4& world = m->transform().localToWorld();
    float distance = glm::distance(glm::vec3(world[3]), fs.cameraPosition);
    // Multiplying by the distance instead of dividing by it keeps the test valid at distance zero,
    // where an object keeps full detail.
    bool lowDetail = lowDetailEnabled_ && largestScale(world) * pixelsPerMetre < kLowDetailPixels * distance;
    bool known = true;
    MeshHandle mesh = meshFor(m->mesh, lowDetail, known);
    // lowDetail is also true for small boxes and planes, which have no simpler mesh, so they are
    // left out of the count.
    if (lowDetail && hasLowDetail(m->mesh)) ++lowDetailDrawn_;
    const Material material = materialOf(*m, known);
    // Counts renderers, not draw calls: a plane split into twelve pieces below still adds one.
    ++meshesDrawn_;
    if (splitPlanes_ && m->mesh == "plane" && largestScale(world) > 2.f * kPlanePartMetres) {
      auto parts = [](glm::vec3 axis) {
        // A 250 m side gives ceil(2.5) = 3 pieces; a 1000 m side would give 10 but is held to 4,
        // of 250 m each. The lower bound of 1 keeps a side of zero length from yielding no pieces.
        return std::clamp(static_cast<int>(std::ceil(glm::length(axis) / kPlanePartMetres)), 1,
                          kMostPlaneParts);
      };
      const int columns = parts(glm::vec3(world[0])), rows = parts(glm::vec3(world[2]));
      for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
          renderer_->draw(planePartFor(columns, rows, column, row), material, world);
      continue;
    }
    renderer_->draw(mesh, material, world);
  }
  for (SnowParticles* s : drawables(context).snow) {
    if (!quality_.snow) break;
    if (!s->isActiveAndEnabled() || s->flakes().empty()) continue;
    // Kept between frames to reuse its memory; the resize matches it to this component's flakes,
    // and the loop below overwrites every element.
    thread_local std::vector<glm::vec3> world;
    world.resize(s->flakes().size());
    glm::vec3 centre = Camera::main(context) ? Camera::main(context)->transform().position() : glm::vec3(0.f);
    // Sinks the column so that snow surrounds the camera: at the default height of 14 m it runs
    // from 4.9 m below the camera to 9.1 m above.
    centre.y -= s->height * 0.35f;
    for (std::size_t i = 0; i < world.size(); ++i) world[i] = centre + s->flakes()[i];
    renderer_->drawParticles(world, s->size, glm::vec4(1.f, 1.f, 1.f, 0.9f));
  }
}

void RenderSystem::endFrame(Runtime&) {
  // Without a frame begun by render there is nothing to close, and queued screenshots wait for the
  // next frame that is.
  if (!renderer_ || !frameBegun_) return;
  renderer_->endFrame();
  frameBegun_ = false;
  for (auto& [path, mult] : screenshots_)
    if (!renderer_->saveScreenshot(path, mult)) Log::error("render: could not write the screenshot " + path);
  // Cleared after failures too, so a path that cannot be written logs one error instead of one
  // each frame.
  screenshots_.clear();
  // Comes after the screenshots, so they are written even when presenting is off or there is no
  // window.
  if (!present_ || !window_) return;
  // A frame the renderer left undrawn is already on screen as it is.
  if (renderer_->frameDrawn()) {
    window_->swap();
  } else {
    window_->skipPresent();
  }
}

void RenderSystem::sceneUnloading(Runtime& rt) {
  // Back to defaults, so a scene without RenderSettings does not inherit the sky, fog or ambient
  // light of the one before.
  environment(rt.context()) = Environment();
  warmUpPending_ = warmUpEnabled_;
  sceneFirstFrame_ = true;
}

void RenderSystem::requestScreenshot(std::string path, int multiplier) {
  // The multiplier applies per side, so the upper limit of 8 already means 64 times the pixels.
  screenshots_.emplace_back(std::move(path), std::clamp(multiplier, 1, 8));
}

void registerRenderTypes(Registry& r) {
  r.addBehaviour<Camera>("Camera");
  r.addBehaviour<MeshRenderer>("MeshRenderer");
  r.addBehaviour<DirectionalLight>("DirectionalLight");
  r.addBehaviour<RenderSettings>("RenderSettings");
  r.addBehaviour<SnowParticles>("SnowParticles");
  r.addSettings<SkyMaterial>("SkyMaterial");
}

}  // namespace engine
