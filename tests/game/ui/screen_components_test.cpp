// The shared screen components: black fade, animator adapters, spinner, canvas matching, press button.

#include "game/ui/screen_components.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/animator.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "game/ui/animator_adapters.h"
#include "game/ui/black_out_fade.h"
#include "tests/case_names.h"

using Vantrel::Utilities::OnClickCanvasButton;
using Vantrel::Utilities::RotationHandler;

namespace {

// Runs each screen component inside a real engine runtime whose frames the tests step by hand, so
// every timing expectation comes down to a number of fixed-length ticks. The shared fixture owns
// the runtime; objects are created in it, wired up, and then ticked so that their start logic runs
// before the checks that depend on it. The fade and press-button fixtures extend the shared
// set-up, while the adapter, spinner and canvas tests build their objects in the test body and
// take their inputs and expected values from parameter tables.
constexpr float kFrame = 0.02f;  // seconds per frame

struct Screen : ::testing::Test {
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    // Timed calls by operation name need the game's types known.
    game::registerTypes(registry);
  }
  // Rounds to the nearest whole frame, because a plain cast could lose a frame to float division:
  // 1.06 s becomes 53 ticks and 2 s becomes 100.
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) rt.tick(kFrame);
  }
  engine::Registry registry;
  engine::Context context;
  // Holds a reference to the context, so it must stay declared after it: members are built in
  // order and destroyed in reverse.
  engine::Runtime rt{context};
};

// ---- black fade ----

struct Fade : Screen {
  void SetUp() override {
    Screen::SetUp();
    engine::SceneObject& black = rt.createObject("Black");
    // Starts inactive so that the first test can tell that the fader itself switches the object
    // on.
    black.setActive(false);
    image = &black.addComponent<engine::Image>();
    image->color = {0.f, 0.f, 0.f, 1.f};
    fader = &rt.createObject("Fader").addComponent<BlackOutFadeInOut>();
    fader->blackScreenImage = image;
    // The first tick starts the fader, so the image has to be assigned before it.
    rt.tick(kFrame);
  }
  engine::Image* image = nullptr;
  BlackOutFadeInOut* fader = nullptr;
};

TEST_F(Fade, TheScreenIsClearAtOnceWhenTheFaderStarts) {
  EXPECT_EQ(BlackOutFadeInOut::Instance.get(), fader);
  EXPECT_TRUE(image->object().activeSelf());
  EXPECT_FALSE(image->enabledDrawing);
  // Drawing is already off at this point; the two seconds only let the opacity settle at 0.
  run(2.f);
  EXPECT_NEAR(image->color.a, 0.f, 1e-4f);
}

TEST_F(Fade, ACycleGoesToBlackHoldsAndClearsAgain) {
  // Lets the clearing done at start finish, so the cycle begins from opacity 0.
  run(2.f);
  fader->fadeIn();
  EXPECT_TRUE(image->enabledDrawing);
  run(1.f);
  // A full fade takes 2 s, so one 0.02 s frame changes the opacity by 0.01 and the tolerance
  // allows two frames either way.
  EXPECT_NEAR(image->color.a, 0.5f, 0.02f);
  run(1.04f);
  EXPECT_NEAR(image->color.a, 1.f, 1e-4f) << "black after 2 s, and held";
  // The half-way value at 3.1 s means the way back began at about 2.1 s, which leaves a hold of
  // roughly 0.1 s after the 2 s fade to black.
  run(1.06f);  // 3.1 s: half-way back
  EXPECT_NEAR(image->color.a, 0.5f, 0.02f);
  EXPECT_TRUE(image->enabledDrawing);
  run(1.1f);
  EXPECT_NEAR(image->color.a, 0.f, 1e-4f);
  EXPECT_FALSE(image->enabledDrawing) << "switched off at the end of the cycle";
}

TEST_F(Fade, TwoFadeInsWithinTheHoldLeaveATransparentImageDrawn) {
  run(2.f);
  fader->fadeIn();
  run(1.f);
  fader->fadeIn();
  // Long enough for both cycles to end: a cycle takes about 4.1 s and the second began 1 s after
  // the first, so the last one ends about 4.1 s into this run.
  run(5.f);
  EXPECT_TRUE(image->enabledDrawing) << "the second toggle switches the drawing back on";
  EXPECT_NEAR(image->color.a, 0.f, 1e-4f);
}

// ---- animator adapters ----

struct AdapterCase {
  // Shown in failure messages only; the test names use the case index, since googletest names
  // cannot contain spaces.
  const char* what;
  // Receives both adapters, and each case uses the one it is about; they act on the same animator,
  // so the expected values below describe that one animator.
  std::function<void(MyAnimatorController&, Vantrel::Utilities::MyAnimatorController&)> press;
  bool open;
  bool go;
  bool error;
};

// Covers two different classes that share the name MyAnimatorController, one global and one in
// Vantrel::Utilities.
struct Adapters : Screen, ::testing::WithParamInterface<AdapterCase> {};

