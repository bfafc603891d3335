#include "engine/render/renderer.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "engine/log/log.h"
#include "engine/platform/data_folder.h"
#include "engine/render/detail/renderer_impl.h"
#include "engine/render/window.h"

namespace engine {
namespace {

using render_detail::GpuMesh;
using render_detail::GpuTexture;

// Floats per interleaved vertex: position 3, normal 3, uv 2.
constexpr int kVertexFloats = 8;

// A caller that passes a string gets the message there and nothing is logged; the log is used only
// when error is null.
void reportFailure(std::string* error, const std::string& line) {
  if (error != nullptr) {
    *error = line;
  } else {
    Log::error(line);
  }
}

// Why a mesh cannot be uploaded, or empty if it can.
std::string meshProblem(const MeshData& data) {
  std::size_t count = data.positions.size();
  if (count == 0) return "it has no vertices";
  // Normals and uvs may be left out altogether: createMesh() works out missing normals and
  // interleave() writes zero uvs. A partly filled array is refused, because both are read by
  // vertex number.
  if (!data.normals.empty() && data.normals.size() != count) return "normals and positions differ in number";
  if (!data.uvs.empty() && data.uvs.size() != count) return "uvs and positions differ in number";
  if (data.indices.size() % 3 != 0) return "the index count is not a multiple of 3";
  // Without indices the vertices are taken three at a time in order, so 6 make two triangles and 7
  // are refused.
  if (data.indices.empty() && count % 3 != 0)
    return "it has no indices and the vertex count is not a multiple of 3";
  // normalsFromTriangles() looks positions up by these indices without a check of its own, so a
  // bad one has to be caught here. With 4 vertices the highest valid index is 3.
  for (std::uint32_t index : data.indices) {
    if (index >= count)
      return "index " + std::to_string(index) + " is past its " + std::to_string(count) + " vertices";
  }
  // One infinite or NaN coordinate would spoil the bounding sphere computed from these points.
  for (const glm::vec3& p : data.positions) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return "a position is not a number";
  }
  return {};
}

// Smooth normals from the triangles, each weighted by its area.
std::vector<glm::vec3> normalsFromTriangles(const MeshData& data, const std::vector<std::uint32_t>& indices) {
  std::vector<glm::vec3> normals(data.positions.size(), glm::vec3(0.f));
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const glm::vec3& a = data.positions[indices[i]];
    // The cross product is left unnormalised because its length is twice the triangle's area,
    // which is what gives larger triangles more say. The corners (0,0,0), (2,0,0), (0,2,0) have
    // area 2 and add (0,0,4) to each of their vertices.
    glm::vec3 face = glm::cross(data.positions[indices[i + 1]] - a, data.positions[indices[i + 2]] - a);
    for (std::size_t k = 0; k < 3; ++k) normals[indices[i + k]] += face;
  }
  // A vertex that no triangle uses, or whose faces cancel out, has a sum near zero. Normalising
  // that would give NaN, so it points straight up instead.
  for (glm::vec3& n : normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0.f, 1.f, 0.f);
  return normals;
}

// Expects one normal per position and does not check it. createMesh() passes either the mesh's own
// normals, already counted by meshProblem(), or computed ones sized from the positions.
std::vector<float> interleave(const MeshData& data, const std::vector<glm::vec3>& normals) {
  std::vector<float> vertices;
  vertices.reserve(data.positions.size() * kVertexFloats);
  for (std::size_t i = 0; i < data.positions.size(); ++i) {
    glm::vec2 uv = data.uvs.empty() ? glm::vec2(0.f) : data.uvs[i];
    const glm::vec3& p = data.positions[i];
    const glm::vec3& n = normals[i];
    // This order has to match kVertexFloats and the attribute offsets set in uploadMesh().
    vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  return vertices;
}

GpuMesh uploadMesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vertexBuffer);
  glGenBuffers(1, &mesh.indexBuffer);
  // The vertex array is bound before the rest because it records the attribute setup and the index
  // buffer binding made below.
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = kVertexFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  // Each attribute remembers the array buffer bound at the time of this call, so the vertex buffer
  // must already be bound. One vertex takes 32 bytes: position at 0, normal at 12, uv at 24.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  // Slots 3..6 carry the per-instance world matrix; drawBatch() points them into the instance buffer.
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(3 + column);
    // A divisor of 1 moves to the next matrix once per instance rather than once per vertex. A 4x4
    // matrix takes four slots, one for each column.
    glVertexAttribDivisor(3 + column, 1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  // The index buffer binding belongs to the vertex array, so the array is released here to keep
  // later index buffer binds from changing this mesh.
  glBindVertexArray(0);
  mesh.indexCount = static_cast<GLsizei>(indices.size());
  return mesh;
}

