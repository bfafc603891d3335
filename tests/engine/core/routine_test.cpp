/*
 * Checks how coroutine routines start, wait and end. A behaviour hands a routine to startRoutine,
 * which runs it up to its first wait; later ticks resume it once its frame, game time or real time
 * has come. The routines write to their behaviour's log, and the runtime's routine count shows
 * whether any are left after an object or behaviour is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include "probe.h"

using engine::Routine;
using engine::Runtime;

namespace {

// A behaviour whose routines log the game time of each step.
class Waiter : public engine::Behaviour {
 public:
  std::vector<std::string> log;
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back("frame " + std::to_string(runtime().clock().frameCount()));
      co_await engine::nextFrame();
    }
    log.push_back("done");
  }
  Routine game(double s) {
    co_await engine::waitGame(s);
    log.push_back("game " + std::to_string(runtime().clock().gameTime()));
  }
  Routine real(double s) {
    co_await engine::waitReal(s);
    log.push_back("real " + std::to_string(runtime().clock().realTime()));
  }
  Routine forever() {
    for (;;) {
      log.push_back("tick");
      co_await engine::nextFrame();
    }
  }
};

struct Routines : ::testing::Test {
  Runtime rt;
  // Must stay below rt, because members are initialised in the order of declaration and this
  // initialiser already uses the runtime.
  Waiter* w = &rt.createObject("w").addComponent<Waiter>();
};

TEST_F(Routines, RunAtOnceUntilTheFirstWaitThenOncePerFrame) {
  rt.tick(0.02f);  // frame 1
  // Started after frame 1, so "frame 1" is logged by this call itself. The next two ticks log
  // frames 2 and 3, and the third one leaves the loop and logs "done".
  w->startRoutine(w->frames(3));
  ASSERT_EQ(w->log.size(), 1u) << "the body runs at once up to its first wait";
  rt.tick(0.02f);
  rt.tick(0.02f);
  rt.tick(0.02f);
  EXPECT_EQ(w->log, (std::vector<std::string>{"frame 1", "frame 2", "frame 3", "done"}));
  EXPECT_EQ(rt.routines().count(), 0u);
}

TEST_F(Routines, GameSecondsSlowWithTheTimeScaleRealSecondsDoNot) {
  rt.clock().setTimeScale(0.01f);
  w->startRoutine(w->game(0.5));
  w->startRoutine(w->real(0.5));
  for (int i = 0; i < 100; ++i) rt.tick(0.01f);  // 1 s real, 0.01 s game
  ASSERT_EQ(w->log.size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the logged time out of the comparison.
  EXPECT_EQ(w->log[0].rfind("real", 0), 0u);
}

TEST_F(Routines, SeveralPerObjectAndStopOnDeactivation) {
  w->startRoutine(w->forever());
  w->startRoutine(w->forever());
  EXPECT_EQ(rt.routines().count(), 2u);
  rt.tick(0.02f);
  // Two entries come from the two starts and two more from the tick that resumed both routines.
  EXPECT_EQ(w->log.size(), 4u);
  w->object().setActive(false);
  EXPECT_EQ(rt.routines().count(), 0u);
  w->object().setActive(true);
  rt.tick(0.02f);
  EXPECT_EQ(w->log.size(), 4u) << "routines do not come back with the object";
}

TEST_F(Routines, StopWhenTheObjectIsDestroyed) {
  w->startRoutine(w->forever());
  rt.destroy(&w->object());
  rt.tick(0.02f);
  EXPECT_EQ(rt.routines().count(), 0u);
  // A further frame after the destruction would resume a routine that had been left behind.
  rt.tick(0.02f);
}

TEST_F(Routines, ZeroWaitStillResumesInALaterFrame) {
  w->startRoutine(w->game(0.0));
  EXPECT_TRUE(w->log.empty());
  rt.tick(0.02f);
  EXPECT_EQ(w->log.size(), 1u);
}

// A routine that deactivates its own object must not be destroyed while it runs.
class SelfStopper : public engine::Behaviour {
 public:
  bool after = false;
  Routine run() {
    co_await engine::nextFrame();
    object().setActive(false);
    after = true;
    co_await engine::nextFrame();
    after = false;
  }
};

TEST(RoutineSafety, DeactivatingItsOwnObjectFromInsideIsSafe) {
  Runtime rt;
  auto& s = rt.createObject("s").addComponent<SelfStopper>();
  s.startRoutine(s.run());
  rt.tick(0.02f);
  rt.tick(0.02f);
  // The flag is true only between the two waits. It shows that the body ran on past its own
  // deactivation, and that the second tick did not resume it again, which would have set it back
  // to false.
  EXPECT_TRUE(s.after);
  EXPECT_EQ(rt.routines().count(), 0u);
}

}  // namespace

namespace {

TEST_F(Routines, StopWhenTheirOwnBehaviourAloneIsDestroyed) {
  w->startRoutine(w->forever());
  rt.destroy(w);
  rt.tick(0.02f);
  EXPECT_EQ(rt.routines().count(), 0u) << "a routine must not outlive the behaviour it runs in";
  rt.tick(0.02f);
}

}  // namespace

namespace {

class Instant : public engine::Behaviour {
 public:
  int ran = 0;
  Routine none() {
    ++ran;
    // This keyword alone makes the function a coroutine, one that finishes without ever waiting.
    co_return;
  }
};

TEST(RoutineSafety, ARoutineThatEndsAtOnceIsCleanedUpAndGivesNoId) {
  Runtime rt;
  auto& b = rt.createObject("b").addComponent<Instant>();
  EXPECT_EQ(b.startRoutine(b.none()), 0u);
  EXPECT_EQ(b.ran, 1);
  EXPECT_EQ(rt.routines().count(), 0u);
}

}  // namespace
