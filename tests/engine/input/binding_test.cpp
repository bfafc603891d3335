// Rebindable buttons and axes from the keyboard: real SDL key events (position and keycode, as SDL
// sends them) into the input layer, with the default bindings and after rebinding; the names an
// options screen shows; and the UI focus, which reads the bindings.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/ui/focus.h"

namespace engine {
namespace {

// The event is zeroed first, so fields not set here, such as the repeat flag, read as 0 and the
// event counts as a fresh press. Position and keycode are passed separately because the tests also
// need pairs that a US layout would not produce.
SDL_Event key(bool down, SDL_Scancode position, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = position;
  e.key.keysym.sym = sym;
  return e;
}

// What a case reads after its key goes down.
enum class Read { Axis, Down, Held, Back };

// One row of the table: a single key goes down and a single query is read. The name becomes part
// of the gtest case name, so it must be unique and made of letters, digits and underscores. For
// Read::Back the control is not used in the query, as backPressed takes no name.
struct KeyCase {
  const char* name;
  bool rebound;         // with the rebinding below, or the defaults
  const char* control;  // axis or button name
  Read read;
  SDL_Scancode position;
  SDL_Keycode sym;
  float expected;  // the axis, or 1 for a pressed button
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of KeyCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The second member of Binding, its list of pad controls, stays empty, so a binding made here
// answers to the keyboard alone.
Binding keys(std::vector<SDL_Scancode> k) { return Binding{std::move(k), {}}; }

// An options screen's choices: steer with J and L, confirm with F, brake with left Shift, back out
// with Backspace.
void rebind(Input& input) {
  // The positive side comes first: L gives +1 and J gives -1. Swapping the two arguments would
  // reverse the steering.
  input.setAxisBinding("Horizontal", keys({SDL_SCANCODE_L}), keys({SDL_SCANCODE_J}));
  input.setButtonBinding("Submit", keys({SDL_SCANCODE_F}));
  input.setButtonBinding("Handbrake", keys({SDL_SCANCODE_LSHIFT}));
  input.setButtonBinding("Cancel", keys({SDL_SCANCODE_BACKSPACE}));
}

// Brings the four kinds of query to one float, so that the table needs a single expected column:
// an axis keeps its value, a button becomes 1 or 0.
float read(const Input& input, const KeyCase& c) {
  switch (c.read) {
    case Read::Axis:
      return input.axisRaw(c.control);
    case Read::Down:
      return input.buttonDown(c.control) ? 1.f : 0.f;
    case Read::Held:
      return input.buttonHeld(c.control) ? 1.f : 0.f;
    case Read::Back:
      return input.backPressed() ? 1.f : 0.f;
  }
  return 0.f;
}

class KeyBindings : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyBindings, TheBoundKeyAnswersAndNoOther) {
  const KeyCase& c = GetParam();
  Input input;
  if (c.rebound) rebind(input);
  // Opens the frame that the press belongs to; buttonDown and backPressed answer for the current
  // frame, not for the held state.
  input.beginFrame();
  input.handleEvent(key(true, c.position, c.sym));
  EXPECT_FLOAT_EQ(read(input, c), c.expected);
  EXPECT_TRUE(input.keyDown(c.sym)) << "the key by its keycode is down whatever the bindings";
  input.handleEvent(key(false, c.position, c.sym));
  // Axis and Held follow the key and must drop to 0 at once. Down and Back are left out because a
  // press and release within one frame still count as a press, which the focus test further down
  // relies on.
  if (c.read == Read::Axis || c.read == Read::Held) {
    EXPECT_EQ(read(input, c), 0.f) << "let go";
  }
}

// Space is a default for both Submit and Handbrake, so one key may serve several buttons. The
// rebound rows that expect 0 show that a new binding replaces the default keys instead of adding
// to them, and the Vertical and Pause rows show that controls left alone keep theirs. The lambda
// at the end supplies the case names.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBindings,
    ::testing::Values(
        // The defaults, as the game has always read its keys.
        KeyCase{"DefaultD", false, "Horizontal", Read::Axis, SDL_SCANCODE_D, SDLK_d, 1},
        KeyCase{"DefaultRight", false, "Horizontal", Read::Axis, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 1},
        KeyCase{"DefaultA", false, "Horizontal", Read::Axis, SDL_SCANCODE_A, SDLK_a, -1},
        KeyCase{"DefaultLeft", false, "Horizontal", Read::Axis, SDL_SCANCODE_LEFT, SDLK_LEFT, -1},
        KeyCase{"DefaultW", false, "Vertical", Read::Axis, SDL_SCANCODE_W, SDLK_w, 1},
        KeyCase{"DefaultDown", false, "Vertical", Read::Axis, SDL_SCANCODE_DOWN, SDLK_DOWN, -1},
        KeyCase{"DefaultReturnSubmits", false, "Submit", Read::Down, SDL_SCANCODE_RETURN, SDLK_RETURN, 1},
        KeyCase{"DefaultKeypadEnterSubmits", false, "Submit", Read::Down, SDL_SCANCODE_KP_ENTER,
                SDLK_KP_ENTER, 1},
        KeyCase{"DefaultSpaceSubmits", false, "Submit", Read::Down, SDL_SCANCODE_SPACE, SDLK_SPACE, 1},
        KeyCase{"DefaultLetterDoesNotSubmit", false, "Submit", Read::Down, SDL_SCANCODE_F, SDLK_f, 0},
        KeyCase{"DefaultEscapeIsBack", false, "Cancel", Read::Back, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 1},
        KeyCase{"DefaultSystemBackIsBack", false, "Cancel", Read::Back, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK,
                1},
        KeyCase{"DefaultUpIsUiUp", false, "UI Up", Read::Down, SDL_SCANCODE_UP, SDLK_UP, 1},
        KeyCase{"DefaultRightIsUiRight", false, "UI Right", Read::Down, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 1},
        KeyCase{"DefaultPPauses", false, "Pause", Read::Down, SDL_SCANCODE_P, SDLK_p, 1},
        KeyCase{"DefaultSpaceBrakes", false, "Handbrake", Read::Held, SDL_SCANCODE_SPACE, SDLK_SPACE, 1},
        // A layout that prints another letter on the P key still pauses with it.
        KeyCase{"DefaultPPositionPausesOnAnyLayout", false, "Pause", Read::Down, SDL_SCANCODE_P, SDLK_r, 1},
        // Events made by hand without a position count where a US keyboard has the key.
        KeyCase{"NoPositionReturnSubmits", false, "Submit", Read::Down, SDL_SCANCODE_UNKNOWN, SDLK_RETURN, 1},
        KeyCase{"NoPositionEscapeIsBack", false, "Cancel", Read::Back, SDL_SCANCODE_UNKNOWN, SDLK_ESCAPE, 1},
        KeyCase{"NoPositionUpIsUiUp", false, "UI Up", Read::Down, SDL_SCANCODE_UNKNOWN, SDLK_UP, 1},
        KeyCase{"NoPositionPPauses", false, "Pause", Read::Down, SDL_SCANCODE_UNKNOWN, SDLK_p, 1},
        // Rebound: the new key answers, the old one no longer does, the others are untouched.
        KeyCase{"ReboundLSteersRight", true, "Horizontal", Read::Axis, SDL_SCANCODE_L, SDLK_l, 1},
        KeyCase{"ReboundJSteersLeft", true, "Horizontal", Read::Axis, SDL_SCANCODE_J, SDLK_j, -1},
        KeyCase{"ReboundDNoLongerSteers", true, "Horizontal", Read::Axis, SDL_SCANCODE_D, SDLK_d, 0},
        KeyCase{"ReboundLeftNoLongerSteers", true, "Horizontal", Read::Axis, SDL_SCANCODE_LEFT, SDLK_LEFT, 0},
        KeyCase{"ReboundWStillDrives", true, "Vertical", Read::Axis, SDL_SCANCODE_W, SDLK_w, 1},
        KeyCase{"ReboundFSubmits", true, "Submit", Read::Down, SDL_SCANCODE_F, SDLK_f, 1},
        KeyCase{"ReboundReturnNoLongerSubmits", true, "Submit", Read::Down, SDL_SCANCODE_RETURN, SDLK_RETURN,
                0},
        KeyCase{"ReboundShiftBrakes", true, "Handbrake", Read::Held, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 1},
        KeyCase{"ReboundSpaceNoLongerBrakes", true, "Handbrake", Read::Held, SDL_SCANCODE_SPACE, SDLK_SPACE,
                0},
        KeyCase{"ReboundBackspaceIsBack", true, "Cancel", Read::Back, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE,
                1},
        KeyCase{"ReboundEscapeIsNoLongerBack", true, "Cancel", Read::Back, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE,
                0},
        KeyCase{"ReboundPStillPauses", true, "Pause", Read::Down, SDL_SCANCODE_P, SDLK_p, 1}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Silences the log echo for the length of a test and turns it on again afterwards, since the
// setting is static and would carry over to later tests in the process.
class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override { LogOutput::setEcho(false); }
  void TearDown() override { LogOutput::setEcho(true); }
  Input input_;
  // Captures from the construction of the fixture, before the test body starts. Tests that count
  // entries in several steps must clear it between them.
  LogCapture logs_;
};

TEST_F(BindingTest, AButtonIsDownInTheFrameItWentDownAndHeldUntilItsLastKeyIsUp) {
  input_.setButtonBinding("horn", keys({SDL_SCANCODE_H, SDL_SCANCODE_G}));
  input_.beginFrame();
  input_.handleEvent(key(true, SDL_SCANCODE_H, SDLK_h));
  EXPECT_TRUE(input_.buttonDown("Horn")) << "button names ignore case";
  // H is not released, so the button is already held when G goes down in this new frame.
  input_.beginFrame();
  input_.handleEvent(key(true, SDL_SCANCODE_G, SDLK_g));
  EXPECT_TRUE(input_.buttonDown("horn")) << "a second key of the same button is a press of its own";
  // No key event follows in this frame. Both keys are still held, but neither went down now, so
  // buttonDown must be false.
  input_.beginFrame();
  EXPECT_FALSE(input_.buttonDown("horn"));
  input_.handleEvent(key(false, SDL_SCANCODE_H, SDLK_h));
  EXPECT_TRUE(input_.buttonHeld("horn")) << "G still holds it";
  input_.handleEvent(key(false, SDL_SCANCODE_G, SDLK_g));
  EXPECT_FALSE(input_.buttonHeld("horn"));
}

TEST_F(BindingTest, KeysHeldAcrossARebindFollowTheNewBinding) {
  input_.handleEvent(key(true, SDL_SCANCODE_D, SDLK_d));
  ASSERT_EQ(input_.axisRaw("Horizontal"), 1.f);
  // D moves from the positive to the negative side while it is held. No further key event arrives,
  // so the change from 1 to -1 shows that the axis takes its value from the held positions and the
  // binding now in force.
  input_.setAxisBinding("Horizontal", keys({SDL_SCANCODE_L}), keys({SDL_SCANCODE_D}));
  EXPECT_EQ(input_.axisRaw("Horizontal"), -1.f);
  input_.resetBindings();
  EXPECT_EQ(input_.axisRaw("Horizontal"), 1.f) << "the defaults come back";
}

TEST_F(BindingTest, UnknownNamesAndBadKeysWarnOnceAndReadNothing) {
  // Three lookups of the same unknown name lead to a single log entry. Code that polls a misspelt
  // button in every frame would otherwise flood the log.
  EXPECT_FALSE(input_.buttonDown("Jump"));
  EXPECT_FALSE(input_.buttonHeld("Jump"));
  EXPECT_EQ(input_.buttonBinding("Jump"), nullptr);
  EXPECT_EQ(logs_.entries().size(), 1u);
  EXPECT_TRUE(logs_.contains("unknown button 'Jump'"));

  logs_.clear();
  // Four of the five entries are unusable: the unknown scancode, the one past the end of SDL's
  // range, the empty pad control, and the left trigger in its negative direction. H is the one
  // that stays, so the warning says that 4 were ignored, in one entry and not four.
  input_.setButtonBinding(
      "Horn",
      Binding{{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_H, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5)},
              {PadControl{}, PadControl{PadControl::Kind::AxisNegative, SDL_CONTROLLER_AXIS_TRIGGERLEFT}}});
  ASSERT_NE(input_.buttonBinding("Horn"), nullptr);
  // The extra parentheses are needed because the preprocessor does not treat braces as grouping
  // and would split the macro's arguments at the comma inside them.
  EXPECT_EQ(*input_.buttonBinding("Horn"), (Binding{{SDL_SCANCODE_H}, {}}));
  EXPECT_EQ(logs_.entries().size(), 1u);
  EXPECT_TRUE(logs_.contains("'Horn' ignores 4"));

