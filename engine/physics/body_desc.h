#pragma once
// Plain descriptions of physics bodies and their colliders. The rigid body and
// collider components fill these from a scene object and hand them to
// PhysicsWorld::createBody; the content checker runs validateBodyDesc on them
// without a world.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace engine {

/// The shapes a collider can take; None is a collider nobody gave a shape (refused).
enum class ShapeType : std::uint8_t { None, Box, Sphere, Capsule, Cylinder, ConvexMesh };

/// One collider of a body, placed relative to the body's origin.
struct ColliderDesc {
  ShapeType shape = ShapeType::None;
  // Box and cylinder half-sizes, metres; a cylinder stands along local y (x = z = radius).
  glm::vec3 halfExtents{0.5f, 0.5f, 0.5f};
  // Sphere and capsule radius, metres.
  float radius = 0.5f;
  // Capsule length end to end along local y including both caps, metres (at least 2 * radius).
  float height = 2.0f;
  // Convex mesh: the hull of these points in collider space, metres (at least 4, not flat).
  std::vector<glm::vec3> points;
  // Offset of the collider from the body origin, metres and rotation.
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // A trigger has no physical response; it only reports overlaps.
  bool isTrigger = false;
  // The caller's name for this collider; it comes back in contact events and ray hits.
  std::uint64_t userKey = 0;
};

/// Everything needed to create a body: where it is, how it moves and what it is made of.
struct BodyDesc {
  // Shown in log lines (the scene object's or content file's name).
  std::string name;
  // Body origin in the world, metres, and its rotation.
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // kg; 0 = static (never moves), > 0 = dynamic unless kinematic.
  float mass = 0.0f;
  // Moved only by setTransform, pushes dynamic bodies, ignores forces. Default false.
  bool kinematic = false;
  // Whether world gravity pulls this body. Default true.
  bool useGravity = true;
  // Fraction of linear velocity lost per second, 0..1. Default 0.
  float linearDamping = 0.0f;
  // Fraction of angular velocity lost per second, 0..1. Default 0.05.
  float angularDamping = 0.05f;
  // Surface friction coefficient for all solid colliders, >= 0. Default 0.5.
  float friction = 0.5f;
  // Bounciness of all solid colliders, 0..1. Default 0.
  float restitution = 0.0f;
  // Centre of mass relative to the body origin, metres (a tractor lowers it). Default origin.
  glm::vec3 centreOfMass{0.0f};
  // May the body fall asleep when it comes to rest. Default true.
  bool allowSleep = true;
  // Solid colliders and triggers, in any order.
  std::vector<ColliderDesc> colliders;
};

/// Why the desc cannot become a body, as one readable sentence; empty when it is fine.
std::string validateBodyDesc(const BodyDesc& desc);

/// A readable name for a shape ("box", "sphere", ...), for messages.
const char* shapeName(ShapeType shape);

}  // namespace engine
