// Keyboard and pad focus in the UI pass, fed with SDL events through the
// real input layer: which buttons take part, moving to the nearest control in
// a direction, pressing, the ring that marks the focus, and the pointer
// sharing the same focus.

#include "engine/ui/focus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Also the height used to turn y measured from the top into y measured from the bottom.
constexpr glm::vec2 kScreen{1920.f, 1080.f};

// Fields not set here stay zero, so the event is never marked as a key repeat.
SDL_Event keyEvent(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event padButtonEvent(SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// Turns -1 to 1 into SDL's signed 16-bit axis range: 1 gives 32767 and 0.15 gives 4915. A value
// beyond 1 would not fit the cast.
SDL_Event stickEvent(SDL_GameControllerAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value * 32767.f);
  return e;
}

// Lets rt_ be built in its member initialiser from a context that already has its input. It
// returns the same context, not a copy.
Context& withInput(Context& ctx, Input& input) {
  ctx.setInput(&input);
  return ctx;
}

// A runtime with one canvas and the UI system, driven frame by frame. Tests add buttons through
// the helpers, feed SDL events to frame(), then look at the focused button and the click counts.
class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiTypes(registry_);
    ui_.setScreenSize(kScreen);
    rt_.addSystem(&ui_);
    canvas_ = &makeCanvas("Canvas", 0);
  }

  // A higher sort order puts a canvas, and any focus layer it opens, in front of the others.
  SceneObject& makeCanvas(const std::string& name, int sortOrder) {
    SceneObject& o = rt_.createObject(name);
    o.addComponent<Canvas>().sortOrder = sortOrder;
    return o;
  }
  // A full-screen image that blocks the pointer: it opens a focus layer above it.
  SceneObject& backdrop(SceneObject& canvas) {
    SceneObject& o = rt_.createObject("Backdrop", &canvas);
    RectTransform& r = o.addRectTransform();
    // Anchors on opposite corners stretch the image over the whole canvas, which is what makes it
    // count as a full-screen layer.
    r.anchorMin = glm::vec2(0.f);
    r.anchorMax = glm::vec2(1.f);
    o.addComponent<Image>().color = {0.f, 0.f, 0.f, 0.75f};
    return o;
  }
  // A button centred at `centre` (pixels from the top-left; one canvas unit per pixel).
  Button& button(const std::string& name, glm::vec2 centre, SceneObject* canvas = nullptr) {
    SceneObject& o = rt_.createObject(name, canvas ? canvas : canvas_);
    RectTransform& r = o.addRectTransform();
    r.anchorMin = r.anchorMax = glm::vec2(0.f);
    // The anchor is the bottom-left corner and y grows upwards there, so y is flipped: a centre
    // 300 pixels from the top sits 780 units from the bottom.
    r.anchoredPosition = {centre.x, kScreen.y - centre.y};
    r.sizeDelta = {200.f, 80.f};
    o.addComponent<Image>();
    Button& b = o.addComponent<Button>();
    // The name is captured by value because the listener outlives this call.
    b.onClick.addListener([this, name] { ++clicks_[name]; });
    buttons_[name] = &b;
    return b;
  }
  // One frame with these SDL events.
  void frame(std::initializer_list<SDL_Event> events = {}) {
    // Has to come before the events, which then belong to this frame when the tick runs the UI
    // pass.
    input_.beginFrame();
    for (const SDL_Event& e : events) input_.handleEvent(e);
    rt_.tick(1.f / 60.f);
  }
  // A key pressed and released over two frames.
  void tap(SDL_Keycode key) {
    frame({keyEvent(key, true)});
    frame({keyEvent(key, false)});
  }
  // Gives an empty string when nothing has the focus, so tests can compare names without a null
  // check.
  std::string focusedName() const {
    const Button* b = ui_.focused();
    return b ? b->object().name() : "";
  }

  Input input_;
  Registry registry_;
  Context ctx_;
  // Uses ctx_ and input_, so both must stay declared above it.
  Runtime rt_{withInput(ctx_, input_)};
  UiSystem ui_;
  SceneObject* canvas_ = nullptr;
  // A name gets its entry on its first click, or when a test looks it up with []. A check for an
  // empty map therefore has to come before such a lookup.
  std::map<std::string, int> clicks_;
  // Borrowed pointers: the runtime owns the buttons, and an entry must not be used once its object
  // has been destroyed.
  std::map<std::string, Button*> buttons_;
};