TEST_P(Adapters, DriveTheObjectsAnimatorByIndex) {
  engine::SceneObject& menu = rt.createObject("Menu");
  auto& animator = menu.addComponent<engine::Animator>();
  animator.parameters = {{"open", engine::AnimParameterType::Bool, false},
                         {"go", engine::AnimParameterType::Trigger, false}};
  auto& byOptions = menu.addComponent<MyAnimatorController>();
  byOptions.parametersList = {{"open"}};
  auto& byLists = menu.addComponent<Vantrel::Utilities::MyAnimatorController>();
  byLists.booleanParameters = {"open"};
  byLists.triggerParameters = {"go"};
  // By the end of this tick the adapter has found the animator on its own object, which the
  // assertion below requires before anything is pressed.
  rt.tick(kFrame);
  ASSERT_EQ(byOptions.animator.get(), &animator);
  // Created after the tick so that only messages caused by the press are captured.
  engine::LogCapture log;
  GetParam().press(byOptions, byLists);
  EXPECT_EQ(animator.getBool("open"), GetParam().open) << GetParam().what;
  EXPECT_EQ(animator.isTriggerSet("go"), GetParam().go) << GetParam().what;
  // Each adapter list holds a single entry, hence the "list of 1": index 0 is the only valid one.
  EXPECT_EQ(log.contains("is outside its list of 1"), GetParam().error) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Screen, Adapters,
    ::testing::Values(
        AdapterCase{"transit flips", [](auto& a, auto&) { a.transitAnimations(0); }, true, false, false},
        AdapterCase{"transit twice flips back",
                    [](auto& a, auto&) {
                      a.transitAnimations(0);
                      a.transitAnimations(0);
                    },
                    false, false, false},
        AdapterCase{"toggle flips", [](auto&, auto& b) { b.toggleBoolean(0); }, true, false, false},
        AdapterCase{"on is on however often",
                    [](auto&, auto& b) {
                      b.turnOnBoolean(0);
                      b.turnOnBoolean(0);
                    },
                    true, false, false},
        AdapterCase{"off after on",
                    [](auto&, auto& b) {
                      b.turnOnBoolean(0);
                      b.turnOffBoolean(0);
                    },
                    false, false, false},
        AdapterCase{"trigger", [](auto&, auto& b) { b.setTrigger(0); }, false, true, false},
        AdapterCase{"trigger reset",
                    [](auto&, auto& b) {
                      b.setTrigger(0);
                      b.ResetTrigger(0);
                    },
                    false, false, false},
        AdapterCase{"a wrong index is reported and changes nothing",
                    [](auto& a, auto& b) {
                      // Index 1 is the first past the end and -1 lies below the start, so both
                      // ends of the range are tried.
                      a.transitAnimations(1);
                      b.setTrigger(-1);
                    },
                    false, false, true}),
    [](const ::testing::TestParamInfo<AdapterCase>& info) { return "case" + std::to_string(info.index); });

// ---- spinner ----

struct SpinCase {
  // Not normalised: its length scales the speed, so {2, 0, 0} turns twice as fast as a unit axis.
  glm::vec3 axis;
  float timeScale;
  glm::vec3 degrees;  // after 1 s of real time
};

struct Spinner : Screen, ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spinner, TurnsAtItsRateOfGameTime) {
  auto& spin = rt.createObject("Wheel").addComponent<RotationHandler>();
  spin.rotationAxis = GetParam().axis;
  rt.clock().setTimeScale(GetParam().timeScale);
  // 50 frames of real time, and the very first must already turn the wheel: at 8 degrees a second
  // a frame is worth 0.16 degrees, far more than the tolerance. With a time scale of 0.5 the same
  // run gives 8 * 0.5 = 4 degrees.
  run(1.f);
  const glm::vec3 e = spin.transform().localEulerAngles();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], GetParam().degrees[i], 1e-3f) << "axis " << i;
}

INSTANTIATE_TEST_SUITE_P(Screen, Spinner,
                         ::testing::Values(SpinCase{{0, 1, 0}, 1.f, {0, 8, 0}},
                                           SpinCase{{0, 1, 0}, 0.5f, {0, 4, 0}},
                                           SpinCase{{2, 0, 0}, 1.f, {16, 0, 0}}),
                         [](const auto& info) {
                           const auto& c = info.param;
                           return case_names::join("axis", c.axis.x, c.axis.y, c.axis.z, "scale",
                                                   c.timeScale);
                         });

// ---- wide screens ----

struct RatioCase {
  int width;
  int height;
  float match;  // the canvases were designed at 0.5
};

// The table brackets both limits on width / height. Exactly 2.0 still gives 0.8 while 2.001 gives
// 1, and 1.7 keeps the designed 0.5 while 1920 / 1080, about 1.78, already gives 0.8.
struct WideScreens : Screen, ::testing::WithParamInterface<RatioCase> {};

