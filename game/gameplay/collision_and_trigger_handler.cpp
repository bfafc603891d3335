#include "game/gameplay/collision_and_trigger_handler.h"

#include "engine/core/runtime.h"
#include "engine/log/log.h"

namespace game {

namespace {

constexpr ContactHandlerKind kGameplayKind{"Player", false, false};
constexpr ContactHandlerKind kUtilityKind{"", true, true};

}  // namespace

// The fields one reaction reads; the collision and trigger reactions run the same steps on their own fields.
struct ContactHandler::Reaction {
  bool ContactHandler::*armed;
  const char* logLine;
  engine::BoundEvent ContactHandler::*callBack;
  bool ContactHandler::*destroyOther;
  float ContactHandler::*destroyOtherDelay;
  bool ContactHandler::*destroyOwn;
  float ContactHandler::*destroyOwnDelay;
  bool ContactHandler::*rearm;
  float ContactHandler::*rearmDelay;
};

const ContactHandler::Reaction ContactHandler::kCollision{
    &ContactHandler::isCollisionToBeCalled,
    "Collision called",
    &ContactHandler::collisionCallBack,
    &ContactHandler::isCollidedObjectDestroyAfterCollision,
    &ContactHandler::collidedObjectDestroyAfterColliderTime,
    &ContactHandler::isScriptedObjectDestroyAfterCollision,
    &ContactHandler::scriptedObjectDestroyAfterColliderTime,
    &ContactHandler::isResetAfterCollision,
    &ContactHandler::resetAfterCollisionTime};

const ContactHandler::Reaction ContactHandler::kTrigger{
    &ContactHandler::isTriggerToBeCalled,
    "Trigger Called",
    &ContactHandler::triggerCallBack,
    &ContactHandler::isTriggeredObjectDestroyAfterTrigger,
    &ContactHandler::triggeredObjectDestroyAfterTriggerTime,
    &ContactHandler::isScriptedObjectDestroyAfterTrigger,
    &ContactHandler::scriptedObjectDestroyAfterTriggerTime,
    &ContactHandler::isResetAfterTrigger,
    &ContactHandler::resetAfterTriggerTime};

ContactHandler::ContactHandler(const ContactHandlerKind& kind) : comparingTag(kind.defaultTag), kind_(kind) {}

void ContactHandler::onTriggerEnter(const engine::Contact& contact) { react(kTrigger, contact); }

void ContactHandler::onCollisionEnter(const engine::Contact& contact) { react(kCollision, contact); }

void ContactHandler::react(const Reaction& r, const engine::Contact& contact) {
  // A handler whose tag was never set in the scene reacts to no body.
  if (!(this->*r.armed) || comparingTag.empty() || contact.otherTag != comparingTag) return;
  engine::Log::info(r.logLine);
  // Disarm before firing, so a second body in the same physics step (or the event itself) finds it spent.
  this->*r.armed = false;
  (this->*r.callBack).fire();
  if (this->*r.destroyOther && contact.other) runtime().destroy(contact.other, this->*r.destroyOtherDelay);
  if (this->*r.destroyOwn) {
    if (kind_.destroysWholeObject)
      runtime().destroy(&object(), this->*r.destroyOwnDelay);
    else
      runtime().destroy(this, this->*r.destroyOwnDelay);
  }
  if (kind_.canRearm && this->*r.rearm)
    startRoutine(rearmAfter(engine::Ref<ContactHandler>(this), r.armed, this->*r.rearmDelay));
}

// Holds the handler by reference: the routine belongs to the object and could outlive a handler removed
// alone.
engine::Routine ContactHandler::rearmAfter(engine::Ref<ContactHandler> self, bool ContactHandler::*armed,
                                           float seconds) {
  co_await engine::waitGame(seconds);
  if (ContactHandler* handler = self.get()) handler->*armed = true;
}

}  // namespace game

CollisionAndTriggerHandler::CollisionAndTriggerHandler() : ContactHandler(game::kGameplayKind) {}

Vantrel::Utilities::CollisionAndTriggerHandler::CollisionAndTriggerHandler()
    : ContactHandler(game::kUtilityKind) {}