// One step of the focus: the button it starts on, the events that press and release the control,
// and the button it should end on.
struct Move {
  const char* name;
  const char* from;
  SDL_Event press;
  SDL_Event release;
  const char* to;
};

// Cases print their names, so test lists read as words.
void PrintTo(const Move& m, std::ostream* os) { *os << m.name; }

class FocusMoves : public FocusTest, public ::testing::WithParamInterface<Move> {};

// A frame runs before setFocus so that the buttons are laid out and the layer exists. The focus is
// then put on the case's own start, since a new layer gives it to A.
TEST_P(FocusMoves, GoToTheNearestControlThatWay) {
  const Move& m = GetParam();
  // Three across, two below, and one further right and a little lower than the end of the top row.
  backdrop(*canvas_);
  button("A", {400, 300});
  button("B", {800, 300});
  button("C", {1200, 300});
  button("D", {400, 700});
  button("E", {800, 700});
  // From C this is 100 pixels to the right and 460 down, while E is 400 to the left and 400 down.
  // E is less far down, but F wins because it lies more nearly straight ahead.
  button("F", {1300, 760});
  frame();
  ASSERT_TRUE(ui_.setFocus(buttons_[m.from]));
  frame({m.press});
  // The release must not move the focus again, so the check below covers the whole press.
  frame({m.release});
  EXPECT_EQ(focusedName(), m.to);
  EXPECT_TRUE(clicks_.empty()) << "moving presses nothing";
}

