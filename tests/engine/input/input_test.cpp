/*
 * Feeds hand-built SDL events and injected keys, pointer, axes and tilt straight into an Input and
 * checks what it reports, without going through SDL's event queue. The small builder functions
 * fill in the event fields the tests need, and the fixture gives each test a fresh Input. The
 * usual order is beginFrame(), which ends the previous frame's edges and movement, then events or
 * injections, then the queries; held state lasts across frames. Key-driven smoothed axes also need
 * update() with a time step before they move. Tables of cases cover key names, keyboard layouts,
 * pad axes and the back action.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <glm/geometric.hpp>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/log/log_output.h"
#include "tests/case_names.h"

namespace engine {
namespace {

// ---- synthetic SDL events ----

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  // The scancode is not set here; tests that care where a key sits use keyAt(), which adds it.
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

// The default which stands for an ordinary mouse. Passing SDL_TOUCH_MOUSEID marks the event as the
// mouse copy SDL makes of a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouseMotion(int x, int y, int xrel, int yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

SDL_Event wheel(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // The whole-step field drops fractions: a scroll of 0.5 gives y = 0 here, and preciseY alone
  // carries the half step.
  e.wheel.y = static_cast<Sint32>(y);
  e.wheel.preciseY = y;
  e.wheel.direction = direction;
  return e;
}

// SDL gives finger positions as fractions of the surface, 0 to 1, so a test that checks pixels has
// to call setScreenSize() first.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The value is SDL's raw 16-bit reading and must lie within -32768 to 32767 to survive the cast.
// No pad is opened in these tests; Input takes the event all the same.
SDL_Event padAxis(SDL_GameControllerAxis axis, int value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value);
  return e;
}

SDL_Event padButton(Uint32 type, SDL_GameControllerButton button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// googletest builds a new fixture object for each test, so no held key, finger or injected value
// leaks from one test into the next.
class InputTest : public testing::Test {
 protected:
  void SetUp() override { LogOutput::setEcho(false); }
  void TearDown() override { LogOutput::setEcho(true); }

  void hold(std::initializer_list<const char*> keys) {
    for (const char* k : keys) input_.injectKeyDown(k);
  }

  Input input_;
};

// ---- keys ----

TEST_F(InputTest, InjectedKeyIsDownOnlyInTheFrameItWentDown) {
  // Follows one key through four frames: pressed, held, released and at rest. Each edge has to
  // last exactly until the next beginFrame(), while the held state changes with the press and the
  // release.
  input_.beginFrame();
  input_.injectKeyDown("w");
  EXPECT_TRUE(input_.keyDown("w"));
  // A key can be asked for by name or by SDL keycode, and both reach the same state.
  EXPECT_TRUE(input_.keyHeld(SDLK_w));
  EXPECT_FALSE(input_.keyUp("w"));

  input_.beginFrame();
  EXPECT_FALSE(input_.keyDown("w"));
  EXPECT_TRUE(input_.keyHeld("w"));

  input_.beginFrame();
  input_.injectKeyUp("w");
  EXPECT_TRUE(input_.keyUp(SDLK_w));
  EXPECT_FALSE(input_.keyHeld("w"));

  input_.beginFrame();
  EXPECT_FALSE(input_.keyUp("w"));
  EXPECT_FALSE(input_.keyDown("w"));
}

TEST_F(InputTest, KeyEventsWorkLikeInjectedKeysAndRepeatsAreNotPresses) {
  input_.beginFrame();
  input_.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
  EXPECT_TRUE(input_.keyDown("space"));
  input_.beginFrame();
  // The beginFrame() above cleared the first press, so a down edge here could come only from the
  // repeat event.
  input_.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_SPACE, 1));
  EXPECT_FALSE(input_.keyDown("space")) << "key repeat is not a new press";
  EXPECT_TRUE(input_.keyHeld("space"));
  input_.handleEvent(keyEvent(SDL_KEYUP, SDLK_SPACE));
  EXPECT_TRUE(input_.keyUp("space"));
  EXPECT_FALSE(input_.keyHeld("space"));
}

// Both edges are kept apart from the held state. If a press were worked out from "held now, not
// held before", a tap that starts and ends between two frames would be lost.
TEST_F(InputTest, TapWithinOneFrameIsBothDownAndUp) {
  input_.beginFrame();
  input_.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_F11));
  input_.handleEvent(keyEvent(SDL_KEYUP, SDLK_F11));
  EXPECT_TRUE(input_.keyDown("f11"));
  EXPECT_TRUE(input_.keyUp("f11"));
  EXPECT_FALSE(input_.keyHeld("f11"));
}

// Edges come from real changes of state: releasing a key that is not held gives no up edge, and
// pressing one that is held gives no second down edge.
TEST_F(InputTest, ReleaseWithoutPressAndDoublePressAreIgnored) {
  input_.beginFrame();
  input_.injectKeyUp("a");
  EXPECT_FALSE(input_.keyUp("a"));
  input_.injectKeyDown("a");
  // Clears the edge of the first press, so that the check below sees only what the second press
  // does.
  input_.beginFrame();
  input_.injectKeyDown("a");
  EXPECT_FALSE(input_.keyDown("a")) << "a held key cannot go down again";
}

// No key-up may arrive once the window has lost focus, so keys would stay stuck without this. The
// releases show up as ordinary up edges for keys, pointer and pad buttons, so code waiting for a
// release still gets one.
TEST_F(InputTest, LosingFocusReleasesEverything) {
  input_.beginFrame();
  hold({"w", "d"});
  input_.injectPointer(5, 5, true);
  input_.handleEvent(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  input_.beginFrame();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input_.handleEvent(focus);
  EXPECT_FALSE(input_.keyHeld("w"));
  EXPECT_TRUE(input_.keyUp("d"));
  EXPECT_TRUE(input_.pointerUp());
  EXPECT_TRUE(input_.gamepadButtonUp(SDL_CONTROLLER_BUTTON_A));
  // "d" was held and would give 1 here if it had not been let go.
  EXPECT_EQ(input_.axisRaw("Horizontal"), 0.0f);
}

struct NameCase {
  const char* name;
  Key key;
};

class KeyName : public testing::TestWithParam<NameCase> {};

// keyFromName() is static, so the lookup is tested without an Input.
TEST_P(KeyName, MapsToTheKeycode) { EXPECT_EQ(Input::keyFromName(GetParam().name), GetParam().key); }

// Names ignore case and some keys have two, such as "esc" and "escape". Empty, unknown and
// overlong names all give SDLK_UNKNOWN rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyName,
    testing::Values(NameCase{"w", SDLK_w}, NameCase{"W", SDLK_w}, NameCase{"1", SDLK_1},
                    NameCase{",", SDLK_COMMA}, NameCase{"space", SDLK_SPACE}, NameCase{"Escape", SDLK_ESCAPE},
                    NameCase{"esc", SDLK_ESCAPE}, NameCase{"enter", SDLK_RETURN},
                    NameCase{"return", SDLK_RETURN}, NameCase{"backspace", SDLK_BACKSPACE},
                    NameCase{"f11", SDLK_F11}, NameCase{"F1", SDLK_F1}, NameCase{"left", SDLK_LEFT},
                    NameCase{"Up", SDLK_UP}, NameCase{"left shift", SDLK_LSHIFT}, NameCase{"", SDLK_UNKNOWN},
                    NameCase{"warp drive", SDLK_UNKNOWN},
                    NameCase{"a name far too long to be any key on any keyboard", SDLK_UNKNOWN}),
    [](const auto& info) {
      // Punctuation and the empty name would all read "none": say which.
      const std::string_view name = info.param.name;
      // googletest refuses empty test names and those with punctuation, so these cases need names
      // spelled out.
      if (name.empty()) return std::string("EmptyName");
      if (name == ",") return std::string("Comma");
      // A bare digit would read like a case number.
      if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return case_names::join("Digit", name);
      return case_names::join(name);
    });

// Ten bad queries, a key and an axis in each of five rounds, leave two log entries: one for each
// unknown name. A typo in code that asks every frame does not flood the log.
TEST_F(InputTest, UnknownNameWarnsOnceAndReadsFalse) {
  LogCapture log;
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_FALSE(input_.keyHeld("warp drive"));
    EXPECT_EQ(input_.axis("Sideways"), 0.0f);
  }
  EXPECT_EQ(log.entries().size(), 2u);
  EXPECT_TRUE(log.contains("warp drive"));
  EXPECT_TRUE(log.contains("Sideways"));
}

// ---- axes ----

struct KeyAxisCase {
  // Keys injected together, before either axis is read.
  std::vector<const char*> held;
  float horizontal;
  float vertical;
};

class KeyAxes : public InputTest, public testing::WithParamInterface<KeyAxisCase> {};

// axisRaw() follows the held keys at once; unlike axis() for keys, it needs no update() in
// between.
TEST_P(KeyAxes, RawAxesFollowHeldKeys) {
  input_.beginFrame();
  for (const char* k : GetParam().held) input_.injectKeyDown(k);
  EXPECT_EQ(input_.axisRaw("Horizontal"), GetParam().horizontal);
  EXPECT_EQ(input_.axisRaw("vertical"), GetParam().vertical) << "axis names ignore case";
}

// "a" with "d" is -1 + 1 = 0, while "d" with "right" stays 1 and does not become 2. Opposite axes
// do not affect each other: "w" with "a" reads -1 and 1. The last case holds keys that belong to
// neither axis.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyAxes,
    testing::Values(KeyAxisCase{{}, 0, 0}, KeyAxisCase{{"d"}, 1, 0}, KeyAxisCase{{"a"}, -1, 0},
                    KeyAxisCase{{"right"}, 1, 0}, KeyAxisCase{{"left"}, -1, 0},
                    // Both directions cancel; two keys for one direction do not add up past 1.
                    KeyAxisCase{{"a", "d"}, 0, 0}, KeyAxisCase{{"left", "d"}, 0, 0},
                    KeyAxisCase{{"d", "right"}, 1, 0}, KeyAxisCase{{"w"}, 0, 1}, KeyAxisCase{{"s"}, 0, -1},
                    KeyAxisCase{{"up"}, 0, 1}, KeyAxisCase{{"down"}, 0, -1}, KeyAxisCase{{"w", "down"}, 0, 0},
                    KeyAxisCase{{"w", "a"}, -1, 1}, KeyAxisCase{{"q", "e", "space"}, 0, 0}),
    [](const auto& info) {
      // Builds the test name from the held keys; with no keys the name is "nothing".
      std::string name = "hold";
      for (const char* key : info.param.held) name = case_names::join(name, key);
      return info.param.held.empty() ? std::string("nothing") : name;
    });

// ---- keys by position ----

SDL_Event keyAt(Uint32 type, SDL_Keycode sym, SDL_Scancode position) {
  // A key event holds both what the layout prints (sym) and where the key sits (scancode). Setting
  // them apart lets one machine play the part of any keyboard layout.
  SDL_Event e = keyEvent(type, sym);
  e.key.keysym.scancode = position;
  return e;
}

// One key press on some layout and what it should do, with the other readings at rest.
struct LayoutCase {
  const char* name;
  SDL_Keycode sym;        // what the layout prints on the key
  SDL_Scancode position;  // where the key is
  float horizontal;
  float vertical;
  float tilt;  // x, in g
};

class Layouts : public InputTest, public testing::WithParamInterface<LayoutCase> {};

// Steering, throttle and tilt follow the scancode, so the driving keys keep their shape under the
// hand on any layout, while keyHeld() goes by the keycode.
TEST_P(Layouts, DrivingKeysGoByWhereTheKeySits) {
  const LayoutCase& c = GetParam();
  input_.beginFrame();
  input_.handleEvent(keyAt(SDL_KEYDOWN, c.sym, c.position));
  EXPECT_EQ(input_.axisRaw("Horizontal"), c.horizontal);
  EXPECT_EQ(input_.axisRaw("Vertical"), c.vertical);
  EXPECT_FLOAT_EQ(input_.tilt().x, c.tilt);
  EXPECT_TRUE(input_.keyHeld(c.sym)) << "the key by its own name is still held";
  // The release carries the same position as the press, and the axes must return to rest at once.
  input_.handleEvent(keyAt(SDL_KEYUP, c.sym, c.position));
  EXPECT_EQ(input_.axisRaw("Horizontal"), 0.0f);
  EXPECT_EQ(input_.axisRaw("Vertical"), 0.0f);
}

// On AZERTY the key marked W sits where QWERTY has Z, so it must not drive, though its keycode is
// SDLK_w. The key marked A sits at Q and so tilts by -0.5 instead of steering.
INSTANTIATE_TEST_SUITE_P(
    Keyboards, Layouts,
    testing::Values(LayoutCase{"QwertyW", SDLK_w, SDL_SCANCODE_W, 0, 1, 0},
                    // AZERTY prints Z, Q, A and W where QWERTY has W, A, Q and Z.
                    LayoutCase{"AzertyZDrivesForward", SDLK_z, SDL_SCANCODE_W, 0, 1, 0},
                    LayoutCase{"AzertyQSteersLeft", SDLK_q, SDL_SCANCODE_A, -1, 0, 0},
                    LayoutCase{"AzertyWDoesNotDrive", SDLK_w, SDL_SCANCODE_Z, 0, 0, 0},
                    LayoutCase{"AzertyATiltsLeft", SDLK_a, SDL_SCANCODE_Q, 0, 0, -0.5f},
                    LayoutCase{"AzertyQDoesNotTilt", SDLK_q, SDL_SCANCODE_A, -1, 0, 0},
                    // Dvorak prints comma, O and E where QWERTY has W, S and D.
                    LayoutCase{"DvorakCommaDrivesForward", SDLK_COMMA, SDL_SCANCODE_W, 0, 1, 0},
                    LayoutCase{"DvorakEPositionSteersRight", SDLK_e, SDL_SCANCODE_D, 1, 0, 0},
                    LayoutCase{"ArrowsStay", SDLK_UP, SDL_SCANCODE_UP, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Keycode and position differ here, so the check on the scancode cannot pass merely because the
// key by name was released.
TEST_F(InputTest, LosingFocusReleasesKeysByPositionToo) {
  input_.handleEvent(keyAt(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_W));
  // Makes sure the position really was held; otherwise the check after the focus loss would prove
  // nothing.
  ASSERT_TRUE(input_.scancodeHeld(SDL_SCANCODE_W));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input_.handleEvent(focus);
  EXPECT_FALSE(input_.scancodeHeld(SDL_SCANCODE_W));
  EXPECT_EQ(input_.axisRaw("Vertical"), 0.0f);
}

struct PositionNameCase {
  const char* name;
  SDL_Scancode position;
};

class PositionName : public testing::TestWithParam<PositionNameCase> {};

// The position counterpart of keyFromName(): the name is looked up as a US keyboard prints it,
// whatever layout is in use. Names it does not know give SDL_SCANCODE_UNKNOWN.
TEST_P(PositionName, NamesTheKeyWhereAUsKeyboardHasIt) {
  EXPECT_EQ(Input::scancodeFromName(GetParam().name), GetParam().position);
}

// The cases mirror the keycode table, including capital letters, the short names "esc" and
// "enter", and the empty name.
INSTANTIATE_TEST_SUITE_P(Names, PositionName,
                         testing::Values(PositionNameCase{"w", SDL_SCANCODE_W},
                                         PositionNameCase{"W", SDL_SCANCODE_W},
                                         PositionNameCase{"space", SDL_SCANCODE_SPACE},
                                         PositionNameCase{"esc", SDL_SCANCODE_ESCAPE},
                                         PositionNameCase{"enter", SDL_SCANCODE_RETURN},
                                         PositionNameCase{"left", SDL_SCANCODE_LEFT},
                                         PositionNameCase{"left shift", SDL_SCANCODE_LSHIFT},
                                         PositionNameCase{"f11", SDL_SCANCODE_F11},
                                         PositionNameCase{"warp drive", SDL_SCANCODE_UNKNOWN},
                                         PositionNameCase{"", SDL_SCANCODE_UNKNOWN}),
                         [](const auto& info) {
                           const std::string_view name = info.param.name;
                           return name.empty() ? std::string("EmptyName") : case_names::join(name);
                         });

// The axis moves towards its target by 3 per second, both when rising and when falling back: 0.1 s
// gives 0.3.
TEST_F(InputTest, SmoothedAxisRampsSnapsOnReversalAndFallsBack) {
  input_.beginFrame();
  input_.injectKeyDown("d");
  EXPECT_EQ(input_.axis("Horizontal"), 0.0f) << "nothing moves until update()";
  input_.update(0.1f);
  EXPECT_NEAR(input_.axis("Horizontal"), 0.3f, 1e-6f);
  // 0.3 + 0.5 * 3 would be 1.8; the step is cut off at the target of 1.
  input_.update(0.5f);
  EXPECT_EQ(input_.axis("Horizontal"), 1.0f) << "stops at the target";
  input_.injectKeyUp("d");
  // With the key up the target is 0, so the axis falls by 0.3, from 1 to 0.7.
  input_.update(0.1f);
  EXPECT_NEAR(input_.axis("Horizontal"), 0.7f, 1e-6f);
  input_.injectKeyDown("a");
  // The leftover 0.7 is dropped before the step, which gives 0 - 0.3 = -0.3. Without that snap the
  // axis would read 0.7 - 0.3 = 0.4 and keep steering the wrong way.
  input_.update(0.1f);
  EXPECT_NEAR(input_.axis("Horizontal"), -0.3f, 1e-6f) << "reversing starts from zero";
  input_.injectKeyUp("a");
  // A step of 3 is far more than the 0.3 left to go, so the axis has to stop at 0 instead of
  // swinging to the other side.
  input_.update(1.0f);
  EXPECT_EQ(input_.axis("Horizontal"), 0.0f) << "falls back to rest without overshooting";
}

struct PadCase {
  const char* name;
  // Pairs of an axis and its raw SDL value, sent in this order.
  std::vector<std::pair<SDL_GameControllerAxis, int>> axes;
  std::vector<const char*> keys;
  float horizontal;
  float vertical;
};

class PadAxes : public InputTest, public testing::WithParamInterface<PadCase> {};

// Stick, triggers and keys all feed the same two axes, and this checks what comes out when they
// agree, oppose each other or act alone.
TEST_P(PadAxes, SticksAndTriggersFoldIntoTheAxes) {
  input_.beginFrame();
  for (const auto& [axis, value] : GetParam().axes) input_.handleEvent(padAxis(axis, value));
  for (const char* k : GetParam().keys) input_.injectKeyDown(k);
  EXPECT_NEAR(input_.axisRaw("Horizontal"), GetParam().horizontal, 1e-4f);
  EXPECT_NEAR(input_.axisRaw("Vertical"), GetParam().vertical, 1e-4f);
  // Analogue input is never smoothed, so the smoothed axes agree before any update().
  if (GetParam().keys.empty()) {
    EXPECT_NEAR(input_.axis("Horizontal"), GetParam().horizontal, 1e-4f);
    EXPECT_NEAR(input_.axis("Vertical"), GetParam().vertical, 1e-4f);
  }
}

// The largest value a 16-bit axis can report. The negative end goes one further, to -32768, which
// has its own case below.
constexpr int kFull = 32767;

// When sources differ, the larger push wins and they are not added. In "KeyBeatsAWeakerStick" the
// stick reads 0.5 and the key -1, which gives -1 and not -0.5. The two triggers do add, as
// throttle and brake: 1 - 1 = 0. SDL reports a stick pushed up as negative, so up has to be turned
// into forward, +1.
INSTANTIATE_TEST_SUITE_P(
    Pads, PadAxes,
    testing::Values(
        PadCase{"StickRight", {{SDL_CONTROLLER_AXIS_LEFTX, kFull}}, {}, 1, 0},
        PadCase{"StickLeftMinimum", {{SDL_CONTROLLER_AXIS_LEFTX, -32768}}, {}, -1, 0},
        // 0.6 of travel past a 0.2 dead zone rescales to 0.5.
        PadCase{"StickPartway", {{SDL_CONTROLLER_AXIS_LEFTX, static_cast<int>(0.6 * kFull)}}, {}, 0.5f, 0},
        PadCase{"StickInDeadZone",
                {{SDL_CONTROLLER_AXIS_LEFTX, 3000}, {SDL_CONTROLLER_AXIS_LEFTY, -3000}},
                {},
                0,
                0},
        PadCase{"StickPushedUpIsForward", {{SDL_CONTROLLER_AXIS_LEFTY, -kFull}}, {}, 0, 1},
        PadCase{"RightTriggerIsThrottle", {{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull}}, {}, 0, 1},
        PadCase{"LeftTriggerIsBrake", {{SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull}}, {}, 0, -1},
        PadCase{"BothTriggersCancel",
                {{SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull}},
                {},
                0,
                0},
        PadCase{"TriggerBeatsAWeakerStick",
                {{SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull}, {SDL_CONTROLLER_AXIS_LEFTY, -kFull / 2}},
                {},
                0,
                -1},
        PadCase{"KeyBeatsAWeakerStick",
                {{SDL_CONTROLLER_AXIS_LEFTX, static_cast<int>(0.6 * kFull)}},
                {"a"},
                -1,
                0},
        PadCase{"StickBeatsNoKey", {{SDL_CONTROLLER_AXIS_LEFTX, -kFull}}, {"w"}, -1, 1}),
    [](const testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

// 1000 of 32767 is about 0.03, below the 0.05 where a trigger starts to count. An invalid axis has
// to read 0 as well, since SDL's value for it is -1 and no place in a table of axes.
TEST_F(InputTest, GamepadAxisReportsTriggersZeroToOne) {
  input_.handleEvent(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull));
  input_.handleEvent(padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1000));  // inside the trigger dead zone
  EXPECT_FLOAT_EQ(input_.gamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 1.0f);
  EXPECT_EQ(input_.gamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.0f);
  EXPECT_EQ(input_.gamepadAxis(SDL_CONTROLLER_AXIS_INVALID), 0.0f);
}

// Movement adds up over the events of one frame, then is scaled by 0.1: 6 + 4 = 10 reads 1.0.
// Vertically -2 - 3 = -5 reads +0.5, because SDL counts y downwards.
TEST_F(InputTest, MouseAxesCountThisFrameOnly) {
  input_.beginFrame();
  input_.handleEvent(mouseMotion(100, 100, 6, -2));
  input_.handleEvent(mouseMotion(104, 97, 4, -3));
  input_.handleEvent(wheel(1.0f));
  input_.handleEvent(wheel(0.5f));
  EXPECT_FLOAT_EQ(input_.axis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(input_.axis("Mouse Y"), 0.5f) << "moving up is positive";
  // The two steps, 1 and 0.5, add up, so the fraction has to come from preciseY.
  EXPECT_FLOAT_EQ(input_.axis("Mouse ScrollWheel"), 1.5f);
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(104, 97));
  // The beginFrame() clears movement and scrolling, which have no resting event of their own;
  // without it the last motion would repeat for ever.
  input_.beginFrame();
  EXPECT_EQ(input_.axis("Mouse X"), 0.0f);
  EXPECT_EQ(input_.axis("Mouse ScrollWheel"), 0.0f);
}

// With the flipped direction SDL reports the wheel with its sign reversed, so +1 has to read as -1
// for scrolling to mean the same on every setup.
TEST_F(InputTest, FlippedWheelIsTurnedBack) {
  input_.handleEvent(wheel(1.0f, SDL_MOUSEWHEEL_FLIPPED));
  EXPECT_FLOAT_EQ(input_.axis("Mouse ScrollWheel"), -1.0f);
}

// An injected axis replaces the other sources and is not weighed against them: the held "d" would
// give 1, the larger push, yet -0.4 is read both smoothed and raw.
TEST_F(InputTest, InjectedAxisWinsUntilCleared) {
  input_.injectKeyDown("d");
  input_.injectAxis("Horizontal", -0.4f);
  EXPECT_FLOAT_EQ(input_.axis("Horizontal"), -0.4f);
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), -0.4f);
  input_.beginFrame();
  EXPECT_FLOAT_EQ(input_.axis("Horizontal"), -0.4f) << "an injected axis is held, like a stick";
  // Values out of range are clamped when injected, so 7 reads as 1.
  input_.injectAxis("Horizontal", 7.0f);
  EXPECT_FLOAT_EQ(input_.axis("Horizontal"), 1.0f);
  input_.clearInjectedAxis("Horizontal");
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), 1.0f) << "the held key speaks again";
}

// ---- back ----

struct BackCase {
  const char* name;
  // The complete event is stored in the row, so one test body serves keys and pad buttons alike.
  SDL_Event event;
  bool back;
};

class Back : public InputTest, public testing::WithParamInterface<BackCase> {};

// The second check comes without any release event: back is an edge, and holding the key must not
// step back through one screen after another.
TEST_P(Back, PressedOnlyInTheFrameItWentDown) {
  input_.beginFrame();
  input_.handleEvent(GetParam().event);
  EXPECT_EQ(input_.backPressed(), GetParam().back);
  input_.beginFrame();
  EXPECT_FALSE(input_.backPressed());
}

// The keyboard's Escape, the system back key and two pad buttons count as back. A release does
// not, nor does the letter B, which shares only its name with the pad button.
INSTANTIATE_TEST_SUITE_P(
    Events, Back,
    testing::Values(BackCase{"Escape", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), true},
                    BackCase{"SystemBack", keyEvent(SDL_KEYDOWN, SDLK_AC_BACK), true},
                    BackCase{"PadB", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B), true},
                    BackCase{"PadBack", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK),
                             true},
                    BackCase{"PadA", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), false},
                    BackCase{"LetterB", keyEvent(SDL_KEYDOWN, SDLK_b), false},
                    BackCase{"EscapeReleased", keyEvent(SDL_KEYUP, SDLK_ESCAPE), false}),
    [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, InjectedEscapeIsBack) {
  input_.injectKeyDown("escape");
  EXPECT_TRUE(input_.backPressed());
}

// Pad buttons keep the same down, held and up rules as keys.
TEST_F(InputTest, PadButtonsAcrossFrames) {
  input_.beginFrame();
  input_.handleEvent(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  EXPECT_TRUE(input_.gamepadButtonDown(SDL_CONTROLLER_BUTTON_A));
  input_.beginFrame();
  EXPECT_FALSE(input_.gamepadButtonDown(SDL_CONTROLLER_BUTTON_A));
  EXPECT_TRUE(input_.gamepadButtonHeld(SDL_CONTROLLER_BUTTON_A));
  input_.handleEvent(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
  EXPECT_TRUE(input_.gamepadButtonUp(SDL_CONTROLLER_BUTTON_A));
  EXPECT_FALSE(input_.gamepadButtonHeld(SDL_CONTROLLER_BUTTON_A));
}

TEST_F(InputTest, ControllerThatCannotOpenWarnsAndIsNotCounted) {
  LogCapture log;
  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  // For a device-added event SDL uses which as a device index, not an instance id. Nothing is
  // plugged in at index 7, so opening it fails; that has to end in a single warning and no counted
  // pad.
  added.cdevice.which = 7;
  input_.handleEvent(added);
  EXPECT_EQ(input_.gamepadCount(), 0);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.contains("game controller"));
}

// ---- pointer and touch ----

TEST_F(InputTest, InjectedPointerDownHeldUp) {
  // Follows a press and a release over three frames. The position is updated by the release too,
  // so the place where the pointer was let go can be read in the frame of pointerUp().
  input_.beginFrame();
  input_.injectPointer(10, 20, true);
  EXPECT_TRUE(input_.pointerDown());
  EXPECT_TRUE(input_.pointerHeld());
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(10, 20));
  input_.beginFrame();
  EXPECT_FALSE(input_.pointerDown());
  EXPECT_TRUE(input_.pointerHeld());
  input_.injectPointer(30, 40, false);
  EXPECT_TRUE(input_.pointerUp());
  EXPECT_FALSE(input_.pointerHeld());
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(30, 40));
  input_.beginFrame();
  EXPECT_FALSE(input_.pointerUp());
}

// The two presses that must be ignored come first. Were either accepted, pointerDown() would
// already be true before the real left click.
TEST_F(InputTest, MouseButtonOneIsThePointer) {
  input_.beginFrame();
  input_.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 60, SDL_BUTTON_RIGHT));
  EXPECT_FALSE(input_.pointerDown()) << "only button 1 is the pointer";
  input_.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 60, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(input_.pointerDown()) << "a touch's mouse copy is not a second press";
  input_.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 60));
  EXPECT_TRUE(input_.pointerDown());
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(50, 60));
  input_.beginFrame();
  input_.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 55, 65));
  EXPECT_TRUE(input_.pointerUp());
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(55, 65));
}

// Fractions become pixels with the screen size: 0.5 * 800 = 400 and 0.25 * 600 = 150.
TEST_F(InputTest, FirstFingerIsThePointerAndEveryFingerIsListed) {
  input_.setScreenSize(800, 600);
  input_.beginFrame();
  input_.handleEvent(finger(SDL_FINGERDOWN, 11, 0.5f, 0.25f));
  EXPECT_TRUE(input_.pointerDown());
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(400, 150));

  // A new frame without an event for finger 11 turns its phase from Began to Stationary.
  input_.beginFrame();
  input_.handleEvent(finger(SDL_FINGERDOWN, 22, 0.1f, 0.1f));
  input_.handleEvent(finger(SDL_FINGERMOTION, 22, 0.2f, 0.1f));
  EXPECT_FALSE(input_.pointerDown()) << "a second finger does not press the pointer again";
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(400, 150));
  ASSERT_EQ(input_.touches().size(), 2u);
  EXPECT_EQ(input_.touches()[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(input_.touches()[1].phase, TouchPhase::Began) << "moving in its first frame is still beginning";
  // 0.2 * 800 = 160 and 0.1 * 600 = 60. The delta is measured from where the finger landed, (0.2 -
  // 0.1) * 800 = 80, though both events came in one frame.
  EXPECT_EQ(input_.touches()[1].position, glm::vec2(160, 60));
  EXPECT_EQ(input_.touches()[1].delta, glm::vec2(80, 0));

  input_.beginFrame();
  // Moved and lifted in one frame: the phase must end as Ended, and the pointer keeps the last
  // position, 0.5 * 600 = 300 down.
  input_.handleEvent(finger(SDL_FINGERMOTION, 11, 0.5f, 0.5f));
  input_.handleEvent(finger(SDL_FINGERUP, 11, 0.5f, 0.5f));
  EXPECT_TRUE(input_.pointerUp());
  EXPECT_FALSE(input_.pointerHeld());
  EXPECT_EQ(input_.pointerPosition(), glm::vec2(400, 300));
  EXPECT_EQ(input_.touches()[0].phase, TouchPhase::Ended)
      << "a lifted finger stays listed for its last frame";

  // The ended touch is dropped here, and finger 22 moves up to index 0. An index therefore does
  // not name a finger from frame to frame; the id does.
  input_.beginFrame();
  ASSERT_EQ(input_.touches().size(), 1u);
  EXPECT_EQ(input_.touches()[0].id, 22);
  EXPECT_FALSE(input_.pointerHeld()) << "the second finger does not take over the pointer";
}

// A lift with no matching touch must neither add an entry to the list nor release a pointer that
// was never pressed.
TEST_F(InputTest, UnknownFingerLiftingIsIgnored) {
  input_.handleEvent(finger(SDL_FINGERUP, 99, 0.5f, 0.5f));
  EXPECT_TRUE(input_.touches().empty());
  EXPECT_FALSE(input_.pointerUp());
}

// ---- tilt ----

TEST_F(InputTest, WithoutAnAccelerometerQAndETilt) {
  // The keys stand in for a missing sensor, so the rest of the test means something only without
  // one.
  ASSERT_FALSE(input_.hasAccelerometer());
  EXPECT_EQ(input_.tilt(), glm::vec3(0, 0, -1)) << "at rest the device lies face up";
  input_.injectKeyDown("e");
  // An x of 0.5 leaves sqrt(1 - 0.25), about 0.87, for the rest of the vector, which is why the
  // length is checked as well as x.
  EXPECT_FLOAT_EQ(input_.tilt().x, 0.5f);
  EXPECT_NEAR(glm::length(input_.tilt()), 1.0f, 1e-6f) << "an emulated reading is still one g";
  // "e" is still held, so the two keys cancel; after "e" goes up, "q" alone gives -0.5.
  input_.injectKeyDown("q");
  EXPECT_FLOAT_EQ(input_.tilt().x, 0.0f);
  input_.injectKeyUp("e");
  EXPECT_FLOAT_EQ(input_.tilt().x, -0.5f);
}

// The injected vector comes back exactly as given and is not brought to one g: its length is about
// 0.95. Clearing it lets the held "e" count again.
TEST_F(InputTest, InjectedTiltWinsUntilCleared) {
  input_.injectKeyDown("e");
  input_.injectTilt(glm::vec3(-0.3f, -0.9f, 0.1f));
  EXPECT_EQ(input_.tilt(), glm::vec3(-0.3f, -0.9f, 0.1f));
  input_.clearInjectedTilt();
  EXPECT_FLOAT_EQ(input_.tilt().x, 0.5f);
}

}  // namespace
}  // namespace engine

namespace {

// On a high-density display SDL reports the mouse in window points. With a scale of 2 the click at
// (100, 40) has to land on pixel (200, 80), or hit tests made in pixels would miss.
TEST(PointScale, MousePositionsInWindowPointsLandOnDrawablePixels) {
  engine::Input in;
  in.setPointScale({2.f, 2.f});
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 40;
  in.beginFrame();
  in.handleEvent(e);
  EXPECT_EQ(in.pointerPosition(), glm::vec2(200.f, 80.f));
  EXPECT_TRUE(in.pointerDown());
}

}  // namespace
