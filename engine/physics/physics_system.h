#pragma once
// PhysicsSystem: the runtime's physics. It owns the PhysicsWorld and, every fixed step:
//   1. makes, rebuilds, disables or removes bodies whose components changed since the last step
//      (bodies are made lazily here, so a compound sees every collider of a freshly loaded scene);
//   2. pushes poses set by game code (teleports) and kinematic moves to the bodies;
//   3. runs the step listeners (vehicle controllers);
//   4. steps the world;
//   5. writes the moving bodies' poses back to their objects;
//   6. tells the behaviours of the objects involved about triggers and collisions: the collider's
//      object and, when it is another one, the object of the rigid body it belongs to.
// Events for a collider whose object is gone or inactive are not delivered on its side; the other
// side still hears of it (a trigger is told TriggerExit when a tractor inside is destroyed, with
// Contact::other null). Callbacks may destroy or deactivate anything: nothing is held across them.
//
// Component changes (enable, disable, destroy) reach the world at the next step, so until then a
// ray may still meet a body whose object was just deactivated.
//
// The app makes one before the runtime (the world outlives the objects; vehicles hold on to it)
// and adds it to the runtime before the first scene loads:
//   engine::PhysicsSystem physics;
//   engine::Runtime runtime;
//   runtime.addSystem(&physics);

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/components.h"
#include "engine/physics/physics_world.h"

namespace engine {

/// Something that acts on the world each fixed step, after the bodies are placed and before the step.
class PhysicsStepListener {
 public:
  virtual ~PhysicsStepListener() = default;
  /// Called once per fixed step of `dt` seconds, before PhysicsWorld::step.
  virtual void beforeWorldStep(PhysicsWorld& world, float dt) = 0;
};

class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  /// Publishes this system as the context's physics while it is added to the context's runtime.
  void attached(Context& context) override;
  void detached(Context& context) override;

  /// The world the bodies live in.
  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  void physicsStep(Runtime& runtime, float dt) override;
  void sceneUnloading(Runtime& runtime) override;

  /// Asks for the bodies to be checked against their components before the next step.
  void markDirty() { dirty_ = true; }
  /// Adds a listener carried by `owner`; it runs while `owner` is active and enabled.
  void addStepListener(Behaviour& owner, PhysicsStepListener& listener);
  /// Removes the listener carried by `owner`.
  void removeStepListener(Behaviour& owner);

  /// The collider a contact key or ray hit names, or null once it is gone.
  Collider* colliderForKey(std::uint64_t key) const;
  /// Bodies made from components and alive in the world.
  std::size_t bodyCount() const { return world_.bodyCount(); }

 private:
  // One body made from components: a rigid body's, or the static colliders of one object.
  struct Body {
    Ref<RigidBody> rigid;                     // empty for a static body
    Ref<SceneObject> owner;                   // the rigid body's object, or the static colliders' object
    BodyId id;                                // invalid when the world refused it
    std::vector<std::uint64_t> keys;          // its colliders' keys, in scene order
    glm::quat frame{1.0f, 0.0f, 0.0f, 0.0f};  // the rigid body's body frame when made
    std::uint64_t stamp = 0;                  // transform versions up the owner's parents when last synced
    bool isRigid = false;                     // made for a RigidBody (else for static colliders)
    bool massive = false;                     // mass above 0: dynamic unless kinematic
    bool kinematic = false;                   // as last applied
    bool enabled = true;
    bool gone = false;  // destroyed; dropped at the end of the sync
  };
  // What the components ask for now: an owner and its active colliders.
  struct Wanted {
    RigidBody* rigid = nullptr;
    SceneObject* owner = nullptr;
    std::vector<Collider*> colliders;
    bool made = false;
  };
  // What a contact key names; kept until the events of its body's removal are delivered.
  struct ColliderEntry {
    Ref<Collider> collider;
    Ref<SceneObject> object;
    Ref<SceneObject> bodyObject;  // the rigid body's object, when it is another object
    std::string tag;              // the object's tag when the body was made, for after it is gone
    bool inWorld = false;
  };
  struct Listener {
    Ref<Behaviour> owner;
    PhysicsStepListener* listener = nullptr;
  };

  // Owner (a RigidBody, or the object of static colliders) -> its index in the wanted list.
  using OwnerIndex = std::unordered_map<const void*, std::size_t>;

  void sync(Runtime& runtime);
  std::vector<Wanted> gather(Runtime& runtime, OwnerIndex& byOwner) const;
  void createBody(Wanted& wanted);
  void destroyBody(Body& body);
  void setEnabled(Body& body, bool enabled);
  void pushPoses();
  void runListeners(float dt);
  void writeBack();
  void dispatch();
  void deliver(const ContactEvent& event);
  void retireEntries();

  PhysicsWorld world_;
  std::vector<Body> bodies_;
  std::unordered_map<std::uint64_t, ColliderEntry> colliders_;
  std::vector<Listener> listeners_;
  std::vector<Listener> running_;
  // This step's events, copied so callbacks may change the world while they are delivered.
  std::vector<ContactEvent> events_;
  bool dirty_ = true;
  // Some collider entry lost its body this step.
  bool retiring_ = false;
};

}  // namespace engine
