#pragma once
// The Bullet side of the physics module, for the engine modules built on it
// (the vehicle): the Bullet objects behind a PhysicsWorld and the conversions
// between glm and Bullet maths. Not for behaviours or components, which see
// only the engine's own types.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/physics_world.h"

namespace engine::bullet {

struct BulletAccess {
  /// The dynamics world itself.
  static btDiscreteDynamicsWorld& world(PhysicsWorld& physics);
  /// The rigid body holding the body's solid colliders; null for a dead id or a body without solids.
  static btRigidBody* rigidBody(PhysicsWorld& physics, BodyId id);
};

inline btVector3 toBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform toBt(const Pose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }

inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline Pose toPose(const btTransform& t) { return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())}; }

}  // namespace engine::bullet
