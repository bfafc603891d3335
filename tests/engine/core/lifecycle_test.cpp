/*
 * Runs scene objects through a Runtime and checks which lifecycle calls their behaviours get, and
 * in what order. Objects are built detached with a Probe, handed over with adopt and advanced with
 * tick. Probe calls append "label:event" entries to one process-wide journal, and at() turns an
 * entry into its index, so order is checked by comparing indices and absence by -1. Since tests
 * share that journal, the fixture clears it before each one. A conditionally compiled test at the
 * end checks that misuse aborts with a message.
 */
#include <gtest/gtest.h>

#include "engine/log/log_output.h"
#include "probe.h"

using engine::Runtime;
using engine::SceneObject;
using test::at;
using test::journal;
using test::Probe;

namespace {

struct Lifecycle : ::testing::Test {
  void SetUp() override {
    journal().clear();
    engine::LogOutput::setEcho(false);
  }
  Runtime rt;
  // Builds a detached object carrying a labelled probe.
  std::shared_ptr<SceneObject> make(const std::string& name, bool active = true) {
    auto o = rt.newDetachedObject(name);
    // Probe builds an entry from its label at the time of the call, so the label is set before
    // adoption; a call made earlier would be recorded under "probe".
    o->addComponent<Probe>().label = name;
    o->setActive(active);
    return o;
  }
};

TEST_F(Lifecycle, ObjectsLoadedTogetherAreAllCreatedBeforeAnyStarts) {
  rt.adopt({make("a"), make("b"), make("c")});
  EXPECT_EQ(at("a:start"), -1) << "start must wait for the next frame";
  rt.tick(0.016f);
  int lastCreate = std::max({at("a:create"), at("b:create"), at("c:create")});
  int firstStart = std::min({at("a:start"), at("b:start"), at("c:start")});
  // The minimum is -1 if even one start is missing, so this also proves that all three objects
  // started.
  ASSERT_GE(firstStart, 0);
  EXPECT_LT(lastCreate, firstStart);
  EXPECT_LT(at("a:create"), at("a:enable"));
  EXPECT_LT(at("a:start"), at("a:first-frame"));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedAtItsFirstActivation) {
  auto o = make("late", false);
  rt.adopt({o});
  rt.tick(0.016f);
  EXPECT_EQ(at("late:create"), -1);
  o->setActive(true);
  EXPECT_GE(at("late:create"), 0);
  EXPECT_GE(at("late:enable"), 0);
  // The earlier tick ran while the object was inactive, so this is the first that can give it a
  // frame.
  rt.tick(0.016f);
  EXPECT_LT(at("late:start"), at("late:first-frame"));
}

TEST_F(Lifecycle, DeactivationDisablesAndReactivationEnablesWithoutSecondCreateOrStart) {
  auto parent = make("parent");
  auto child = make("child");
  parent->attachDetachedChild(child);
  rt.adopt({parent});
  rt.tick(0.016f);
  // Drops the entries of the first create and start, so that -1 below means neither call came a
  // second time.
  journal().clear();
  parent->setActive(false);
  EXPECT_GE(at("child:disable"), 0) << "an active child under a deactivated parent is disabled";
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->setActive(true);
  rt.tick(0.016f);
  EXPECT_GE(at("child:enable"), 0);
  EXPECT_EQ(at("child:create"), -1);
  EXPECT_EQ(at("child:start"), -1);
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoFrames) {
  auto o = make("x");
  rt.adopt({o});
  Probe* p = o->getComponent<Probe>();
  rt.tick(0.016f);
  p->setEnabled(false);
  int frames = p->frames;
  rt.tick(0.016f);
  EXPECT_EQ(p->frames, frames);
  p->setEnabled(true);
  rt.tick(0.016f);
  EXPECT_EQ(p->frames, frames + 1);
}

TEST_F(Lifecycle, DestructionHappensAtTheEndOfTheFrameAndRefsReadDestroyed) {
  auto o = make("doomed");
  rt.adopt({o});
  rt.tick(0.016f);
  engine::Ref<SceneObject> ref(o.get());
  engine::Ref<Probe> probe(o->getComponent<Probe>());
  rt.destroy(o.get());
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_EQ(at("doomed:destroy"), -1);
  // Gives up the test's own share, so that it cannot keep the object alive through the tick.
  o.reset();
  rt.tick(0.016f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probe);
  EXPECT_LT(at("doomed:disable"), at("doomed:destroy"));
  EXPECT_EQ(rt.findByPath("doomed"), nullptr);
}

TEST_F(Lifecycle, DelayedDestructionWaitsGameTime) {
  auto o = make("later");
  rt.adopt({o});
  engine::Ref<SceneObject> ref(o.get());
  o.reset();
  rt.destroy(ref.get(), 0.5f);
  for (int i = 0; i < 20; ++i) rt.tick(0.02f);  // 0.4 s
  EXPECT_TRUE(ref);
  // Ten more ticks make 30 * 0.02 = 0.6 s. Both checks stay 0.1 s away from the 0.5 s delay, so
  // rounding in the summed steps cannot decide them.
  for (int i = 0; i < 10; ++i) rt.tick(0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
  auto o = make("host");
  rt.adopt({o});
  rt.tick(0.016f);
  rt.destroy(o->getComponent<Probe>());
  rt.tick(0.016f);
  EXPECT_FALSE(o->destroyed());
  EXPECT_EQ(o->getComponent<Probe>(), nullptr);
  EXPECT_GE(at("host:destroy"), 0);
}

TEST_F(Lifecycle, OnlyBehavioursThatOverrideAHookAreListed) {
  struct Quiet : engine::Behaviour {};
  struct Busy : engine::Behaviour {
    void onFrame() override {}
  };
  EXPECT_EQ(engine::hooksOf<Quiet>(), 0u);
  EXPECT_EQ(engine::hooksOf<Busy>(), engine::kHookFrame);
  // Probe also overrides onCreate, onEnable, onStart, onDisable and onDestroy, yet the mask holds
  // just the frame and physics step hooks.
  EXPECT_EQ(engine::hooksOf<Probe>(), engine::kHookFrame | engine::kHookPhysicsStep);
}

}  // namespace

// ---- misuse stops with a sentence (debug and sanitizer builds) ---------------------------------

#if !defined(NDEBUG) || defined(TRACTOR_ASSERTS)
TEST(MisuseDeathTest, EmptyReferencesAndUnattachedBehavioursAbortWithAReason) {
  struct Plain : engine::Behaviour {};
  // EXPECT_DEATH runs the statement in a child process, so the abort does not end the test run,
  // and looks for the text in the child's stderr.
  EXPECT_DEATH(
      {
        engine::Ref<engine::SceneObject> none;
        (void)none->name();
      },
      "empty or destroyed reference was dereferenced");
  EXPECT_DEATH(
      {
        Plain loose;
        (void)loose.object();
      },
      "before the behaviour was attached");
  EXPECT_DEATH(
      {
        engine::Context bare;
        (void)bare.registry();
      },
      "this context has no registry");
}
#endif
