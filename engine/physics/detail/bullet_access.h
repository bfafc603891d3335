#pragma once
// The Bullet objects behind a PhysicsWorld, for engine modules built on it (the vehicle).
// Not for behaviours or components.

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_world.h"

namespace engine::detail {

struct BulletAccess {
  /// The dynamics world itself.
  static btDiscreteDynamicsWorld& world(PhysicsWorld& physics);
  /// The rigid body holding the body's solid colliders; null for a dead id or a body without solids.
  static btRigidBody* rigidBody(PhysicsWorld& physics, BodyId id);
};

}  // namespace engine::detail