// A sphere round the middle of the points' box, out to the farthest point.
render_detail::Sphere boundingSphere(const std::vector<glm::vec3>& points) {
  // Needs at least one point; createMesh() has already turned empty meshes away.
  glm::vec3 low = points.front(), high = points.front();
  for (const glm::vec3& p : points) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  render_detail::Sphere sphere{(low + high) * 0.5f, 0.f};
  // The radius is measured to the points themselves, not to the corners of their box, which can
  // give a tighter sphere. For the unit box from makeBox() the centre is the origin and the radius
  // about 0.87.
  for (const glm::vec3& p : points) sphere.radius = std::max(sphere.radius, glm::distance(p, sphere.centre));
  return sphere;
}

// An RGB texture reads back with an alpha of one by itself; no swizzle is set (WebGL 2 has none).
struct PixelFormat {
  GLenum internal;
  GLenum format;
};

PixelFormat pixelFormat(int channels) {
  if (channels == 3) return {GL_RGB8, GL_RGB};
  return {GL_RGBA8, GL_RGBA};
}

// One- and two-channel pictures (coverage, grey with alpha) as white or grey RGBA. Software drivers
// build a shader variant for each kind of texture a draw samples: as RGBA, the UI's font atlases and its
// plain white share one with the plain colour, and a cold start builds one variant fewer (about 20 ms
// on two cores). The atlases take four times the memory, a few megabytes in all.
std::vector<std::uint8_t> widened(int width, int height, int channels, const std::uint8_t* data) {
  // The sizes are widened before multiplying so that the product is not computed in int.
  const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgba(texels * 4);
  for (std::size_t i = 0; i < texels; ++i) {
    const std::uint8_t* texel = data + i * static_cast<std::size_t>(channels);
    // A one-channel byte is coverage and goes into alpha over white: 128 becomes 255, 255, 255,
    // 128. A two-channel texel keeps its grey and its alpha: 90, 200 becomes 90, 90, 90, 200.
    const std::uint8_t grey = channels == 1 ? 255 : texel[0];
    rgba[i * 4 + 0] = grey;
    rgba[i * 4 + 1] = grey;
    rgba[i * 4 + 2] = grey;
    rgba[i * 4 + 3] = channels == 1 ? texel[0] : texel[1];
  }
  return rgba;
}

GLuint uploadTexture(int width, int height, int channels, const std::uint8_t* data,
                     const TextureOptions& options) {
  std::vector<std::uint8_t> rgba;
  if ((channels == 1 || channels == 2) && data) {
    rgba = widened(width, height, channels, data);
    data = rgba.data();
    channels = 4;
  }
  PixelFormat format = pixelFormat(channels);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.internal), width, height, 0, format.format,
               GL_UNSIGNED_BYTE, data);
  GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  GLint magnify = options.smooth ? GL_LINEAR : GL_NEAREST;
  GLint minify = magnify;
  if (options.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    minify = options.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

bool isFinite(const glm::vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The zeros only pad shorter values to four components so that one check serves them all.
bool materialIsFinite(const Material& m) {
  return isFinite(m.color) && isFinite(glm::vec4(m.emission, 0.f)) &&
         isFinite(glm::vec4(m.uvScale, m.glint, 0.f));
}

// Reads the bound read framebuffer into top-row-first RGBA bytes.
std::vector<std::uint8_t> readFramebuffer(glm::ivec2 size) {
  const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(size.y));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL returns the bottom row first, hence the flip below. In a picture of 3 rows, row 0 goes to
  // row 2 and row 1 stays where it is.
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> topDown(bottomUp.size());
  for (int row = 0; row < size.y; ++row) {
    std::copy_n(
        bottomUp.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(row)), rowBytes,
        topDown.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(size.y - 1 - row)));
  }
  return topDown;
}

