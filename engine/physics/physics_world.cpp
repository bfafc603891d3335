/*
 * Simulates rigid bodies and trigger volumes on top of Bullet and answers ray and sphere queries
 * against them. Creating a body turns a checked description into one rigid body for its solid
 * colliders plus one collision object per trigger, and files the record in a slot. An id pairs the
 * slot index with a generation, so ids of destroyed bodies stop resolving. The Bullet objects
 * carry their record as user pointer, which is how pair filtering, queries and contact tracking
 * get back to a body. Each step advances Bullet, carries triggers after their bodies and collects
 * contact events, opening the list with exits queued since the step before.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/log/log.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/detail/body_record.h"
#include "engine/physics/detail/contact_tracker.h"

namespace engine {

using bullet::toBt;
using bullet::toGlm;
using detail::BodyRec;
using detail::ColliderRec;
using detail::Motion;

namespace {

// Metres per second squared along world y. The world and configureMotion both use it, so bodies
// added later and bodies reconfigured agree.
constexpr float kGravity = -9.81f;
// Hull shapes are rounded by this much, metres; enough for a robust contact search.
constexpr btScalar kHullMargin = 0.01f;

// Broadphase groups. Each mask lists the groups that group pairs with; together they keep
// static/kinematic solids from meeting each other and static triggers from meeting statics.
constexpr int kGroupDynamic = 1;
constexpr int kGroupStatic = 2;
constexpr int kGroupKinematic = 4;
constexpr int kGroupTriggerStatic = 16;
// Triggers on kinematic and dynamic bodies alike.
constexpr int kGroupTriggerMoving = 64;
constexpr int kMaskAll = -1;

// A group is the object's own bit; the mask holds the groups it agrees to meet. PairFilter wants
// both sides to agree, so dropping a bit from one mask is enough to stop a pair.
struct Filter {
  int group;
  int mask;
};

// Worked case: a static solid has group 2 and mask 1 + 64 = 65, a kinematic one group 4 and mask 1
// + 16 + 64 = 81. 2 & 81 is 0, so they do not pair. A static trigger (16) fails against the static
// mask 65 but passes the kinematic mask 81, so a kinematic body entering a fixed zone is noticed.
Filter solidFilter(Motion motion) {
  switch (motion) {
    case Motion::Static:
      return {kGroupStatic, kGroupDynamic | kGroupTriggerMoving};
    case Motion::Kinematic:
      return {kGroupKinematic, kGroupDynamic | kGroupTriggerStatic | kGroupTriggerMoving};
    case Motion::Dynamic:
      return {kGroupDynamic, kMaskAll};
  }
  return {kGroupDynamic, kMaskAll};
}

// Two static triggers do not meet: group 16 against mask 1 + 4 + 64 = 69 gives 0. Moving triggers
// accept every group, static solids included, which is why the static solid's mask carries the
// moving trigger bit.
Filter triggerFilter(Motion motion) {
  if (motion == Motion::Static) {
    return {kGroupTriggerStatic, kGroupDynamic | kGroupKinematic | kGroupTriggerMoving};
  }
  return {kGroupTriggerMoving, kMaskAll};
}

// Group masks first, then: no two colliders of the same body ever pair.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
    if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
    const auto* objectA = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* objectB = static_cast<const btCollisionObject*>(b->m_clientObject);
    // A body's rigid body and its triggers share one BodyRec as user pointer, so equal pointers
    // mean the same body. Two objects without a user pointer also compare equal and are kept
    // apart.
    return objectA->getUserPointer() != objectB->getUserPointer();
  }
};

// The kinematic flag wins over mass. A body of 1200 kg flagged kinematic is Kinematic and becomes
// Dynamic when the flag is cleared; with mass 0 it becomes Static instead.
Motion motionOf(float mass, bool kinematic) {
  if (kinematic) return Motion::Kinematic;
  return mass > 0.0f ? Motion::Dynamic : Motion::Static;
}

btQuaternion normalised(glm::quat q) { return toBt(glm::normalize(q)); }

// Gives null for None. buildColliders uses the result without a check, so a description has to
// pass validateBodyDesc before it gets here.
std::unique_ptr<btCollisionShape> makeShape(const ColliderDesc& c) {
  switch (c.shape) {
    case ShapeType::Box:
      return std::make_unique<btBoxShape>(toBt(c.halfExtents));
    case ShapeType::Sphere:
      return std::make_unique<btSphereShape>(c.radius);
    case ShapeType::Capsule:
      // Bullet measures a capsule between the centres of its caps, ours end to end: height 2 and
      // radius 0.5 give 2 - 2 * 0.5 = 1. The clamp keeps a height below twice the radius from
      // going negative.
      return std::make_unique<btCapsuleShape>(c.radius, std::fmax(0.0f, c.height - 2.0f * c.radius));
    case ShapeType::Cylinder:
      return std::make_unique<btCylinderShape>(toBt(c.halfExtents));
    case ShapeType::ConvexMesh: {
      auto hull = std::make_unique<btConvexHullShape>();
      // false puts off the bounds update, which would otherwise run again for each point;
      // recalcLocalAabb does it once after the loop.
      for (const glm::vec3& p : c.points) hull->addPoint(toBt(p), false);
      hull->recalcLocalAabb();
      // Drops points that do not lie on the hull, so contact searches have fewer vertices to
      // visit.
      hull->optimizeConvexHull();
      hull->setMargin(kHullMargin);
      return hull;
    }
    case ShapeType::None:
      break;
  }
  return nullptr;
}

// What both queries skip: triggers unless asked for, and the body the caller asks from. Compounds
// report the child they hit as the "triangle index".
template <typename Closest>
struct FilteredCallback : Closest {
  FilteredCallback(const btVector3& from, const btVector3& to, const RayOptions& options, const void* ignore)
      : Closest(from, to), hitTriggers(options.hitTriggers), ignoreBody(ignore) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Bullet's own test compares groups and masks as well. Its queries default to group 1, the
    // same bit as kGroupDynamic, and each mask handed out by solidFilter and triggerFilter
    // contains that bit. A mask without it would hide its objects from rays and sweeps.
    if (!Closest::needsCollision(proxy)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Triggers are recognised by the no-contact-response flag that configureMotion sets on them.
    if (!hitTriggers && !object->hasContactResponse()) return false;
    return ignoreBody == nullptr || object->getUserPointer() != ignoreBody;
  }

  template <typename Result>
  btScalar addResult(Result& result, bool normalInWorldSpace) {
    // Plain shapes come without shape info and count as child 0. Bullet reports a hit only when it
    // is no farther than the best so far, so the child stored last belongs to the final hit.
    child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
    // Named through the base on purpose: a virtual call would land in the derived override, which
    // calls addResult again without end.
    return Closest::addSingleResult(result, normalInWorldSpace);
  }

  bool hitTriggers = false;
  // Compared by address with user pointers; null means no body is skipped.
  const void* ignoreBody = nullptr;
  int child = 0;
};

struct RayCallback : FilteredCallback<btCollisionWorld::ClosestRayResultCallback> {
  RayCallback(const btVector3& from, const btVector3& to, const RayOptions& options, const void* ignore)
      : FilteredCallback(from, to, options, ignore) {
    // The default convex ray test loses centimetres against large boxes.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    return addResult(result, normalInWorldSpace);
  }
};

struct SweepCallback : FilteredCallback<btCollisionWorld::ClosestConvexResultCallback> {
  using FilteredCallback::FilteredCallback;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    return addResult(result, normalInWorldSpace);
  }
};

// What a ray or a sweep reports of the object it met: none if the object is not one of ours.
std::optional<RayHit> hitOf(const btCollisionObject* object, int child, const btVector3& point,
                            const btVector3& normal, float distance) {
  // Must come before resolveCollider, which reads the object straight away.
  if (object == nullptr) return std::nullopt;
  const detail::ColliderRec* collider = detail::resolveCollider(object, child);
  const auto* body = static_cast<const BodyRec*>(object->getUserPointer());
  if (collider == nullptr || body == nullptr) return std::nullopt;
  RayHit hit;
  hit.point = toGlm(point);
  hit.normal = toGlm(normal.normalized());
  hit.userKey = collider->userKey;
  hit.body = body->id;
  hit.distance = distance;
  return hit;
}

}  // namespace

// Owns everything behind a PhysicsWorld. Records sit in the slots behind unique_ptr, so their
// addresses stay put when the slot vector grows; the user pointers in Bullet objects and the
// movers list depend on that.
struct PhysicsWorld::Impl {
  struct Slot {
    std::unique_ptr<BodyRec> body;
    // Raised each time the slot's body is destroyed, which makes older ids for the same index fail
    // in find.
    std::uint32_t generation = 1;
  };

  // Declared in the order they are needed; members are destroyed in reverse.
  PairFilter filter;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  detail::ContactTracker tracker;

  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  // Counts disabled bodies too; they keep their slot while out of the Bullet world.
  std::size_t liveBodies = 0;
  // Counts up over all colliders of all bodies and is not handed back on destroy, so the tracker's
  // pairs cannot mistake a new collider for a removed one.
  std::uint32_t nextUid = 1;
  // Enabled moving bodies that carry triggers; their triggers follow them after each step.
  std::vector<BodyRec*> movers;
  // Set whenever a body enters or leaves the world. The list is then rebuilt before its next use,
  // so pointers to destroyed records are not followed.
  bool moversDirty = false;

  std::vector<ContactEvent> events;
  // Exits from destroy/disable, handed out with the next step's events.
  std::vector<ContactEvent> pending;

  Impl() {
    world.setGravity(btVector3(0, kGravity, 0));
    // Sleeping and static objects keep their bounds; we refresh them whenever we move one.
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    events.reserve(64);
  }

  // The slots are destroyed before the world because they are declared after it. Taking the
  // objects out first keeps the world's destructor from touching freed bodies.
  ~Impl() {
    for (Slot& slot : slots) {
      if (slot.body) removeFromWorld(*slot.body);
    }
  }

  // Quiet lookup for callers that accept dead ids. If slot 3 was handed out with generation 1 and
  // its body destroyed, the slot now says 2, so the old id gives null even when a new body lives
  // there.
  BodyRec* find(BodyId id) const {
    if (!id.valid() || id.index >= slots.size()) return nullptr;
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.body.get() : nullptr;
  }

  // Like find, but logs a dead id as an error, with the caller's action in the message.
  BodyRec* require(BodyId id, const char* action) const {
    BodyRec* body = find(id);
    if (body == nullptr) Log::error(std::string("physics: ") + action + " on a dead or unknown body id");
    return body;
  }

  // The Bullet body of a live dynamic body, or null with one line naming what was refused.
  btRigidBody* requireDynamic(BodyId id, const char* action) const {
    BodyRec* body = require(id, action);
    if (body == nullptr) return nullptr;
    if (body->motion != Motion::Dynamic || !body->rigid) {
      Log::warning(std::string("physics: ") + action + " on '" + body->name +
                   "' ignored, it is not a dynamic body");
      return nullptr;
    }
    return body->rigid.get();
  }

  // Reuses the slot freed last, whose generation destroyBody has already raised, so the id differs
  // from the one it had before. The slot stays empty until createBody moves the record in.
  BodyId allocateSlot() {
    if (!freeSlots.empty()) {
      std::uint32_t index = freeSlots.back();
      freeSlots.pop_back();
      return BodyId{index, slots[index].generation};
    }
    slots.emplace_back();
    return BodyId{static_cast<std::uint32_t>(slots.size() - 1), slots.back().generation};
  }

  // --- building ---------------------------------------------------------------------------

  void buildColliders(BodyRec& body, const BodyDesc& desc) {
    // ownsUid checks a range starting here, so all uids of this body must be handed out before
    // another body takes any.
    body.firstUid = nextUid;
    for (const ColliderDesc& c : desc.colliders) {
      ColliderRec rec;
      rec.userKey = c.userKey;
      rec.isTrigger = c.isTrigger;
      rec.local = btTransform(normalised(c.localRotation), toBt(c.localPosition));
      rec.shape = makeShape(c);
      (c.isTrigger ? body.triggers : body.solids).push_back(std::move(rec));
    }
    // Solids first, then triggers: the uid range stays contiguous either way.
    for (ColliderRec& rec : body.solids) rec.uid = nextUid++;
    for (ColliderRec& rec : body.triggers) rec.uid = nextUid++;
    for (std::size_t i = 0; i < body.triggers.size(); ++i) {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(body.triggers[i].shape.get());
      object->setUserPointer(&body);
      // The index leads resolveCollider back to this entry of triggers, so the vector must not be
      // reordered or shortened afterwards.
      object->setUserIndex(static_cast<int>(i));
      body.triggers[i].triggerObject = std::move(object);
    }
  }

  // Solids share one shape: the lone collider itself when it sits on the centre of mass,
  // otherwise a compound whose children are placed relative to the centre of mass.
  btCollisionShape* buildSolidShape(BodyRec& body) {
    // Bullet puts a rigid body's origin at its centre of mass, so colliders are shifted the other
    // way. With the centre at (0, -0.5, 0), a collider at the body origin ends up at (0, 0.5, 0).
    const btTransform toCom = body.comOffset().inverse();
    if (body.solids.size() == 1) {
      const btTransform placed = toCom * body.solids[0].local;
      if (placed.getOrigin().fuzzyZero() && placed.getRotation().getAngle() < 1e-6f) {
        // On a rebuild this frees the compound the rigid body still points to, so the caller has
        // to hand it the returned shape at once. Without a compound, resolveCollider answers with
        // solid 0.
        body.compound.reset();
        return body.solids[0].shape.get();
      }
    }
    body.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.solids.size()));
    // Children go in the order of solids: resolveCollider uses the child index directly as an
    // index into that vector.
    for (ColliderRec& rec : body.solids) body.compound->addChildShape(toCom * rec.local, rec.shape.get());
    return body.compound.get();
  }

  void buildRigidBody(BodyRec& body, const BodyDesc& desc) {
    // A body made of triggers alone has no rigid body; its place is then kept in pose.
    if (body.solids.empty()) return;
    // Mass starts at 0 and is set by configureMotion. With no motion state given, the pose is read
    // from and written to the rigid body itself.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, buildSolidShape(body));
    info.m_startWorldTransform = body.pose * body.comOffset();
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    body.rigid = std::make_unique<btRigidBody>(info);
    body.rigid->setUserPointer(&body);
    // A negative index marks the solid side; resolveCollider takes 0 and up as a trigger's
    // position.
    body.rigid->setUserIndex(-1);
  }

  // Sets mass, inertia, flags and activation to match body.motion. Only while out of the world.
  void configureMotion(BodyRec& body) {
    for (ColliderRec& rec : body.triggers) {
      // Triggers of dynamic bodies are kinematic too, since our code moves them and not the
      // solver.
      const int kind = body.motion == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                     : btCollisionObject::CF_KINEMATIC_OBJECT;
      rec.triggerObject->setCollisionFlags(kind | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      // Moving triggers stay awake, so their bounds and overlaps are refreshed even while their
      // body sleeps. Static ones sleep and get new bounds in placeTriggers.
      rec.triggerObject->forceActivationState(body.motion == Motion::Static ? ISLAND_SLEEPING
                                                                            : DISABLE_DEACTIVATION);
    }
    btRigidBody* rigid = body.rigid.get();
    if (rigid == nullptr) return;
    const bool dynamic = body.motion == Motion::Dynamic;
    btVector3 inertia(0, 0, 0);
    if (dynamic) rigid->getCollisionShape()->calculateLocalInertia(body.mass, inertia);
    // Mass 0 makes Bullet mark the body static by itself. The collision flags are therefore
    // rebuilt after this call, or a kinematic body would carry both marks.
    rigid->setMassProps(dynamic ? body.mass : 0.0f, inertia);
    rigid->updateInertiaTensor();
    int flags = rigid->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.motion == Motion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (body.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid->setCollisionFlags(flags);
    int rigidFlags = rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    // Without this flag Bullet would give the body the world's gravity again when it is added to
    // the world.
    if (!body.useGravity) rigidFlags |= BT_DISABLE_WORLD_GRAVITY;
    rigid->setFlags(rigidFlags);
    // Has to follow setMassProps, because Bullet turns the acceleration into a force using the
    // current mass.
    rigid->setGravity(body.useGravity && dynamic ? btVector3(0, kGravity, 0) : btVector3(0, 0, 0));
    // A body that stops being dynamic drops its motion, so old speed does not return if it becomes
    // dynamic again.
    if (!dynamic) {
      rigid->setLinearVelocity(btVector3(0, 0, 0));
      rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    const bool neverSleeps = body.motion == Motion::Kinematic || (dynamic && !body.allowSleep);
    // Forced because the ordinary setter refuses to leave DISABLE_DEACTIVATION, which would keep a
    // former kinematic body awake for good. Static bodies get ACTIVE_TAG here too, and Bullet puts
    // them to sleep when they are added.
    rigid->forceActivationState(neverSleeps ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  }

  void addToWorld(BodyRec& body) {
    // Does nothing for a body already in the world, and keeps a disabled one out until
    // setBodyEnabled brings it back.
    if (body.inWorld || !body.enabled) return;
    if (body.rigid) {
      const Filter f = solidFilter(body.motion);
      world.addRigidBody(body.rigid.get(), f.group, f.mask);
    }
    const Filter f = triggerFilter(body.motion);
    for (ColliderRec& rec : body.triggers) {
      // Placed before being added, because Bullet works out the object's first bounds from its
      // transform at that moment.
      rec.triggerObject->setWorldTransform(body.pose * rec.local);
      world.addCollisionObject(rec.triggerObject.get(), f.group, f.mask);
    }
    body.inWorld = true;
    moversDirty = true;
  }

  void removeFromWorld(BodyRec& body) {
    if (!body.inWorld) return;
    if (body.rigid) world.removeRigidBody(body.rigid.get());
    for (ColliderRec& rec : body.triggers) world.removeCollisionObject(rec.triggerObject.get());
    body.inWorld = false;
    moversDirty = true;
  }

  // Re-applies motion settings, which Bullet only takes from bodies outside the world.
  void reconfigure(BodyRec& body) {
    syncPoseFromRigid(body);
    const bool wasInWorld = body.inWorld;
    // The tracker is not told, so a pair still touching after the next step carries on instead of
    // ending and starting anew.
    removeFromWorld(body);
    configureMotion(body);
    if (wasInWorld) addToWorld(body);
  }

  // --- poses ------------------------------------------------------------------------------

  void syncPoseFromRigid(BodyRec& body) {
    // Undoes the centre of mass shift: with the centre at (0, -0.5, 0) and an unrotated rigid body
    // at y = 1, the body origin is at y = 1.5. A body without a rigid body keeps the pose it has.
    if (body.rigid) body.pose = body.rigid->getWorldTransform() * body.comOffset().inverse();
  }

  void placeTriggers(BodyRec& body) {
    for (ColliderRec& rec : body.triggers) {
      btCollisionObject* object = rec.triggerObject.get();
      object->setWorldTransform(body.pose * rec.local);
      if (body.inWorld && !object->isActive()) world.updateSingleAabb(object);
    }
  }

  void rebuildMovers() {
    movers.clear();
    for (Slot& slot : slots) {
      BodyRec* body = slot.body.get();
      // Trigger-only bodies are left out: nothing in the step moves them, and setTransform places
      // their triggers itself.
      if (body && body->inWorld && body->rigid && !body->triggers.empty() && body->motion != Motion::Static) {
        movers.push_back(body);
      }
    }
    moversDirty = false;
  }

  void followMovers() {
    if (moversDirty) rebuildMovers();
    for (BodyRec* body : movers) {
      syncPoseFromRigid(*body);
      placeTriggers(*body);
    }
  }
};

// --- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) {
  // Written as a negated comparison so that NaN is refused too; isfinite catches infinity. After a
  // refused step, events() still shows the previous list.
  if (!(dt > 0.0f) || !std::isfinite(dt)) {
    Log::error("physics: step skipped, time step must be a positive number of seconds, got " +
               std::to_string(dt));
    return;
  }
  Impl& s = *impl_;
  // Cleared before the swap, so the queued exits become the start of this step's events and
  // pending is left empty.
  s.events.clear();
  s.events.swap(s.pending);
  // maxSubSteps 0: one call is one step of exactly dt.
  s.world.stepSimulation(dt, 0, dt);
  // Bullet moves the rigid bodies but not their triggers. From the places set here they are tested
  // in the next step's collision pass.
  s.followMovers();
  s.tracker.collect(s.dispatcher, s.events);
}

// The list is replaced by the next accepted step, so a caller that needs it longer has to copy it.
const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl_->events; }

BodyResult PhysicsWorld::createBody(const BodyDesc& desc) {
  std::string problem = validateBodyDesc(desc);
  if (!problem.empty()) {
    // Refused before a slot or uid is taken, so a bad description leaves the world unchanged.
    Log::error("physics: refused body '" + desc.name + "': " + problem);
    return BodyResult{BodyId{}, std::move(problem)};
  }
  Impl& s = *impl_;
  auto body = std::make_unique<BodyRec>();
  body->name = desc.name;
  body->mass = desc.mass;
  body->kinematic = desc.kinematic;
  body->motion = motionOf(desc.mass, desc.kinematic);
  body->allowSleep = desc.allowSleep;
  body->useGravity = desc.useGravity;
  body->pose = btTransform(normalised(desc.rotation), toBt(desc.position));
  body->centreOfMass = toBt(desc.centreOfMass);
  // The order matters: the rigid body is built from the collider shapes, pose and centre of mass,
  // and configureMotion takes the inertia from the finished shape.
  s.buildColliders(*body, desc);
  s.buildRigidBody(*body, desc);
  s.configureMotion(*body);

  const BodyId id = s.allocateSlot();
  // Set before the body enters the world, since ray hits hand out the id stored in the record.
  body->id = id;
  s.addToWorld(*body);
  s.slots[id.index].body = std::move(body);
  ++s.liveBodies;
  return BodyResult{id, {}};
}

void PhysicsWorld::destroyBody(BodyId id) {
  Impl& s = *impl_;
  BodyRec* body = s.require(id, "destroyBody");
  if (body == nullptr) return;
  // Needs the record's uid range, so it runs before the reset. The exits wait in pending and come
  // out with the next step.
  s.tracker.forgetBody(*body, s.pending);
  s.removeFromWorld(*body);
  Impl::Slot& slot = s.slots[id.index];
  // Frees the Bullet objects, which is allowed only once removeFromWorld has taken them out.
  slot.body.reset();
  // Generation 0 means "never handed out", so skip it when the counter wraps.
  if (++slot.generation == 0) slot.generation = 1;
  s.freeSlots.push_back(id.index);
  --s.liveBodies;
}

bool PhysicsWorld::isAlive(BodyId id) const { return impl_->find(id) != nullptr; }

void PhysicsWorld::setBodyEnabled(BodyId id, bool enabled) {
  Impl& s = *impl_;
  BodyRec* body = s.require(id, "setBodyEnabled");
  if (body == nullptr || body->enabled == enabled) return;
  if (!enabled) {
    // Saves the last simulated pose, from which addToWorld places the triggers when the body is
    // enabled again.
    s.syncPoseFromRigid(*body);
    // Ends the body's pairs now; colliders still touching after it is enabled again are reported
    // as new.
    s.tracker.forgetBody(*body, s.pending);
    s.removeFromWorld(*body);
    body->enabled = false;
    return;
  }
  body->enabled = true;
  s.addToWorld(*body);
  if (body->rigid && body->motion == Motion::Dynamic) body->rigid->activate(true);
}

bool PhysicsWorld::isEnabled(BodyId id) const {
  const BodyRec* body = impl_->find(id);
  return body != nullptr && body->enabled;
}

void PhysicsWorld::setTransform(BodyId id, const Pose& pose) {
  Impl& s = *impl_;
  BodyRec* body = s.require(id, "setTransform");
  if (body == nullptr) return;
  const float rotationLength = glm::length(pose.rotation);
  // One NaN or infinity makes the sum non-finite, so a single test covers all three coordinates. A
  // rotation of almost zero length cannot be normalised and is refused with them.
  if (!std::isfinite(pose.position.x + pose.position.y + pose.position.z) || !std::isfinite(rotationLength) ||
      rotationLength < 1e-6f) {
    Log::error("physics: setTransform on '" + body->name + "' ignored, the pose is not a number");
    return;
  }
  body->pose = btTransform(normalised(pose.rotation), toBt(pose.position));
  if (btRigidBody* rigid = body->rigid.get()) {
    const btTransform placed = body->pose * body->comOffset();
    if (body->motion == Motion::Kinematic) {
      // Bullet derives the kinematic velocity from where the body was on the last step.
      rigid->setWorldTransform(placed);
    } else {
      // Also moves Bullet's interpolation pose, so the jump is not taken for motion. The velocity
      // stays as it was.
      rigid->setCenterOfMassTransform(placed);
      if (body->motion == Motion::Dynamic) rigid->activate(true);
    }
    // Reached by static bodies; a dynamic one has just been woken and a kinematic one does not
    // sleep.
    if (body->inWorld && !rigid->isActive()) s.world.updateSingleAabb(rigid);
  }
  // Done here and not left to the next step, so queries see the triggers in place at once, also on
  // bodies without solids.
  s.placeTriggers(*body);
}

Pose PhysicsWorld::getTransform(BodyId id) const {
  const BodyRec* body = impl_->require(id, "getTransform");
  if (body == nullptr) return Pose{};
  // Read from the rigid body, because the stored pose is not refreshed after a step for bodies
  // without triggers.
  if (body->rigid) return bullet::toPose(body->rigid->getWorldTransform() * body->comOffset().inverse());
  return bullet::toPose(body->pose);
}

void PhysicsWorld::setLinearVelocity(BodyId id, glm::vec3 velocity) {
  if (btRigidBody* rigid = impl_->requireDynamic(id, "setLinearVelocity")) {
    rigid->setLinearVelocity(toBt(velocity));
    // A sleeping body is skipped by the solver and would sit still despite its new velocity.
    // Bodies that may not sleep keep that state.
    rigid->activate(true);
  }
}

glm::vec3 PhysicsWorld::linearVelocity(BodyId id) const {
  const BodyRec* body = impl_->require(id, "linearVelocity");
  if (body == nullptr || !body->rigid) return glm::vec3(0.0f);
  return toGlm(body->rigid->getLinearVelocity());
}

void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 velocity) {
  if (btRigidBody* rigid = impl_->requireDynamic(id, "setAngularVelocity")) {
    rigid->setAngularVelocity(toBt(velocity));
    rigid->activate(true);
  }
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyRec* body = impl_->require(id, "angularVelocity");
  if (body == nullptr || !body->rigid) return glm::vec3(0.0f);
  return toGlm(body->rigid->getAngularVelocity());
}

void PhysicsWorld::applyForce(BodyId id, glm::vec3 force) {
  if (btRigidBody* rigid = impl_->requireDynamic(id, "applyForce")) {
    // Forces add up until the step uses and clears them: 1000 N on 500 kg over a 0.02 s step adds
    // 0.04 m/s.
    rigid->applyCentralForce(toBt(force));
    rigid->activate(true);
  }
}

void PhysicsWorld::applyImpulse(BodyId id, glm::vec3 impulse) {
  if (btRigidBody* rigid = impl_->requireDynamic(id, "applyImpulse")) {
    // Changes the velocity immediately, whatever the step length: 1000 N s on 500 kg adds 2 m/s.
    rigid->applyCentralImpulse(toBt(impulse));
    rigid->activate(true);
  }
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  Impl& s = *impl_;
  BodyRec* body = s.require(id, "setKinematic");
  if (body == nullptr || body->kinematic == kinematic) return;
  // A kinematic body may have mass and only triggers, but releasing it would leave the solver
  // nothing to move.
  if (!kinematic && body->mass > 0.0f && !body->rigid) {
    Log::error("physics: setKinematic on '" + body->name +
               "' ignored, a dynamic body needs a solid collider");
    return;
  }
  body->kinematic = kinematic;
  body->motion = motionOf(body->mass, kinematic);
  s.reconfigure(*body);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
  const BodyRec* body = impl_->find(id);
  return body != nullptr && body->motion == Motion::Kinematic;
}

void PhysicsWorld::setMassProperties(BodyId id, float mass, glm::vec3 centreOfMass) {
  Impl& s = *impl_;
  BodyRec* body = s.require(id, "setMassProperties");
  if (body == nullptr) return;
  if (!std::isfinite(mass) || mass < 0.0f ||
      !std::isfinite(centreOfMass.x + centreOfMass.y + centreOfMass.z)) {
    Log::error("physics: setMassProperties on '" + body->name + "' ignored, mass must be 0 or positive");
    return;
  }
  // A kinematic body passes even without solids: the mass is stored and matters once it is
  // released.
  if (mass > 0.0f && !body->kinematic && !body->rigid) {
    Log::error("physics: setMassProperties on '" + body->name +
               "' ignored, a body with mass needs a solid collider");
    return;
  }
  // Must run with the old centre of mass. A rigid body at y = 1 with centre 0 has its origin at y
  // = 1; with the new centre at y = -0.5 it is placed at y = 0.5 and the origin stays at 1.
  s.syncPoseFromRigid(*body);
  const bool wasInWorld = body->inWorld;
  s.removeFromWorld(*body);
  body->mass = mass;
  body->centreOfMass = toBt(centreOfMass);
  body->motion = motionOf(mass, body->kinematic);
  if (btRigidBody* rigid = body->rigid.get()) {
    // The compound's children are relative to the centre of mass, so the shape is rebuilt before
    // configureMotion computes inertia from it.
    rigid->setCollisionShape(s.buildSolidShape(*body));
    rigid->setCenterOfMassTransform(body->pose * body->comOffset());
  }
  s.configureMotion(*body);
  if (wasInWorld) s.addToWorld(*body);
}

float PhysicsWorld::mass(BodyId id) const {
  const BodyRec* body = impl_->require(id, "mass");
  // Gives 0 for a kinematic body even when a mass is stored for it.
  return body != nullptr && body->motion == Motion::Dynamic ? body->mass : 0.0f;
}

bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodyRec* body = impl_->find(id);
  return body != nullptr && body->rigid && body->motion == Motion::Dynamic &&
         body->rigid->getActivationState() == ISLAND_SLEEPING;
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 from, glm::vec3 to, const RayOptions& options) const {
  const btVector3 start = toBt(from);
  const btVector3 end = toBt(to);
  // Refuses non-finite ends and a ray too short to have a direction.
  if (!std::isfinite(start.length2() + end.length2()) || (end - start).fuzzyZero()) return std::nullopt;
  // An id that is dead or was not set resolves to null, and then no body is skipped.
  const BodyRec* ignore = impl_->find(options.ignore);
  RayCallback callback(start, end, options, ignore);
  impl_->world.rayTest(start, end, callback);
  if (!callback.hasHit()) return std::nullopt;
  // The fraction runs from 0 at the start to 1 at the end: a 10 m ray hitting at 0.25 reports 2.5
  // m.
  return hitOf(callback.m_collisionObject, callback.child, callback.m_hitPointWorld,
               callback.m_hitNormalWorld, (end - start).length() * callback.m_closestHitFraction);
}

std::optional<RayHit> PhysicsWorld::sphereCast(glm::vec3 from, glm::vec3 to, float radius,
                                               const RayOptions& options) const {
  const btVector3 start = toBt(from);
  const btVector3 end = toBt(to);
  if (!std::isfinite(start.length2() + end.length2() + radius) || !(radius > 0.0f) ||
      (end - start).fuzzyZero())
    return std::nullopt;
  const BodyRec* ignore = impl_->find(options.ignore);
  SweepCallback callback(start, end, options, ignore);
  const btSphereShape ball(radius);
  btTransform a;
  a.setIdentity();
  a.setOrigin(start);
  btTransform b;
  b.setIdentity();
  b.setOrigin(end);
  impl_->world.convexSweepTest(&ball, a, b, callback);
  if (!callback.hasHit()) return std::nullopt;
  // The distance is how far the ball's centre travels, not how far away the touched point is. A
  // ball of radius 0.5 dropped from y = 10 towards y = 0 onto a floor at y = 0 stops after about
  // 9.5 m.
  return hitOf(callback.m_hitCollisionObject, callback.child, callback.m_hitPointWorld,
               callback.m_hitNormalWorld, (end - start).length() * callback.m_closestHitFraction);
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->liveBodies; }

// --- access for the vehicle -----------------------------------------------------------------

btDiscreteDynamicsWorld& bullet::BulletAccess::world(PhysicsWorld& physics) { return physics.impl_->world; }

// The world keeps ownership. The pointer stays the same through mass and kinematic changes and
// dies with destroyBody.
btRigidBody* bullet::BulletAccess::rigidBody(PhysicsWorld& physics, BodyId id) {
  BodyRec* body = physics.impl_->find(id);
  return body != nullptr ? body->rigid.get() : nullptr;
}

}  // namespace engine
