/*
 * Inline, stateless functions that copy vectors, quaternions and rigid poses between glm and
 * Bullet types, with the pose versions built from the vector and quaternion ones.
 */
#pragma once
// Conversions between the engine's glm maths and Bullet's, shared by physics and vehicle.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/physics_world.h"

namespace engine::detail {

inline btVector3 toBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
// Bullet's constructor takes w last and glm's takes it first, so components are passed by name.
inline btQuaternion toBt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform toBt(const Pose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }

inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline Pose toPose(const btTransform& t) { return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())}; }

}  // namespace engine::detail
