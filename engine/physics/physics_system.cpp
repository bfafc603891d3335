// PhysicsSystem: keeps the world's bodies in step with the physics components and tells
// behaviours about their contacts.

#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"

namespace engine {
namespace {

// Grows whenever the object's transform or any parent's is set, so a pose set by game code shows.
std::uint64_t transformStamp(const SceneObject& object) {
  // With versions 3 on the object and 5 on its parent the stamp is 8; setting the parent once more
  // makes it larger, so the child's body is seen as moved too.
  std::uint64_t stamp = 0;
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) stamp += o->transform().version();
  return stamp;
}

// World scale along the object's own axes (lengths of the matrix columns).
glm::vec3 worldScale(const SceneObject& object) {
  // Lengths drop the sign, so an axis scaled by -2 gives 2, the positive value Collider::shape
  // expects.
  const glm::mat4 m = object.transform().localToWorld();
  return glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
}

// The frame multiplies on the right, so it turns the body's axes within the object's; writeBack
// undoes it with the inverse on the same side.
Pose bodyPose(const SceneObject& owner, const glm::quat& frame) {
  return Pose{owner.transform().position(), glm::normalize(owner.transform().rotation() * frame)};
}

// A disabled RigidBody makes its owner inactive even on an active object; a static body has no
// such component, so the object alone decides.
bool ownerActive(RigidBody* rigid, SceneObject& owner) {
  return rigid != nullptr ? rigid->isActiveAndEnabled() : owner.activeInHierarchy();
}

}  // namespace

PhysicsSystem::PhysicsSystem() { events_.reserve(64); }

PhysicsSystem::~PhysicsSystem() {
  leaveRuntime();
  // Components may outlive the system: forget the ids they hold, they name nothing any more.
  for (Body& body : bodies_)
    if (RigidBody* rigid = body.rigid.get()) rigid->body_ = BodyId{};
}

void PhysicsSystem::attached(Context& context) { context.setPhysics(this); }
void PhysicsSystem::detached(Context& context) {
  // Clears the slot only while it still points here, so another system set in the meantime stays.
  if (context.findPhysics() == this) context.setPhysics(nullptr);
}

void PhysicsSystem::addStepListener(Behaviour& owner, PhysicsStepListener& listener) {
  // Keeps at most one listener per owner: adding again replaces the old entry and moves it to the
  // end of the calling order.
  removeStepListener(owner);
  listeners_.push_back({Ref<Behaviour>(&owner), &listener});
}

void PhysicsSystem::removeStepListener(Behaviour& owner) {
  // Also sweeps out entries whose owner no longer exists.
  std::erase_if(listeners_, [&](const Listener& l) { return l.owner.get() == &owner || !l.owner; });
}

Collider* PhysicsSystem::colliderForKey(std::uint64_t key) const {
  auto it = colliders_.find(key);
  return it == colliders_.end() ? nullptr : it->second.collider.get();
}

void PhysicsSystem::sceneUnloading(Runtime&) { dirty_ = true; }

// ---- the step ------------------------------------------------------------------------------

void PhysicsSystem::physicsStep(Runtime& runtime, float dt) {
  // The order matters: bodies must exist before poses are pushed, listeners must see the pushed
  // poses, and transforms must hold the step's result before contact callbacks read them. Entries
  // are retired last because exit events still look them up.
  if (dirty_) sync(runtime);
  pushPoses();
  runListeners(dt);
  world_.step(dt);
  writeBack();
  dispatch();
  retireEntries();
}

void PhysicsSystem::pushPoses() {
  for (Body& body : bodies_) {
    if (!body.enabled || !body.id.valid()) continue;
    SceneObject* owner = body.owner.get();
    if (owner == nullptr) {
      // The body is not destroyed here; the flag leaves that to sync at the start of the next
      // step.
      dirty_ = true;
      continue;
    }
    // isKinematic is a plain field with no setter to report a change, so it is compared each step
    // with the copy that writeBack also relies on.
    if (RigidBody* rigid = body.rigid.get(); rigid != nullptr && rigid->isKinematic != body.kinematic) {
      world_.setKinematic(body.id, rigid->isKinematic);
      body.kinematic = rigid->isKinematic;
    }
    const std::uint64_t stamp = transformStamp(*owner);
    // An equal stamp means nobody has set the transform since the last push or write-back, so a
    // simulated body is not teleported needlessly.
    if (stamp == body.stamp) continue;
    world_.setTransform(body.id, bodyPose(*owner, body.frame));
    body.stamp = stamp;
  }
}