// Smallest and largest side of the near shadow cascade, in texels.
constexpr int kMinShadowMapSize = 256;
constexpr int kMaxShadowMapSize = 4096;

// The largest near cascade the driver can hold: both cascades sit side by side in one texture twice as
// wide as the near one.
int largestShadowMap() {
  // A limit of 8192 allows a near cascade of 4096, and a limit of 4096 allows one of 2048. Larger
  // limits still stop at kMaxShadowMapSize.
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  return std::clamp(maxTexture / 2, kMinShadowMapSize, kMaxShadowMapSize);
}

// The most samples per pixel the driver multisamples with.
int mostSamples() {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  return std::max(static_cast<int>(maxSamples), 0);
}

// A framebuffer with colour and depth renderbuffers, freed on scope exit.
struct OffscreenTarget {
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;

  // Leaves its own framebuffer bound, whether or not it succeeds. A sample count of 0 gives plain
  // storage that can be read back directly. On false, whatever was created is still freed by the
  // destructor.
  bool build(glm::ivec2 size, int samples, bool withDepth) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (withDepth) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  ~OffscreenTarget() {
    // An id of 0 means that part was never created, as with depth when build() is told to leave it
    // out.
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
    if (color != 0) glDeleteRenderbuffers(1, &color);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  }
};

}  // namespace

// ---- construction ----------------------------------------------------------------------------------

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), placeholder_(impl_->placeholder) {}

// Defined here because destroying impl_ needs the full definition of Impl, which this file
// includes.
Renderer::~Renderer() = default;

// Returns null on failure, and the Impl then frees what it had built so far. The window's OpenGL
// context must be current, and the window must outlive the renderer, which keeps asking it for its
// size.
std::unique_ptr<Renderer> Renderer::create(Window& window, std::string* error,
                                           const RendererOptions& options) {
  auto impl = std::make_unique<Impl>(window, options);
  // Replaces the size asked for with one the driver can hold, and has to do so before
  // buildShadowMap() runs.
  impl->options.shadowMapSize = std::clamp(options.shadowMapSize, kMinShadowMapSize, largestShadowMap());
  // A negative count means the window's own sample count is used; either way it is then capped to
  // what the driver supports.
  int samples = options.msaaSamples >= 0 ? options.msaaSamples : window.msaaSamples();
  impl->viewSamples = std::clamp(samples, 0, mostSamples());
  impl->programCache = std::make_unique<render_detail::ProgramCache>(
      options.programCacheFolder, render_detail::ProgramCache::currentDriverKey());
  std::string failure;
  if (!impl->buildPrograms(&failure) || !impl->buildShadowMap(&failure)) {
    reportFailure(error, failure);
    return nullptr;
  }
  impl->buildStreamingBuffers();
  impl->buildSkyDome();
  const std::uint8_t white[4] = {255, 255, 255, 255};
  const std::uint8_t magenta[4] = {255, 0, 255, 255};
  // The plain white is sampled as the UI's font atlases are (clamped, no mipmaps; a single texel reads
  // the same either way), so plain colour and text are one kind of texture to the driver.
  TextureOptions atlas;
  atlas.repeat = false;
  atlas.mipmaps = false;
  impl->white = impl->addTexture(uploadTexture(1, 1, 4, white, atlas), {1, 1});
  impl->placeholder = impl->addTexture(uploadTexture(1, 1, 4, magenta, {}), {1, 1});
  // GL keeps an error until it is asked for, so this one check covers the setup calls above it.
  if (GLenum code = glGetError(); code != GL_NO_ERROR) {
    reportFailure(error, "render: OpenGL error " + std::to_string(code) + " while setting up");
    return nullptr;
  }
  // The constructor copies the placeholder handle out of the Impl, so both built-in textures must
  // exist by now.
  auto renderer = std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
  // Made only now because createMesh() is a member of the finished renderer. warmUp() draws this
  // box in place of real meshes.
  renderer->impl_->warmBox = renderer->createMesh(makeBox());
  return renderer;
}

