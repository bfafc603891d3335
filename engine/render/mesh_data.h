#pragma once
// Triangle meshes as plain arrays, and generators for the simple shapes the
// farm is built from (ground, crates, tree trunks and crowns, lamps).
//
// Every generated shape is one unit across, centred on the origin, with Y up.
// Triangles wind counter-clockwise seen from outside. Texture coordinates
// follow picture order: (0,0) is the picture's top-left corner.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

/// One triangle mesh; positions, normals and uvs are parallel arrays, indices pick triangles from them.
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;
};

/// Cube with 1 m sides, faces along ±X ±Y ±Z, each face with its own uv square.
MeshData makeBox();
/// 1 x 1 m square in the XZ plane at y = 0, facing +Y; u runs along +X and v along +Z.
MeshData makePlane();
/// One of columns x rows equal pieces of makePlane(): the one at `column` along +X and `row` along +Z
/// (from 0), with the same positions and uvs there as the whole plane has. columns, rows >= 1.
MeshData makePlanePart(int columns, int rows, int column, int row);
/// Cylinder of diameter 1 m and height 1 m along Y (y from -0.5 to 0.5), capped; segments >= 3 (default 24).
MeshData makeCylinder(int segments = 24);
/// Cone with a 1 m wide base at y = -0.5 and its tip at y = +0.5, base capped; segments >= 3 (default 24).
MeshData makeCone(int segments = 24);
/// Sphere of diameter 1 m, poles on ±Y; rings >= 2 (default 12), segments >= 3 (default 24).
MeshData makeSphere(int rings = 12, int segments = 24);

/// Appends part to into, moved by transform (normals follow; a mirroring transform is not supported).
void appendMesh(MeshData& into, const MeshData& part, const glm::mat4& transform);

}  // namespace engine
