// Game controllers through SDL itself: SDL's virtual game controller is
// plugged in and out while the input layer runs, and everything it does
// arrives as SDL events from SDL's own queue. Also the pause requests that
// window and app lifecycle events make.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "tests/engine/input/virtual_pad.h"

namespace engine {
namespace {

using testing_pads::GamepadTest;
using testing_pads::VirtualPad;

// Each frame() delivers what the pad did since the last one. The press shows as down in the first
// frame and as held in the next, when no new event arrives, so "down" is an edge and "held" is a
// state.
TEST_F(GamepadTest, APadPluggedInWhileRunningIsOpenedAndPluggingItOutReleasesIt) {
  auto pad = std::make_unique<VirtualPad>();
  ASSERT_NE(pad->joystick, nullptr) << SDL_GetError();
  frame();
  EXPECT_EQ(input_.gamepadCount(), 1);
  EXPECT_GE(input_.drivingGamepad(), 0);

  pad->press(SDL_CONTROLLER_BUTTON_A, true);
  pad->push(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f);
  frame();
  EXPECT_TRUE(input_.gamepadButtonDown(SDL_CONTROLLER_BUTTON_A));
  EXPECT_FLOAT_EQ(input_.axisRaw("Vertical"), 1.f) << "the right trigger is the throttle";
  frame();
  EXPECT_FALSE(input_.gamepadButtonDown(SDL_CONTROLLER_BUTTON_A));
  EXPECT_TRUE(input_.gamepadButtonHeld(SDL_CONTROLLER_BUTTON_A));

  // Button A and the trigger are still pushed here and the test sends no release, so the button-up
  // and the zero axis below have to come from the removal itself.
  pad->unplug();
  frame();
  EXPECT_EQ(input_.gamepadCount(), 0);
  EXPECT_EQ(input_.drivingGamepad(), -1);
  EXPECT_TRUE(input_.gamepadButtonUp(SDL_CONTROLLER_BUTTON_A)) << "a pad pulled out holds nothing";
  EXPECT_EQ(input_.axisRaw("Vertical"), 0.f);
  EXPECT_TRUE(logs_.contains("game controller 'Virtual Controller' disconnected"));
}

// The frame between the two pads fixes their order: the first is open before the second exists, so
// it becomes the driver.
TEST_F(GamepadTest, TheFirstPadDrivesAndTheNextTakesOverWhenItGoes) {
  auto first = std::make_unique<VirtualPad>();
  frame();
  VirtualPad second;
  frame();
  ASSERT_EQ(input_.gamepadCount(), 2);

  // The second pad goes full left and presses B, which would steer and count as back if it were
  // driving. Both readings stay at rest.
  second.push(SDL_CONTROLLER_AXIS_LEFTX, -1.f);
  second.press(SDL_CONTROLLER_BUTTON_B, true);
  frame();
  EXPECT_EQ(input_.axisRaw("Horizontal"), 0.f) << "the second pad does not steer";
  EXPECT_FALSE(input_.backPressed());

  first->push(SDL_CONTROLLER_AXIS_LEFTX, 1.f);
  first->press(SDL_CONTROLLER_BUTTON_Y, true);
  frame();
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), 1.f);
  EXPECT_TRUE(input_.gamepadButtonHeld(SDL_CONTROLLER_BUTTON_Y));

  first->unplug();
  frame();
  EXPECT_EQ(input_.gamepadCount(), 1);
  // The second pad's stick is still at -1 from before, yet the axis reads 0: what it did while not
  // driving is not carried over.
  EXPECT_EQ(input_.axisRaw("Horizontal"), 0.f) << "the new driver starts from rest";
  EXPECT_FALSE(input_.gamepadButtonHeld(SDL_CONTROLLER_BUTTON_Y));
  // A new stick position is what makes the new driver steer: 0.6 of travel past the 0.2 dead zone
  // gives (0.6 - 0.2) / 0.8 = 0.5, to the left.
  second.push(SDL_CONTROLLER_AXIS_LEFTX, -0.6f);
  frame();
  EXPECT_NEAR(input_.axisRaw("Horizontal"), -0.5f, 0.01f);
}