// Deletes GL objects, so the context has to be still current. This also runs when create() gives
// up halfway; ids that are still 0 do no harm, as GL ignores 0 in these delete calls.
Renderer::Impl::~Impl() {
  freeSceneTarget();
  for (const auto& mesh : meshes) {
    // Slots emptied by destroyMesh() have nothing left to delete.
    if (mesh.vao == 0) continue;
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
  }
  for (const auto& texture : textures) {
    if (texture.id != 0) glDeleteTextures(1, &texture.id);
  }
  const GLuint buffers[] = {particleCornerBuffer, particleBuffer,   overlayVertexBuffer,
                            overlayIndexBuffer,   domeVertexBuffer, domeIndexBuffer};
  glDeleteBuffers(std::size(buffers), buffers);
  glDeleteBuffers(1, &instanceBuffer);
  const GLuint arrays[] = {skyVao, domeVao, particleVao, overlayVao};
  glDeleteVertexArrays(std::size(arrays), arrays);
  freeShadowMap();
}

// ---- meshes ------------------------------------------------------------------------------------------

MeshHandle Renderer::createMesh(const MeshData& data) {
  if (std::string problem = meshProblem(data); !problem.empty()) {
    Log::error("render: mesh rejected because " + problem);
    return {};
  }
  std::vector<std::uint32_t> sequential;
  if (data.indices.empty()) {
    sequential.resize(data.positions.size());
    for (std::uint32_t i = 0; i < sequential.size(); ++i) sequential[i] = i;
  }
  const std::vector<std::uint32_t>& indices = data.indices.empty() ? sequential : data.indices;
  std::vector<glm::vec3> computed;
  if (data.normals.empty()) computed = normalsFromTriangles(data, indices);
  const std::vector<glm::vec3>& normals = data.normals.empty() ? computed : data.normals;
  ++impl_->resourceSerial;
  impl_->meshes.push_back(uploadMesh(interleave(data, normals), indices));
  impl_->meshes.back().bounds = boundingSphere(data.positions);
  return {static_cast<std::uint32_t>(impl_->meshes.size())};
}

void Renderer::destroyMesh(MeshHandle mesh) {
  if (!mesh || mesh.id > impl_->meshes.size() || impl_->meshes[mesh.id - 1].vao == 0) {
    Log::warning("render: destroyMesh was given an unknown mesh " + std::to_string(mesh.id));
    return;
  }
  ++impl_->resourceSerial;
  GpuMesh& gpu = impl_->meshes[mesh.id - 1];
  glDeleteVertexArrays(1, &gpu.vao);
  glDeleteBuffers(1, &gpu.vertexBuffer);
  glDeleteBuffers(1, &gpu.indexBuffer);
  gpu = {};
}

// ---- textures ----------------------------------------------------------------------------------------

TextureHandle Renderer::Impl::addTexture(GLuint id, glm::ivec2 size) {
  ++resourceSerial;
  textures.push_back({id, size});
  return {static_cast<std::uint32_t>(textures.size())};
}

GLuint Renderer::Impl::glTexture(TextureHandle handle) const {
  // An empty handle means no picture and gives the plain white texel.
  if (!handle) return textures[white.id - 1].id;
  // A freed or made-up handle shows magenta, so the mistake is seen rather than hidden.
  if (handle.id > textures.size() || textures[handle.id - 1].id == 0) return textures[placeholder.id - 1].id;
  return textures[handle.id - 1].id;
}

