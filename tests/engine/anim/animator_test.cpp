/*
 * Builds an animator from scene text, steps a runtime frame by frame and checks the state it is
 * in, what its clips do to child objects and what the listed behaviours hear. The Gate fixture
 * loads the text and advances time; the recorders in the scene write to one shared list, emptied
 * before each test. The first state is entered at the first tick and not at loading, so many tests
 * tick once before they set a parameter. One table pairs parameter changes with the state they
 * lead to, another damages the same scene text in one place and expects one load error.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log.h"

using engine::Animator;

namespace {

// The recorders are created by the content library, out of a test's reach, so they share this
// list. It outlives each test in the process, which is why SetUp clears it.
std::vector<std::string>& heard() {
  static std::vector<std::string> h;
  return h;
}

// A state behaviour that writes down what it hears, with the state the animator reports at that moment.
class Recorder : public engine::Behaviour, public engine::StateBehaviour {
 public:
  // Tells the two recorders of the scene apart in the list: "gate" on the animator's own object,
  // "door" on the child.
  std::string label = "r";
  bool readyOnEnter = false;  // sets "ready" from its entry callback
  void onStateEnter(Animator& a) override {
    // The name is asked for during the callback, so the line also proves that the animator already
    // reports the new state on entry.
    heard().push_back(label + " enter " + std::string(a.currentStateName()));
    // Changes a parameter while the animator is still inside its own state change, a case it must
    // cope with.
    if (readyOnEnter) a.setBool("ready", true);
  }
  void onStateExit(Animator& a) override {
    // On exit the animator must still report the state being left.
    heard().push_back(label + " exit " + std::string(a.currentStateName()));
  }
  // Makes the fields settable from scene text under these names; the labels in the gate's scene
  // arrive this way.
  static void describe(engine::FieldTable<Recorder>& t) {
    t.field("label", &Recorder::label).field("readyOnEnter", &Recorder::readyOnEnter);
  }
};

// A gate: Idle loops a sway; "open" plays Opening once (the door turns to 90 degrees and its light
// comes on a quarter second in), then Open; "ready" leads from Idle to Waiting, a 0.4 s loop that goes
// back to Idle at the end of a cycle once "hold" is off.
const char* kGate = R"({"objects": [{
  "name": "Gate",
  "components": [
    {"type": "Animator",
     "parameters": [{"name": "open", "type": "Trigger"}, {"name": "ready", "type": "Bool"},
                    {"name": "hold", "type": "Bool", "value": true}],
     "states": [
       {"name": "Idle", "loop": true, "length": 1,
        "tracks": [{"target": "Door", "property": "localPosition",
                    "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}],
        "transitions": [{"to": "Opening", "conditions": [{"parameter": "open"}]},
                        {"to": "Waiting", "conditions": [{"parameter": "ready", "value": true}]}],
        "behaviours": ["Recorder"]},
       {"name": "Opening",
        "tracks": [{"target": "Door", "property": "localEulerAngles",
                    "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 90, 0]}]},
                   {"target": "Door/Light", "property": "active", "keys": [{"time": 0.25, "value": true}]}],
        "transitions": [{"to": "Open", "afterClipEnds": true}],
        "behaviours": ["Recorder", {"object": "Door", "component": "Recorder"}]},
       {"name": "Open", "behaviours": [{"object": "Door"}]},
       {"name": "Waiting", "loop": true, "length": 0.4,
        "transitions": [{"to": "Idle", "afterClipEnds": true, "conditions": [{"parameter": "hold", "value": false}]}]}
     ]},
    {"type": "Recorder", "label": "gate"}],
  "children": [{"name": "Door", "components": [{"type": "Recorder", "label": "door"}],
                "children": [{"name": "Light", "active": false}]}]
}]})";

constexpr float kStep = 0.02f;  // seconds per frame

struct Gate : ::testing::Test {
  void SetUp() override {
    engine::Log::setEcho(false);
    // Each test has a registry of its own, so each registers the types it loads.
    engine::registerAnimTypes(registry);
    // The name must match the one the scene text uses, both as a component type and in the lists
    // of behaviours.
    registry.addBehaviour<Recorder>("Recorder");
    heard().clear();
  }

  engine::Runtime rt{context};
  engine::Registry registry;
  engine::Context context;
  // Scene text is handed over as a string, so the folder need not exist.
  engine::ContentLibrary library{"/nonexistent", registry};
  Animator* animator = nullptr;
  engine::SceneObject* door = nullptr;

  // Builds the scene text into the runtime; returns the load errors.
  std::vector<engine::ContentError> load(const std::string& text) {
    std::vector<engine::ContentError> errors;
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    // The path is just a label for the errors; no such file is read.
    library.buildSceneFromText(&rt, "scenes/Gate.json", text, roots, errors);
    rt.adopt(roots);
    if (engine::SceneObject* gate = rt.findByPath("Gate")) {
      // Both pointers stay null if the object or component was not built. The broken-content tests
      // rely on that to see that an animator was skipped.
      animator = gate->getComponent<Animator>();
      door = gate->find("Door");
    }
    return errors;
  }
  // Fatal assertions need a function that returns void, so they stand here and not in load, which
  // returns the errors.
  void build() {
    auto errors = load(kGate);
    ASSERT_TRUE(errors.empty()) << errors.front().format();
    ASSERT_NE(animator, nullptr);
  }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest whole frame. A division that comes out as 5.9999 still
    // gives 6 frames, where plain truncation would drop one.
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) rt.tick(kStep);
  }
};

struct TransitionCase {
  const char* what;
  std::function<void(Animator&)> before;  // done once the animator has started
  float seconds;
  const char* state;
};

// Gate is already a ::testing::Test, so just the parameter interface is added; TestWithParam would
// bring in a second Test base.
struct Transitions : Gate, ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, EndInTheExpectedState) {
  build();
  // Enters Idle before the case acts, so each row starts from the same known state.
  rt.tick(kStep);
  ASSERT_EQ(animator->currentStateName(), "Idle");
  GetParam().before(*animator);
  run(GetParam().seconds);
  EXPECT_EQ(animator->currentStateName(), GetParam().state) << GetParam().what;
}

// Opening gives no length, so its clip ends with its last key at 0.5 s: 0.4 s falls short of that
// and 0.6 s is past it. In the row that waits for the clip, "hold" keeps its initial true, so
// Waiting goes on looping however many cycles end.
INSTANTIATE_TEST_SUITE_P(
    Gate, Transitions,
    ::testing::Values(TransitionCase{"nothing set: the looping state stays", [](Animator&) {}, 3.f, "Idle"},
                      TransitionCase{"a trigger moves at the next frame",
                                     [](Animator& a) { a.setTrigger("open"); }, kStep, "Opening"},
                      TransitionCase{"a once clip holds until its end",
                                     [](Animator& a) { a.setTrigger("open"); }, 0.4f, "Opening"},
                      TransitionCase{"after the clip ends the next state follows",
                                     [](Animator& a) { a.setTrigger("open"); }, 0.6f, "Open"},
                      TransitionCase{"a cleared trigger does nothing",
                                     [](Animator& a) {
                                       a.setTrigger("open");
                                       // Withdrawn before a frame has looked at it, so Idle has
                                       // nothing to act on.
                                       a.resetTrigger("open");
                                     },
                                     1.f, "Idle"},
                      TransitionCase{"a boolean moves when it equals the condition",
                                     [](Animator& a) { a.setBool("ready", true); }, kStep, "Waiting"},
                      TransitionCase{"an exit that waits for the clip also needs its condition",
                                     [](Animator& a) { a.setBool("ready", true); }, 2.f, "Waiting"},
                      TransitionCase{"the first listed transition wins",
                                     [](Animator& a) {
                                       a.setBool("ready", true);
                                       // Both of Idle's transitions are now open in the same
                                       // frame. Opening wins because it is listed first, not
                                       // because its parameter was set last.
                                       a.setTrigger("open");
                                     },
                                     kStep, "Opening"},
                      TransitionCase{"unknown parameters change nothing",
                                     [](Animator& a) {
                                       // "opn" is not declared at all, and "ready" below is
                                       // declared as a Bool, so setting it as a trigger must not
                                       // make it true.
                                       a.setBool("opn", true);
                                       a.setTrigger("ready");
                                     },
                                     1.f, "Idle"}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(Gate, TheTransitionThatFiresUsesUpItsTriggerAndOnlyThat) {
  build();
  rt.tick(kStep);
  animator->setTrigger("open");
  rt.tick(kStep);
  ASSERT_EQ(animator->currentStateName(), "Opening");
  EXPECT_FALSE(animator->isTriggerSet("open"));
  // A trigger no transition of the current state uses waits until one does.
  animator->play("Waiting");
  // Waiting has no transition on "open", so the trigger must stay set across the return to Idle.
  animator->setTrigger("open");
  animator->setBool("hold", false);
  // Waiting's 0.4 s cycle ends, Idle follows and the kept trigger opens the gate at once. That
  // leaves about 0.1 s, well short of the 0.5 s Opening lasts.
  run(0.5f);
  EXPECT_EQ(animator->currentStateName(), "Opening") << "Waiting -> Idle, then the waiting trigger opens";
}

TEST_F(Gate, ALoopingStateWaitsForTheEndOfTheCycleInWhichItsConditionComesTrue) {
  build();
  animator->setBool("ready", true);
  rt.tick(kStep);
  rt.tick(kStep);
  ASSERT_EQ(animator->currentStateName(), "Waiting");
  run(0.5f);  // 0.5 s into the 0.4 s loop: the second cycle has begun
  animator->setBool("hold", false);
  animator->setBool("ready", false);  // so that Idle, once back, stays
  // About 0.7 s into Waiting, before the second cycle ends at 0.8 s. An animator that merely asked
  // whether 0.4 s had passed would have left as soon as "hold" went off.
  run(0.2f);
  EXPECT_EQ(animator->currentStateName(), "Waiting") << "left half-way through a cycle";
  // About 0.82 s, just past the end of the second cycle.
  run(0.12f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(Gate, ClipsDriveTransformsAndTheActiveFlagOfNamedChildren) {
  build();
  engine::SceneObject* light = door->find("Light");
  rt.tick(kStep);
  run(1.5f);  // Idle loops over 1 s: half-way through its second cycle
  // The sway moves x from 0 to 1 in 1 s, so 1.5 s gives 0.5. The tolerance of 0.03 leaves room for
  // one frame of 0.02.
  EXPECT_NEAR(door->transform().localPosition().x, 0.5f, 0.03f);
  animator->setTrigger("open");
  rt.tick(kStep);
  run(0.2f);
  // 0.2 s of a 0.5 s turn to 90 degrees is 36 degrees. One frame turns the door 3.6 degrees, more
  // than the tolerance, so the frame that enters Opening must count as time zero.
  EXPECT_NEAR(door->transform().localEulerAngles().y, 36.f, 3.f);
  EXPECT_FALSE(light->activeSelf()) << "the light's key is at 0.25 s";
  run(0.1f);
  EXPECT_TRUE(light->activeSelf());
  run(0.4f);
  ASSERT_EQ(animator->currentStateName(), "Open");
  // Open has no tracks, so nothing writes to the door after Opening's last key.
  EXPECT_NEAR(door->transform().localEulerAngles().y, 90.f, 0.01f) << "the clip's last pose stays";
}

TEST_F(Gate, AnimatorsAdvanceOnGameTime) {
  build();
  rt.tick(kStep);
  animator->setTrigger("open");
  rt.clock().setTimeScale(0.01f);
  // 100 frames of 0.02 s, each scaled to 0.0002 s of game time.
  run(2.f);
  EXPECT_EQ(animator->currentStateName(), "Opening") << "2 s of real time is 0.02 s of game time";
  rt.clock().setTimeScale(1.f);
  run(0.6f);
  EXPECT_EQ(animator->currentStateName(), "Open");
}

TEST_F(Gate, StateBehavioursHearEntryAndExitInOrder) {
  build();
  rt.tick(kStep);
  animator->setTrigger("open");
  run(0.7f);
  // The old state's exits come before the new state's entries, and within a state the calls follow
  // the order of its list, gate before door. The door hears nothing of Idle, which does not list
  // it. Open names just the object, and the door's one state behaviour is found without its type.
  EXPECT_EQ(heard(), (std::vector<std::string>{"gate enter Idle", "gate exit Idle", "gate enter Opening",
                                               "door enter Opening", "gate exit Opening", "door exit Opening",
                                               "door enter Open"}));
}

TEST_F(Gate, ADisabledStateBehaviourHearsNothingAndAnEntryCallbackMayMoveTheAnimatorOn) {
  build();
  door->getComponent<Recorder>()->setEnabled(false);
  // Set before the first tick, because Idle is entered there and calls the recorder once.
  animator->object().getComponent<Recorder>()->readyOnEnter = true;
  rt.tick(kStep);  // entering Idle on the first frame sets "ready", which the same frame acts on
  EXPECT_EQ(animator->currentStateName(), "Waiting");
  // Opening lists the door's recorder, so the door would appear in the list if being disabled did
  // not silence it.
  animator->play("Opening");
  // Searching backwards from position 0 can match just at the start, so this asks whether the line
  // begins with "door".
  for (const std::string& line : heard()) EXPECT_EQ(line.rfind("door", 0), std::string::npos) << line;
}

TEST_F(Gate, PlayJumpsAtOnceAndAnUnknownStateIsRefused) {
  build();
  rt.tick(kStep);
  engine::LogCapture log;
  animator->play("Nowhere");
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_TRUE(log.contains("no state 'Nowhere'"));
  animator->play("Open");
  EXPECT_EQ(animator->currentStateName(), "Open");
  // No tick has run since play, so the new state's time must start at zero, and the entry callback
  // checked next must have run inside play itself.
  EXPECT_FLOAT_EQ(animator->stateTime(), 0.f);
  EXPECT_EQ(heard().back(), "door enter Open");
}

struct BrokenCase {
  const char* what;
  const char* from;  // text in the gate's content ...
  const char* to;    // ... replaced by this
  // A piece of the formatted error, so the path and object around it are not pinned.
  const char* error;
  bool skipped;  // a consistency fault skips the component; a field that cannot be read fails the load
};

struct BrokenAnimator : Gate, ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenAnimator, IsReportedAtLoadAndSkipped) {
  std::string text = kGate;
  std::size_t at = text.find(GetParam().from);
  // Catches a change to the gate's text that would leave a row with nothing to damage.
  ASSERT_NE(at, std::string::npos) << GetParam().from;
  // Replaces the first match and no other. The closing quote in a pattern matters: it keeps "Open"
  // from matching "Opening", which comes earlier in the text.
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  auto errors = load(text);
  // One fault must give one error, even where it causes another. Renaming the state Open to Idle
  // also leaves Opening's transition without its target, and still a single line is expected.
  ASSERT_EQ(errors.size(), 1u) << GetParam().what;
  EXPECT_NE(errors[0].format().find(GetParam().error), std::string::npos) << errors[0].format();
  EXPECT_EQ(errors[0].fatal, !GetParam().skipped);
  if (GetParam().skipped) {
    EXPECT_EQ(animator, nullptr) << "an inconsistent animator is not built";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Content, BrokenAnimator,
    ::testing::Values(BrokenCase{"unknown target state", R"("to": "Open")", R"("to": "Opn")",
                                 "goes to 'Opn', which is not a state", true},
                      BrokenCase{"unknown parameter", R"({"parameter": "open"})", R"({"parameter": "opn"})",
                                 "tests 'opn', which is not a parameter", true},
                      BrokenCase{"keys out of order", R"({"time": 0.5, "value": [0, 90, 0]})",
                                 R"({"time": -0.5, "value": [0, 90, 0]})", "below zero", true},
                      BrokenCase{"a transition with nothing to wait for", R"("afterClipEnds": true})",
                                 R"("afterClipEnds": false})", "has no condition and does not wait", true},
                      BrokenCase{"two states of one name", R"({"name": "Open", )", R"({"name": "Idle", )",
                                 "two states are named 'Idle'", true},
                      BrokenCase{"unknown property", R"("property": "active")", R"("property": "visible")",
                                 "unknown value 'visible'", false},
                      BrokenCase{"a key that is neither vector nor flag", R"({"time": 0.25, "value": true})",
                                 R"({"time": 0.25, "value": "on"})", "expected an array of 3 numbers",
                                 false}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(Gate, ListedBehavioursThatAreMissingAreReportedWhenTheAnimatorStarts) {
  std::string text = kGate;
  // 18 is the length of {"object": "Door"}. The closing brace makes the search pass over Opening's
  // entry, where a comma follows "Door", and land in the state Open.
  text.replace(text.find(R"({"object": "Door"})"), 18,
               R"({"object": "Door", "component": "Recorder", "index": 1})");
  // The text is consistent in itself, so loading accepts it. Index 1 asks for a second Recorder on
  // the door, which carries one, and that comes out when the animator starts.
  ASSERT_TRUE(load(text).empty());
  engine::LogCapture log;
  rt.tick(kStep);
  EXPECT_TRUE(
      log.contains("state 'Open': lists 'Recorder' on 'Gate/Door', which carries no such state behaviour"));
}

}  // namespace
