/*
 * Checks two contact handler classes through their shared base: how a tagged body sets off a
 * trigger or collision reaction, how the reaction is spent and re-armed, and which object or
 * component is removed afterwards. makeHandler arms one reaction and hooks a counter to its event.
 * Contacts asked for with touch and leave are only queued; they reach the handler in the next
 * physics step, so a test must step before it looks at the counter or the armed flag.
 * Parameterized suites repeat the same checks over class, reaction and delay.
 */
#include "game/gameplay/collision_and_trigger_handler.h"

#include "contact_fixture.h"

using gameplay_test::Body;
using gameplay_test::Collider;
using gameplay_test::Level;

namespace {

// Selects between two classes of the same name, one in the global namespace and one in
// Vantrel::Utilities; both are used through game::ContactHandler.
enum class Variant { Gameplay, Utility };
enum class Reaction { Trigger, Collision };

const char* variantName(Variant v) { return v == Variant::Gameplay ? "Gameplay" : "Utility"; }
const char* reactionName(Reaction r) { return r == Reaction::Trigger ? "Trigger" : "Collision"; }

// One handler on a solid object ("Gate"), armed for one reaction and tagged for the tractor.
struct Handler : Level {
  game::ContactHandler* handler = nullptr;
  engine::SceneObject* gate = nullptr;
  std::shared_ptr<int> fired;

  // Must run before the other helpers, which use the handler and reaction chosen here. Only the
  // chosen reaction is armed; the other keeps its default flag.
  game::ContactHandler& makeHandler(Variant variant, Reaction reaction) {
    gate = &rt.createObject("Gate");
    gate->addComponent<Collider>();
    if (variant == Variant::Gameplay)
      handler = &gate->addComponent<CollisionAndTriggerHandler>();
    else
      handler = &gate->addComponent<Vantrel::Utilities::CollisionAndTriggerHandler>();
    handler->comparingTag = "Player";
    // Set before armed() is called, because armed() picks the flag by this value.
    reaction_ = reaction;
    armed() = true;
    fired = counter(reaction == Reaction::Trigger ? handler->triggerCallBack : handler->collisionCallBack);
    return *handler;
  }
  // Returns the handler's own flag by reference, so the same call arms the reaction and later
  // shows whether it has been spent.
  bool& armed() {
    return reaction_ == Reaction::Trigger ? handler->isTriggerToBeCalled : handler->isCollisionToBeCalled;
  }
  const char* logLine() const {
    return reaction_ == Reaction::Trigger ? "Trigger Called" : "Collision called";
  }
  // The body reaches the gate: enters its trigger volume or drives into it.
  void touch(Body b) {
    if (reaction_ == Reaction::Trigger)
      contacts.enter(*handler, b);
    else
      contacts.collide(*handler, b);
  }
  void leave(Body b) {
    if (reaction_ == Reaction::Trigger) contacts.leave(*handler, b);
  }

 private:
  Reaction reaction_ = Reaction::Trigger;
};

struct Kind {
  Variant variant;
  Reaction reaction;
};
void PrintTo(const Kind& k, std::ostream* os) {
  *os << variantName(k.variant) << " " << reactionName(k.reaction);
}

// gtest allows only letters, digits and underscores in test names, so the two words are joined
// without the space that PrintTo puts between them.
std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
  return std::string(variantName(info.param.variant)) + reactionName(info.param.reaction);
}

const auto kAllKinds = ::testing::Values(
    Kind{Variant::Gameplay, Reaction::Trigger}, Kind{Variant::Gameplay, Reaction::Collision},
    Kind{Variant::Utility, Reaction::Trigger}, Kind{Variant::Utility, Reaction::Collision});

class OneShot : public Handler, public ::testing::WithParamInterface<Kind> {};