void PhysicsSystem::runListeners(float dt) {
  // A listener may add or remove listeners: walk a copy.
  running_.assign(listeners_.begin(), listeners_.end());
  for (const Listener& l : running_) {
    Behaviour* owner = l.owner.get();
    // The copy may hold owners that an earlier listener has just destroyed or disabled, so each is
    // checked right before its call.
    if (owner == nullptr || !owner->isActiveAndEnabled()) continue;
    l.listener->beforeWorldStep(world_, dt);
  }
}

void PhysicsSystem::writeBack() {
  for (Body& body : bodies_) {
    // Only dynamic bodies drive their objects; static and kinematic ones take their pose from the
    // transform.
    if (!body.massive || body.kinematic || !body.enabled || !body.id.valid()) continue;
    SceneObject* owner = body.owner.get();
    if (owner == nullptr || world_.isSleeping(body.id)) continue;
    const Pose pose = world_.getTransform(body.id);
    Transform& t = owner->transform();
    t.setPosition(pose.position);
    t.setRotation(pose.rotation * glm::inverse(body.frame));
    // Taken after both setters, so pushPoses does not mistake this write for a move made by game
    // code.
    body.stamp = transformStamp(*owner);
  }
}

// ---- keeping bodies in step with components -------------------------------------------------

// Every active collider, grouped by the body it asks for: its rigid body's, or its object's static one.
std::vector<PhysicsSystem::Wanted> PhysicsSystem::gather(Runtime& runtime, OwnerIndex& byOwner) const {
  std::vector<Wanted> wanted;
  for (SceneObject* root : runtime.roots()) {
    root->visit(
        [&](SceneObject& o) {
          for (const auto& component : o.components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            if (collider == nullptr || !collider->isActiveAndEnabled()) continue;
            RigidBody* rigid = collider->attachedRigidBody();
            // Colliders under a disabled RigidBody are left out rather than turned into a static
            // body; sync then finds no entry for that owner and disables its body.
            if (rigid != nullptr && !rigid->isActiveAndEnabled()) continue;
            const void* key = rigid != nullptr ? static_cast<const void*>(rigid) : &o;
            // The map stores an index because wanted may reallocate as it grows. The size is read
            // before the push, so the first owner gets 0 and its entry lands at 0.
            auto [it, added] = byOwner.try_emplace(key, wanted.size());
            if (added) wanted.push_back(Wanted{rigid, rigid != nullptr ? &rigid->object() : &o, {}, false});
            wanted[it->second].colliders.push_back(collider);
          }
        },
        false);
  }
  return wanted;
}

void PhysicsSystem::sync(Runtime& runtime) {
  dirty_ = false;
  OwnerIndex byOwner;
  std::vector<Wanted> wanted = gather(runtime, byOwner);

  for (Body& body : bodies_) {
    SceneObject* owner = body.owner.get();
    RigidBody* rigid = body.rigid.get();
    // isRigid tells a static body, which never had a RigidBody, from one whose RigidBody has been
    // destroyed.
    if (owner == nullptr || (body.isRigid && rigid == nullptr)) {
      destroyBody(body);
      continue;
    }
    const void* key = rigid != nullptr ? static_cast<const void*>(rigid) : owner;
    auto found = byOwner.find(key);
    if (found == byOwner.end()) {
      // Inactive owners keep their body out of the world; active ones with no colliders lose it.
      if (ownerActive(rigid, *owner))
        destroyBody(body);
      else
        setEnabled(body, false);
      continue;
    }
    Wanted& w = wanted[found->second];
    // The collider ids, in the order gather met them, identify what the body was built from;
    // adding, removing or reordering colliders makes the lists differ and forces a rebuild.
    std::vector<std::uint64_t> keys;
    keys.reserve(w.colliders.size());
    for (Collider* c : w.colliders) keys.push_back(c->id());
    const bool sameFrame = rigid == nullptr || rigid->bodyFrame() == body.frame;
    if (keys != body.keys || !sameFrame) {
      destroyBody(body);
      // made stays false here, so the last loop builds the replacement within this same sync.
      continue;
    }
    w.made = true;
    setEnabled(body, true);
  }
  // destroyBody only marks records as gone, since erasing inside the loop above would upset its
  // iteration. New records are appended after this for the same reason.
  std::erase_if(bodies_, [](const Body& b) { return b.gone; });
  for (Wanted& w : wanted)
    if (!w.made) createBody(w);
}

