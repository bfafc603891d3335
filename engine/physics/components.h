#pragma once
// The physics components scene objects carry: RigidBody (a body that moves) and the colliders
// that give bodies their shape (box, sphere, capsule, cylinder, convex mesh), each solid or a
// trigger. Colliders on an object or below it belong to the nearest RigidBody above them (a
// tractor with a body and a cab collider is one body); colliders with no RigidBody above make
// one static body per object. The object's world scale scales its colliders. PhysicsSystem
// turns these components into bodies at the first physics step after they are enabled.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/physics/body_desc.h"
#include "engine/physics/physics_world.h"

namespace engine {

class PhysicsSystem;

/// Makes its object (and the colliders on and below it) one body the physics moves.
/// Changes to isKinematic apply at the next physics step; mass, gravity and damping are read
/// when the body is made.
class RigidBody : public Behaviour {
 public:
  // kg; 0 = never moves. Default 1.
  float mass = 1.0f;
  // Moved only through its transform; pushes other bodies, ignores forces. Default false.
  bool isKinematic = false;
  // Whether gravity pulls it. Default true.
  bool useGravity = true;
  // Fraction of linear velocity lost per second, 0..1. Default 0.
  float linearDamping = 0.0f;
  // Fraction of angular velocity lost per second, 0..1. Default 0.05.
  float angularDamping = 0.05f;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// Velocity of the centre of mass, m/s in world axes (the one set before the body exists, until then).
  glm::vec3 velocity() const;
  /// Sets the velocity, m/s; before the body exists it is kept and given to it when made.
  void setVelocity(glm::vec3 velocity);
  /// Angular velocity, rad/s about world axes.
  glm::vec3 angularVelocity() const;
  /// Sets the angular velocity, rad/s; kept until the body exists, like setVelocity.
  void setAngularVelocity(glm::vec3 velocity);
  /// Pushes with a world force, newtons, during the next step only.
  void addForce(glm::vec3 force);
  /// Changes the momentum at once by a world impulse, newton-seconds.
  void addImpulse(glm::vec3 impulse);
  /// Teleports the object (and so the body, before the next step) to a world position.
  void movePosition(glm::vec3 worldPosition);
  /// Teleports the object (and so the body, before the next step) to a world rotation.
  void moveRotation(glm::quat worldRotation);
  /// True while the body rests asleep.
  bool isSleeping() const;

  /// True once PhysicsSystem has made the body.
  bool hasBody() const { return body_.valid(); }
  /// The body in world of the game's PhysicsSystem; invalid before it is made.
  BodyId bodyId() const { return body_; }
  /// Turns the body's axes against the object's (the vehicle's body faces +z, our objects -z);
  /// a change rebuilds the body at the next step.
  void setBodyFrame(glm::quat objectToBody);
  /// The body's axes relative to the object's (identity unless setBodyFrame changed it).
  const glm::quat& bodyFrame() const { return bodyFrame_; }

  /// Why these fields cannot make a body, or nothing.
  std::optional<std::string> problem() const;
  static void describe(FieldTable<RigidBody>& t);

 private:
  friend class PhysicsSystem;
  PhysicsWorld* liveWorld() const;

  BodyId body_;
  glm::quat bodyFrame_{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::vec3> pendingVelocity_;
  std::optional<glm::vec3> pendingAngularVelocity_;
};

/// The base of every collider: where its shape sits on the object and whether it is a trigger.
class Collider : public Behaviour {
 public:
  // Centre of the shape in the object's own axes, m (scaled with the object). Default origin.
  glm::vec3 center{0.0f};
  // A trigger reports overlaps and never pushes. Default false.
  bool isTrigger = false;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// The shape at `scale` (the object's world scale, each axis positive), centred on the collider's origin.
  virtual ColliderDesc shape(glm::vec3 scale) const = 0;
  /// Why the fields cannot make a shape, or nothing (checked at load and again when the body is made).
  std::optional<std::string> problem() const;
  /// The nearest RigidBody on this object or above it, or null for a static collider.
  RigidBody* attachedRigidBody() const;

 protected:
  /// Field mistakes named in the fields' own words ("size must be positive"), or nothing.
  virtual std::optional<std::string> fieldProblem() const = 0;
};

/// A box; size is the full size along each axis.
class BoxCollider : public Collider {
 public:
  // Full size along x, y and z, m. Default 1 x 1 x 1.
  glm::vec3 size{1.0f};
  ColliderDesc shape(glm::vec3 scale) const override;
  static void describe(FieldTable<BoxCollider>& t);

 protected:
  std::optional<std::string> fieldProblem() const override;
};

/// A ball; the largest axis of the object's scale scales the radius.
class SphereCollider : public Collider {
 public:
  // m. Default 0.5.
  float radius = 0.5f;
  ColliderDesc shape(glm::vec3 scale) const override;
  static void describe(FieldTable<SphereCollider>& t);

 protected:
  std::optional<std::string> fieldProblem() const override;
};

/// A capsule standing along the object's y axis; height is end to end, caps included.
class CapsuleCollider : public Collider {
 public:
  // m. Default 0.5.
  float radius = 0.5f;
  // End to end along y, m. Default 2.
  float height = 2.0f;
  ColliderDesc shape(glm::vec3 scale) const override;
  static void describe(FieldTable<CapsuleCollider>& t);

 protected:
  std::optional<std::string> fieldProblem() const override;
};

/// A cylinder standing along the object's y axis.
class CylinderCollider : public Collider {
 public:
  // m. Default 0.5.
  float radius = 0.5f;
  // Along y, m. Default 1.
  float height = 1.0f;
  ColliderDesc shape(glm::vec3 scale) const override;
  static void describe(FieldTable<CylinderCollider>& t);

 protected:
  std::optional<std::string> fieldProblem() const override;
};

/// The convex hull of a set of points in the object's axes (at least 4, not all on one plane).
class MeshCollider : public Collider {
 public:
  // Hull points, m, relative to center. Default none (refused: give at least 4).
  std::vector<glm::vec3> points;
  ColliderDesc shape(glm::vec3 scale) const override;
  static void describe(FieldTable<MeshCollider>& t);

 protected:
  std::optional<std::string> fieldProblem() const override;
};

/// Registers RigidBody and the colliders with the registry (safe to call more than once).
void registerPhysicsTypes(Registry& registry);

}  // namespace engine
