// Drawing one frame: each mesh pass culls the frame's batches to its own view,
// then the sun's two shadow cascades, lit surfaces, the sky, see-through
// surfaces, particles and the 2D overlay are drawn in that order.

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/render/detail/renderer_impl.h"
#include "engine/render/detail/shader_sources.h"
#include "engine/render/window.h"

namespace engine {
namespace {

using namespace render_detail;

// Alpha below which opaque surfaces are cut away (cut-out leaves, fences) (default 0.5).
constexpr float kOpaqueAlphaCutoff = 0.5f;
// Shadow lookups move this many texels off the surface along its normal (default 1.5).
constexpr float kNormalOffsetTexels = 1.5f;
// Smallest scale per side the 3D view may draw at.
constexpr float kMinRenderScale = 0.25f;
// Shadows fade out over the last fifth of the shadow distance.
constexpr float kShadowFadeStart = 0.8f;
// Depth bias while drawing the shadow map: slope factor and constant units.
constexpr float kShadowSlopeBias = 1.5f;
constexpr float kShadowConstantBias = 2.f;
// Casters narrower than this many far-cascade texels are left out of it, with cheap shadows (default 2).
constexpr float kSmallCasterTexels = 2.f;
// First size of the instance buffer, grown by doubling (bytes, default 64 KiB: 1024 instances).
constexpr std::size_t kInstanceBufferStart = 64 * 1024;

// Gamma 2 (square in, square root out): close to the screen's curve, and cheap for a software rasteriser.
glm::vec3 toLinear(glm::vec3 c) {
  glm::vec3 p = glm::max(c, glm::vec3(0.f));
  return p * p;
}

void setVec3(GLint location, glm::vec3 v) { glUniform3fv(location, 1, glm::value_ptr(v)); }
void setVec4(GLint location, glm::vec4 v) { glUniform4fv(location, 1, glm::value_ptr(v)); }
void setMat4(GLint location, const glm::mat4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

// Scale and offset that take a distance to 0 at start and 1 at end (the shaders clamp); zero when off.
glm::vec2 rampAcross(bool on, float start, float end) {
  if (!on) return {0.f, 0.f};
  float scale = 1.f / std::max(end - start, 0.001f);
  return {scale, -start * scale};
}

void useAlphaBlending() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Uploads a whole array into a streaming buffer, replacing what it held.
template <typename T>
void stream(GLenum target, GLuint buffer, const std::vector<T>& data) {
  if (data.empty()) return;
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STREAM_DRAW);
}

// The lines put in front of the lit sources for one combination of features.
std::string litVariantHeader(unsigned features) {
  std::string header = "#version 300 es\n";
  if (features & kTextured) header += "#define TEXTURED\n";
  if (features & kShadowed) header += "#define SHADOWED\n";
  if (features & kGlint) header += "#define GLINT\n";
  return header;
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------------------

bool Renderer::Impl::buildLitVariant(unsigned features, std::string* error) {
  std::string header = litVariantHeader(features);
  LitVariant& variant = litVariants[features];
  if (!variant.program.build(*programCache, "lit", header + kLitVertex, header + kLitFragment, error)) {
    return false;
  }
  const GlProgram& l = variant.program;
  variant.uniforms = {l.uniform("uViewProj"),     l.uniform("uShadowNear"),   l.uniform("uShadowFar"),
                      l.uniform("uNormalOffset"), l.uniform("uCascadeSplit"), l.uniform("uUvScale"),
                      l.uniform("uTexture"),      l.uniform("uShadowMap"),    l.uniform("uColor"),
                      l.uniform("uEmission"),     l.uniform("uToLight"),      l.uniform("uLightColor"),
                      l.uniform("uAmbient"),      l.uniform("uCameraPos"),    l.uniform("uCameraForward"),
                      l.uniform("uFogColor"),     l.uniform("uFog"),          l.uniform("uShadowFade"),
                      l.uniform("uAlphaCutoff"),  l.uniform("uGlint")};
  // Texture units never change: 0 for the surface picture, 1 for the shadow map.
  l.use();
  glUniform1i(variant.uniforms.texture, 0);
  glUniform1i(variant.uniforms.shadowMap, 1);
  return true;
}

bool Renderer::Impl::buildPrograms(std::string* error) {
  ProgramCache& cache = *programCache;
  // The lit variants wait for their first draw (useLit()): a scene uses two or three of the eight, and
  // each one compiled costs a software driver milliseconds at start.
  if (!depthProgram.build(cache, "shadow", kDepthVertex, kDepthFragment, error) ||
      !skyProgram.build(cache, "sky", kSkyVertex, kSkyFragment, error) ||
      !sunProgram.build(cache, "sun", kSunVertex, kSunFragment, error) ||
      !particleProgram.build(cache, "particle", kParticleVertex, kParticleFragment, error) ||
      !overlayProgram.build(cache, "overlay", kOverlayVertex, kOverlayFragment, error) ||
      !upscaleProgram.build(cache, "upscale", kUpscaleVertex, kUpscaleFragment, error)) {
    return false;
  }
  upscale = {upscaleProgram.uniform("uTexture"), upscaleProgram.uniform("uUvMax")};
  upscaleProgram.use();
  glUniform1i(upscale.texture, 0);
  depth = {depthProgram.uniform("uLightViewProj")};
  const GlProgram& s = skyProgram;
  sky = {s.uniform("uViewProj"), s.uniform("uTop"),      s.uniform("uHorizon"),  s.uniform("uGround"),
         s.uniform("uToSun"),    s.uniform("uSunColor"), s.uniform("uFogColor"), s.uniform("uFogOn")};
  const GlProgram& u = sunProgram;
  sun = {u.uniform("uViewProj"), u.uniform("uToSun"),    u.uniform("uRight"), u.uniform("uUp"),
         u.uniform("uSpan"),     u.uniform("uSunColor"), u.uniform("uFogOn")};
  const GlProgram& p = particleProgram;
  particle = {p.uniform("uViewProj"),  p.uniform("uRight"), p.uniform("uUp"),       p.uniform("uSize"),
              p.uniform("uCameraPos"), p.uniform("uColor"), p.uniform("uFogColor"), p.uniform("uFog")};
  overlay = {overlayProgram.uniform("uScreenSize"), overlayProgram.uniform("uTexture")};
  overlayProgram.use();
  glUniform1i(overlay.texture, 0);
  glUseProgram(0);
  return true;
}

bool Renderer::Impl::buildShadowMap(std::string* error) {
  const int size = options.shadowMapSize;
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  // Both cascades side by side. 16 bits resolve millimetres over the sun's depth range, and a
  // software rasteriser clears and writes half the memory of a 24-bit map.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 2 * size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  // Linear filtering on a compare texture gives a 2x2 soft lookup for free.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!complete)
    *error = "render: the driver refuses a " + std::to_string(2 * size) + "x" + std::to_string(size) +
             " texel shadow map";
  return complete;
}

void Renderer::Impl::freeShadowMap() {
  glDeleteFramebuffers(1, &shadowFramebuffer);
  glDeleteTextures(1, &shadowTexture);
  shadowFramebuffer = 0;
  shadowTexture = 0;
}

void Renderer::Impl::buildStreamingBuffers() {
  glGenBuffers(1, &instanceBuffer);
  glGenVertexArrays(1, &skyVao);

  // Particles: a unit square's corners, and one centre per particle.
  const float corners[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
  glGenVertexArrays(1, &particleVao);
  glGenBuffers(1, &particleCornerBuffer);
  glGenBuffers(1, &particleBuffer);
  glBindVertexArray(particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, particleCornerBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(3);
  glVertexAttribDivisor(3, 1);

  glGenVertexArrays(1, &overlayVao);
  glGenBuffers(1, &overlayVertexBuffer);
  glGenBuffers(1, &overlayIndexBuffer);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVertexBuffer);
  const GLsizei stride = sizeof(OverlayVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(OverlayVertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIndexBuffer);
  glBindVertexArray(0);
}

void Renderer::Impl::buildSkyDome() {
  // Elevations in degrees: wide steps up high, crowding towards the horizon where the gradient and the
  // haze turn fastest. The haze ends at 10.4 degrees up and the ground colour is full at 6.9 down
  // (sines 0.18 and 0.12), so rings sit there and nothing smears past them.
  const float elevations[] = {-90,   -50, -25,  -14,  -10,  -6.9f, -5, -3.5f, -2.2f, -1.2f,
                              -0.4f, 0,   0.4f, 1.2f, 2.2f, 3.5f,  5,  7,     10.4f, 14,
                              19,    25,  32,   40,   50,   60,    72, 90};
  constexpr int kSegments = 64;
  std::vector<glm::vec3> directions;
  for (float elevation : elevations) {
    float e = glm::radians(elevation);
    for (int i = 0; i <= kSegments; ++i) {
      float a = glm::two_pi<float>() * static_cast<float>(i) / kSegments;
      directions.push_back({std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)});
    }
  }
  std::vector<std::uint32_t> indices;
  const auto rings = static_cast<std::uint32_t>(std::size(elevations));
  const std::uint32_t row = kSegments + 1;
  for (std::uint32_t r = 0; r + 1 < rings; ++r) {
    for (std::uint32_t i = 0; i < kSegments; ++i) {
      std::uint32_t a = r * row + i, b = a + 1, c = a + row, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  }
  glGenVertexArrays(1, &domeVao);
  glGenBuffers(1, &domeVertexBuffer);
  glGenBuffers(1, &domeIndexBuffer);
  glBindVertexArray(domeVao);
  glBindBuffer(GL_ARRAY_BUFFER, domeVertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(directions.size() * sizeof(glm::vec3)),
               directions.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  domeIndexCount = static_cast<GLsizei>(indices.size());
}

// ---- one frame ---------------------------------------------------------------------------------------

void Renderer::Impl::uploadFrame() {
  stream(GL_ARRAY_BUFFER, particleBuffer, last.particles);

  overlayVertices.clear();
  overlayRuns.clear();
  for (const OverlayQuad& q : last.overlay) {
    overlayVertices.push_back({q.min, q.uvMin, q.color});
    overlayVertices.push_back({{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, q.color});
    overlayVertices.push_back({q.max, q.uvMax, q.color});
    overlayVertices.push_back({{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, q.color});
    GLuint texture = glTexture(q.texture);
    if (overlayRuns.empty() || overlayRuns.back().texture != texture) {
      GLsizei first = overlayRuns.empty() ? 0 : overlayRuns.back().firstQuad + overlayRuns.back().quadCount;
      overlayRuns.push_back({texture, first, 0});
    }
    ++overlayRuns.back().quadCount;
  }
  stream(GL_ARRAY_BUFFER, overlayVertexBuffer, overlayVertices);
  if (last.overlay.size() > overlayIndexQuads) {
    overlayIndexQuads = std::max<std::size_t>({last.overlay.size(), overlayIndexQuads * 2, 256});
    overlayIndices.clear();
    for (std::uint32_t q = 0; q < overlayIndexQuads; ++q) {
      std::uint32_t v = q * 4;
      overlayIndices.insert(overlayIndices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
    }
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(overlayIndices.size() * sizeof(std::uint32_t)),
                 overlayIndices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
  }
}

glm::ivec2 Renderer::Impl::viewSizeFor(glm::ivec2 windowSize) const {
  float scale = renderScaleSetting;
  // Automatic on a software driver: full size. Stretching the view over the window costs such a
  // rasteriser about as much per pixel as drawing the lit scene, so a smaller view saves it nothing.
  if (!(scale > 0.f) && window.softwareRenderer()) return windowSize;
  if (!(scale > 0.f)) {
    // Automatic: the largest scale that keeps the view within its pixel budget.
    double pixels = static_cast<double>(windowSize.x) * static_cast<double>(windowSize.y);
    double budget = static_cast<double>(std::max(options.viewPixelBudget, 1));
    scale = pixels > budget ? static_cast<float>(std::sqrt(budget / pixels)) : 1.f;
  }
  scale = std::clamp(scale, kMinRenderScale, 1.f);
  if (scale >= 1.f) return windowSize;
  return glm::max(glm::ivec2(glm::round(glm::vec2(windowSize) * scale)), glm::ivec2(1));
}

namespace {

GLuint makeRenderbuffer(GLenum format, glm::ivec2 size, int samples) {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  glBindRenderbuffer(GL_RENDERBUFFER, id);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
  return id;
}

bool framebufferComplete() { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

}  // namespace

bool Renderer::Impl::ensureSceneTarget(glm::ivec2 size, int samples) {
  if (sceneTarget.framebuffer != 0 && sceneTarget.size == size && sceneTarget.samples == samples) return true;
  if (sceneTargetRefused) return false;
  freeSceneTarget();
  SceneTarget& t = sceneTarget;
  t.size = size;
  t.samples = samples;
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
  // Stretched with bilinear filtering: the cheapest smooth enlargement.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  bool complete = true;
  if (samples > 0) {
    complete = framebufferComplete();
    t.msaaColor = makeRenderbuffer(GL_RGBA8, size, samples);
    t.msaaDepth = makeRenderbuffer(GL_DEPTH_COMPONENT24, size, samples);
    glGenFramebuffers(1, &t.msaaFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msaaDepth);
  } else {
    t.depth = makeRenderbuffer(GL_DEPTH_COMPONENT24, size, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  complete = complete && framebufferComplete();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    // Drawing straight into the window at its full size is slower but right; said once.
    Log::warning("render: the driver refuses a " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                 " target with " + std::to_string(samples) +
                 " samples for the 3D view, so it draws into the window at full size");
    freeSceneTarget();
    sceneTargetRefused = true;
  }
  return complete;
}

void Renderer::Impl::freeSceneTarget() {
  SceneTarget& t = sceneTarget;
  const GLuint framebuffers[] = {t.framebuffer, t.msaaFramebuffer};
  const GLuint renderbuffers[] = {t.depth, t.msaaColor, t.msaaDepth};
  glDeleteFramebuffers(std::size(framebuffers), framebuffers);
  glDeleteRenderbuffers(std::size(renderbuffers), renderbuffers);
  if (t.color != 0) glDeleteTextures(1, &t.color);
  t = {};
}

int Renderer::Impl::render(GLuint framebuffer, glm::ivec2 size, int samples) {
  int drawCalls = 0;
  // The scale is the window's, so a larger screenshot keeps the look of the screen, only bigger.
  glm::ivec2 windowView = viewSizeFor(last.size);
  glm::ivec2 view =
      windowView == last.size || last.size.x <= 0 || last.size.y <= 0
          ? size
          : glm::max(glm::ivec2(glm::round(glm::vec2(size) * glm::vec2(windowView) / glm::vec2(last.size))),
                     glm::ivec2(1));
  bool offscreen = (view != size || samples > 0) && ensureSceneTarget(view, samples);
  if (!offscreen) {
    renderView(framebuffer, size, drawCalls);
  } else {
    renderView(sceneTarget.drawFramebuffer(), view, drawCalls);
    if (samples > 0) {
      // Resolved into the view's own texture: a resolve needs the same format on both sides, and the
      // window's may be another.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget.msaaFramebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneTarget.framebuffer);
      glBlitFramebuffer(0, 0, view.x, view.y, 0, 0, view.x, view.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    upscalePass(framebuffer, size, drawCalls);
  }
  overlayPass(drawCalls);
  glBindVertexArray(0);
  return drawCalls;
}

void Renderer::Impl::upscalePass(GLuint framebuffer, glm::ivec2 size, int& drawCalls) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  upscaleProgram.use();
  glUniform2f(upscale.uvMax, 1.f, 1.f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneTarget.color);
  glBindVertexArray(skyVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void Renderer::Impl::renderView(GLuint framebuffer, glm::ivec2 size, int& drawCalls) {
  const FrameSettings& s = last.settings;
  bool anyOpaque =
      std::any_of(last.batches.begin(), last.batches.end(), [](const Batch& b) { return !b.transparent; });
  ShadowCascades shadows{};
  if (s.shadowsEnabled && anyOpaque && s.lightIntensity > 0.f) {
    shadows = fitCascades(s, options.shadowMapSize);
  }
  cullPasses(shadows);
  if (shadows.on()) shadowPass(shadows, drawCalls);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, size.x, size.y);
  glDepthMask(GL_TRUE);
  // The sky dome covers every pixel that surfaces leave, so with it the old colours need no clearing.
  glClearColor(s.clearColor.r, s.clearColor.g, s.clearColor.b, s.clearColor.a);
  glClear(s.skyEnabled ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  litPass(false, shadows, drawCalls);
  // The sky goes after opaque surfaces so it only fills what they left uncovered.
  if (s.skyEnabled) skyPass(drawCalls);
  litPass(true, shadows, drawCalls);
  particlePass(drawCalls);
}

void Renderer::Impl::cullPasses(const ShadowCascades& shadows) {
  const FrameSettings& s = last.settings;
  const bool cheap = options.cheapShadows && shadows.on();
  // The camera looks down its -z axis: the view matrix's third row, negated.
  const glm::vec3 forward = -glm::vec3(s.view[0][2], s.view[1][2], s.view[2][2]);
  passDraws[kCameraPass].cullForCamera(last, s.projection * s.view, glm::normalize(forward),
                                       cheap ? s.shadowDistance : std::numeric_limits<float>::infinity());
  passDraws[kCameraPass].sortForCamera(s.cameraPosition);
  auto casts = [](const Batch& b) { return !b.transparent && b.material.castShadows; };
  PassDraws& near = passDraws[kNearCascadePass];
  PassDraws& far = passDraws[kFarCascadePass];
  if (!shadows.on()) {
    near.clear();
    far.clear();
    return;
  }
  near.cull(last, shadows.fits[0].lightViewProj, casts);
  if (!cheap) {
    far.cull(last, shadows.fits[1].lightViewProj, casts);
    return;
  }
  // A caster under two of the far cascade's texels across leaves no shadow worth a lookup's 2x2 filter.
  const float smallest = kSmallCasterTexels * 0.5f * shadows.fits[1].texelWorld;
  far.cull(last, shadows.fits[1].lightViewProj, casts, [smallest](const Batch&, const Sphere& bounds) {
    return bounds.radius < 0.f || bounds.radius >= smallest;
  });
  for (Batch& batch : far.batches) {
    const std::uint32_t index = batch.mesh.id - 1;
    if (index < shadowStandIns.size() && shadowStandIns[index].id != 0) batch.mesh = shadowStandIns[index];
  }
}

void Renderer::Impl::drawBatch(const Batch& batch, MeshPass pass, int& drawCalls) {
  // A mesh freed after its draw was queued (a screenshot re-render) is passed over.
  const GpuMesh& mesh = meshes[batch.mesh.id - 1];
  if (mesh.vao == 0) return;
  glBindVertexArray(mesh.vao);
  // Every draw reads its instances from the start of one buffer. A software driver compiles its vertex
  // fetch anew when instances start at another place in a buffer (tens of milliseconds each time, in the
  // first frames and whenever the draw order shifts), and copying one batch's matrices costs less.
  const std::size_t bytes = batch.count * sizeof(glm::mat4);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  if (bytes > instanceCapacity) {
    instanceCapacity = std::max({bytes, 2 * instanceCapacity, kInstanceBufferStart});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                  &passDraws[pass].instances[batch.first]);
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                          reinterpret_cast<const void*>(column * sizeof(glm::vec4)));
  }
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(batch.count));
  ++drawCalls;
}

void Renderer::Impl::shadowPass(const ShadowCascades& shadows, int& drawCalls) {
  const int size = options.shadowMapSize;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
  glViewport(0, 0, 2 * size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // Only faces turned to the sun are drawn: on a closed mesh they are the nearest to it anyway, and the
  // far sides would cost as much again. A single-sided plane casts only when its front faces the sun.
  glEnable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kShadowSlopeBias, kShadowConstantBias);
  depthProgram.use();
  for (int cascade = 0; cascade < 2; ++cascade) {
    const int side = cascade == 0 ? size : farCascadeSize(size);
    glViewport(cascade * size, 0, side, side);
    setMat4(depth.lightViewProj, shadows.fits[cascade].lightViewProj);
    const auto pass = static_cast<MeshPass>(kNearCascadePass + cascade);
    for (const Batch& batch : passDraws[pass].batches) drawBatch(batch, pass, drawCalls);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

const LitUniforms* Renderer::Impl::useLit(unsigned features, const ShadowCascades& shadows,
                                          float alphaCutoff) {
  LitVariant& variant = litVariants[features];
  if (!variant.program.built()) {
    // Tried once: a variant the driver refuses stays refused, and its draws are left out.
    if (variant.failed) return nullptr;
    std::string error;
    if (!buildLitVariant(features, &error)) {
      variant.failed = true;
      Log::error(error + "; surfaces that need it are not drawn");
      return nullptr;
    }
  }
  variant.program.use();
  const LitUniforms& u = variant.uniforms;
  if (variant.passSerial == litPassSerial) return &u;
  variant.passSerial = litPassSerial;
  const FrameSettings& s = last.settings;
  setMat4(u.viewProj, s.projection * s.view);
  setMat4(u.shadowNear, shadows.lookup[0]);
  setMat4(u.shadowFar, shadows.lookup[1]);
  glUniform2f(u.normalOffset, shadows.fits[0].texelWorld * kNormalOffsetTexels,
              shadows.fits[1].texelWorld * kNormalOffsetTexels);
  glUniform1f(u.cascadeSplit, shadows.split);
  setVec3(u.toLight, -sunDirection(s));
  setVec3(u.lightColor, toLinear(s.lightColor) * std::max(s.lightIntensity, 0.f));
  setVec3(u.ambient, toLinear(s.ambientColor));
  setVec3(u.cameraPos, s.cameraPosition);
  // The camera looks down its -z axis: the view matrix's third row, negated.
  setVec3(u.cameraForward, -glm::vec3(s.view[0][2], s.view[1][2], s.view[2][2]));
  setVec3(u.fogColor, s.fogColor);
  glUniform2fv(u.fog, 1, glm::value_ptr(rampAcross(s.fogEnabled, s.fogStart, s.fogEnd)));
  glUniform2fv(u.shadowFade, 1,
               glm::value_ptr(rampAcross(true, kShadowFadeStart * s.shadowDistance, s.shadowDistance)));
  glUniform1f(u.alphaCutoff, alphaCutoff);
  return &u;
}

void Renderer::Impl::litPass(bool transparent, const ShadowCascades& shadows, int& drawCalls) {
  auto wanted = [transparent](const Batch& b) { return b.transparent == transparent; };
  const std::vector<Batch>& batches = passDraws[kCameraPass].batches;
  if (std::none_of(batches.begin(), batches.end(), wanted)) return;
  ++litPassSerial;
  float alphaCutoff = transparent ? 0.004f : kOpaqueAlphaCutoff;
  unsigned shadowed = shadows.on() ? kShadowed : 0u;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glActiveTexture(GL_TEXTURE0);
  if (transparent) {
    useAlphaBlending();
    glDepthMask(GL_FALSE);
  }
  for (const Batch& batch : batches) {
    if (!wanted(batch)) continue;
    const Material& m = batch.material;
    unsigned features =
        (batch.beyondShadows ? 0u : shadowed) | (m.texture ? kTextured : 0u) | (m.glint > 0.f ? kGlint : 0u);
    const LitUniforms* lit = useLit(features, shadows, alphaCutoff);
    if (lit == nullptr) continue;
    const LitUniforms& u = *lit;
    setVec4(u.color, {toLinear(glm::vec3(m.color)), m.color.a});
    setVec3(u.emission, toLinear(m.emission));
    glUniform1f(u.glint, m.glint);
    if (m.texture) {
      glUniform2f(u.uvScale, m.uvScale.x, m.uvScale.y);
      glBindTexture(GL_TEXTURE_2D, glTexture(m.texture));
    }
    drawBatch(batch, kCameraPass, drawCalls);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::Impl::skyPass(int& drawCalls) {
  const FrameSettings& s = last.settings;
  const glm::mat4 viewProj = s.projection * s.view;
  const glm::vec3 toSun = -sunDirection(s);
  const bool sunOn = s.sunDisc && s.lightIntensity > 0.f;
  const glm::vec3 sunColor = sunOn ? s.lightColor * std::clamp(s.lightIntensity, 0.f, 1.f) : glm::vec3(0.f);
  const float fogOn = s.fogEnabled ? 1.f : 0.f;
  skyProgram.use();
  setMat4(sky.viewProj, viewProj);
  setVec3(sky.top, s.skyTop);
  setVec3(sky.horizon, s.skyHorizon);
  setVec3(sky.ground, s.skyGround);
  setVec3(sky.toSun, toSun);
  setVec3(sky.sunColor, sunColor);
  setVec3(sky.fogColor, s.fogColor);
  glUniform1f(sky.fogOn, fogOn);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(domeVao);
  glDrawElements(GL_TRIANGLES, domeIndexCount, GL_UNSIGNED_INT, nullptr);
  ++drawCalls;
  if (sunOn) {
    // Any two axes square to the sun's direction span its square.
    glm::vec3 side = std::abs(toSun.y) > 0.99f ? glm::vec3(1.f, 0.f, 0.f) : glm::vec3(0.f, 1.f, 0.f);
    glm::vec3 right = glm::normalize(glm::cross(toSun, side));
    sunProgram.use();
    setMat4(sun.viewProj, viewProj);
    setVec3(sun.toSun, toSun);
    setVec3(sun.right, right);
    setVec3(sun.up, glm::cross(right, toSun));
    // Twelve degrees either side hold the disc and all of its tight glow that can be seen.
    glUniform1f(sun.span, std::tan(glm::radians(12.f)));
    setVec3(sun.sunColor, sunColor);
    glUniform1f(sun.fogOn, fogOn);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCalls;
    glDisable(GL_BLEND);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void Renderer::Impl::particlePass(int& drawCalls) {
  if (last.particleGroups.empty()) return;
  const FrameSettings& s = last.settings;
  particleProgram.use();
  setMat4(particle.viewProj, s.projection * s.view);
  // The camera's right and up axes in world space are the view matrix's first two rows.
  setVec3(particle.right, {s.view[0][0], s.view[1][0], s.view[2][0]});
  setVec3(particle.up, {s.view[0][1], s.view[1][1], s.view[2][1]});
  setVec3(particle.cameraPos, s.cameraPosition);
  setVec3(particle.fogColor, s.fogColor);
  glUniform2fv(particle.fog, 1, glm::value_ptr(rampAcross(s.fogEnabled, s.fogStart, s.fogEnd)));
  useAlphaBlending();
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
  for (const ParticleGroup& group : last.particleGroups) {
    glUniform1f(particle.size, group.size);
    setVec4(particle.color, group.color);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3),
                          reinterpret_cast<const void*>(group.first * sizeof(glm::vec3)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(group.count));
    ++drawCalls;
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::Impl::overlayPass(int& drawCalls) {
  if (overlayRuns.empty()) return;
  overlayProgram.use();
  // Quads are laid out in the window's pixels; a larger screenshot scales them up with everything else.
  glUniform2f(overlay.screenSize, static_cast<float>(last.size.x), static_cast<float>(last.size.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  useAlphaBlending();
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(overlayVao);
  for (const OverlayRun& run : overlayRuns) {
    glBindTexture(GL_TEXTURE_2D, run.texture);
    std::size_t offset = static_cast<std::size_t>(run.firstQuad) * 6 * sizeof(std::uint32_t);
    glDrawElements(GL_TRIANGLES, run.quadCount * 6, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
    ++drawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

}  // namespace engine
