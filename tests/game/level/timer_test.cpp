/*
 * Runs a countdown timer in a bare engine runtime and checks its text, its hurry warning, its loss
 * callback and its log lines. A test sets the timer up through the shared fixture, starts it and
 * usually advances real time in small equal frames, then reads the results back from the same
 * objects. The text, the warning and the callback are connected before the first frame, because
 * the timer already touches the warning there. Steps follow the runtime's scaled clock, so
 * changing the time scale slows or stops the countdown.
 */
#include "game/gameplay/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/log/log_output.h"

namespace {

constexpr const char* kTimeUp = "Time's Up . . . . .. . . . .  .";
// An eighth is exact in binary, so eight frames add up to 1 s without drift and a step cannot slip
// to the frame before or after.
constexpr float kFrame = 0.125f;  // seconds of real time per frame; steps land exactly on frames

// A gameplay HUD with the timer text and the hurry warning, and a countdown
// whose lost levels are counted.
struct Countdown : ::testing::Test {
  // The runtime is declared first because the references below are made from it as the fixture is
  // built, and the HUD comes before the two objects that take it as parent.
  engine::Runtime rt;
  engine::LogCapture logs;
  engine::SceneObject& hud = rt.createObject("HUD");
  engine::Text& text = rt.createObject("TimerText", &hud).addComponent<engine::Text>();
  engine::SceneObject& hurry = rt.createObject("HurryText", &hud);
  Timer& timer = rt.createObject("Timer").addComponent<Timer>();
  int losses = 0;

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    timer.TimerText = &text;
    timer.HurryText = &hurry;
    timer.onTimeUp = [this] { ++losses; };
  }
  void TearDown() override {
    // The callback captures the fixture, so it is dropped before the fixture's members are
    // destroyed.
    timer.onTimeUp = nullptr;
    engine::LogOutput::setEcho(true);
  }
  // Runs whole frames covering `seconds` of real time.
  void run(double seconds) {
    // Rounds to whole frames: 1.0 s is 8 frames and 1.0 - kFrame is 7, which lets a test stop one
    // frame short of a step.
    for (long n = std::lround(seconds / kFrame); n > 0; --n) rt.tick(kFrame);
  }
  const std::string& shown() const { return text.text; }
  // Works out the expected text apart from the timer. Minutes do not wrap at 60, so use it below
  // one hour only: 3661 gives 61:01 here, while the timer shows 01:01.
  static std::string mmss(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
  }
};

TEST_F(Countdown, ASixtySecondLevelShowsEverySecondAndIsLostOnTheStepThatReachesZero) {
  // Creating the component is enough to make it the shared instance; no frame has run yet.
  EXPECT_EQ(Timer::Instance.get(), &timer);
  timer.StartTimer(60.f);
  EXPECT_EQ(shown(), "01:00");
  for (int left = 59; left >= 0; --left) {
    run(1.0);
    ASSERT_EQ(shown(), mmss(left)) << "one step per second of game time";
    ASSERT_EQ(timer.formatedTime, mmss(left));
    ASSERT_EQ(losses, left == 0 ? 1 : 0) << "at " << mmss(left);
  }
  run(5.0);
  EXPECT_EQ(losses, 1) << "no steps after the end";
  EXPECT_EQ(logs.count(kTimeUp), 1);
}

// The number of steps is the smallest count, at least one, that brings the start to zero or below:
// 30.5 s in steps of 1 s takes 31, and a start of 0 still takes one.
struct EndCase {
  float start;     // seconds
  float interval;  // seconds per step
  int steps;       // steps until the loss
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.start << " s in steps of " << c.interval << " s";
}

// Takes the parameter through WithParamInterface because Countdown already derives from Test, and
// TestWithParam would bring in a second Test base.
class CountdownEnd : public Countdown, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CountdownEnd, EndsOnTheFirstStepAtOrBelowZero) {
  const EndCase c = GetParam();
  timer.Interval = c.interval;
  timer.StartTimer(c.start);
  const double end = c.steps * c.interval;
  // For 5 s in steps of 2 s the end is at 6 s: 47 frames run without a loss, and the 48th brings
  // it.
  run(end - kFrame);
  EXPECT_EQ(losses, 0) << "one frame before step " << c.steps;
  run(kFrame);
  EXPECT_EQ(losses, 1);
  EXPECT_EQ(shown(), "00:00");
  // Time for three more steps, which would add losses if the schedule were still alive.
  run(3.0 * c.interval);
  EXPECT_EQ(losses, 1);
  EXPECT_TRUE(timer.isRunning) << "the end cancels the steps but leaves the running flag";
}