  logs_.clear();
  // Each of these two calls is refused with its own warning: "Mouse X" does not take keys, and a
  // sensitivity may not be negative. Zero is allowed, as the "Off" row below shows.
  input_.setAxisBinding("Mouse X", keys({SDL_SCANCODE_L}), keys({SDL_SCANCODE_J}));
  input_.setAxisResponse("Horizontal", -1.f, false);
  EXPECT_EQ(logs_.entries().size(), 2u);
  EXPECT_FLOAT_EQ(input_.axisSensitivity("Horizontal"), 1.f) << "a bad sensitivity changes nothing";
}

// The raw value is the key's +1 or -1 times the sensitivity, negated if inverted and kept within
// -1 to 1. For "HalfInverted", A gives -1, times 0.5 is -0.5, and inverted is 0.5.
struct ResponseCase {
  const char* name;
  float sensitivity;
  bool inverted;
  SDL_Scancode position;
  float raw;       // axisRaw("Horizontal")
  float smoothed;  // axis("Horizontal") after a quarter second
};

void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

// BindingTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class KeyResponse : public BindingTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(KeyResponse, ScalesClampsAndInvertsTheKeysSmoothedOrNot) {
  const ResponseCase& c = GetParam();
  input_.setAxisResponse("Horizontal", c.sensitivity, c.inverted);
  input_.beginFrame();
  // The keycode is left unknown on purpose: the position alone has to drive the axis.
  input_.handleEvent(key(true, c.position, SDLK_UNKNOWN));
  // Advances the smoothing by a quarter second, which axis() shows and axisRaw() does not.
  input_.update(0.25f);
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), c.raw);
  EXPECT_FLOAT_EQ(input_.axis("Horizontal"), c.smoothed);
  EXPECT_FLOAT_EQ(input_.axisRaw("Vertical"), 0.f) << "the other axis keeps its own response";
}