TEST_P(OneShot, FiresOnceEvenForSeveralTaggedBodiesInOneStep) {
  makeHandler(GetParam().variant, GetParam().reaction);
  Body front = body("Tractor");
  touch(front);
  touch(secondCollider(front));
  // All three contacts wait in one queue and arrive in the same step; the first spends the
  // reaction and the other two find it disarmed.
  touch(body("SecondTractor"));
  steps(1);
  EXPECT_EQ(*fired, 1);
  EXPECT_EQ(log.count(logLine()), 1);
  EXPECT_FALSE(armed());
  leave(front);
  steps(1);
  touch(front);
  // For a trigger, the second collider and the second tractor never left, so stays keep arriving
  // during these steps as well as the new enter.
  steps(200);
  EXPECT_EQ(*fired, 1) << "without re-arming a reaction stays spent";
}

TEST_P(OneShot, BodiesWithAnotherTagNeverDisarmIt) {
  makeHandler(GetParam().variant, GetParam().reaction);
  touch(body("Cow", "Animal"));
  touch(body("Barrel", "Untagged"));
  steps(1);
  EXPECT_EQ(*fired, 0);
  EXPECT_TRUE(armed());
  EXPECT_EQ(log.count(logLine()), 0);
  // A matching body still fires the reaction, which shows that the earlier contacts were turned
  // away by their tag and not by a dead handler.
  touch(body("Tractor"));
  steps(1);
  EXPECT_EQ(*fired, 1);
}

TEST_P(OneShot, TheOtherReactionIsUntouched) {
  game::ContactHandler& h = makeHandler(GetParam().variant, GetParam().reaction);
  int other = 0;  // the other reaction is left unarmed, as placed
  (GetParam().reaction == Reaction::Trigger ? h.collisionCallBack : h.triggerCallBack).addListener([&] {
    ++other;
  });
  Body tractor = body("Tractor");
  // Both contacts are queued directly instead of through touch, so the handler gets a trigger and
  // a collision whichever reaction is armed.
  contacts.enter(h, tractor);
  contacts.collide(h, tractor);
  steps(1);
  EXPECT_EQ(*fired, 1);
  EXPECT_EQ(other, 0) << "an unarmed reaction does nothing";
}

INSTANTIATE_TEST_SUITE_P(Kinds, OneShot, kAllKinds, kindName);

TEST_F(Handler, OnlyTheGameplayClassCountsThePlayerByDefault) {
  EXPECT_EQ(CollisionAndTriggerHandler().comparingTag, "Player");
  auto& h = makeHandler(Variant::Utility, Reaction::Trigger);
  // makeHandler has set the tag to Player, so the class's own default is copied back from a fresh
  // instance.
  h.comparingTag = Vantrel::Utilities::CollisionAndTriggerHandler().comparingTag;
  contacts.enter(h, body("Tractor"));
  steps(1);
  EXPECT_EQ(*fired, 0) << "a tag left unset in the scene matches no body";
  EXPECT_TRUE(armed());
}

struct RearmCase {
  const char* name;
  Variant variant;
  Reaction reaction;
  float resetAfter;      // seconds
  double comeBackAfter;  // seconds after the first reaction
  // Total firings, including the first contact: 1 means the second contact was ignored, 2 means
  // the reaction was armed again.
  int expectedFirings;
};
void PrintTo(const RearmCase& c, std::ostream* os) { *os << c.name; }

class Rearm : public Handler, public ::testing::WithParamInterface<RearmCase> {};

TEST_P(Rearm, ComesBackOnlyAfterTheDelay) {
  const RearmCase& c = GetParam();
  game::ContactHandler& h = makeHandler(c.variant, c.reaction);
  bool trigger = c.reaction == Reaction::Trigger;
  (trigger ? h.isResetAfterTrigger : h.isResetAfterCollision) = true;
  (trigger ? h.resetAfterTriggerTime : h.resetAfterCollisionTime) = c.resetAfter;
  Body tractor = body("Tractor");
  touch(tractor);
  steps(1);
  ASSERT_EQ(*fired, 1);
  // The exit is delivered in the first step of the wait, so for a trigger the later touch is a
  // fresh enter and no stays arrive in between.
  leave(tractor);
  // One step is held back because the touch arrives in the step after it is queued. For 2.1 s this
  // waits 2.08 s, or 104 steps of 0.02 s, and the contact lands in the 105th.
  seconds(c.comeBackAfter - engine::Clock::kFixedStep);
  touch(tractor);  // delivered in the next step, `comeBackAfter` seconds after the first
  steps(1);
  EXPECT_EQ(*fired, c.expectedFirings);
}