// The two sideways stick cases bracket the dead zone: 0.15 leaves the focus on A and 0.9 moves it
// to B. GoogleTest builds test names from the name field, so it must hold letters, digits or
// underscores and be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Keys, FocusMoves,
    ::testing::Values(
        Move{"RightArrow", "A", keyEvent(SDLK_RIGHT, true), keyEvent(SDLK_RIGHT, false), "B"},
        Move{"LeftArrow", "B", keyEvent(SDLK_LEFT, true), keyEvent(SDLK_LEFT, false), "A"},
        Move{"DownArrow", "B", keyEvent(SDLK_DOWN, true), keyEvent(SDLK_DOWN, false), "E"},
        Move{"UpArrow", "D", keyEvent(SDLK_UP, true), keyEvent(SDLK_UP, false), "A"},
        Move{"NothingFurtherStays", "D", keyEvent(SDLK_LEFT, true), keyEvent(SDLK_LEFT, false), "D"},
        Move{"AheadBeatsCloserToTheSide", "C", keyEvent(SDLK_DOWN, true), keyEvent(SDLK_DOWN, false), "F"},
        Move{"PadDpadRight", "D", padButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true),
             padButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false), "E"},
        Move{"PadDpadUp", "E", padButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_UP, true),
             padButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_UP, false), "B"},
        Move{"StickRight", "A", stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.9f),
             stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.f), "B"},
        Move{"StickDown", "A", stickEvent(SDL_CONTROLLER_AXIS_LEFTY, 0.9f),
             stickEvent(SDL_CONTROLLER_AXIS_LEFTY, 0.f), "D"},
        Move{"StickInsideTheDeadZone", "A", stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.15f),
             stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.f), "A"},
        Move{"OtherKeysStay", "A", keyEvent(SDLK_w, true), keyEvent(SDLK_w, false), "A"}),
    [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

// A control that presses the focused button, as its press and release events.
struct Confirm {
  const char* name;
  SDL_Event press;
  SDL_Event release;
};

void PrintTo(const Confirm& c, std::ostream* os) { *os << c.name; }

class FocusConfirms : public FocusTest, public ::testing::WithParamInterface<Confirm> {};

// The focus is moved to the second button so that a press sent to the layer's default, "Yes",
// would show. Clicks are counted after the release, so a control that fired on both the press and
// the release would give 2.
TEST_P(FocusConfirms, PressTheFocusedButtonOnce) {
  backdrop(*canvas_);
  button("Yes", {600, 500});
  button("No", {1200, 500});
  frame();
  ASSERT_TRUE(ui_.setFocus(buttons_["No"]));
  frame({GetParam().press});
  frame({GetParam().release});
  EXPECT_EQ(clicks_["No"], 1);
  EXPECT_EQ(clicks_["Yes"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FocusConfirms,
    ::testing::Values(Confirm{"Enter", keyEvent(SDLK_RETURN, true), keyEvent(SDLK_RETURN, false)},
                      Confirm{"KeypadEnter", keyEvent(SDLK_KP_ENTER, true), keyEvent(SDLK_KP_ENTER, false)},
                      Confirm{"Space", keyEvent(SDLK_SPACE, true), keyEvent(SDLK_SPACE, false)},
                      Confirm{"PadA", padButtonEvent(SDL_CONTROLLER_BUTTON_A, true),
                              padButtonEvent(SDL_CONTROLLER_BUTTON_A, false)}),
    [](const ::testing::TestParamInfo<Confirm>& info) { return std::string(info.param.name); });

// Focus needs a layer, and a layer needs something that covers the screen. Without one, no button
// is focusable and Enter and the arrow keys do nothing in the UI.
TEST_F(FocusTest, WithoutAFullScreenLayerTheKeysBelongToTheGame) {
  // A HUD over the 3D view: buttons, but nothing that covers the screen.
  button("Reset", {1700, 100});
  button("Pause", {1500, 100});
  frame();
  EXPECT_EQ(ui_.focused(), nullptr);
  EXPECT_TRUE(ui_.focusable().empty());
  tap(SDLK_RETURN);
  tap(SDLK_LEFT);
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(ui_.focused(), nullptr);
}

TEST_F(FocusTest, ANewLayerFocusesItsFirstButtonAndClosingItGivesTheFocusBack) {
  backdrop(*canvas_);
  button("Play", {960, 400});
  button("Quit", {960, 700});
  frame();
  EXPECT_EQ(focusedName(), "Play") << "the first button in draw order";
  tap(SDLK_DOWN);
  EXPECT_EQ(focusedName(), "Quit");

  SceneObject& dialog = makeCanvas("Dialog", 10);
  backdrop(dialog);
  // Made before "Yes" although it stands to its right, so the focus landing here shows that draw
  // order decides and not position.
  button("No", {1100, 540}, &dialog);
  button("Yes", {800, 540}, &dialog);
  frame();
  EXPECT_EQ(focusedName(), "No");
  const std::vector<Button*> layer = ui_.focusable();
  ASSERT_EQ(layer.size(), 2u) << "the buttons under the dialog take no part";
  // Play still exists and could be pressed, but it belongs to the layer underneath, so the call is
  // refused and the focus stays put.
  EXPECT_FALSE(ui_.setFocus(buttons_["Play"]));
  // Both dialog buttons are at y = 540. Quit is further down at 700, but it is under the dialog
  // and must not be reached.
  tap(SDLK_DOWN);
  EXPECT_EQ(focusedName(), "No") << "nothing of the dialog lies below";

  // The focus is looked at after two frames, not straight after the destroy. It is expected on
  // Play, the first button of the layer, although Quit had it when the dialog opened.
  rt_.destroy(&dialog);
  frame();
  frame();
  EXPECT_EQ(focusedName(), "Play");
}

// Covers the two ways to be left out: a button that is not interactable and one whose object is
// inactive. They stand on either side of "Open" at the same height, so both arrow keys point at
// one of them.
TEST_F(FocusTest, ButtonsThatCannotBePressedAreSkipped) {
  backdrop(*canvas_);
  button("Locked", {400, 500}).interactable = false;
  button("Open", {900, 500});
  button("Hidden", {1400, 500}).object().setActive(false);
  frame();
  // Locked comes first in draw order, so the default focus has to pass over it too.
  EXPECT_EQ(focusedName(), "Open");
  tap(SDLK_LEFT);
  tap(SDLK_RIGHT);
  EXPECT_EQ(focusedName(), "Open");
  tap(SDLK_RETURN);
  EXPECT_EQ(clicks_["Open"], 1);
  EXPECT_EQ(clicks_["Locked"], 0);
}

// The buttons stand at x = 300, 700, 1100 and 1500. Pushing the stick moves from B0 to B1, and the
// two frames without events keep it pushed without a further step. It has to return to the centre
// before the next push reaches B2.
TEST_F(FocusTest, AStickHeldOverMovesOneStepUntilItComesBack) {
  backdrop(*canvas_);
  for (int i = 0; i < 4; ++i) button(std::string("B").append(std::to_string(i)), {300.f + 400.f * i, 500});
  frame();
  frame({stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 1.f)});
  frame();
  frame();
  EXPECT_EQ(focusedName(), "B1");
  frame({stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.f)});
  frame({stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 1.f)});
  EXPECT_EQ(focusedName(), "B2");
}