// Case names such as "From30_5sEvery1s".
std::string endCaseName(const ::testing::TestParamInfo<EndCase>& info) {
  auto text = [](float v) {
    // 30.5 becomes "30.500000", then "30.5", then "30_5". The point stops the stripping, so
    // "0.000000" ends as "0" and not as nothing. GoogleTest names cannot hold a point.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    std::replace(s.begin(), s.end(), '.', '_');
    return s;
  };
  return "From" + text(info.param.start) + "sEvery" + text(info.param.interval) + "s";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountdownEnd,
    ::testing::Values(EndCase{30.5f, 1.f, 31},  // 00:00 shows at 0.5 left, one more step ends it
                      EndCase{1.f, 1.f, 1}, EndCase{0.f, 1.f, 1}, EndCase{5.f, 2.f, 3},  // 3, 1, -1
                      EndCase{2.f, 0.5f, 4}),
    endCaseName);

TEST_F(Countdown, HurryWarningShowsFromTenSecondsLeftUntilOneSecondLeft) {
  hurry.setActive(true);  // as left in the scene
  run(6.0);               // past the hold-back of a freshly started timer object
  EXPECT_FALSE(hurry.activeSelf()) << "the timer hides the warning on its first frame";
  timer.StartTimer(20.f);
  for (int left = 19; left >= 0; --left) {
    run(1.0);
    // The warning is on from 10 down to 2 seconds left, and the step that reaches 1 takes it off
    // again.
    ASSERT_EQ(hurry.activeSelf(), left > 1 && left <= 10) << "at " << shown();
  }
  EXPECT_EQ(logs.count("Hide HurryTrue"), 1);
}

TEST_F(Countdown, AShortLevelHoldsTheWarningBackForFiveSecondsAfterTheTimerStarted) {
  timer.StartTimer(8.f);  // in the timer's first frame, as the game controller does
  std::vector<bool> seen;
  for (int step = 0; step < 8; ++step) {
    // The steps leave 7, 6, 5, 4 and 3 while the warning is held back, and the one exactly at 5 s
    // is still held. It shows only at 2 left, because 1 already hides it.
    run(1.0);
    seen.push_back(hurry.activeSelf());
  }
  // Left:                          7      6      5      4      3      2     1      0
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false, false, true, false, false}));
}

TEST_F(Countdown, HoursAndMinutesFormsOfTheRemainingTime) {
  struct Case {
    float start;
    bool withHours;
    const char* text;
  };
  const Case cases[] = {
      {3661.f, false, "01:01"},     // the hours are not shown in the short form
      {3661.f, true, "01:01:01"},   //
      {90061.f, true, "01:01:01"},  // a whole day is not shown either
      {59.9996f, false, "01:00"},   // rounded to the nearest millisecond first
      {59.999f, false, "00:59"},    // then the seconds are truncated
      {0.4f, false, "00:00"},       //
      {-3.f, false, "00:00"},       // time past zero shows as zero
      {599.f, true, "00:09:59"},
  };
  for (const Case& c : cases) {
    timer.isCheckPointFormat = c.withHours;
    // Starting writes the text at once, so no frame has to run, and each start replaces the one
    // before.
    timer.StartTimer(c.start);
    EXPECT_EQ(shown(), c.text) << c.start << (c.withHours ? " with hours" : "");
  }
}

TEST_F(Countdown, StartingAgainReplacesTheScheduleAndItsPhase) {
  timer.StartTimer(60.f);
  run(0.5);
  timer.StartTimer(30.f);
  EXPECT_EQ(shown(), "00:30");
  // This is 1.375 s after the first start, past its step at 1 s, while the restarted schedule is
  // due at 1.5 s.
  run(1.0 - kFrame);
  EXPECT_EQ(shown(), "00:30") << "the first schedule's step at 1 s is gone";
  run(kFrame);
  EXPECT_EQ(shown(), "00:29") << "first step one interval after the restart";
  run(1.0);
  EXPECT_EQ(shown(), "00:28") << "one step per interval, not two";
}

