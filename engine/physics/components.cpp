// RigidBody and the colliders: their fields, their checks, and how they reach the world.

#include "engine/physics/components.h"

#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_system.h"

namespace engine {
namespace {

// The physics of the game `b` runs, told that its bodies need building again.
void markDirty(const Behaviour& b) {
  // Nothing is marked while the behaviour is detached or its game has no physics.
  if (!b.attached()) return;
  if (PhysicsSystem* system = b.context().findPhysics()) system->markDirty();
}

std::string text(float v) {
  char out[32];
  std::snprintf(out, sizeof(out), "%g", v);
  return out;
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about "literal" + string.
std::string text(glm::vec3 v) {
  std::string out = "(";
  out += text(v.x);
  out += ", ";
  out += text(v.y);
  out += ", ";
  out += text(v.z);
  out += ')';
  return out;
}

bool positive(float v) { return std::isfinite(v) && v > 0.0f; }

// The collider alone on a static body: whatever validateBodyDesc finds wrong with it.
std::optional<std::string> validateAlone(const ColliderDesc& collider) {
  // The default mass of 0 makes the body static, so a lone trigger is not caught by the rule that
  // a body with mass needs a solid collider.
  BodyDesc desc;
  desc.colliders.push_back(collider);
  std::string problem = validateBodyDesc(desc);
  if (problem.empty()) return std::nullopt;
  return problem;
}

// A template because FieldTable is typed by the concrete component, while the fields come from the
// shared Collider base. The check runs problem(), which covers the shape's own fields as well.
template <class T>
void describeCollider(FieldTable<T>& t) {
  t.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
  t.check([](const T& c) { return c.problem(); });
}

}  // namespace

// ---- RigidBody ------------------------------------------------------------------------------

void RigidBody::onEnable() { markDirty(*this); }
void RigidBody::onDisable() { markDirty(*this); }
void RigidBody::onDestroy() { markDirty(*this); }

// The gate for calls on the simulated body: null while detached, without physics, or when body_
// names no living body. Callers then fall back on stored values or do nothing.
PhysicsWorld* RigidBody::liveWorld() const {
  PhysicsSystem* system = attached() ? context().findPhysics() : nullptr;
  if (system == nullptr || !system->world().isAlive(body_)) return nullptr;
  return &system->world();
}

// Without a live body this reads back what setVelocity() stored in pendingVelocity_, or zero if
// nothing was set. The angular pair works the same way.
glm::vec3 RigidBody::velocity() const {
  if (PhysicsWorld* world = liveWorld()) return world->linearVelocity(body_);
  return pendingVelocity_.value_or(glm::vec3(0.0f));
}

void RigidBody::setVelocity(glm::vec3 v) {
  if (PhysicsWorld* world = liveWorld())
    world->setLinearVelocity(body_, v);
  else
    pendingVelocity_ = v;
}

glm::vec3 RigidBody::angularVelocity() const {
  if (PhysicsWorld* world = liveWorld()) return world->angularVelocity(body_);
  return pendingAngularVelocity_.value_or(glm::vec3(0.0f));
}

void RigidBody::setAngularVelocity(glm::vec3 v) {
  if (PhysicsWorld* world = liveWorld())
    world->setAngularVelocity(body_, v);
  else
    pendingAngularVelocity_ = v;
}

// Unlike a velocity, a force or impulse is not stored: without a live body the call has no effect.
void RigidBody::addForce(glm::vec3 force) {
  if (PhysicsWorld* world = liveWorld()) world->applyForce(body_, force);
}

void RigidBody::addImpulse(glm::vec3 impulse) {
  if (PhysicsWorld* world = liveWorld()) world->applyImpulse(body_, impulse);
}

// Goes through the object's transform and not through liveWorld(), unlike the velocity setters.
void RigidBody::movePosition(glm::vec3 p) { transform().setPosition(p); }
void RigidBody::moveRotation(glm::quat q) { transform().setRotation(q); }

bool RigidBody::isSleeping() const {
  PhysicsWorld* world = liveWorld();
  return world != nullptr && world->isSleeping(body_);
}

void RigidBody::setBodyFrame(glm::quat objectToBody) {
  // Normalised first so that the exact comparison below is between unit quaternions, and an
  // unchanged frame skips the rebuild. q and -q are the same rotation but compare as different, so
  // that change does mark the bodies dirty.
  objectToBody = glm::normalize(objectToBody);
  if (objectToBody == bodyFrame_) return;
  bodyFrame_ = objectToBody;
  markDirty(*this);
}

std::optional<std::string> RigidBody::problem() const {
  if (!std::isfinite(mass) || mass < 0.0f) return "mass must be 0 or more kg, got " + text(mass);
  BodyDesc desc;
  desc.mass = mass;
  desc.kinematic = isKinematic;
  desc.linearDamping = linearDamping;
  desc.angularDamping = angularDamping;
  // Colliders are separate components, so a default solid box, 1 m a side, takes their place.
  // Without it, a non-kinematic body with mass would be reported as lacking a solid collider.
  ColliderDesc probe;
  probe.shape = ShapeType::Box;
  desc.colliders.push_back(probe);
  std::string problem = validateBodyDesc(desc);
  if (problem.empty()) return std::nullopt;
  return problem;
}

void RigidBody::describe(FieldTable<RigidBody>& t) {
  t.field("mass", &RigidBody::mass)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("useGravity", &RigidBody::useGravity)
      .field("linearDamping", &RigidBody::linearDamping)
      .field("angularDamping", &RigidBody::angularDamping)
      .check([](const RigidBody& b) { return b.problem(); });
}

// ---- Collider -------------------------------------------------------------------------------

void Collider::onEnable() { markDirty(*this); }
void Collider::onDisable() { markDirty(*this); }
void Collider::onDestroy() { markDirty(*this); }

std::optional<std::string> Collider::problem() const {
  // Comes first so that the message names the component's own field, such as size, and not the
  // half-extents derived from it.
  if (std::optional<std::string> p = fieldProblem()) return p;
  // Unit scale makes the result depend on the fields and not on the object's transform. shape()
  // leaves isTrigger and localPosition at their defaults, so they are filled in here.
  ColliderDesc desc = shape(glm::vec3(1.0f));
  desc.isTrigger = isTrigger;
  desc.localPosition = center;
  return validateAlone(desc);
}

// Starts at the collider's own object and climbs, so the nearest body wins; null when there is
// none up to the root.
RigidBody* Collider::attachedRigidBody() const {
  for (SceneObject* o = &object(); o != nullptr; o = o->parent())
    if (RigidBody* body = o->getComponent<RigidBody>()) return body;
  return nullptr;
}

// ---- shapes ---------------------------------------------------------------------------------

ColliderDesc BoxCollider::shape(glm::vec3 scale) const {
  ColliderDesc d;
  d.shape = ShapeType::Box;
  // size holds full edge lengths: (2, 1, 4) at scale (1, 2, 1) gives half-extents (1, 1, 2).
  d.halfExtents = size * scale * 0.5f;
  return d;
}

std::optional<std::string> BoxCollider::fieldProblem() const {
  if (positive(size.x) && positive(size.y) && positive(size.z)) return std::nullopt;
  std::string message = "size must be above 0 on every axis, got ";
  message += text(size);
  return message;
}

ColliderDesc SphereCollider::shape(glm::vec3 scale) const {
  ColliderDesc d;
  d.shape = ShapeType::Sphere;
  // A sphere has one radius, so the largest axis counts: 0.5 at scale (1, 2, 3) becomes 1.5.
  d.radius = radius * std::fmax(scale.x, std::fmax(scale.y, scale.z));
  return d;
}

std::optional<std::string> SphereCollider::fieldProblem() const {
  if (positive(radius)) return std::nullopt;
  return "radius must be above 0, got " + text(radius);
}

ColliderDesc CapsuleCollider::shape(glm::vec3 scale) const {
  ColliderDesc d;
  d.shape = ShapeType::Capsule;
  // The capsule stands along y, so x and z widen it and y lengthens it: radius 0.5 and height 2 at
  // scale (2, 3, 1) give radius 1 and height 6.
  d.radius = radius * std::fmax(scale.x, scale.z);
  d.height = height * scale.y;
  return d;
}

std::optional<std::string> CapsuleCollider::fieldProblem() const {
  if (!positive(radius)) return "radius must be above 0, got " + text(radius);
  if (!positive(height)) return "height must be above 0, got " + text(height);
  return std::nullopt;
}

ColliderDesc CylinderCollider::shape(glm::vec3 scale) const {
  ColliderDesc d;
  d.shape = ShapeType::Cylinder;
  // The larger of the x and z scales sets both, which keeps the cylinder round. Radius 0.5 and
  // height 2 at scale (2, 3, 1) give half-extents (1, 3, 1).
  const float r = radius * std::fmax(scale.x, scale.z);
  d.halfExtents = glm::vec3(r, height * scale.y * 0.5f, r);
  return d;
}

std::optional<std::string> CylinderCollider::fieldProblem() const {
  if (!positive(radius)) return "radius must be above 0, got " + text(radius);
  if (!positive(height)) return "height must be above 0, got " + text(height);
  return std::nullopt;
}

ColliderDesc MeshCollider::shape(glm::vec3 scale) const {
  ColliderDesc d;
  d.shape = ShapeType::ConvexMesh;
  d.points.reserve(points.size());
  for (const glm::vec3& p : points) d.points.push_back(p * scale);
  return d;
}

std::optional<std::string> MeshCollider::fieldProblem() const {
  // Just the count is tested here; points that are not finite or lie on one plane are found when
  // problem() calls validateAlone().
  if (points.size() >= 4) return std::nullopt;
  return "points must list at least 4 hull points, got " + std::to_string(points.size());
}

void BoxCollider::describe(FieldTable<BoxCollider>& t) {
  t.field("size", &BoxCollider::size);
  describeCollider(t);
}

void SphereCollider::describe(FieldTable<SphereCollider>& t) {
  t.field("radius", &SphereCollider::radius);
  describeCollider(t);
}

void CapsuleCollider::describe(FieldTable<CapsuleCollider>& t) {
  t.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
  describeCollider(t);
}

void CylinderCollider::describe(FieldTable<CylinderCollider>& t) {
  t.field("radius", &CylinderCollider::radius).field("height", &CylinderCollider::height);
  describeCollider(t);
}

void MeshCollider::describe(FieldTable<MeshCollider>& t) {
  t.field("points", &MeshCollider::points);
  describeCollider(t);
}

void registerPhysicsTypes(Registry& r) {
  // RigidBody stands for the whole set, so a second call on the same registry does nothing. A new
  // type belongs below this line.
  if (r.find("RigidBody") != nullptr) return;
  r.addBehaviour<RigidBody>("RigidBody");
  r.addBehaviour<BoxCollider>("BoxCollider");
  r.addBehaviour<SphereCollider>("SphereCollider");
  r.addBehaviour<CapsuleCollider>("CapsuleCollider");
  r.addBehaviour<CylinderCollider>("CylinderCollider");
  r.addBehaviour<MeshCollider>("MeshCollider");
}

}  // namespace engine
