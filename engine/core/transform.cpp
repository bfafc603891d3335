/*
 * Keeps an object's placement relative to its parent and derives world values by climbing the
 * parent chain on each call, so no world result is cached. World setters convert to parent space
 * and end in the local setters, where the version counter goes up. A transform without an owner or
 * parent treats local as world.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"

namespace engine {

const Transform* Transform::parentTransform() const {
  SceneObject* p = owner_ ? owner_->parent() : nullptr;
  return p ? &p->transform() : nullptr;
}

void Transform::setLocalPosition(const glm::vec3& p) {
  position_ = p;
  ++version_;
}
void Transform::setLocalRotation(const glm::quat& q) {
  rotation_ = glm::normalize(q);
  ++version_;
}
void Transform::setLocalScale(const glm::vec3& s) {
  scale_ = s;
  ++version_;
}

glm::quat Transform::fromEuler(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first: roll, then pitch, then yaw. toEuler() relies on this order.
  return qy * qx * qz;
}

glm::vec3 Transform::toEuler(const glm::quat& q) {
  // Inverse of fromEuler (Y * X * Z): pitch from the rotated forward axis, then yaw and roll.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = glm::clamp(-m[2][1], -1.f, 1.f);
  float x = std::asin(sx);
  float y = 0.f;
  float z = 0.f;
  // Near pitch ±90 degrees yaw and roll turn about the same axis, so roll stays 0 and yaw takes
  // the whole turn.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  // Negative angles wrap upward: -30 becomes 330.
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0.f) deg[i] += 360.f;
  return deg;
}

glm::vec3 Transform::localEulerAngles() const { return toEuler(rotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(fromEuler(degrees)); }

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.f), position_);
  m *= glm::mat4_cast(rotation_);
  return glm::scale(m, scale_);
}

glm::mat4 Transform::localToWorld() const {
  const Transform* p = parentTransform();
  return p ? p->localToWorld() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  const Transform* p = parentTransform();
  return p ? glm::vec3(p->localToWorld() * glm::vec4(position_, 1.f)) : position_;
}

glm::quat Transform::rotation() const {
  const Transform* p = parentTransform();
  return p ? p->rotation() * rotation_ : rotation_;
}

glm::vec3 Transform::eulerAngles() const { return toEuler(rotation()); }

void Transform::setPosition(const glm::vec3& world) {
  const Transform* p = parentTransform();
  // The inverse exists only while no ancestor has a zero scale.
  setLocalPosition(p ? glm::vec3(glm::inverse(p->localToWorld()) * glm::vec4(world, 1.f)) : world);
}

void Transform::setRotation(const glm::quat& world) {
  const Transform* p = parentTransform();
  setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::setEulerAngles(const glm::vec3& worldDegrees) { setRotation(fromEuler(worldDegrees)); }

void Transform::translate(const glm::vec3& delta, bool selfSpace) {
  // Only rotation is applied to a self-space delta, so its length is in world units whatever the
  // scale.
  setPosition(position() + (selfSpace ? rotation() * delta : delta));
}

void Transform::rotate(const glm::vec3& eulerDegrees) {
  // Multiplying on the right turns about the object's own axes.
  setLocalRotation(rotation_ * fromEuler(eulerDegrees));
}

}  // namespace engine
