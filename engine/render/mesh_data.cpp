#include "engine/render/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;

std::uint32_t vertexCount(const MeshData& mesh) { return static_cast<std::uint32_t>(mesh.positions.size()); }

void addVertex(MeshData& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal);
  mesh.uvs.push_back(uv);
}

void addTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A square face centred at normal * 0.5, with up as the picture's top. right = up x normal keeps it
// counter-clockwise from outside.
void addFace(MeshData& mesh, glm::vec3 normal, glm::vec3 up, float offset) {
  glm::vec3 right = glm::cross(up, normal);
  glm::vec3 centre = normal * offset;
  std::uint32_t first = vertexCount(mesh);
  const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (glm::vec2 c : corners) {
    addVertex(mesh, centre + right * c.x + up * c.y, normal, {c.x + 0.5f, 0.5f - c.y});
  }
  addTriangle(mesh, first, first + 1, first + 2);
  addTriangle(mesh, first, first + 2, first + 3);
}

// Point on the unit-diameter circle at angle a, in the XZ plane; a grows from +Z towards +X.
glm::vec3 ringPoint(float a, float y) { return {0.5f * std::sin(a), y, 0.5f * std::cos(a)}; }

// A flat disc of diameter 1 at height y, facing up (+Y) or down.
void addCap(MeshData& mesh, int segments, float y, bool facingUp) {
  glm::vec3 normal{0.f, facingUp ? 1.f : -1.f, 0.f};
  std::uint32_t centre = vertexCount(mesh);
  addVertex(mesh, {0.f, y, 0.f}, normal, {0.5f, 0.5f});
  for (int i = 0; i < segments; ++i) {
    glm::vec3 p = ringPoint(kTwoPi * static_cast<float>(i) / static_cast<float>(segments), y);
    addVertex(mesh, p, normal, {p.x + 0.5f, facingUp ? p.z + 0.5f : 0.5f - p.z});
  }
  for (int i = 0; i < segments; ++i) {
    std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
    std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
    if (facingUp) {
      addTriangle(mesh, centre, a, b);
    } else {
      addTriangle(mesh, centre, b, a);
    }
  }
}

}  // namespace

MeshData makeBox() {
  MeshData mesh;
  const glm::vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  addFace(mesh, x, y, 0.5f);
  addFace(mesh, -x, y, 0.5f);
  addFace(mesh, z, y, 0.5f);
  addFace(mesh, -z, y, 0.5f);
  addFace(mesh, y, -z, 0.5f);
  addFace(mesh, -y, z, 0.5f);
  return mesh;
}

MeshData makePlane() {
  MeshData mesh;
  addFace(mesh, {0, 1, 0}, {0, 0, -1}, 0.f);
  return mesh;
}

MeshData makePlanePart(int columns, int rows, int column, int row) {
  const float width = 1.f / static_cast<float>(std::max(columns, 1));
  const float depth = 1.f / static_cast<float>(std::max(rows, 1));
  const float x0 = -0.5f + width * static_cast<float>(column),
              x1 = -0.5f + width * static_cast<float>(column + 1);
  const float z0 = -0.5f + depth * static_cast<float>(row), z1 = -0.5f + depth * static_cast<float>(row + 1);
  MeshData mesh;
  // Corners in makePlane()'s order, so each square is cut along the same diagonal as the whole.
  const glm::vec3 corners[4] = {{x0, 0.f, z1}, {x1, 0.f, z1}, {x1, 0.f, z0}, {x0, 0.f, z0}};
  for (glm::vec3 c : corners) addVertex(mesh, c, {0.f, 1.f, 0.f}, {c.x + 0.5f, c.z + 0.5f});
  addTriangle(mesh, 0, 1, 2);
  addTriangle(mesh, 0, 2, 3);
  return mesh;
}

MeshData makeCylinder(int segments) {
  segments = std::max(segments, 3);
  MeshData mesh;
  // The seam column is doubled so the side's u can run from 0 to 1.
  for (int i = 0; i <= segments; ++i) {
    float u = static_cast<float>(i) / static_cast<float>(segments);
    glm::vec3 bottom = ringPoint(kTwoPi * u, -0.5f);
    glm::vec3 normal = glm::normalize(glm::vec3(bottom.x, 0.f, bottom.z));
    addVertex(mesh, bottom, normal, {u, 1.f});
    addVertex(mesh, {bottom.x, 0.5f, bottom.z}, normal, {u, 0.f});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    addTriangle(mesh, b0, b1, t1);
    addTriangle(mesh, b0, t1, t0);
  }
  addCap(mesh, segments, 0.5f, true);
  addCap(mesh, segments, -0.5f, false);
  return mesh;
}

MeshData makeCone(int segments) {
  segments = std::max(segments, 3);
  MeshData mesh;
  // Slope normal of a cone 1 high with radius 0.5: outwards by the height, upwards by the radius.
  auto slopeNormal = [](float a) { return glm::normalize(glm::vec3(std::sin(a), 0.5f, std::cos(a))); };
  for (int i = 0; i < segments; ++i) {
    float u0 = static_cast<float>(i) / static_cast<float>(segments);
    float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
    float uMid = 0.5f * (u0 + u1);
    std::uint32_t first = vertexCount(mesh);
    addVertex(mesh, ringPoint(kTwoPi * u0, -0.5f), slopeNormal(kTwoPi * u0), {u0, 1.f});
    addVertex(mesh, ringPoint(kTwoPi * u1, -0.5f), slopeNormal(kTwoPi * u1), {u1, 1.f});
    // One tip vertex per slice, so each slice's tip normal points its own way.
    addVertex(mesh, {0.f, 0.5f, 0.f}, slopeNormal(kTwoPi * uMid), {uMid, 0.f});
    addTriangle(mesh, first, first + 1, first + 2);
  }
  addCap(mesh, segments, -0.5f, false);
  return mesh;
}

MeshData makeSphere(int rings, int segments) {
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  MeshData mesh;
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / static_cast<float>(rings);
    float polar = 0.5f * kTwoPi * v;
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / static_cast<float>(segments);
      float a = kTwoPi * u;
      glm::vec3 normal{std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a)};
      addVertex(mesh, normal * 0.5f, normal, {u, v});
    }
  }
  auto at = [segments](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // The rows next to the poles collapse to a point; their degenerate halves are left out.
      if (r != rings - 1) addTriangle(mesh, at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
      if (r != 0) addTriangle(mesh, at(r + 1, s), at(r, s + 1), at(r, s));
    }
  }
  return mesh;
}

void appendMesh(MeshData& into, const MeshData& part, const glm::mat4& transform) {
  std::uint32_t base = vertexCount(into);
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (std::size_t i = 0; i < part.positions.size(); ++i) {
    glm::vec3 normal = i < part.normals.size() ? part.normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 uv = i < part.uvs.size() ? part.uvs[i] : glm::vec2(0.f);
    addVertex(into, glm::vec3(transform * glm::vec4(part.positions[i], 1.f)),
              glm::normalize(normalMatrix * normal), uv);
  }
  for (std::uint32_t index : part.indices) into.indices.push_back(base + index);
}

}  // namespace engine