TextureHandle Renderer::loadTexture(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  // Asking for STBI_rgb_alpha makes the result four bytes per texel whatever the file holds, so 4
  // is passed on below and not channels, which reports the file's own count.
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, STBI_rgb_alpha);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    Log::error("render: could not load texture '" + path + "': " + (reason ? reason : "unknown reason"));
    return placeholder_;
  }
  TextureHandle handle = createTexture(width, height, 4, pixels);
  // The upload has copied the pixels by now, and createTexture() returns normally on its failures
  // too, so they are freed on either path.
  stbi_image_free(pixels);
  return handle;
}

std::string Renderer::imageProblem(const std::string& path) {
  constexpr std::size_t kMaxImageBytes = 64 * 1024 * 1024;
  const OutsideFile file = readOutsideFile(path, kMaxImageBytes);
  if (file.status == OutsideFile::Status::Missing) return "it is not there";
  if (file.status == OutsideFile::Status::Refused) return file.why;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.text.data()),
                            static_cast<int>(file.text.size()), &width, &height, &channels, STBI_rgb_alpha);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    return std::string("not an image the game can read (") + (reason ? reason : "unknown reason") + ")";
  }
  stbi_image_free(pixels);
  return "";
}

TextureHandle Renderer::createTexture(int width, int height, int channels, const std::uint8_t* data,
                                      const TextureOptions& options) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  // Unusable input gives the magenta placeholder and not an empty handle, which would be drawn as
  // plain white and hide the mistake.
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize || data == nullptr) {
    Log::error("render: cannot make a " + size + " texture (limit " + std::to_string(maxSize) + ", data " +
               (data ? "given" : "missing") + ")");
    return placeholder_;
  }
  if (channels < 1 || channels > 4) {
    Log::error("render: cannot make a texture with " + std::to_string(channels) + " channels");
    return placeholder_;
  }
  return impl_->addTexture(uploadTexture(width, height, channels, data, options), {width, height});
}

void Renderer::destroyTexture(TextureHandle texture) {
  // The placeholder is handed out for every failed load, so it outlives them all.
  if (!texture || texture == impl_->placeholder || texture == impl_->white) return;
  if (texture.id > impl_->textures.size() || impl_->textures[texture.id - 1].id == 0) {
    Log::warning("render: destroyTexture was given an unknown texture " + std::to_string(texture.id));
    return;
  }
  ++impl_->resourceSerial;
  GpuTexture& gpu = impl_->textures[texture.id - 1];
  glDeleteTextures(1, &gpu.id);
  gpu = {};
}

glm::ivec2 Renderer::textureSize(TextureHandle texture) const {
  if (!texture || texture.id > impl_->textures.size()) return {0, 0};
  return impl_->textures[texture.id - 1].size;
}

// ---- queueing ----------------------------------------------------------------------------------------

void Renderer::beginFrame(const FrameSettings& settings) { impl_->pending.reset(settings); }

void Renderer::draw(MeshHandle mesh, const Material& material, const glm::mat4& world) {
  // A handle must be non-empty, within the array and not freed. The order matters, because id - 1
  // is only a valid position once the first two hold.
  bool known = mesh && mesh.id <= impl_->meshes.size() && impl_->meshes[mesh.id - 1].vao != 0;
  if (!known || !materialIsFinite(material)) {
    // Once per renderer: a broken draw repeats every frame and would bury the log.
    if (!impl_->warnedBadDraw) {
      Log::error(known ? "render: draw skipped, its material holds a value that is not a number"
                       : "render: draw skipped, mesh " + std::to_string(mesh.id) + " is unknown or freed");
    }
    impl_->warnedBadDraw = true;
    return;
  }
  // The mesh's sphere is moved into the world now, while the handle is known to be valid.
  impl_->pending.draws.push_back(
      {mesh, material, world, render_detail::placeSphere(impl_->meshes[mesh.id - 1].bounds, world)});
}

