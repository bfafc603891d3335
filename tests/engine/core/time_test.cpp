/*
 * Checks the clock, the fixed physics step and the calls that behaviours schedule by name. Each
 * tick takes real seconds, which the time scale turns into game seconds; physics steps and timed
 * calls follow the game seconds. The tests feed in many small frames and then compare counts and
 * recorded times.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "tests/case_names.h"

using engine::Runtime;
using test::Probe;

namespace {

struct ScaleCase {
  float scale;
  double expectedGame;  // game seconds after 10 real seconds
  int expectedSteps;    // physics steps in those 10 seconds
};

class TimeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScale, SlowsGameTimeFrameTimeAndPhysicsButNotRealTime) {
  Runtime rt;
  auto& p = rt.createObject("p").addComponent<Probe>();
  rt.clock().setTimeScale(GetParam().scale);
  // At scale 0.01 the 10 real seconds become 0.1 game seconds, which hold 5 physics steps of 0.02
  // s. At scale 0 no game time passes and no step runs.
  for (int i = 0; i < 500; ++i) rt.tick(0.02f);  // 10 s real
  EXPECT_NEAR(rt.clock().realTime(), 10.0, 1e-6);
  EXPECT_NEAR(rt.clock().gameTime(), GetParam().expectedGame, 1e-4);
  EXPECT_NEAR(rt.clock().frameDeltaTime(), 0.02f * GetParam().scale, 1e-7);
  EXPECT_FLOAT_EQ(rt.clock().realDeltaTime(), 0.02f);
  EXPECT_EQ(p.steps, GetParam().expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScale,
                         ::testing::Values(ScaleCase{1.f, 10.0, 500}, ScaleCase{0.01f, 0.1, 5},
                                           ScaleCase{0.f, 0.0, 0}),
                         [](const auto& info) { return case_names::join("scale", info.param.scale); });

TEST(Clock, FixedStepIsTwoHundredthsOfGameTime) {
  Runtime rt;
  auto& p = rt.createObject("p").addComponent<Probe>();
  // A frame of 1/60 s is shorter than the 0.02 s step, so some frames run no step and the
  // remainder has to carry over to reach 50.
  for (int i = 0; i < 60; ++i) rt.tick(1.f / 60.f);  // one second in small frames
  EXPECT_EQ(p.steps, 50);
}

struct TimedCallsTest : ::testing::Test {
  Runtime rt;
  Probe* p = &rt.createObject("owner").addComponent<Probe>();
  std::vector<double> at;
  void run(double seconds, float dt = 0.01f) {
    // Adding 0.5 before the cut rounds to the nearest number of ticks, so a quotient just below 35
    // still gives 35.
    for (int i = 0, n = static_cast<int>(seconds / dt + 0.5); i < n; ++i) rt.tick(dt);
  }
  std::function<void()> record() {
    return [this] { at.push_back(rt.clock().gameTime()); };
  }
};

TEST_F(TimedCallsTest, OnceAfterADelay) {
  p->callLater("once", 0.5f, record());
  run(2.0);
  ASSERT_EQ(at.size(), 1u);
  // Calls run on frame boundaries, so the tolerance is slightly more than one tick of 0.01 s.
  EXPECT_NEAR(at[0], 0.5, 0.011);
}

TEST_F(TimedCallsTest, RepeatingFirstAfterDelayThenEveryInterval) {
  p->callRepeating("tick", 1.0f, 0.5f, record());
  run(2.05);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 1.0, 0.011);
  EXPECT_NEAR(at[1], 1.5, 0.011);
  EXPECT_NEAR(at[2], 2.0, 0.011);
}

TEST_F(TimedCallsTest, CancelByNameLeavesOtherNames) {
  int other = 0;
  p->callRepeating("tick", 0.1f, 0.1f, record());
  p->callLater("other", 0.5f, [&] { ++other; });
  run(0.35);
  p->cancelCalls("tick");
  EXPECT_FALSE(p->isCallPending("tick"));
  EXPECT_TRUE(p->isCallPending("other"));
  std::size_t n = at.size();
  // This runs on to 1.35 s, past the 0.5 s at which the other call is due.
  run(1.0);
  EXPECT_EQ(at.size(), n);
  EXPECT_EQ(other, 1);
}

TEST_F(TimedCallsTest, CancelThenRescheduleLeavesOneSchedule) {
  for (int i = 0; i < 3; ++i) {
    p->cancelCalls("tick");
    p->callRepeating("tick", 1.0f, 1.0f, record());
  }
  run(3.05);
  // Calls at 1, 2 and 3 s. Three schedules left side by side would have made nine.
  EXPECT_EQ(at.size(), 3u);
}

TEST_F(TimedCallsTest, RunOnGameTimeAndStopAtScaleZero) {
  p->callLater("once", 0.5f, record());
  rt.clock().setTimeScale(0.f);
  run(5.0);
  EXPECT_TRUE(at.empty());
  rt.clock().setTimeScale(1.f);
  run(0.6);
  EXPECT_EQ(at.size(), 1u);
}

TEST_F(TimedCallsTest, CallsByOperationNameAndEndWithTheirOwner) {
  engine::Registry registry;
  test::registerProbe(registry);
  // The cast holds because registerProbe registers the Probe type under this name.
  auto& named = *static_cast<Probe*>(&rt.createObject("n").addComponent(registry.create("Probe")));
  named.callLater("Hit", 0.2f);
  run(0.3);
  EXPECT_EQ(named.hits, 1);
  // Still pending when its owner is destroyed on the next line, so the final size of 0 shows that
  // the call was dropped with the owner.
  named.callLater("Hit", 0.2f);
  rt.destroy(&named.object());
  run(0.5);
  EXPECT_EQ(rt.timedCalls().size(), 0u);
}

}  // namespace