// With the default response the smoothed value reaches 0.75 in a quarter second, and the others
// scale from there: 0.5 * 0.75 = 0.375 for "Half". For "Double", 2 * 0.75 = 1.5 is cut to 1, as is
// the raw value of 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyResponse,
    ::testing::Values(ResponseCase{"Default", 1.f, false, SDL_SCANCODE_D, 1.f, 0.75f},
                      ResponseCase{"Half", 0.5f, false, SDL_SCANCODE_D, 0.5f, 0.375f},
                      ResponseCase{"HalfInverted", 0.5f, true, SDL_SCANCODE_A, 0.5f, 0.375f},
                      ResponseCase{"InvertedRight", 1.f, true, SDL_SCANCODE_D, -1.f, -0.75f},
                      // Twice as sensitive reaches full lock sooner, never past it.
                      ResponseCase{"Double", 2.f, false, SDL_SCANCODE_D, 1.f, 1.f},
                      ResponseCase{"Off", 0.f, false, SDL_SCANCODE_D, 0.f, 0.f}),
    [](const ::testing::TestParamInfo<ResponseCase>& i) { return std::string(i.param.name); });

TEST_F(BindingTest, AnInjectedAxisIgnoresTheResponse) {
  // The name is in lower case here and capitalised below, so the test also depends on axis names
  // ignoring case.
  input_.setAxisResponse("horizontal", 0.5f, true);
  input_.injectAxis("Horizontal", 0.8f);
  // With the response applied this would read 0.8 * 0.5 * -1 = -0.4. The smoothed axis gives 0.8
  // as well, with no update() in between, so an injected value is not smoothed either.
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), 0.8f);
  EXPECT_FLOAT_EQ(input_.axis("Horizontal"), 0.8f);
  input_.clearInjectedAxis("Horizontal");
  input_.handleEvent(key(true, SDL_SCANCODE_D, SDLK_d));
  // Once the injection is cleared the response, which was kept all along, applies to the key: 1 *
  // 0.5 * -1 = -0.5.
  EXPECT_FLOAT_EQ(input_.axisRaw("Horizontal"), -0.5f);
}