TEST_F(Countdown, PauseKeepsTheRemainingTimeAndResumeStepsOneIntervalLater) {
  timer.StartTimer(60.f);
  // Two steps have run and half an interval has passed. Pausing drops that half, so after resuming
  // the next step takes a full second, not 0.5 s.
  run(2.5);
  timer.PauseTimer();
  timer.StopTimer();  // stopping a stopped timer does nothing
  run(10.0);
  EXPECT_EQ(shown(), "00:58");
  EXPECT_FLOAT_EQ(timer.CurrentTime, 58.f);
  timer.ResumeTimer();
  timer.ResumeTimer();  // resuming a running timer does not add a schedule
  run(1.0 - kFrame);
  EXPECT_EQ(shown(), "00:58");
  run(kFrame);
  EXPECT_EQ(shown(), "00:57");
  run(1.0);
  EXPECT_EQ(shown(), "00:56");
}

TEST_F(Countdown, RunsOnGameTime) {
  rt.clock().setTimeScale(0.01f);  // a dialog holds the game
  timer.StartTimer(60.f);
  run(99.0);
  EXPECT_EQ(shown(), "01:00") << "99 s of real time are 0.99 s of game time";
  // Brings game time to 1.01 s, clear of the exact boundary, since the scaled frames are not exact
  // in binary.
  run(2.0);
  EXPECT_EQ(shown(), "00:59");
  rt.clock().setTimeScale(0.f);
  run(1000.0);
  EXPECT_EQ(shown(), "00:59") << "a stopped game stops the countdown";
}

TEST_F(Countdown, AfterTheEndResumeDoesNothingButStartPlaysAgain) {
  // Differs from the started time to show that StartTimer counts from its argument, while
  // ResetTimer goes back to MaxTime.
  timer.MaxTime = 45.f;
  timer.StartTimer(2.f);
  run(2.0);
  ASSERT_EQ(losses, 1);
  timer.ResumeTimer();
  run(3.0);
  EXPECT_FLOAT_EQ(timer.CurrentTime, 0.f) << "the running flag stayed set, so resume schedules nothing";
  timer.ResetTimer();
  EXPECT_FLOAT_EQ(timer.CurrentTime, 45.f);
  EXPECT_EQ(shown(), "00:00") << "reset leaves the text";
  run(3.0);
  EXPECT_FLOAT_EQ(timer.CurrentTime, 45.f) << "reset schedules nothing";
  timer.StartTimer(2.f);
  run(1.0);
  EXPECT_EQ(shown(), "00:01");
  run(1.0);
  EXPECT_EQ(losses, 2);
}

TEST_F(Countdown, AnIntervalOfZeroCountsInWholeSecondsInsteadOfHanging) {
  // Steps of zero length would never move the time on, so the timer falls back to one second, 2
  // then 1 then 0, and logs it.
  timer.Interval = 0.f;
  timer.StartTimer(2.f);
  run(1.0);
  EXPECT_EQ(shown(), "00:01");
  run(1.0);
  EXPECT_EQ(losses, 1);
  EXPECT_TRUE(logs.contains("cannot count down"));
}

TEST_F(Countdown, MissingContentIsReportedOnEveryStepAndCountingGoesOn) {
  timer.TimerText = nullptr;
  timer.HurryText = nullptr;
  timer.onTimeUp = nullptr;
  // Gets past the five-second hold-back. Without it the warning could not rise at 2 seconds left,
  // and there would be nothing to hide at 1.
  run(6.0);
  timer.StartTimer(3.f);
  run(3.0);
  int missing = 0;
  for (const engine::LogEntry& e : logs.entries())
    if (e.text == "Timer Text Missing!!!" && e.type == engine::LogType::Error) ++missing;
  EXPECT_EQ(missing, 4) << "once at the start and once per step";
  EXPECT_EQ(timer.formatedTime, "00:00");
  EXPECT_EQ(logs.count("Hide HurryTrue"), 1) << "the warning state still rises and falls without its object";
  EXPECT_EQ(logs.count(kTimeUp), 1);
  EXPECT_TRUE(logs.contains("no GameController runs to lose the level"));
}

}  // namespace
