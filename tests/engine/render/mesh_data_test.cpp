// The shape generators: well-formed arrays, outward winding (culling depends
// on it), unit size, and transforms that keep normals square to the surface.

#include "engine/render/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace engine {
namespace {

// Checks the built-in mesh generators by geometry instead of stored vertex lists, so tessellation
// may change freely while the shapes stay right. A table of generator calls runs through one
// shared test for array sizes, bounds, winding and, where a formula applies, volume. The plane
// gets two more tests: how its uvs lie on it, and how separately made parts add up to it. The last
// test appends a stretched sphere to a box and compares each vertex and normal with values worked
// out by hand.
constexpr float kPi = 3.14159265f;

struct ShapeCase {
  std::string name;
  std::function<MeshData()> make;
  // Chooses the expected height, -0.5 to 0.5 for a solid and flat at 0 for the plane, and whether
  // an enclosed volume must exist.
  bool closed;
  // Expected enclosed volume (m^3) when tessellated finely enough to compare, else 0.
  float volume;
};

// The volumes are those of radius 0.5 and height 1, such as pi * 0.25 for the cylinder.
// Three-sided shapes fall far short of the round formula, so theirs stays 0. The clamped rows pass
// counts too small for a solid and still expect a closed, valid mesh.
const ShapeCase kShapes[] = {
    {"box", [] { return makeBox(); }, true, 1.f},
    {"plane", [] { return makePlane(); }, false, 0.f},
    {"coarse cylinder", [] { return makeCylinder(3); }, true, 0.f},
    {"cylinder", [] { return makeCylinder(64); }, true, kPi / 4.f},
    {"coarse cone", [] { return makeCone(3); }, true, 0.f},
    {"cone", [] { return makeCone(64); }, true, kPi / 12.f},
    {"coarse sphere", [] { return makeSphere(2, 3); }, true, 0.f},
    {"sphere", [] { return makeSphere(32, 64); }, true, kPi / 6.f},
    {"clamped cylinder", [] { return makeCylinder(-5); }, true, 0.f},
    {"clamped sphere", [] { return makeSphere(0, 1); }, true, 0.f},
};

// Signed volume by the divergence theorem: positive only if every triangle winds outward.
float signedVolume(const MeshData& m) {
  float volume = 0.f;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::vec3& a = m.positions[m.indices[i]];
    // One sixth of this product is the signed volume of the tetrahedron from the origin to the
    // triangle; swapping two corners flips its sign.
    volume += glm::dot(a, glm::cross(m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]])) / 6.f;
  }
  return volume;
}

TEST(MeshDataTest, ShapesAreWellFormedUnitSizedAndWoundOutward) {
  for (const ShapeCase& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    MeshData m = shape.make();
    ASSERT_FALSE(m.positions.empty());
    // These size checks stop the test on failure because the loops below index normals and uvs by
    // position and read indices in threes.
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    glm::vec3 low{1e9f}, high{-1e9f};
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      low = glm::min(low, m.positions[i]);
      high = glm::max(high, m.positions[i]);
      EXPECT_NEAR(glm::length(m.normals[i]), 1.f, 1e-4f);
      EXPECT_TRUE(m.uvs[i].x >= 0.f && m.uvs[i].x <= 1.f && m.uvs[i].y >= 0.f && m.uvs[i].y <= 1.f);
    }
    EXPECT_NEAR(high.y, shape.closed ? 0.5f : 0.f, 1e-5f);
    EXPECT_NEAR(low.y, shape.closed ? -0.5f : 0.f, 1e-5f);
    // Only an upper limit, since a coarse shape need not reach 0.5 on both sides: a triangle with
    // a corner at x = 0.5 has its others at -0.25.
    EXPECT_LE(glm::max(glm::abs(low.x), glm::abs(high.x)), 0.5f + 1e-5f);
    EXPECT_LE(glm::max(glm::abs(low.z), glm::abs(high.z)), 0.5f + 1e-5f);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      ASSERT_LT(m.indices[t], m.positions.size());
      ASSERT_LT(m.indices[t + 1], m.positions.size());
      ASSERT_LT(m.indices[t + 2], m.positions.size());
      const glm::vec3& a = m.positions[m.indices[t]];
      glm::vec3 face = glm::cross(m.positions[m.indices[t + 1]] - a, m.positions[m.indices[t + 2]] - a);
      // The cross product's length is twice the area. A collapsed triangle, as can arise at a pole
      // or a cone's tip, has no facing to test below.
      ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
      // Counter-clockwise from outside: the face normal agrees with the vertex normals.
      for (int k = 0; k < 3; ++k) {
        EXPECT_GT(glm::dot(face, m.normals[m.indices[t + k]]), 0.f)
            << "triangle " << t / 3 << " winds inward";
      }
    }
    // The plane is left out: it lies in y = 0, through the origin, so its sum is 0.
    if (shape.closed) {
      EXPECT_GT(signedVolume(m), 0.f);
    }
    if (shape.volume > 0.f) {
      // One percent leaves room for flat facets: 64 sides inscribed in the circle lose about 0.16%
      // of its area.
      EXPECT_NEAR(signedVolume(m), shape.volume, shape.volume * 0.01f);
    }
  }
}