TEST_F(BindingTest, FirstKeyDownIsTheFirstPositionThatWentDownThisFrame) {
  input_.beginFrame();
  EXPECT_EQ(input_.firstKeyDown(), std::nullopt);
  input_.handleEvent(key(true, SDL_SCANCODE_K, SDLK_k));
  input_.handleEvent(key(true, SDL_SCANCODE_J, SDLK_j));
  // K and J go down in the same frame; the earlier event wins, whatever the order of their
  // scancodes.
  EXPECT_EQ(input_.firstKeyDown(), SDL_SCANCODE_K);
  input_.beginFrame();
  EXPECT_EQ(input_.firstKeyDown(), std::nullopt) << "a key held on is not pressed again";
  input_.handleEvent(key(true, SDL_SCANCODE_W, SDLK_z));
  EXPECT_EQ(input_.firstKeyDown(), SDL_SCANCODE_W) << "by position, whatever the layout prints";
  input_.beginFrame();
  // SDL reports auto-repeat as further SDL_KEYDOWN events with the repeat field set. W is never
  // released here, so this is what a key held across frames sends.
  SDL_Event repeat = key(true, SDL_SCANCODE_W, SDLK_z);
  repeat.key.repeat = 1;
  input_.handleEvent(repeat);
  EXPECT_EQ(input_.firstKeyDown(), std::nullopt) << "key repeat is no press";
}