void Renderer::drawParticles(std::span<const glm::vec3> positions, float size, glm::vec4 color) {
  if (positions.empty()) return;
  // Written as a negation so that a NaN size is refused along with zero and negative ones.
  if (!(size > 0.f) || !isFinite(color)) {
    // The flag is shared with draw(), so whichever goes wrong first is the only one logged.
    if (!impl_->warnedBadDraw) Log::error("render: particles skipped, their size or colour is unusable");
    impl_->warnedBadDraw = true;
    return;
  }
  auto& queue = impl_->pending;
  // The group's start is the particle count before the new ones are added, so this must come
  // before the insert. With 100 queued and 20 arriving, the group is 100, 20.
  queue.particleGroups.push_back({static_cast<std::uint32_t>(queue.particles.size()),
                                  static_cast<std::uint32_t>(positions.size()), size, color});
  queue.particles.insert(queue.particles.end(), positions.begin(), positions.end());
}

void Renderer::drawOverlay(std::span<const OverlayQuad> quads) {
  impl_->pending.overlay.insert(impl_->pending.overlay.end(), quads.begin(), quads.end());
}

void Renderer::endFrame() {
  Impl& m = *impl_;
  m.pending.size = m.window.drawableSize();
  // A still screen (a menu nobody touches) is left as it is on screen: nothing is drawn or presented.
  const bool still = m.options.skipStillFrames && !m.redrawAsked && !m.window.takeRedrawRequest() &&
                     m.resourceSerial == m.drawnSerial && m.pending.showsSameAs(m.last);
  m.redrawAsked = false;
  if (still) {
    m.pending.reset(m.last.settings);
    frameDrawn_ = false;
    drawCalls_ = 0;
    return;
  }
  frameDrawn_ = true;
  m.drawnSerial = m.resourceSerial;
  impl_->pending.buildBatches();
  std::swap(impl_->pending, impl_->last);
  // Draws that arrive before the next beginFrame() go to a fresh frame with the same settings.
  impl_->pending.reset(impl_->last.settings);
  impl_->uploadFrame();
  drawCalls_ = impl_->render(0, impl_->last.size, impl_->viewSamples);
}

void Renderer::redrawThisFrame() { impl_->redrawAsked = true; }

void Renderer::setSkipStillFrames(bool on) { impl_->options.skipStillFrames = on; }

void Renderer::setCheapShadows(bool on) {
  if (on != impl_->options.cheapShadows) ++impl_->resourceSerial;
  impl_->options.cheapShadows = on;
}

void Renderer::setShadowStandIn(MeshHandle mesh, MeshHandle standIn) {
  Impl& m = *impl_;
  if (mesh.id == 0 || mesh.id > m.meshes.size() || standIn.id > m.meshes.size()) {
    Log::warning("render: setShadowStandIn was given an unknown mesh " + std::to_string(mesh.id) + " or " +
                 std::to_string(standIn.id));
    return;
  }
  if (m.shadowStandIns.size() < m.meshes.size()) m.shadowStandIns.resize(m.meshes.size());
  m.shadowStandIns[mesh.id - 1] = standIn;
  ++m.resourceSerial;
}

void Renderer::setRenderScale(float scale) {
  const float setting = std::isfinite(scale) ? std::min(std::max(scale, 0.f), 1.f) : 0.f;
  if (setting != impl_->renderScaleSetting) ++impl_->resourceSerial;
  impl_->renderScaleSetting = setting;
}

float Renderer::renderScale() const {
  glm::ivec2 size = impl_->window.drawableSize();
  // Avoids dividing by zero when the window has no drawable width. Otherwise the answer is the
  // ratio really in use, not the stored setting: a view 960 wide in a window of 1920 gives 0.5.
  if (size.x <= 0) return 1.f;
  return static_cast<float>(impl_->viewSizeFor(size).x) / static_cast<float>(size.x);
}

glm::ivec2 Renderer::viewSize(glm::ivec2 windowSize) const { return impl_->viewSizeFor(windowSize); }