void PhysicsSystem::setEnabled(Body& body, bool enabled) {
  if (body.enabled == enabled) return;
  body.enabled = enabled;
  if (!body.id.valid()) return;
  if (enabled) {
    // It may have been moved while out of the world.
    if (SceneObject* owner = body.owner.get()) {
      // pushPoses skips disabled bodies, so the pose is caught up here, before the body goes back
      // into the world.
      world_.setTransform(body.id, bodyPose(*owner, body.frame));
      body.stamp = transformStamp(*owner);
    }
  }
  world_.setBodyEnabled(body.id, enabled);
}

void PhysicsSystem::destroyBody(Body& body) {
  if (body.id.valid() && world_.isAlive(body.id)) world_.destroyBody(body.id);
  for (std::uint64_t key : body.keys)
    if (auto it = colliders_.find(key); it != colliders_.end()) {
      // The entry is marked, not erased, because exit events for this body still need it in
      // deliver. If createBody reuses the collider in the same sync it sets the flag again and the
      // entry survives.
      it->second.inWorld = false;
      retiring_ = true;
    }
  if (RigidBody* rigid = body.rigid.get(); rigid != nullptr && rigid->body_ == body.id)
    rigid->body_ = BodyId{};
  body.id = BodyId{};
  body.gone = true;
}

void PhysicsSystem::createBody(Wanted& w) {
  SceneObject& owner = *w.owner;
  Body body;
  body.rigid = w.rigid != nullptr ? Ref<RigidBody>(w.rigid) : Ref<RigidBody>();
  body.isRigid = w.rigid != nullptr;
  body.owner = Ref<SceneObject>(&owner);
  body.frame = w.rigid != nullptr ? w.rigid->bodyFrame() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);

  BodyDesc desc;
  desc.name = owner.path();
  const Pose pose = bodyPose(owner, body.frame);
  desc.position = pose.position;
  desc.rotation = pose.rotation;
  if (RigidBody* rigid = w.rigid) {
    desc.mass = rigid->mass;
    desc.kinematic = rigid->isKinematic;
    desc.useGravity = rigid->useGravity;
    desc.linearDamping = rigid->linearDamping;
    desc.angularDamping = rigid->angularDamping;
  }
  // Takes world directions into body axes. For a body turned 90 degrees about y, a collider centre
  // 1 m away along world x ends up at local (0, 0, 1).
  const glm::quat toBody = glm::inverse(pose.rotation);
  for (Collider* c : w.colliders) {
    // Recorded before validation, so a skipped collider still counts in sync's comparison and does
    // not cause a rebuild at each sync.
    body.keys.push_back(c->id());
    const SceneObject& at = c->object();
    ColliderDesc shape = c->shape(worldScale(at));
    shape.isTrigger = c->isTrigger;
    shape.userKey = c->id();
    const glm::vec3 centre = glm::vec3(at.transform().localToWorld() * glm::vec4(c->center, 1.0f));
    shape.localPosition = toBody * (centre - pose.position);
    shape.localRotation = glm::normalize(toBody * at.transform().rotation());
    // Each shape is validated in a description of its own, so a bad one is dropped without costing
    // the body its other colliders.
    BodyDesc alone;
    alone.colliders.push_back(shape);
    if (std::string problem = validateBodyDesc(alone); !problem.empty()) {
      Log::error("physics: " + at.path() + ": " + std::string(c->typeName()) + " skipped: " + problem);
      continue;
    }
    desc.colliders.push_back(std::move(shape));
  }
  body.massive = desc.mass > 0.0f;
  body.kinematic = desc.kinematic;
  const bool dynamic = body.massive && !body.kinematic;
  body.stamp = transformStamp(owner);
  if (!desc.colliders.empty()) body.id = world_.createBody(desc).id;

  if (body.id.valid()) {
    for (Collider* c : w.colliders) {
      ColliderEntry& entry = colliders_[c->id()];
      entry.collider = Ref<Collider>(c);
      entry.object = Ref<SceneObject>(&c->object());
      // Left empty when the collider sits on the body's own object, so deliver does not tell that
      // object twice.
      entry.bodyObject = &c->object() != &owner ? Ref<SceneObject>(&owner) : Ref<SceneObject>();
      // A copy of the tag, so that an exit can still report it after the object is gone.
      entry.tag = c->object().tag();
      entry.inWorld = true;
    }
    if (RigidBody* rigid = w.rigid) {
      rigid->body_ = body.id;
      if (rigid->pendingVelocity_ && dynamic) world_.setLinearVelocity(body.id, *rigid->pendingVelocity_);
      if (rigid->pendingAngularVelocity_ && dynamic)
        world_.setAngularVelocity(body.id, *rigid->pendingAngularVelocity_);
      // Cleared even when the body is not dynamic and the values went unused, so they cannot reach
      // a body made later.
      rigid->pendingVelocity_.reset();
      rigid->pendingAngularVelocity_.reset();
    }
  }
  // A refused body keeps its record, so the same components are not tried again every step.
  bodies_.push_back(std::move(body));
}