// The label is kept apart from the name because gtest case names may not be empty or contain
// spaces, as in "Left Shift".
struct ScancodeNameCase {
  const char* label;
  SDL_Scancode position;
  const char* name;
};

class ScancodeNames : public ::testing::TestWithParam<ScancodeNameCase> {};

TEST_P(ScancodeNames, NameTheKeyAndReadBack) {
  EXPECT_EQ(Input::scancodeName(GetParam().position), GetParam().name);
  // An empty name stands for a position that has none, so there is no key to get back from it and
  // the return trip is skipped.
  if (*GetParam().name != '\0') {
    EXPECT_EQ(Input::scancodeFromName(GetParam().name), GetParam().position);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScancodeNames,
    ::testing::Values(ScancodeNameCase{"W", SDL_SCANCODE_W, "W"},
                      ScancodeNameCase{"Return", SDL_SCANCODE_RETURN, "Return"},
                      ScancodeNameCase{"Left", SDL_SCANCODE_LEFT, "Left"},
                      ScancodeNameCase{"LeftShift", SDL_SCANCODE_LSHIFT, "Left Shift"},
                      ScancodeNameCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, "Keypad Enter"},
                      ScancodeNameCase{"Unknown", SDL_SCANCODE_UNKNOWN, ""},
                      ScancodeNameCase{"OutOfRange", static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), ""}),
    [](const ::testing::TestParamInfo<ScancodeNameCase>& i) { return std::string(i.param.label); });

// Kind::None marks a name that must be refused; its index of -1 is then not looked at.
struct PadNameCase {
  const char* label;
  const char* name;
  PadControl::Kind kind;
  int index;
};

class PadNames : public ::testing::TestWithParam<PadNameCase> {};

TEST_P(PadNames, ReadAndWriteBack) {
  const PadNameCase& c = GetParam();
  const std::optional<PadControl> control = PadControl::fromName(c.name);
  // Refused names end the test here, because there is no control to compare or to write back.
  if (c.kind == PadControl::Kind::None) {
    EXPECT_EQ(control, std::nullopt);
    return;
  }
  ASSERT_TRUE(control.has_value());
  EXPECT_EQ(*control, (PadControl{c.kind, c.index}));
  // Names are read in any case but written in lower case, so "RightTrigger" must come back as
  // "righttrigger".
  std::string lower(c.name);
  // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
  // the cast to unsigned char first.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(control->name(), lower);
}

