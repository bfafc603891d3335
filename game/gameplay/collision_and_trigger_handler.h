#pragma once
// One-shot reactions to the tractor: a tagged body entering the object's
// trigger volume, or colliding with the object, fires a bound event once and
// may destroy either party after a delay. Levels use them on checkpoints,
// finish lines and obstacles.
//
// Two classes carry the handler. CollisionAndTriggerHandler counts "Player"
// by default and, when asked to destroy its own side, removes only itself:
// the object stays visible and solid. Vantrel::Utilities::CollisionAndTriggerHandler
// takes its tag from the scene, removes its whole object, and can re-arm a
// reaction after a delay of game time.

#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

namespace game {

/// How one handler class behaves where the two differ.
struct ContactHandlerKind {
  const char* defaultTag;    // tag a freshly placed handler counts
  bool destroysWholeObject;  // its own side is the whole object, not just the handler
  bool canRearm;             // the reset fields are offered to content and honoured
};

/// The contact handler; the two registered classes name it for content.
class ContactHandler : public engine::Behaviour {
 public:
  std::string comparingTag;            // only bodies whose object carries this tag count
  bool isCollisionToBeCalled = false;  // collision reaction armed
  bool isScriptedObjectDestroyAfterCollision =
      false;  // destroy this handler's side after a collision reaction
  float scriptedObjectDestroyAfterColliderTime = 0.f;  // seconds, default 0
  bool isCollidedObjectDestroyAfterCollision = false;  // destroy the colliding body's object
  float collidedObjectDestroyAfterColliderTime = 0.f;  // seconds, default 0
  bool isResetAfterCollision = false;                  // re-arm the collision reaction (re-arming class only)
  float resetAfterCollisionTime = 0.f;                 // game seconds, default 0
  engine::BoundEvent collisionCallBack;                // fired by the collision reaction
  bool isTriggerToBeCalled = false;                    // trigger reaction armed
  bool isScriptedObjectDestroyAfterTrigger = false;    // destroy this handler's side after a trigger reaction
  float scriptedObjectDestroyAfterTriggerTime = 0.f;   // seconds, default 0
  bool isTriggeredObjectDestroyAfterTrigger = false;   // destroy the entering body's object
  float triggeredObjectDestroyAfterTriggerTime = 0.f;  // seconds, default 0
  bool isResetAfterTrigger = false;                    // re-arm the trigger reaction (re-arming class only)
  float resetAfterTriggerTime = 0.f;                   // game seconds, default 0
  engine::BoundEvent triggerCallBack;                  // fired by the trigger reaction

  // A body entering the trigger volume, or colliding with the object, runs that reaction if armed.
  void onTriggerEnter(const engine::Contact& contact) override;
  void onCollisionEnter(const engine::Contact& contact) override;

  /// Declares the content fields, in declaration order; the reset pairs only when `withRearming`.
  template <class T>
  static void describeFields(engine::FieldTable<T>& t, bool withRearming);

 protected:
  explicit ContactHandler(const ContactHandlerKind& kind);

 private:
  struct Reaction;
  static const Reaction kCollision;
  static const Reaction kTrigger;

  void react(const Reaction& reaction, const engine::Contact& contact);
  static engine::Routine rearmAfter(engine::Ref<ContactHandler> self, bool ContactHandler::*armed,
                                    float seconds);

  const ContactHandlerKind& kind_;
};

template <class T>
void ContactHandler::describeFields(engine::FieldTable<T>& t, bool withRearming) {
  t.field("comparingTag", &T::comparingTag)
      .field("isCollisionToBeCalled", &T::isCollisionToBeCalled)
      .field("isScriptedObjectDestroyAfterCollision", &T::isScriptedObjectDestroyAfterCollision)
      .field("scriptedObjectDestroyAfterColliderTime", &T::scriptedObjectDestroyAfterColliderTime)
      .field("isCollidedObjectDestroyAfterCollision", &T::isCollidedObjectDestroyAfterCollision)
      .field("collidedObjectDestroyAfterColliderTime", &T::collidedObjectDestroyAfterColliderTime);
  if (withRearming)
    t.field("isResetAfterCollision", &T::isResetAfterCollision)
        .field("resetAfterCollisionTime", &T::resetAfterCollisionTime);
  t.field("collisionCallBack", &T::collisionCallBack)
      .field("isTriggerToBeCalled", &T::isTriggerToBeCalled)
      .field("isScriptedObjectDestroyAfterTrigger", &T::isScriptedObjectDestroyAfterTrigger)
      .field("scriptedObjectDestroyAfterTriggerTime", &T::scriptedObjectDestroyAfterTriggerTime)
      .field("isTriggeredObjectDestroyAfterTrigger", &T::isTriggeredObjectDestroyAfterTrigger)
      .field("triggeredObjectDestroyAfterTriggerTime", &T::triggeredObjectDestroyAfterTriggerTime);
  if (withRearming)
    t.field("isResetAfterTrigger", &T::isResetAfterTrigger)
        .field("resetAfterTriggerTime", &T::resetAfterTriggerTime);
  t.field("triggerCallBack", &T::triggerCallBack);
}

}  // namespace game

/// The gameplay scene's one-shot handler: counts "Player" by default and destroys only itself.
class CollisionAndTriggerHandler : public game::ContactHandler {
 public:
  CollisionAndTriggerHandler();
  static void describe(engine::FieldTable<CollisionAndTriggerHandler>& t) { describeFields(t, false); }
};

namespace Vantrel::Utilities {

/// The reusable handler: tag from the scene, destroys its whole object, may re-arm after a delay.
class CollisionAndTriggerHandler : public game::ContactHandler {
 public:
  CollisionAndTriggerHandler();
  static void describe(engine::FieldTable<CollisionAndTriggerHandler>& t) { describeFields(t, true); }
};

}  // namespace Vantrel::Utilities
