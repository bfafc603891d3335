// The scripted moments of a level: the intro cameras, the timed events and
// the animator state that fires one pair of events per pass.

#include "game/gameplay/level_sequencers.h"

#include "engine/anim/animator.h"
#include "game/gameplay/animator_state_handler.h"
#include "spine_fixture.h"
#include "tests/case_names.h"

using spine_test::kFrame;
using spine_test::Spine;

namespace {

// Counts how often its object is switched on and off.
class Switches : public engine::Behaviour {
 public:
  // Includes the switching on when the object first comes alive, so tests compare it with a count
  // taken earlier and not with zero.
  int enables = 0;
  int disables = 0;
  void onEnable() override { ++enables; }
  void onDisable() override { ++disables; }
};

// ---- intro cameras ---------------------------------------------------------

struct Intro : Spine {
  engine::SceneObject& vehicleCamera = make("VehicleCamera");
  // Has to come after vehicleCamera, since members are initialised in the order they are declared
  // and this one is added to that object.
  Switches& driving = vehicleCamera.addComponent<Switches>();
  std::vector<engine::SceneObject*> cameras;
  LevelAnimationController& intro = make("Intro").addComponent<LevelAnimationController>();

  // Entries with these times, their cameras left on in the scene; runs the first frame.
  void build(const std::vector<float>& times) {
    intro.vehicleCamera = &vehicleCamera;
    for (std::size_t i = 0; i < times.size(); ++i) {
      cameras.push_back(&make("IntroCamera" + std::to_string(i)));
      intro.camerasManagement.push_back({cameras.back(), times[i]});
    }
    // The first frame switches the intro cameras off, so a test begins with the driving camera
    // alone.
    rt.tick(kFrame);
  }
  // Which camera shows: "driving", "intro <i>", "none", or several joined by ", ".
  std::string showing() const {
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    if (vehicleCamera.activeSelf()) add("driving");
    for (std::size_t i = 0; i < cameras.size(); ++i)
      if (cameras[i]->activeSelf()) add("intro " + std::to_string(i));
    return out.empty() ? "none" : out;
  }
};

struct FiveCase {
  const char* name;
  std::vector<float> times;
};
void PrintTo(const FiveCase& c, std::ostream* os) { *os << c.name; }

struct FiveCameras : Intro, ::testing::WithParamInterface<FiveCase> {};

// Each scheduled time advances the intro by one step. With the times 0, 2, 4, 6 and 8, the step at
// 0 s shows camera 1, the steps at 2 and 4 s show cameras 2 and 3, the step at 6 s gives the view
// back and the one at 8 s changes nothing.
TEST_P(FiveCameras, ShowTheMiddleCamerasInTurnAndGiveTheViewBackAtTheFourthTime) {
  build(GetParam().times);
  EXPECT_EQ(showing(), "driving") << "the intro cameras are off from the first frame";
  intro.startAnimation();
  struct Moment {
    double at;  // game seconds after startAnimation
    const char* shown;
  };
  // The samples lie 0.1 s before and after the switches at 2, 4 and 6 s, so a switch that comes
  // early or late is caught.
  const Moment moments[] = {{0.5, "intro 1"}, {1.9, "intro 1"}, {2.1, "intro 2"},
                            {3.9, "intro 2"}, {4.1, "intro 3"}, {5.9, "intro 3"},
                            {6.1, "driving"}, {8.1, "driving"}, {12.0, "driving"}};
  const double from = rt.clock().gameTime();
  bool firstOrLastShown = false;
  for (const Moment& m : moments) {
    // The start time is taken once, so the moments are counted from startAnimation() and small
    // overshoots do not add up.
    while (rt.clock().gameTime() - from < m.at) {
      rt.tick(kFrame);
      // Looked at in every frame, because a camera that flashed up between two moments would not
      // show in the samples.
      firstOrLastShown = firstOrLastShown || cameras[0]->activeSelf() || cameras[4]->activeSelf();
    }
    EXPECT_EQ(showing(), m.shown) << "at " << m.at << " s";
  }
  EXPECT_FALSE(firstOrLastShown) << "entry 0 only marks the start, the last entry only closes the list";
  EXPECT_EQ(intro.currentCameraId, 3);
}

// Both cases hold the same five times, so they must look alike. In the shuffled list entry 1 has
// the time 0, but the step at 0 s is still the first step and shows camera 1.
INSTANTIATE_TEST_SUITE_P(Intros, FiveCameras,
                         ::testing::Values(FiveCase{"InOrder", {0.f, 2.f, 4.f, 6.f, 8.f}},
                                           // Each call advances one step, whichever entry scheduled it.
                                           FiveCase{"TimesShuffled", {6.f, 0.f, 8.f, 2.f, 4.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With two entries there is no middle camera to show, so each step only switches the driving
// camera off and on again, once at 0 s and once at 3 s.
TEST_F(Intro, TwoEntriesSwitchTheDrivingCameraOffAndStraightBackOnTwice) {
  build({0.f, 3.f});
  intro.startAnimation();
  // The step due at 0 s has not run yet when startAnimation() returns, so this count lies before
  // the first toggle.
  const int enablesBefore = driving.enables;
  run(1.0);
  EXPECT_EQ(driving.disables, 1);
  EXPECT_EQ(driving.enables, enablesBefore + 1);
  EXPECT_EQ(showing(), "driving");
  run(3.0);
  EXPECT_EQ(driving.disables, 2);
  EXPECT_EQ(driving.enables, enablesBefore + 2);
  EXPECT_EQ(showing(), "driving") << "no intro camera is ever shown";
}

TEST_F(Intro, FinishingItGivesTheViewBackAtOnceAndDropsTheSwitchesStillToCome) {
  // The towing cutscene's list: its own last switch (5 s) would come after the cutscene ends.
  build({0.f, 2.f, 5.f, 6.f});
  intro.startAnimation();
  // At 3 s the steps at 0 and 2 s have run and camera 2 shows, while those at 5 and 6 s are still
  // waiting.
  run(3.0);
  ASSERT_EQ(showing(), "intro 2");
  intro.finishAnimation();
  EXPECT_EQ(showing(), "driving") << "the view must come back in the frame the cutscene ends";
  const int enables = driving.enables;
  // Runs to 8 s after the start, past both of the waiting steps. The enable count is needed
  // because a switch off and straight on again would leave the same camera showing.
  run(5.0);
  EXPECT_EQ(showing(), "driving");
  EXPECT_EQ(driving.enables, enables) << "a dropped switch toggled the driving camera again";
}

TEST_F(Intro, ASingleEntryLeavesTheDrivingCameraOn) {
  build({1.f});
  intro.startAnimation();
  run(3.0);
  EXPECT_EQ(driving.disables, 0) << "the one-entry list would never give the view back";
  EXPECT_EQ(showing(), "driving");
}

// ---- timed events ------------------------------------------------------------

struct TimedCase {
  float timeScale;
  // The last entry also sets how long the test runs, so the times must be in rising order.
  std::vector<double> realTimes;  // seconds after the first frame at which the events fire
};
void PrintTo(const TimedCase& c, std::ostream* os) { *os << "time scale " << c.timeScale; }

struct TimedEvents : Spine, ::testing::WithParamInterface<TimedCase> {};

// The waits of 1, 1 and 3 s add up, so the events fire at 1, 2 and 5 s of game time. At half speed
// the same moments come after 2, 4 and 10 real seconds.
TEST_P(TimedEvents, EachWaitCountsFromThePreviousEventOnGameTime) {
  TimedObjectHandler& handler = make("Timeline").addComponent<TimedObjectHandler>();
  std::vector<double> firedAt;
  for (float wait : {1.f, 1.f, 3.f}) {
    ObjectsWithTime entry;
    entry.time = wait;
    entry.timedEvent.addListener([&] { firedAt.push_back(rt.clock().realTime()); });
    handler.objectsWithTime.push_back(std::move(entry));
  }
  // Set before the first frame, so that the first wait already runs at this scale.
  rt.clock().setTimeScale(GetParam().timeScale);
  rt.tick(kFrame);
  const double start = rt.clock().realTime();
  // The extra second would let a repeated event fire and change the count checked below.
  run(GetParam().realTimes.back() + 1.0);
  ASSERT_EQ(firedAt.size(), GetParam().realTimes.size());
  for (std::size_t i = 0; i < firedAt.size(); ++i)
    EXPECT_NEAR(firedAt[i] - start, GetParam().realTimes[i], 2.5 * kFrame) << "event " << i;
}

INSTANTIATE_TEST_SUITE_P(Scales, TimedEvents,
                         ::testing::Values(TimedCase{1.f, {1.0, 2.0, 5.0}},
                                           TimedCase{0.5f, {2.0, 4.0, 10.0}}),
                         [](const auto& info) { return case_names::join("scale", info.param.timeScale); });

// ---- the animator state handler ------------------------------------------------

// Writes down the notes its bound events hand it.
class EventLog : public engine::Behaviour {
 public:
  std::vector<std::string> notes;
  void Note(std::string what) { notes.push_back(std::move(what)); }
  // Makes Note callable by name, which is how the "call" entries in the crane's scene text reach
  // it.
  static void describe(engine::FieldTable<EventLog>& t) { t.op("Note", &EventLog::Note); }
};

// A crane whose "Swing" state lasts a second and plays again until "move" lets it go on to "Done".
std::string craneScene(int pairs) {
  auto note = [](const std::string& text) {
    // The text goes into the JSON as it is, so it must not contain quotes or backslashes.
    return R"([{"target": "Log", "component": "EventLog", "call": "Note", "arg": ")" + text + R"("}])";
  };
  std::string events;
  // No pairs give an empty event list, which is still valid JSON and is used by the case of 0
  // pairs.
  for (int i = 0; i < pairs; ++i)
    events += std::string(i ? ", " : "") + R"({"onStateEnterEvents": )" + note("enter " + std::to_string(i)) +
              R"(, "onStateExitEvents": )" + note("exit " + std::to_string(i)) + "}";
  // Both transitions out of Swing are due when the clip ends. The one to Done is listed first and
  // has to win once "move" is true; until then the one without a condition starts another pass.
  return R"({"objects": [
    {"name": "Log", "components": [{"type": "EventLog"}]},
    {"name": "Crane", "components": [
      {"type": "Animator", "parameters": [{"name": "move", "type": "Bool"}],
       "states": [
         {"name": "Swing", "length": 1, "behaviours": ["AnimatorStateHandler"],
          "transitions": [{"to": "Done", "afterClipEnds": true, "conditions": [{"parameter": "move", "value": true}]},
                          {"to": "Swing", "afterClipEnds": true}]},
         {"name": "Done"}]},
      {"type": "AnimatorStateHandler", "animatorEvents": [)" +
         events + R"(]}]}]})";
}

struct Crane : Spine {
  engine::Animator* animator = nullptr;
  AnimatorStateHandler* handler = nullptr;
  EventLog* log = nullptr;

  // Registered before build(), because the scene text names EventLog as a component type and can
  // only be built once that name is known.
  Crane() { registry.addBehaviour<EventLog>("EventLog"); }
  void build(int pairs) {
    std::vector<engine::ContentError> errors;
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    library.buildSceneFromText(&rt, "scenes/Crane.json", craneScene(pairs), roots, errors);
    ASSERT_TRUE(errors.empty()) << errors.front().format();
    // The objects have to be adopted before findByPath() can find them in the running scene.
    rt.adopt(roots);
    animator = rt.findByPath("Crane")->getComponent<engine::Animator>();
    handler = rt.findByPath("Crane")->getComponent<AnimatorStateHandler>();
    log = rt.findByPath("Log")->getComponent<EventLog>();
    ASSERT_TRUE(animator && handler && log);
  }
  std::vector<std::string> notes() const { return log->notes; }
};

// Each pass through Swing fires one pair, on entry and on exit. The third entry also sets "move",
// so the pass from 2 to 3 s is the last one and the crane goes on to Done.
TEST_F(Crane, ThreePairsFireInTurnAndTheThirdEntrySetsMove) {
  build(3);
  EXPECT_EQ(handler->moveParameter, "move");
  struct Moment {
    double at;  // seconds after the first frame
    std::vector<std::string> notes;
    bool move;
    const char* state;
  };
  // The first moment is checked right after the first frame, which already enters Swing. The
  // others lie half a second or more away from the state changes at 1, 2 and 3 s.
  const std::vector<Moment> moments = {
      {0.0, {"enter 0"}, false, "Swing"},
      {1.5, {"enter 0", "exit 0", "enter 1"}, false, "Swing"},
      {2.5, {"enter 0", "exit 0", "enter 1", "exit 1", "enter 2"}, true, "Swing"},
      {3.5, {"enter 0", "exit 0", "enter 1", "exit 1", "enter 2", "exit 2"}, true, "Done"},
      {6.0, {"enter 0", "exit 0", "enter 1", "exit 1", "enter 2", "exit 2"}, true, "Done"}};
  rt.tick(kFrame);
  const double from = rt.clock().gameTime();
  for (const Moment& m : moments) {
    while (rt.clock().gameTime() - from < m.at) rt.tick(kFrame);
    EXPECT_EQ(notes(), m.notes) << "at " << m.at << " s";
    EXPECT_EQ(animator->getBool("move"), m.move) << "at " << m.at << " s";
    EXPECT_EQ(animator->currentStateName(), m.state) << "at " << m.at << " s";
  }
  EXPECT_EQ(handler->currentLoopCount, 3);

  // A fourth pass: the animator is sent back by hand.
  animator->setBool("move", false);
  // Clearing "move" first shows that this entry sets it again, although all three pairs are used
  // up. Without that the animator would repeat Swing forever.
  animator->play("Swing");
  EXPECT_TRUE(animator->getBool("move")) << "the entry asks to move on again";
  animator->play("Done");
  EXPECT_EQ(notes().size(), 6u) << "nothing fires beyond the last pair";
  EXPECT_EQ(handler->currentLoopCount, 3) << "the count stops";
}

struct PairCount : Crane, ::testing::WithParamInterface<int> {};

TEST_P(PairCount, TheAnimatorMovesOnAfterOnePassPerPair) {
  const int pairs = GetParam();
  build(pairs);
  rt.tick(kFrame);
  const double from = rt.clock().gameTime();
  double moveSetAt = -1.0;
  // The limit of 10 s ends the loop if "move" is never set; the longest case needs about 3 s.
  while (!animator->isInState("Done") && rt.clock().gameTime() - from < 10.0) {
    // Only the first frame with "move" set is kept; -1 means that it has not been seen yet.
    if (moveSetAt < 0.0 && animator->getBool("move")) moveSetAt = rt.clock().gameTime() - from;
    rt.tick(kFrame);
  }
  // Without pairs the state still plays once, and "move" is set on that first entry, at about 0 s.
  // With 3 pairs it is set at about 2 s and Done follows at about 3 s.
  const int passes = std::max(pairs, 1);
  EXPECT_NEAR(rt.clock().gameTime() - from, passes, 2 * kFrame);
  EXPECT_NEAR(moveSetAt, passes - 1, 2 * kFrame) << "set on the entry of the last pass";
  std::vector<std::string> expected;
  for (int i = 0; i < pairs; ++i)
    expected.insert(expected.end(), {"enter " + std::to_string(i), "exit " + std::to_string(i)});
  EXPECT_EQ(notes(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairCount, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return case_names::join("pairs", info.param); });

}  // namespace