struct DeadZoneCase {
  const char* name;
  SDL_GameControllerAxis axis;
  float pushed;    // fraction of full travel the pad reports
  float expected;  // what the game reads
};

// googletest finds this by argument lookup and prints the case name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const DeadZoneCase& c, std::ostream* os) { *os << c.name; }

// GamepadTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DeadZone : public GamepadTest, public ::testing::WithParamInterface<DeadZoneCase> {};

TEST_P(DeadZone, RestNoiseReadsZeroAndTheRestIsRescaled) {
  VirtualPad pad;
  frame();
  pad.push(GetParam().axis, GetParam().pushed);
  frame();
  EXPECT_NEAR(input_.gamepadAxis(GetParam().axis), GetParam().expected, 0.01f);
}

// A stick reads (pushed - 0.2) / 0.8 and a trigger (pushed - 0.05) / 0.95, so 0.525 on a trigger
// gives 0.475 / 0.95 = 0.5. The sign survives the rescaling, and full travel still reaches 1.
INSTANTIATE_TEST_SUITE_P(
    Pads, DeadZone,
    ::testing::Values(DeadZoneCase{"StickNoise", SDL_CONTROLLER_AXIS_LEFTX, 0.1f, 0.f},
                      DeadZoneCase{"StickAtTheEdge", SDL_CONTROLLER_AXIS_LEFTX, 0.2f, 0.f},
                      DeadZoneCase{"StickHalfwayOut", SDL_CONTROLLER_AXIS_LEFTX, 0.6f, 0.5f},
                      DeadZoneCase{"StickFullLeft", SDL_CONTROLLER_AXIS_LEFTX, -1.f, -1.f},
                      DeadZoneCase{"TriggerNoise", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.04f, 0.f},
                      DeadZoneCase{"TriggerHalf", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.525f, 0.5f},
                      DeadZoneCase{"TriggerFull", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f, 1.f}),
    [](const ::testing::TestParamInfo<DeadZoneCase>& i) { return std::string(i.param.name); });

struct PauseCase {
  const char* name;
  Uint32 type;
  // Counts for SDL_WINDOWEVENT rows; the app lifecycle rows leave it 0.
  Uint8 windowEvent;
  bool pauses;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PauseRequest : public ::testing::TestWithParam<PauseCase> {};

// Needs no pad, so it starts SDL's event subsystem alone and uses an Input of its own.
TEST_P(PauseRequest, ComesForOneFrameFromSdlsQueue) {
  LogOutput::setEcho(false);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  Input input;
  SDL_Event e{};
  e.type = GetParam().type;
  e.window.event = GetParam().windowEvent;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on error, so comparing with 1 catches both failures.
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  // beginFrame() drops the previous frame's request, so it has to come before the events are
  // handled, not after.
  input.beginFrame();
  SDL_Event polled;
  while (SDL_PollEvent(&polled) != 0) input.handleEvent(polled);
  EXPECT_EQ(input.pauseRequested(), GetParam().pauses);
  input.beginFrame();
  EXPECT_FALSE(input.pauseRequested()) << "the request is for the frame it came in";
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  LogOutput::setEcho(true);
}

// Losing focus, being hidden and going to the background ask for a pause. The events of coming
// back do not, so returning to the game raises no second request.
INSTANTIATE_TEST_SUITE_P(
    Events, PauseRequest,
    ::testing::Values(PauseCase{"FocusLost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, true},
                      PauseCase{"Minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
                      PauseCase{"PageOrWindowHidden", SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, true},
                      PauseCase{"Shown", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, false},
                      PauseCase{"AppWillGoToTheBackground", SDL_APP_WILLENTERBACKGROUND, 0, true},
                      PauseCase{"AppWentToTheBackground", SDL_APP_DIDENTERBACKGROUND, 0, true},
                      PauseCase{"FocusGained", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
                      PauseCase{"Restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
                      PauseCase{"AppBackInFront", SDL_APP_DIDENTERFOREGROUND, 0, false}),
    [](const ::testing::TestParamInfo<PauseCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace engine