// A stick axis needs a sign to give its direction, and "lefty+" is down because SDL's stick Y
// grows downwards. A trigger is pressed one way only, so its bare name stands for the positive
// direction and a sign after it is refused.
INSTANTIATE_TEST_SUITE_P(
    Pads, PadNames,
    ::testing::Values(
        PadNameCase{"A", "a", PadControl::Kind::Button, SDL_CONTROLLER_BUTTON_A},
        PadNameCase{"Start", "start", PadControl::Kind::Button, SDL_CONTROLLER_BUTTON_START},
        PadNameCase{"DpadUp", "dpup", PadControl::Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_UP},
        PadNameCase{"BackAnyCase", "Back", PadControl::Kind::Button, SDL_CONTROLLER_BUTTON_BACK},
        PadNameCase{"LeftStickLeft", "leftx-", PadControl::Kind::AxisNegative, SDL_CONTROLLER_AXIS_LEFTX},
        PadNameCase{"LeftStickDown", "lefty+", PadControl::Kind::AxisPositive, SDL_CONTROLLER_AXIS_LEFTY},
        PadNameCase{"RightStickRight", "rightx+", PadControl::Kind::AxisPositive, SDL_CONTROLLER_AXIS_RIGHTX},
        PadNameCase{"LeftTrigger", "lefttrigger", PadControl::Kind::AxisPositive,
                    SDL_CONTROLLER_AXIS_TRIGGERLEFT},
        PadNameCase{"RightTriggerAnyCase", "RightTrigger", PadControl::Kind::AxisPositive,
                    SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
        // Junk: nothing, a stick without its direction, a trigger with one, a button with
        // one, made-up names.
        PadNameCase{"JunkEmpty", "", PadControl::Kind::None, -1},
        PadNameCase{"JunkStickWithoutDirection", "leftx", PadControl::Kind::None, -1},
        PadNameCase{"JunkTriggerBackwards", "lefttrigger-", PadControl::Kind::None, -1},
        PadNameCase{"JunkTriggerWithSign", "righttrigger+", PadControl::Kind::None, -1},
        PadNameCase{"JunkButtonWithSign", "a+", PadControl::Kind::None, -1},
        PadNameCase{"JunkSignOnly", "+", PadControl::Kind::None, -1},
        PadNameCase{"JunkTwoSigns", "leftx+-", PadControl::Kind::None, -1},
        PadNameCase{"JunkMadeUp", "jump", PadControl::Kind::None, -1},
        PadNameCase{"JunkTooLong", "a very long name that no pad control has at all", PadControl::Kind::None,
                    -1}),
    [](const ::testing::TestParamInfo<PadNameCase>& i) { return std::string(i.param.label); });

TEST(PadControlNames, EveryControlSdlNamesReadsBackAsItself) {
  std::vector<PadControl> controls;
  // The loops run to SDL's own MAX constants, so buttons or axes added in the SDL headers in use
  // are covered without a change here.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) controls.push_back({PadControl::Kind::Button, b});
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
    controls.push_back({PadControl::Kind::AxisPositive, a});
    // Triggers have no negative direction. The four stick axes give two controls each and the two
    // triggers one each, ten in all.
    if (a != SDL_CONTROLLER_AXIS_TRIGGERLEFT && a != SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
      controls.push_back({PadControl::Kind::AxisNegative, a});
  }
  for (const PadControl& c : controls) {
    // The index is printed because the name, which would identify the control, is empty when this
    // fails.
    ASSERT_FALSE(c.name().empty()) << c.index;
    EXPECT_EQ(PadControl::fromName(c.name()), c) << c.name();
  }
  // Three controls that have no name: the default one of kind None, a button index one past the
  // last, and a trigger in the direction it lacks. They give an empty string, so a caller can test
  // for that before showing or storing a name.
  EXPECT_EQ(PadControl{}.name(), "");
  EXPECT_EQ((PadControl{PadControl::Kind::Button, SDL_CONTROLLER_BUTTON_MAX}).name(), "");
  EXPECT_EQ((PadControl{PadControl::Kind::AxisNegative, SDL_CONTROLLER_AXIS_TRIGGERLEFT}).name(), "");
}

// The UI focus reads the bindings: a menu can be walked and pressed with rebound keys.
TEST_F(BindingTest, FocusMovesAndPressesWithTheReboundKeys) {
  input_.setButtonBinding("UI Up", keys({SDL_SCANCODE_W}));
  input_.setButtonBinding("UI Right", keys({SDL_SCANCODE_D}));
  input_.setButtonBinding("Submit", keys({SDL_SCANCODE_E}));
  // Declared outside the lambda, so that focusDirection is handed the same variable on every call.
  bool latched = false;
  // Plays one short tap per frame. The release comes within the same frame, so no key stays held
  // into the next call and each result depends on its own key alone.
  const auto after = [&](SDL_Scancode position) {
    input_.beginFrame();
    input_.handleEvent(key(true, position, SDLK_UNKNOWN));
    input_.handleEvent(key(false, position, SDLK_UNKNOWN));
    return std::make_pair(focusDirection(input_, latched), focusConfirmPressed(input_));
  };
  // Screen coordinates: y grows downwards, so up is (0, -1) and down is (0, 1).
  EXPECT_EQ(after(SDL_SCANCODE_W).first, glm::vec2(0.f, -1.f));
  EXPECT_EQ(after(SDL_SCANCODE_D).first, glm::vec2(1.f, 0.f));
  EXPECT_EQ(after(SDL_SCANCODE_UP).first, glm::vec2(0.f)) << "the arrow was rebound away";
  EXPECT_EQ(after(SDL_SCANCODE_DOWN).first, glm::vec2(0.f, 1.f)) << "UI Down keeps its arrow";
  // Submit now has E as its one key, so E confirms and Return, a default, does not.
  EXPECT_TRUE(after(SDL_SCANCODE_E).second);
  EXPECT_FALSE(after(SDL_SCANCODE_RETURN).second);
}

}  // namespace
}  // namespace engine