// ---- contacts --------------------------------------------------------------------------------

void PhysicsSystem::dispatch() {
  const std::vector<ContactEvent>& events = world_.events();
  if (events.empty()) return;
  // Copied because events() returns a reference, and a callback may act on the world while the
  // list is being walked.
  events_.assign(events.begin(), events.end());
  for (const ContactEvent& e : events_) deliver(e);
}

namespace {

void call(Behaviour& b, ContactType type, const Contact& contact) {
  switch (type) {
    case ContactType::TriggerEnter:
      b.onTriggerEnter(contact);
      break;
    case ContactType::TriggerStay:
      b.onTriggerStay(contact);
      break;
    case ContactType::TriggerExit:
      b.onTriggerExit(contact);
      break;
    case ContactType::CollisionEnter:
      b.onCollisionEnter(contact);
      break;
  }
}

// Every active, enabled behaviour of the object; each is kept alive while it runs, and the
// object is checked again after each one (a callback may deactivate it or add components).
void tellObject(const std::shared_ptr<SceneObject>& object, ContactType type, const Contact& contact) {
  // Walks by index and rereads the size, since a callback that adds components could invalidate
  // iterators; components added this way hear the event too.
  for (std::size_t i = 0; i < object->components().size(); ++i) {
    if (object->destroyed() || !object->activeInHierarchy()) return;
    std::shared_ptr<Behaviour> b = object->components()[i];
    if (b->isActiveAndEnabled()) call(*b, type, contact);
  }
}

std::shared_ptr<SceneObject> lockLive(const Ref<SceneObject>& ref) {
  // A destroyed object can still be held by someone's shared pointer, so a successful lock alone
  // does not prove it is live.
  std::shared_ptr<SceneObject> o = ref.weak().lock();
  return o && !o->destroyed() ? o : nullptr;
}

}  // namespace

void PhysicsSystem::deliver(const ContactEvent& e) {
  auto self = colliders_.find(e.selfKey);
  if (self == colliders_.end()) return;
  std::shared_ptr<Collider> selfCollider = self->second.collider.weak().lock();
  // An inactive or disabled collider gets no events for its own side, exits included; the mirrored
  // event still reaches the other collider.
  if (!selfCollider || !selfCollider->isActiveAndEnabled()) return;
  std::shared_ptr<SceneObject> selfObject = lockLive(self->second.object);
  std::shared_ptr<SceneObject> bodyObject = lockLive(self->second.bodyObject);
  if (!selfObject) return;

  std::shared_ptr<Collider> otherCollider;
  std::shared_ptr<SceneObject> otherObject;
  std::string otherTag;
  if (auto other = colliders_.find(e.otherKey); other != colliders_.end()) {
    otherCollider = other->second.collider.weak().lock();
    if (otherCollider && otherCollider->destroyed()) otherCollider.reset();
    otherObject = lockLive(other->second.object);
    // Prefers the live tag, which may have changed since the body was made, and falls back on the
    // saved one when the object is gone.
    otherTag = otherObject ? otherObject->tag() : other->second.tag;
  }
  // Contact holds raw pointers; the shared pointers above keep their targets in memory until both
  // objects have been told.
  Contact contact;
  contact.other = otherObject.get();
  contact.otherCollider = otherCollider.get();
  contact.otherTag = otherTag;
  contact.selfCollider = selfCollider.get();
  tellObject(selfObject, e.type, contact);
  if (bodyObject && bodyObject != selfObject) tellObject(bodyObject, e.type, contact);
}

void PhysicsSystem::retireEntries() {
  // Entries whose body is gone have had their last events (the exits) delivered this step.
  if (!retiring_) return;
  // Reset before the sweep, which keeps entries whose collider was put into a new body during this
  // step.
  retiring_ = false;
  std::erase_if(colliders_, [](const auto& item) { return !item.second.inWorld; });
}

}  // namespace engine
