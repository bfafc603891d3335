#pragma once
// What PhysicsWorld keeps for each body. Internal to engine/physics.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"

namespace engine::detail {

/// How a body moves; follows from mass and the kinematic flag.
enum class Motion : std::uint8_t { Static, Kinematic, Dynamic };

/// One collider: its shape, its place in the body, and (for a trigger) its own collision object.
struct ColliderRec {
  std::uint64_t userKey = 0;
  // Unique in the world for the collider's life; names it in the overlap bookkeeping.
  std::uint32_t uid = 0;
  bool isTrigger = false;
  btTransform local = btTransform::getIdentity();
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> triggerObject;
};

/// One body. Solid colliders share one rigid body (a compound when there are several or
/// they sit off the centre of mass); each trigger is its own collision object.
struct BodyRec {
  BodyId id;
  std::string name;
  Motion motion = Motion::Static;
  float mass = 0.0f;
  bool kinematic = false;
  bool allowSleep = true;
  bool useGravity = true;
  bool enabled = true;
  bool inWorld = false;
  // Body origin, kept here for bodies with no solid collider.
  btTransform pose = btTransform::getIdentity();
  // Centre of mass relative to the body origin.
  btVector3 centreOfMass{0, 0, 0};
  // Colliders get consecutive uids from firstUid on.
  std::uint32_t firstUid = 0;
  std::vector<ColliderRec> solids;
  std::vector<ColliderRec> triggers;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;

  btTransform comOffset() const { return btTransform(btQuaternion::getIdentity(), centreOfMass); }
  /// True when the uid belongs to one of this body's colliders.
  bool ownsUid(std::uint32_t uid) const {
    return uid >= firstUid && uid < firstUid + solids.size() + triggers.size();
  }
};

/// The collider behind a collision object and (for compounds) a child index; null if unknown.
inline const ColliderRec* resolveCollider(const btCollisionObject* object, int childIndex) {
  const auto* body = static_cast<const BodyRec*>(object->getUserPointer());
  if (body == nullptr) return nullptr;
  int trigger = object->getUserIndex();
  if (trigger >= 0) {
    return trigger < static_cast<int>(body->triggers.size()) ? &body->triggers[trigger] : nullptr;
  }
  if (body->solids.empty()) return nullptr;
  int child = body->compound && childIndex >= 0 ? childIndex : 0;
  return child < static_cast<int>(body->solids.size()) ? &body->solids[child] : nullptr;
}

}  // namespace engine::detail