// Counts the quads just around the focused button and expects four of each shade, one for each
// side.
TEST_F(FocusTest, TheFocusedButtonIsRingedInLightAndDark) {
  backdrop(*canvas_);
  button("One", {600, 500});
  button("Two", {1200, 500});
  frame();
  const UiElement* focused = ui_.find(buttons_["One"]->object());
  ASSERT_NE(focused, nullptr);
  int light = 0;
  int dark = 0;
  for (const OverlayQuad& q : ui_.quads()) {
    // True when the quad lies wholly beyond one edge of the button; touching that edge still
    // counts. This drops the button's own image and the backdrop, which overlap it.
    const bool outside = q.max.x <= focused->rect.min.x || q.min.x >= focused->rect.max.x ||
                         q.max.y <= focused->rect.min.y || q.min.y >= focused->rect.max.y;
    // Within 20 pixels of the button. "One" spans 500 to 700 by 460 to 540, so the search area is
    // 480 to 720 by 440 to 560, and "Two" falls outside it.
    const bool near = q.min.x >= focused->rect.min.x - 20.f && q.max.x <= focused->rect.max.x + 20.f &&
                      q.min.y >= focused->rect.min.y - 20.f && q.max.y <= focused->rect.max.y + 20.f;
    if (!outside || !near) continue;
    if (q.color == glm::vec4(1.f)) ++light;
    if (q.color.r < 0.1f && q.color.a == 1.f) ++dark;
  }
  EXPECT_EQ(light, 4);
  EXPECT_EQ(dark, 4);
}

// The button is held and not released when the focus is checked, so the press alone must move it.
TEST_F(FocusTest, APointerPressMovesTheFocusToThatButton) {
  backdrop(*canvas_);
  button("Left", {500, 500});
  button("Right", {1400, 500});
  frame();
  ASSERT_EQ(focusedName(), "Left");
  // Spelled out because frame() takes SDL events and the pointer is injected straight into the
  // input.
  input_.beginFrame();
  input_.injectPointer(1400, 500, true);
  rt_.tick(1.f / 60.f);
  EXPECT_EQ(focusedName(), "Right");
}

// The second argument is the index of the rectangle to start from, and the result is an index into
// the same list. A zero direction or a start past the end, such as 5 in a list of two, gives no
// result.
TEST(NearestInDirection, NoRectanglesOrNoDirectionIsNone) {
  const std::vector<UiRect> rects{{{0, 0}, {10, 10}}, {{100, 0}, {110, 10}}};
  EXPECT_FALSE(nearestInDirection(rects, 0, glm::vec2(0.f)).has_value());
  EXPECT_FALSE(nearestInDirection(rects, 5, {1.f, 0.f}).has_value());
  EXPECT_EQ(nearestInDirection(rects, 0, {1.f, 0.f}), 1u);
  // Here y grows downwards, so (0, 1) points down. Both rectangles span 0 to 10 in y, so neither
  // is below the other.
  EXPECT_FALSE(nearestInDirection(rects, 0, {0.f, 1.f}).has_value()) << "the other lies right, not below";
}

}  // namespace
}  // namespace engine