// With a delay of 2 s, contacts at 1.0 and 1.9 s are too early and one at 2.1 s fires again. The
// last row sets the same reset fields on the Gameplay class and stays at one firing even after 5
// s.
INSTANTIATE_TEST_SUITE_P(
    Delays, Rearm,
    ::testing::Values(
        RearmCase{"TriggerAfterOneSecond", Variant::Utility, Reaction::Trigger, 2.f, 1.0, 1},
        RearmCase{"TriggerJustBefore", Variant::Utility, Reaction::Trigger, 2.f, 1.9, 1},
        RearmCase{"TriggerAfterTheDelay", Variant::Utility, Reaction::Trigger, 2.f, 2.1, 2},
        RearmCase{"CollisionAfterOneSecond", Variant::Utility, Reaction::Collision, 2.f, 1.0, 1},
        RearmCase{"CollisionAfterTheDelay", Variant::Utility, Reaction::Collision, 2.f, 2.1, 2},
        RearmCase{"GameplayClassNeverRearms", Variant::Gameplay, Reaction::Trigger, 2.f, 5.0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Handler, RearmingWaitsGameTimeNotRealTime) {
  auto& h = makeHandler(Variant::Utility, Reaction::Trigger);
  h.isResetAfterTrigger = true;
  h.resetAfterTriggerTime = 2.f;
  Body tractor = body("Tractor");
  touch(tractor);
  steps(1);
  rt.clock().setTimeScale(0.01f);                // a dialog holds the game
  // Ticks directly because steps() counts physics steps, and at this scale one of those takes
  // about a hundred frames.
  for (int i = 0; i < 300; ++i) rt.tick(0.02f);  // 6 s of real time, 0.06 s of game time
  EXPECT_FALSE(armed());
  rt.clock().setTimeScale(1.f);
  // Together with the 0.06 s already passed this makes 2.06 s of game time, just over the 2 s
  // delay.
  seconds(2.0);
  EXPECT_TRUE(armed());
}

// Own is the handler's side of the contact; Other is the object of the body that touched it.
enum class Side { Own, Other };

struct DestroyCase {
  const char* name;
  Variant variant;
  Reaction reaction;
  Side side;
  float delay;  // seconds
};
void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class Destruction : public Handler, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(Destruction, RemovesTheRightPartyAfterItsDelay) {
  const DestroyCase& c = GetParam();
  game::ContactHandler& h = makeHandler(c.variant, c.reaction);
  bool trigger = c.reaction == Reaction::Trigger;
  if (c.side == Side::Own) {
    (trigger ? h.isScriptedObjectDestroyAfterTrigger : h.isScriptedObjectDestroyAfterCollision) = true;
    (trigger ? h.scriptedObjectDestroyAfterTriggerTime : h.scriptedObjectDestroyAfterColliderTime) = c.delay;
  } else {
    (trigger ? h.isTriggeredObjectDestroyAfterTrigger : h.isCollidedObjectDestroyAfterCollision) = true;
    (trigger ? h.triggeredObjectDestroyAfterTriggerTime : h.collidedObjectDestroyAfterColliderTime) = c.delay;
  }
  // These references turn false once their target is destroyed, so the checks below can ask about
  // removed objects without following a dangling pointer.
  engine::Ref<engine::SceneObject> gateRef(gate);
  engine::Ref<engine::Behaviour> handlerRef(&h);
  Body tractor = body("Tractor");
  engine::Ref<engine::SceneObject> tractorRef(tractor.object);
  touch(tractor);
  steps(1);
  ASSERT_EQ(*fired, 1);
  // With a delay of 0 the removal has to be done within the step above, so there is no waiting.
  // Otherwise the check falls 0.1 s on either side of the delay: for 1.5 s, at 1.4 s and then at
  // 1.6 s.
  if (c.delay > 0.f) {
    seconds(c.delay - 0.1);
    EXPECT_TRUE(handlerRef && gateRef && tractorRef) << "nothing goes before its delay";
    seconds(0.2);
  }
  if (c.side == Side::Other) {
    EXPECT_FALSE(tractorRef) << "the tractor's object is removed";
    EXPECT_TRUE(handlerRef && gateRef);
  } else if (c.variant == Variant::Gameplay) {
    // For the handler's own side the classes differ: the Gameplay one removes just its component,
    // while the Utility one takes the whole gate with it.
    EXPECT_FALSE(handlerRef) << "the handler removes itself";
    ASSERT_TRUE(gateRef) << "its object stays in the scene";
    EXPECT_TRUE(gate->activeSelf());
    EXPECT_NE(gate->getComponent<Collider>(), nullptr) << "and stays solid";
    EXPECT_TRUE(tractorRef);
  } else {
    EXPECT_FALSE(gateRef) << "the whole object leaves the scene";
    EXPECT_TRUE(tractorRef);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parties, Destruction,
    ::testing::Values(
        DestroyCase{"GameplayOwnAtOnce", Variant::Gameplay, Reaction::Trigger, Side::Own, 0.f},
        DestroyCase{"GameplayOwnLater", Variant::Gameplay, Reaction::Collision, Side::Own, 1.5f},
        DestroyCase{"UtilityOwnAtOnce", Variant::Utility, Reaction::Collision, Side::Own, 0.f},
        DestroyCase{"UtilityOwnLater", Variant::Utility, Reaction::Trigger, Side::Own, 1.5f},
        DestroyCase{"GameplayOtherLater", Variant::Gameplay, Reaction::Trigger, Side::Other, 0.5f},
        DestroyCase{"UtilityOtherAtOnce", Variant::Utility, Reaction::Trigger, Side::Other, 0.f},
        DestroyCase{"UtilityOtherLater", Variant::Utility, Reaction::Collision, Side::Other, 2.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Handler, ADelayedDestructionHappensEvenIfTheReactionIsRearmedFirst) {
  auto& h = makeHandler(Variant::Utility, Reaction::Trigger);
  h.isResetAfterTrigger = true;
  h.resetAfterTriggerTime = 1.f;
  h.isScriptedObjectDestroyAfterTrigger = true;
  h.scriptedObjectDestroyAfterTriggerTime = 3.f;
  engine::Ref<engine::SceneObject> gateRef(gate);
  touch(body("Tractor"));
  steps(1);
  // The reaction is armed again at 1 s and the gate is due to go at 3 s. This looks between the
  // two, and the wait below ends at 3.1 s, so re-arming must not cancel the pending removal.
  seconds(1.5);
  EXPECT_TRUE(armed());
  seconds(1.6);
  EXPECT_FALSE(gateRef);
}

TEST_F(Handler, AReArmingHandlerRemovedOnItsOwnLeavesNoRoutineBehind) {
  auto& h = makeHandler(Variant::Utility, Reaction::Trigger);
  h.isResetAfterTrigger = true;
  h.resetAfterTriggerTime = 1.f;
  touch(body("Tractor"));
  steps(1);
  // The single routine is the wait for re-arming; no destruction was asked for.
  EXPECT_EQ(rt.routines().count(), 1u);
  // Removes the component alone and leaves the gate. The 1.5 s that follow outlast the 1 s delay,
  // so the routine reaches its end after the handler is gone.
  rt.destroy(&h);
  seconds(1.5);
  EXPECT_EQ(rt.routines().count(), 0u) << "the routine ran out without touching the removed handler";
  EXPECT_TRUE(gate->activeSelf());
}

}  // namespace