void Renderer::setShadowMapSize(int texels) {
  Impl& m = *impl_;
  const int size = std::clamp(texels, kMinShadowMapSize, largestShadowMap());
  if (size != texels) {
    std::string line = "render: a shadow map of ";
    line += std::to_string(texels);
    line += " texels a side is out of range; it is ";
    line += std::to_string(size);
    Log::warning(line);
  }
  const int old = m.options.shadowMapSize;
  if (size == old) return;
  ++m.resourceSerial;
  m.freeShadowMap();
  m.options.shadowMapSize = size;
  std::string failure;
  if (m.buildShadowMap(&failure)) return;
  // The old size worked before, so it is built again rather than leaving the frame with no map.
  m.freeShadowMap();
  m.options.shadowMapSize = old;
  std::string rebuilt;
  m.buildShadowMap(&rebuilt);
  Log::warning(failure + "; the map stays at " + std::to_string(old) + " texels");
}

int Renderer::shadowMapSize() const { return impl_->options.shadowMapSize; }

void Renderer::setMsaaSamples(int samples) {
  Impl& m = *impl_;
  const int capped = std::clamp(samples, 0, mostSamples());
  if (capped == m.viewSamples) return;
  ++m.resourceSerial;
  m.viewSamples = capped;
  // Built again on the next frame at the new count; a driver that refused one count may take another.
  m.freeSceneTarget();
  m.sceneTargetRefused = false;
}

int Renderer::msaaSamples() const { return impl_->viewSamples; }

ProgramCacheReport Renderer::programCacheReport() const {
  const render_detail::ProgramCache& cache = *impl_->programCache;
  const render_detail::ProgramCacheStats& s = cache.stats();
  // Filled by position, so the order here must follow the fields of ProgramCacheReport.
  return {cache.enabled(), s.loaded, s.compiled, s.rejected, s.stored};
}

void Renderer::warmUp(std::span<const Material> materials, bool particles) {
  Impl& m = *impl_;
  render_detail::FrameQueue warm;
  // Lighting, shadows, fog and sky as the coming frame has them: the driver's work depends on them.
  warm.reset(m.pending.settings);
  warm.size = m.window.drawableSize();
  if (warm.size.x <= 0 || warm.size.y <= 0) return;
  FrameSettings& s = warm.settings;
  s.cameraPosition = {0.f, 1.f, 6.f};
  s.view = glm::lookAt(s.cameraPosition, glm::vec3(0.f), glm::vec3(0.f, 1.f, 0.f));
  const float beyondShadows = std::max(s.shadowDistance, 0.f) + 2.f;
  s.projection = glm::perspective(glm::radians(60.f), float(warm.size.x) / float(warm.size.y), 0.3f,
                                  std::max(100.f, 2.f * beyondShadows));
  // Everything is drawn a hair's breadth across, so the passes run, every program is used in the very
  // state and into the very targets the frame uses, and almost no pixel changes; the next frame draws
  // over all of it.
  const glm::mat4 speck = glm::scale(glm::mat4(1.f), glm::vec3(1e-4f));
  const render_detail::Sphere bounds = render_detail::placeSphere(m.meshes[m.warmBox.id - 1].bounds, speck);
  // With cheap shadows, surfaces past the shadow distance use the variants without shadows: a second
  // speck out there.
  const glm::mat4 farSpeck =
      glm::translate(glm::mat4(1.f),
                     s.cameraPosition * (1.f - beyondShadows / glm::length(s.cameraPosition))) *
      speck;
  const render_detail::Sphere farBounds =
      render_detail::placeSphere(m.meshes[m.warmBox.id - 1].bounds, farSpeck);
  const bool warmFar = m.options.cheapShadows && s.shadowsEnabled;
  for (const Material& material : materials) {
    if (!materialIsFinite(material)) continue;
    warm.draws.push_back({m.warmBox, material, speck, bounds});
    if (warmFar && material.color.a >= 1.f) warm.draws.push_back({m.warmBox, material, farSpeck, farBounds});
  }
  if (particles) {
    warm.particles.push_back(glm::vec3(0.f));
    warm.particleGroups.push_back({0, 1, 1e-4f, glm::vec4(1.f)});
  }
  const glm::vec2 corner = glm::vec2(warm.size) * 0.5f;
  // Plain quads and text share one kind of texture (see widened()).
  warm.overlay.push_back({corner, corner, {0.f, 0.f}, {1.f, 1.f}, glm::vec4(1.f), TextureHandle{}});
  warm.buildBatches();
  // The warm-up draws over the back buffer, so the next frame is drawn whatever it shows.
  ++m.resourceSerial;
  std::swap(m.last, warm);
  m.uploadFrame();
  m.render(0, m.last.size, m.viewSamples);
  std::swap(m.last, warm);
  // Screenshots draw the last frame again from these buffers.
  m.uploadFrame();
}