TEST(MeshDataTest, PlaneFacesUpWithPictureTopTowardsMinusZ) {
  MeshData plane = makePlane();
  for (std::size_t i = 0; i < plane.positions.size(); ++i) {
    EXPECT_EQ(plane.normals[i], glm::vec3(0, 1, 0));
    // u follows +X and v follows +Z, so (0,0) is the -X, -Z corner.
    EXPECT_NEAR(plane.uvs[i].x, plane.positions[i].x + 0.5f, 1e-6f);
    EXPECT_NEAR(plane.uvs[i].y, plane.positions[i].z + 0.5f, 1e-6f);
  }
}

// A plane drawn in pieces shows the same surface: the pieces tile the square without gap or overlap,
// face up, wind as the whole does, and carry the whole plane's uvs where they lie.
TEST(MeshDataTest, PlanePiecesTileTheWholePlane) {
  struct Case {
    int columns, rows;
  };
  // Covers the undivided plane, a split along one axis only, and uneven counts whose thirds are
  // not exact in floating point.
  for (const Case c : {Case{1, 1}, Case{3, 1}, Case{4, 4}, Case{8, 3}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    float area = 0.f;
    for (int row = 0; row < c.rows; ++row) {
      for (int column = 0; column < c.columns; ++column) {
        MeshData piece = makePlanePart(c.columns, c.rows, column, row);
        ASSERT_EQ(piece.indices.size(), 6u);
        // Both start outside the plane's -0.5 to 0.5 range, so the first vertex replaces them.
        glm::vec3 lowest(1.f), highest(-1.f);
        for (std::size_t i = 0; i < piece.positions.size(); ++i) {
          const glm::vec3 p = piece.positions[i];
          EXPECT_EQ(piece.normals[i], glm::vec3(0, 1, 0));
          EXPECT_NEAR(piece.uvs[i].x, p.x + 0.5f, 1e-6f);
          EXPECT_NEAR(piece.uvs[i].y, p.z + 0.5f, 1e-6f);
          lowest = glm::min(lowest, p);
          highest = glm::max(highest, p);
        }
        // Column 1 of 4 must run from x = -0.25 to 0, and its neighbour starts where it ends.
        EXPECT_NEAR(lowest.x, -0.5f + float(column) / float(c.columns), 1e-6f);
        EXPECT_NEAR(lowest.z, -0.5f + float(row) / float(c.rows), 1e-6f);
        EXPECT_NEAR(highest.x, -0.5f + float(column + 1) / float(c.columns), 1e-6f);
        EXPECT_NEAR(highest.z, -0.5f + float(row + 1) / float(c.rows), 1e-6f);
        for (std::size_t t = 0; t < piece.indices.size(); t += 3) {
          const glm::vec3 a = piece.positions[piece.indices[t]], b = piece.positions[piece.indices[t + 1]],
                          d = piece.positions[piece.indices[t + 2]];
          const glm::vec3 n = glm::cross(b - a, d - a);
          EXPECT_GT(n.y, 0.f) << "counter-clockwise seen from above";
          // The pieces are flat, so the cross product points straight up and its y is its whole
          // length. In the 4x4 case 32 triangles of 1/32 each add up to 1.
          area += 0.5f * n.y;
        }
      }
    }
    EXPECT_NEAR(area, 1.f, 1e-5f) << "the pieces cover the square once";
  }
}

TEST(MeshDataTest, AppendMovesPartAndKeepsNormalsSquareUnderUnevenScale) {
  MeshData combined = makeBox();
  // Taken before the append, which grows the box mesh in place; they mark where the sphere's part
  // begins.
  const std::size_t boxVertices = combined.positions.size();
  const std::size_t boxIndices = combined.indices.size();
  const glm::vec3 scale{1.f, 3.f, 0.5f};
  const glm::vec3 offset{2.f, 1.f, 0.f};
  // The scale acts first and the offset after it, so a sphere point (0, 0.5, 0) lands at (2, 2.5,
  // 0).
  glm::mat4 transform = glm::scale(glm::translate(glm::mat4(1.f), offset), scale);
  MeshData sphere = makeSphere(8, 12);
  appendMesh(combined, sphere, transform);

  ASSERT_EQ(combined.positions.size(), boxVertices + sphere.positions.size());
  ASSERT_EQ(combined.indices.size(), boxIndices + sphere.indices.size());
  for (std::size_t i = boxIndices; i < combined.indices.size(); ++i) {
    EXPECT_GE(combined.indices[i], boxVertices) << "an appended triangle points into the box";
  }
  for (std::size_t i = 0; i < sphere.positions.size(); ++i) {
    glm::vec3 p = combined.positions[boxVertices + i];
    EXPECT_NEAR(glm::distance(p, offset + sphere.positions[i] * scale), 0.f, 1e-5f);
    // On an ellipsoid the surface normal follows the gradient (x/a^2, y/b^2, z/c^2).
    glm::vec3 local = (p - offset) / scale;
    // With the point written as local * scale, x/a^2 becomes local.x / a, hence a single division
    // here.
    glm::vec3 expected = glm::normalize(local / scale);
    // Allows under one degree of error. Scaling normals like positions would fail clearly: in the
    // xy plane a 45 degree normal would become (0.32, 0.95) instead of (0.95, 0.32), a dot product
    // of 0.6.
    EXPECT_GT(glm::dot(combined.normals[boxVertices + i], expected), 0.9999f) << "vertex " << i;
  }
}

}  // namespace
}  // namespace engine
