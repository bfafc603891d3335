/*
 * Checks a body description and returns the first problem as text, or an empty string when there
 * is none. validateBodyDesc() looks at the body's own numbers, then at its colliders in order,
 * shape before placement, and last at the rule that ties mass to solid colliders. The inner checks
 * return bare phrases, and validateBodyDesc() puts the collider's index, shape and key in front.
 */
#include "engine/physics/body_desc.h"

#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

namespace engine {
namespace {

bool finite(float v) { return std::isfinite(v); }
bool finite(glm::vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(glm::quat q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }
bool positive(glm::vec3 v) { return v.x > 0.0f && v.y > 0.0f && v.z > 0.0f; }

std::string format(glm::vec3 v) {
  char text[96];
  std::snprintf(text, sizeof(text), "(%g, %g, %g)", v.x, v.y, v.z);
  return text;
}

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", v);
  return text;
}

// A quaternion of almost zero length cannot be normalised to a rotation. One that is merely not
// unit length passes.
bool usableRotation(glm::quat q) { return finite(q) && glm::length(q) > 1e-6f; }

// A hull needs four points that are not all on one plane.
bool spansVolume(const std::vector<glm::vec3>& points) {
  constexpr float kTiny = 1e-6f;
  // Needs at least one point; validateShape() has already made sure of four finite ones.
  const glm::vec3 a = points[0];
  // Takes the point farthest from a as the base edge, then the largest cross product with it as
  // the normal, so near-duplicate points do not decide the plane. With (0,0,0), (1,0,0), (0,1,0)
  // and (0,0,1), the edge is x, the normal is z and the last point lies 1 off the plane.
  std::size_t far = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (glm::distance(points[i], a) > glm::distance(points[far], a)) far = i;
  }
  const glm::vec3 ab = points[far] - a;
  // All points coincide.
  if (glm::length(ab) < kTiny) return false;
  glm::vec3 planeNormal{0.0f};
  for (const glm::vec3& p : points) {
    glm::vec3 n = glm::cross(ab, p - a);
    if (glm::length(n) > glm::length(planeNormal)) planeNormal = n;
  }
  // All points are on one line, so there is no plane to measure from.
  if (glm::length(planeNormal) < kTiny) return false;
  planeNormal = glm::normalize(planeNormal);
  for (const glm::vec3& p : points) {
    // More than 0.1 mm off the plane, on either side, counts as volume.
    if (std::fabs(glm::dot(planeNormal, p - a)) > 1e-4f) return true;
  }
  return false;
}

std::string validateShape(const ColliderDesc& c) {
  switch (c.shape) {
    case ShapeType::None:
      return "has no shape";
    case ShapeType::Box:
    case ShapeType::Cylinder:
      // positive() alone would let infinity through.
      if (!finite(c.halfExtents) || !positive(c.halfExtents)) {
        return "half-extents must be positive, got " + format(c.halfExtents);
      }
      return {};
    case ShapeType::Sphere:
      if (!finite(c.radius) || c.radius <= 0.0f) return "radius must be positive, got " + number(c.radius);
      return {};
    case ShapeType::Capsule:
      if (!finite(c.radius) || c.radius <= 0.0f) return "radius must be positive, got " + number(c.radius);
      if (!finite(c.height) || c.height <= 0.0f) return "height must be positive, got " + number(c.height);
      return {};
    case ShapeType::ConvexMesh:
      if (c.points.size() < 4) return "needs at least 4 points, got " + std::to_string(c.points.size());
      for (const glm::vec3& p : c.points) {
        if (!finite(p)) return "has a point that is not a number";
      }
      if (!spansVolume(c.points)) return "points are all on one plane";
      return {};
  }
  return "has an unknown shape";
}

std::string validateCollider(const ColliderDesc& c) {
  std::string problem = validateShape(c);
  if (!problem.empty()) return problem;
  if (!finite(c.localPosition)) return "local position is not a number";
  if (!usableRotation(c.localRotation)) return "local rotation is not a rotation";
  return {};
}

std::string validateBody(const BodyDesc& d) {
  if (!finite(d.mass) || d.mass < 0.0f) return "mass must be 0 (static) or positive, got " + number(d.mass);
  if (!finite(d.position)) return "position is not a number";
  if (!usableRotation(d.rotation)) return "rotation is not a rotation";
  if (!finite(d.centreOfMass)) return "centre of mass is not a number";
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(d.linearDamping >= 0.0f && d.linearDamping <= 1.0f)) {
    return "linear damping must be within 0..1, got " + number(d.linearDamping);
  }
  if (!(d.angularDamping >= 0.0f && d.angularDamping <= 1.0f)) {
    return "angular damping must be within 0..1, got " + number(d.angularDamping);
  }
  // The negated test catches NaN and the second one infinity, as friction has no upper limit.
  if (!(d.friction >= 0.0f) || !finite(d.friction))
    return "friction must be 0 or more, got " + number(d.friction);
  if (!(d.restitution >= 0.0f && d.restitution <= 1.0f)) {
    return "restitution must be within 0..1, got " + number(d.restitution);
  }
  return {};
}

}  // namespace

const char* shapeName(ShapeType shape) {
  switch (shape) {
    case ShapeType::None:
      return "no shape";
    case ShapeType::Box:
      return "box";
    case ShapeType::Sphere:
      return "sphere";
    case ShapeType::Capsule:
      return "capsule";
    case ShapeType::Cylinder:
      return "cylinder";
    case ShapeType::ConvexMesh:
      return "convex mesh";
  }
  return "unknown shape";
}

std::string validateBodyDesc(const BodyDesc& desc) {
  std::string problem = validateBody(desc);
  if (!problem.empty()) return problem;
  bool hasSolid = false;
  for (std::size_t i = 0; i < desc.colliders.size(); ++i) {
    const ColliderDesc& c = desc.colliders[i];
    problem = validateCollider(c);
    if (!problem.empty()) {
      // Reads like "collider 1 (sphere, key 7) radius must be positive, got -1"; the index counts
      // triggers and solids together.
      return std::string(c.isTrigger ? "trigger " : "collider ") + std::to_string(i) + " (" +
             shapeName(c.shape) + ", key " + std::to_string(c.userKey) + ") " + problem;
    }
    hasSolid = hasSolid || !c.isTrigger;
  }
  // Static and kinematic bodies may have triggers alone or no colliders at all.
  if (desc.mass > 0.0f && !desc.kinematic && !hasSolid) {
    return "a body with mass needs at least one solid (non-trigger) collider";
  }
  return {};
}

}  // namespace engine
