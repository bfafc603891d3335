#pragma once
// The game's rigid-body world: bodies made of colliders, stepped once per
// fixed step, with contact and trigger events gathered after each step.
// Plain data in, events out; the rigid body and collider components sit on top.
//
// Axes and units: y is up, gravity is -9.81 m/s^2 on y; metres, kilograms, seconds.
//
// Triggers are separate collision objects that carry no contact response and
// follow their body; they overlap solids and other triggers of other bodies.
// Pairs that never meet: static with static, static with kinematic, kinematic
// with kinematic, and any two colliders of the same body.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/body_desc.h"

namespace engine {

namespace bullet {
struct BulletAccess;
}

/// Names one body of a PhysicsWorld; stays invalid after the body is destroyed.
struct BodyId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  /// True for an id that createBody handed out (it may since have been destroyed).
  bool valid() const { return generation != 0; }
  friend bool operator==(const BodyId&, const BodyId&) = default;
};

/// A position and rotation in the world.
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// What createBody made: an id, or the reason it refused.
struct BodyResult {
  BodyId id;
  std::string error;
  /// True when the body exists.
  bool ok() const { return id.valid(); }
};

/// Kinds of contact event.
enum class ContactType : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

/// One contact as seen from one collider ("self"); each contact is reported for both sides.
struct ContactEvent {
  ContactType type = ContactType::TriggerEnter;
  // The collider this event is addressed to.
  std::uint64_t selfKey = 0;
  // The collider it met.
  std::uint64_t otherKey = 0;
  // CollisionEnter only: where they touch, world metres, and the normal pointing from other to self.
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
};

/// The closest solid (or trigger, when asked) a ray met.
struct RayHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  std::uint64_t userKey = 0;
  BodyId body;
  // Distance from the ray's start, metres.
  float distance = 0.0f;
};

/// Choices for raycast.
struct RayOptions {
  // Report triggers too. Default false.
  bool hitTriggers = false;
  // A body the ray passes through (the caster itself). Default none.
  BodyId ignore;
};

/// A Bullet dynamics world with bodies addressed by BodyId. Main thread only.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Runs exactly one simulation step of dt seconds, then gathers this step's events.
  void step(float dt);
  /// Events of the last step (plus exits caused by destroy/disable since the step before it).
  const std::vector<ContactEvent>& events() const;

  /// Makes a body from the desc, or refuses it with a message (also logged).
  BodyResult createBody(const BodyDesc& desc);
  /// Removes the body; overlaps it was part of end with TriggerExit on the next step.
  void destroyBody(BodyId id);
  /// True while the id names a live body.
  bool isAlive(BodyId id) const;
  /// Takes the body out of the world or puts it back; leaving ends its overlaps with TriggerExit.
  void setBodyEnabled(BodyId id, bool enabled);
  /// True when the body is alive and in the world.
  bool isEnabled(BodyId id) const;

  /// Moves the body origin at once (kinematic bodies get the velocity of the move on the next step).
  void setTransform(BodyId id, const Pose& pose);
  /// The body origin's pose; identity for a dead id.
  Pose getTransform(BodyId id) const;

  /// Sets the velocity of the centre of mass, m/s (dynamic bodies only).
  void setLinearVelocity(BodyId id, glm::vec3 velocity);
  /// Velocity of the centre of mass, m/s.
  glm::vec3 linearVelocity(BodyId id) const;
  /// Sets the angular velocity, rad/s about world axes (dynamic bodies only).
  void setAngularVelocity(BodyId id, glm::vec3 velocity);
  /// Angular velocity, rad/s about world axes.
  glm::vec3 angularVelocity(BodyId id) const;
  /// Pushes the centre of mass with a world force, newtons, during the next step only.
  void applyForce(BodyId id, glm::vec3 force);
  /// Changes the momentum at once by a world impulse, newton-seconds.
  void applyImpulse(BodyId id, glm::vec3 impulse);

  /// Switches between kinematic and dynamic (a body of mass 0 becomes static instead).
  void setKinematic(BodyId id, bool kinematic);
  /// True for a kinematic body.
  bool isKinematic(BodyId id) const;
  /// Changes mass (kg, 0 = static) and centre of mass (relative to the body origin, metres).
  void setMassProperties(BodyId id, float mass, glm::vec3 centreOfMass);
  /// Mass in kg (0 for static bodies).
  float mass(BodyId id) const;
  /// True while the body sleeps (at rest, not simulated until something wakes it).
  bool isSleeping(BodyId id) const;

  /// Closest hit along the segment from..to, if any.
  std::optional<RayHit> raycast(glm::vec3 from, glm::vec3 to, const RayOptions& options = {}) const;
  /// The first solid (or trigger, when asked) a ball of `radius` metres meets when swept from..to; the
  /// hit's distance is how far the ball's centre got. A ball that starts inside a solid hits it at 0.
  std::optional<RayHit> sphereCast(glm::vec3 from, glm::vec3 to, float radius,
                                   const RayOptions& options = {}) const;

  /// Number of live bodies.
  std::size_t bodyCount() const;

 private:
  friend struct bullet::BulletAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