TEST_P(WideScreens, MatchTheCanvasScalersByScreenRatio) {
  // Set before the handler exists, so the ratio is in place whenever the handler reads it.
  context.platform().setScreenSize({GetParam().width, GetParam().height});
  std::vector<engine::CanvasScaler*> scalers;
  for (const char* name : {"Menu Canvas", "Dialog Canvas"}) {
    engine::SceneObject& o = rt.createObject(name);
    o.addComponent<engine::Canvas>();
    scalers.push_back(&o.addComponent<engine::CanvasScaler>());
    // Preset to the designed value, so the narrow cases expect it to be left as it was.
    scalers.back()->matchWidthOrHeight = 0.5f;
  }
  scalers.back()->object().setActive(false);  // inactive canvases are matched too
  // A canvas with no scaler must not upset the matching of the others.
  rt.createObject("No Scaler").addComponent<engine::Canvas>();
  rt.createObject("Resolution").addComponent<ScreenResolutionHandler>();
  rt.tick(kFrame);
  for (engine::CanvasScaler* s : scalers)
    EXPECT_FLOAT_EQ(s->matchWidthOrHeight, GetParam().match) << s->name();
}

INSTANTIATE_TEST_SUITE_P(Screen, WideScreens,
                         ::testing::Values(RatioCase{2340, 1080, 1.f}, RatioCase{1920, 1080, 0.8f},
                                           RatioCase{1600, 1200, 0.5f}, RatioCase{2000, 1000, 0.8f},
                                           RatioCase{1700, 1000, 0.5f}, RatioCase{2001, 1000, 1.f}),
                         [](const ::testing::TestParamInfo<RatioCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// ---- press button ----

struct Press : Screen {
  void SetUp() override {
    Screen::SetUp();
    button = &rt.createObject("Play").addComponent<OnClickCanvasButton>();
    button->onClick.addListener([this] { ++fired; });
    // A dialog holds the game: the press must run on real time.
    rt.clock().setTimeScale(0.01f);
    // At this time scale a 0.02 s frame is only 0.0002 s of game time, so a press timed by the
    // game clock would need 250 frames to reach 0.05 s instead of three.
    rt.tick(kFrame);
  }
  float scale() const { return button->transform().localScale().x; }
  OnClickCanvasButton* button = nullptr;
  // Counts listener calls, so a press that runs its actions twice shows up as well as one that
  // never does.
  int fired = 0;
};

TEST_F(Press, ASecondClickDuringAPressDoesNothingAndTheActionsRunOnceAtTheTop) {
  engine::LogCapture log;
  button->onPointerClick();
  EXPECT_TRUE(button->running);
  rt.tick(kFrame);
  // Lands one frame into the press; it must neither restart the growth nor queue another press.
  button->onPointerClick();
  rt.tick(kFrame);
  EXPECT_EQ(fired, 0);
  EXPECT_GT(scale(), 1.15f) << "grown almost to 1.2 over 0.04 s";
  EXPECT_LT(scale(), 1.2f);
  // The third frame brings the press to 0.06 s, the first frame end past the 0.05 s mark; after
  // two it stood at 0.04 s.
  rt.tick(kFrame);
  EXPECT_EQ(fired, 1) << "the actions run once 0.05 s of real time has passed";
  // Gives the button time to shrink back, and would expose a second firing from the ignored click.
  for (int i = 0; i < 10; ++i) rt.tick(kFrame);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(button->running);
  EXPECT_GE(scale(), 1.f);
  EXPECT_LT(scale(), 1.05f) << "left just above 1 until next enabled";
  // The ignored click is logged too, but "Button Click" appears only for the press that went
  // through.
  EXPECT_EQ(log.count("on pointer click"), 2);
  EXPECT_EQ(log.count("Button Click"), 1);
  button->onPointerClick();
  for (int i = 0; i < 3; ++i) rt.tick(kFrame);
  EXPECT_EQ(fired, 2) << "a click after the press plays a new one";
}

TEST_F(Press, DisablingStopsAPressAndEnablingResetsTheButton) {
  button->onPointerClick();
  rt.tick(kFrame);
  // Stops at 0.04 s, one frame short of firing, so the press is cut off at its latest point.
  rt.tick(kFrame);
  button->object().setActive(false);
  button->object().setActive(true);
  EXPECT_FALSE(button->running);
  // Exact equality is intended: enabling sets the scale back to 1, whereas a press that runs to
  // its end leaves it slightly above.
  EXPECT_EQ(scale(), 1.f);
  for (int i = 0; i < 10; ++i) rt.tick(kFrame);
  EXPECT_EQ(fired, 0) << "the stopped press never fires";
  // A stopped press must not block later ones, so a new click fires after the usual three frames.
  button->onPointerClick();
  for (int i = 0; i < 3; ++i) rt.tick(kFrame);
  EXPECT_EQ(fired, 1);
}

}  // namespace