glm::ivec2 Renderer::frameSize() const { return impl_->last.size; }

// ---- reading pixels back -----------------------------------------------------------------------------

std::vector<std::uint8_t> Renderer::readPixels() const {
  // Reads what the window's framebuffer holds now, at its present size; nothing is drawn again.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return readFramebuffer(impl_->window.drawableSize());
}

bool Renderer::saveScreenshot(const std::string& pngPath, int multiplier) {
  if (multiplier < 1 || multiplier > 8) {
    Log::error("render: screenshot '" + pngPath + "' needs a size multiplier of 1..8, not " +
               std::to_string(multiplier));
    return false;
  }
  glm::ivec2 size = impl_->last.size * multiplier;
  GLint maxRenderbuffer = 0, maxSamples = 0;
  GLint maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  int limit = std::min(maxRenderbuffer, std::min(maxViewport[0], maxViewport[1]));
  if (size.x <= 0 || size.y <= 0 || size.x > limit || size.y > limit) {
    Log::error("render: screenshot '" + pngPath + "' cannot be " + std::to_string(size.x) + "x" +
               std::to_string(size.y) + " (no frame yet, or past the limit of " + std::to_string(limit) +
               ")");
    return false;
  }
  // Drawn multisampled, then resolved into a plain target that can be read. A window whose view is
  // scaled or multisampled by the renderer gets its screenshot the same way the screen does.
  int windowSamples = impl_->viewSamples;
  bool viewOffscreen = windowSamples > 0 || impl_->viewSizeFor(impl_->last.size) != impl_->last.size;
  int samples = viewOffscreen ? 0 : std::min(4, maxSamples);
  OffscreenTarget drawn, resolved;
  if (!drawn.build(size, samples, true) || !resolved.build(size, 0, false)) {
    Log::error("render: screenshot '" + pngPath + "' could not get an offscreen framebuffer");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  impl_->render(drawn.framebuffer, size, std::min(windowSamples, maxSamples));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.framebuffer);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, resolved.framebuffer);
  std::vector<std::uint8_t> pixels = readFramebuffer(size);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Screenshots are opaque whatever alpha the blending left behind.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  // Encoded in memory and written through a checked write to a name beside the target, then
  // renamed: a full disk leaves no truncated picture under the real name.
  std::vector<unsigned char> png;
  auto collect = [](void* out, void* data, int bytes) {
    auto* buffer = static_cast<std::vector<unsigned char>*>(out);
    const auto* begin = static_cast<const unsigned char*>(data);
    buffer->insert(buffer->end(), begin, begin + bytes);
  };
  if (stbi_write_png_to_func(collect, &png, size.x, size.y, 4, pixels.data(), size.x * 4) == 0) {
    Log::error("render: could not encode screenshot '" + pngPath + "'");
    return false;
  }
  // Only a new file or one of ours is replaced: a device, a FIFO, a folder or a link named by mistake stays.
  if (std::string why; !writableTarget(pngPath, why)) {
    Log::error("render: will not write screenshot '" + pngPath + "' over what is there (" + why + ")");
    return false;
  }
  const std::string partial = pngPath + ".partial";
  if (std::string why; !writableTarget(partial, why)) {
    Log::error("render: will not write screenshot '" + pngPath + "': '" + partial + "' is in the way (" +
               why + ")");
    return false;
  }
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
  if (file != nullptr) written = (std::fclose(file) == 0) && written;
  if (!written || std::rename(partial.c_str(), pngPath.c_str()) != 0) {
    std::remove(partial.c_str());
    Log::error("render: could not write screenshot '" + pngPath + "' (" + std::strerror(errno) + ")");
    return false;
  }
  return true;
}

}  // namespace engine
