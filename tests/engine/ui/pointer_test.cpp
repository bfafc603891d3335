// The UI pass without a renderer: layout through canvases, scalers and
// scales, and the pointer: clicks, blocking by whatever is drawn on top,
// disabled buttons, the pressed tint and slider drags.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// One canvas unit is one pixel at this size as long as no scaler is added.
constexpr glm::vec2 kScreen{1920.f, 1080.f};

// Counts clicks that arrive through the behaviour callback, apart from a button's onClick event.
// It also works on an object that has no Button.
class ClickCounter : public Behaviour {
 public:
  int clicks = 0;
  void onPointerClick() override { ++clicks; }
};

// Holds a runtime with one canvas and the UI system, and drives it by injecting pointer positions.
// Layout happens during a tick, so a test needs at least one frame before it asks for rectangles,
// quads or hits.
class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiTypes(registry_);
    context_.setInput(&input_);
    ui_.setScreenSize(kScreen);
    runtime_.addSystem(&ui_);
    canvas_ = &makeCanvas("Canvas", 0);
  }

  SceneObject& makeCanvas(const std::string& name, int sortOrder) {
    SceneObject& o = runtime_.createObject(name);
    o.addComponent<Canvas>().sortOrder = sortOrder;
    return o;
  }

  // An element centred at `centre` (pixels from the top-left; the canvas is one unit per pixel).
  SceneObject& element(const std::string& name, glm::vec2 centre, glm::vec2 size,
                       SceneObject* canvas = nullptr) {
    // Elements on the same canvas are drawn in the order they are made, so a later one lies on
    // top. Several tests depend on this.
    SceneObject& o = runtime_.createObject(name, canvas ? canvas : canvas_);
    RectTransform& r = o.addRectTransform();
    r.anchorMin = r.anchorMax = glm::vec2(0.f);
    // Anchored at the bottom-left, where y grows upwards, so the distance from the top is taken
    // from the screen height.
    r.anchoredPosition = {centre.x, kScreen.y - centre.y};
    r.sizeDelta = size;
    return o;
  }

  // A child covering its parent, grown by `grow` units on each side.
  SceneObject& cover(const std::string& name, SceneObject& parent, float grow = 0.f) {
    SceneObject& o = runtime_.createObject(name, &parent);
    RectTransform& r = o.addRectTransform();
    r.anchorMin = glm::vec2(0.f);
    r.anchorMax = glm::vec2(1.f);
    // With stretched anchors the size is added to the parent's, half on each side. A grow of 20 on
    // a 200 x 80 button gives 240 x 120.
    r.sizeDelta = glm::vec2(2.f * grow);
    return o;
  }

  Button& button(const std::string& name, glm::vec2 centre, glm::vec2 size = {200, 80}) {
    SceneObject& o = element(name, centre, size);
    // The image's own colour, which the button's state tint multiplies. Tests that check tints
    // repeat these numbers.
    o.addComponent<Image>().color = {0.2f, 0.6f, 0.3f, 1.f};
    Button& b = o.addComponent<Button>();
    b.onClick.addListener([this, name] { ++clicks_[name]; });
    return b;
  }

  // One frame with the pointer left as it is.
  void frame() {
    // No pointer is injected, so the last position and button state carry over: a pointer held
    // down before stays held.
    input_.beginFrame();
    runtime_.tick(1.f / 60.f);
  }
  // One frame with the pointer at `at`, held or not.
  void frame(glm::vec2 at, bool down) {
    input_.beginFrame();
    // Comes after beginFrame, so that the tick sees the change as part of this frame.
    input_.injectPointer(at.x, at.y, down);
    runtime_.tick(1.f / 60.f);
  }
  // Press and release fall in separate frames, as in an ordinary click.
  void click(glm::vec2 at) {
    frame(at, true);
    frame(at, false);
  }

  Input input_;
  UiSystem ui_;
  std::map<std::string, int> clicks_;
  Registry registry_;
  Context context_;
  // Built from context_, which must stay declared above it. SetUp puts the input into the context
  // before the first tick.
  Runtime runtime_{context_};
  SceneObject* canvas_ = nullptr;
};

// The pointer is held for three frames before the release and one more frame follows it, so a
// click that fired early or repeated would show in the counts.
TEST_F(PointerTest, AClickOnAButtonFiresItsEventAndPointerClickOnce) {
  Button& play = button("Play", {400, 300});
  ClickCounter& counter = play.object().addComponent<ClickCounter>();
  frame({400, 300}, true);
  frame();
  frame();
  EXPECT_EQ(clicks_["Play"], 0) << "a click needs the release";
  frame({400, 300}, false);
  frame();
  EXPECT_EQ(clicks_["Play"], 1);
  EXPECT_EQ(counter.clicks, 1);
}

TEST_F(PointerTest, AClickNeedsPressAndReleaseOnTheSameButton) {
  button("Play", {400, 300});
  button("Shop", {800, 300});
  struct Case {
    const char* name;
    glm::vec2 press, release;
    int play, shop;
  };
  // Play covers 300 to 500 by 260 to 340 and Shop 700 to 900 at the same height. So (450, 320) is
  // still on Play, while both points at y = 500 are on neither.
  const Case cases[] = {{"both on Play", {400, 300}, {450, 320}, 1, 0},
                        {"pressed on Play, released on Shop", {400, 300}, {800, 300}, 0, 0},
                        {"pressed beside, released on Play", {400, 500}, {400, 300}, 0, 0},
                        {"pressed on Shop, released beside", {800, 300}, {800, 500}, 0, 0}};
  for (const Case& c : cases) {
    clicks_.clear();
    frame(c.press, true);
    // Moves to the release point with the button still down, so the drag and the release are
    // separate frames.
    frame(c.release, true);
    frame(c.release, false);
    EXPECT_EQ(clicks_["Play"], c.play) << c.name;
    EXPECT_EQ(clicks_["Shop"], c.shop) << c.name;
  }
  // Down and up within one frame still count, once.
  clicks_.clear();
  // Both changes reach the input before a single tick, so the press can't be found by looking at
  // the final state alone. The extra frame afterwards shows that the click does not repeat.
  input_.beginFrame();
  input_.injectPointer(400, 300, true);
  input_.injectPointer(400, 300, false);
  runtime_.tick(1.f / 60.f);
  frame();
  EXPECT_EQ(clicks_["Play"], 1);
}

// The dialog covers 330 to 630 by 200 to 400 and is made after the button, so it lies over all but
// the button's leftmost 30 pixels. It has no Button of its own, yet its behaviour receives the
// click.
TEST_F(PointerTest, ADialogOverAButtonTakesTheClick) {
  button("Shop", {400, 300});
  SceneObject& dialog = element("Dialog", {480, 300}, {300, 200});
  dialog.addComponent<Image>();
  ClickCounter& onDialog = dialog.addComponent<ClickCounter>();
  frame();
  // Needs the frame above, because the hit test works on the rectangles of the last layout.
  EXPECT_EQ(ui_.hitTest({400, 300}), &dialog);
  click({400, 300});
  EXPECT_EQ(clicks_["Shop"], 0);
  EXPECT_EQ(onDialog.clicks, 1);
  // The part of the button the dialog leaves free still works.
  click({310, 300});
  EXPECT_EQ(clicks_["Shop"], 1);
}

TEST_F(PointerTest, HigherSortOrderCanvasesLieOnTopWhateverTheirAge) {
  // Its order of 5 beats the main canvas's 0, although the button is made later than anything on
  // this one.
  SceneObject& front = makeCanvas("Front", 5);  // made before the button's canvas content
  SceneObject& shield = element("Shield", {400, 300}, {400, 400}, &front);
  shield.addComponent<Image>();
  button("Play", {400, 300});
  click({400, 300});
  EXPECT_EQ(clicks_["Play"], 0) << "the front canvas covers the button";
  // An inactive canvas takes its shield with it, so the same click now reaches the button.
  front.setActive(false);
  click({400, 300});
  EXPECT_EQ(clicks_["Play"], 1);
}

// Stacks three things over the button that must not catch the pointer: a text left at its
// defaults, an image that is not drawn and an image that is not a raycast target.
TEST_F(PointerTest, LabelsAndHiddenImagesLetClicksThrough) {
  Button& play = button("Play", {400, 300});
  SceneObject& label = cover("Label", play.object(), 20.f);
  label.addComponent<Text>().text = "Play";
  SceneObject& hidden = element("Hidden", {400, 300}, {300, 300});
  hidden.addComponent<Image>().enabledDrawing = false;
  SceneObject& seeThrough = element("SeeThrough", {400, 300}, {300, 300});
  seeThrough.addComponent<Image>().raycastTarget = false;
  click({400, 300});
  EXPECT_EQ(clicks_["Play"], 1);
  // A label that asks for the pointer blocks like an image.
  SceneObject& notice = element("Notice", {400, 300}, {300, 300});
  notice.addComponent<Text>().raycastTarget = true;
  click({400, 300});
  // Still 1 from the first click: the notice took the second one.
  EXPECT_EQ(clicks_["Play"], 1);
}

// Shop lies wholly inside Below and is drawn after it. While disabled it fires nothing, but it
// still catches the click and does not pass it down.
TEST_F(PointerTest, ADisabledButtonIgnoresClicksAndShowsItsDisabledTint) {
  Button& below = button("Below", {400, 300}, {400, 200});
  Button& shop = button("Shop", {400, 300});
  ClickCounter& counter = shop.object().addComponent<ClickCounter>();
  shop.setInteractable(false);
  click({400, 300});
  EXPECT_EQ(clicks_["Shop"], 0);
  EXPECT_EQ(counter.clicks, 0);
  EXPECT_EQ(clicks_["Below"], 0) << "a disabled button still covers what lies beneath";
  // One quad for each button, from back to front: index 0 is Below and index 1 is Shop.
  ASSERT_EQ(ui_.quads().size(), 2u);
  EXPECT_EQ(ui_.quads()[1].color, glm::vec4(0.2f, 0.6f, 0.3f, 1.f) * shop.disabledColor);
  EXPECT_EQ(ui_.quads()[0].color, glm::vec4(0.2f, 0.6f, 0.3f, 1.f) * below.normalColor);
  shop.setInteractable(true);
  click({400, 300});
  EXPECT_EQ(clicks_["Shop"], 1);
}

// The tint follows the pointer while the press is remembered. Leaving the button drops the pressed
// look, coming back restores it, and a release on the button then still counts as one click.
TEST_F(PointerTest, AHeldButtonShowsItsPressedTintWhileThePointerIsOnIt) {
  Button& play = button("Play", {400, 300});
  const glm::vec4 base{0.2f, 0.6f, 0.3f, 1.f};
  frame({400, 300}, true);
  EXPECT_TRUE(play.pressed);
  EXPECT_EQ(ui_.quads()[0].color, base * play.pressedColor);
  frame({900, 300}, true);
  EXPECT_FALSE(play.pressed) << "dragged off the button";
  EXPECT_EQ(ui_.quads()[0].color, base * play.normalColor);
  frame({400, 300}, true);
  EXPECT_TRUE(play.pressed);
  frame({400, 300}, false);
  EXPECT_FALSE(play.pressed);
  EXPECT_EQ(clicks_["Play"], 1);
}

// The value is the pointer's share of the track times the range: x = 450 gives (450 - 200) / 1000
// * 10 = 2.5, and x = 1000 gives 8.
TEST_F(PointerTest, DraggingASliderSetsItsValueAndItsFillAndHandleFollow) {
  // 1000 pixels wide from x = 200 to 1200.
  SceneObject& o = element("Volume", {700, 500}, {1000, 40});
  o.addComponent<Image>();
  Slider& slider = o.addComponent<Slider>();
  slider.maxValue = 10.f;
  SceneObject& fill = cover("Fill", o);
  Image& fillImage = fill.addComponent<Image>();
  fillImage.type = ImageType::Filled;
  fillImage.raycastTarget = false;
  SceneObject& handle = runtime_.createObject("Handle", &o);
  RectTransform& knob = handle.addRectTransform();
  // Both anchors share one point, which the slider moves along x. The y of 0.5 keeps the knob
  // centred on the track.
  knob.anchorMin = knob.anchorMax = {0.f, 0.5f};
  knob.sizeDelta = {60, 60};
  handle.addComponent<Image>();
  slider.fillImage = Ref<Image>(&fillImage);
  slider.handle = Ref<SceneObject>(&handle);
  int changes = 0;
  slider.onValueChanged.addListener([&] { ++changes; });

  frame({450, 500}, true);
  EXPECT_FLOAT_EQ(slider.value, 2.5f);
  frame({1000, 510}, true);
  EXPECT_FLOAT_EQ(slider.value, 8.f);
  EXPECT_FLOAT_EQ(fillImage.fillAmount(), 0.8f);
  EXPECT_FLOAT_EQ(handle.rectTransform()->anchorMin.x, 0.8f);
  // The pointer is now off the track in both directions, yet the drag goes on because it began on
  // the slider. The raw result of 13 is held at 10.
  frame({1500, 800}, true);
  EXPECT_FLOAT_EQ(slider.value, 10.f) << "dragging past the end holds the top of the range";
  frame({1500, 800}, false);
  // One change for each of 2.5, 8 and 10. The release at the same place adds none.
  EXPECT_EQ(changes, 3);

  // A drag that starts elsewhere does not move it; one that starts on the handle (a child) does.
  frame({700, 900}, true);
  // This point is on the track and would give 1, but the press began below it.
  frame({300, 500}, true);
  frame({300, 500}, false);
  EXPECT_FLOAT_EQ(slider.value, 10.f);
  frame();
  // Looked up after a fresh frame, so the rectangle is the handle's place at the end of the track,
  // around x = 1200.
  const UiElement* h = ui_.find(handle);
  ASSERT_NE(h, nullptr);
  frame(h->rect.center(), true);
  frame({700, 500}, true);
  frame({700, 500}, false);
  // The drag ends at x = 700, half way along the track, so half of 10.
  EXPECT_FLOAT_EQ(slider.value, 5.f);

  slider.interactable = false;
  // At the track's left end, where a working slider would drop to 0.
  frame({200, 500}, true);
  frame({200, 500}, false);
  EXPECT_FLOAT_EQ(slider.value, 5.f) << "a slider that is not interactable ignores drags";
}

TEST_F(PointerTest, LayoutFollowsTheScalerAndScalesAboutThePivot) {
  // A 1280 x 720 screen on a 1920 x 1080 reference: two thirds of a pixel per unit.
  ui_.setScreenSize({1280, 720});
  CanvasScaler& scaler = canvas_->addComponent<CanvasScaler>();
  scaler.referenceResolution = {1920, 1080};
  SceneObject& panel = runtime_.createObject("Panel", canvas_);
  RectTransform& r = panel.addRectTransform();
  // Anchor and pivot are both the top-left corner, so 60 units right and 60 down become 40 pixels
  // each, and 300 x 120 units become 200 x 80 pixels.
  r.anchorMin = r.anchorMax = r.pivot = {0, 1};
  r.anchoredPosition = {60, -60};
  r.sizeDelta = {300, 120};
  SceneObject& badge = runtime_.createObject("Badge", &panel);
  RectTransform& b = badge.addRectTransform();
  b.anchorMin = {0, 0};
  b.anchorMax = {1, 1};
  b.sizeDelta = {0, 0};
  badge.addComponent<Image>();
  badge.transform().setLocalScale({1.5f, 1.5f, 1.f});
  frame();

  const UiElement* p = ui_.find(panel);
  const UiElement* s = ui_.find(badge);
  ASSERT_TRUE(p && s);
  EXPECT_NEAR(p->rect.min.x, 40.f, 1e-3f);
  EXPECT_NEAR(p->rect.min.y, 40.f, 1e-3f);
  EXPECT_NEAR(p->rect.max.x, 240.f, 1e-3f);
  EXPECT_NEAR(p->rect.max.y, 120.f, 1e-3f);
  // The badge fills the panel, then grows half as much again about its centre (140, 80).
  EXPECT_NEAR(s->rect.min.x, -10.f, 1e-3f);
  EXPECT_NEAR(s->rect.min.y, 20.f, 1e-3f);
  EXPECT_NEAR(s->rect.max.x, 290.f, 1e-3f);
  EXPECT_NEAR(s->rect.max.y, 140.f, 1e-3f);
  // The scales multiply: two thirds from the canvas times 1.5 from the badge.
  EXPECT_NEAR(s->pixelsPerUnit, 1.f, 1e-4f);
  // The point is right of the panel, which ends at x = 240, but inside the badge, which reaches
  // 290.
  EXPECT_EQ(ui_.hitTest({270, 80}), &badge) << "the pointer meets the scaled rectangle";

  // Scaling the panel scales its children about the panel's pivot, its top-left corner.
  panel.transform().setLocalScale({0.5f, 0.5f, 1.f});
  frame();
  // Looked up again because the frame above laid everything out anew.
  s = ui_.find(badge);
  // The badge's left edge was 50 pixels left of the panel's corner at 40. Halved, that is 25,
  // which puts it at 15. In the same way the bottom edge goes from 100 below the corner to 50
  // below, at 90.
  EXPECT_NEAR(s->rect.min.x, 40.f + 0.5f * -50.f, 1e-3f);
  EXPECT_NEAR(s->rect.max.y, 40.f + 0.5f * 100.f, 1e-3f);
  EXPECT_NEAR(s->pixelsPerUnit, 0.5f, 1e-4f);

  // Matching the height only: a square screen keeps one pixel per unit at 1080 pixels high.
  ui_.setScreenSize({1080, 1080});
  // At 1 the height alone sets the scale: 1080 / 1080 = 1. Matching the width would give 1080 /
  // 1920, about 0.56, and the panel would start near 34 instead of 60.
  scaler.matchWidthOrHeight = 1.f;
  panel.transform().setLocalScale({1.f, 1.f, 1.f});
  frame();
  EXPECT_NEAR(ui_.find(panel)->rect.min.x, 60.f, 1e-3f);
  EXPECT_NEAR(ui_.find(panel)->rect.max.y, 180.f, 1e-3f);
}

// Inner is active itself but sits under an inactive parent, so it must be missing from the layout
// as well. Once the popup is shown again it covers the button, and the click count stays at 1.
TEST_F(PointerTest, InactiveElementsAreNeitherLaidOutNorHit) {
  button("Play", {400, 300});
  SceneObject& popup = element("Popup", {400, 300}, {600, 400});
  popup.addComponent<Image>();
  SceneObject& inner = cover("Inner", popup);
  popup.setActive(false);
  frame();
  EXPECT_EQ(ui_.find(popup), nullptr);
  EXPECT_EQ(ui_.find(inner), nullptr);
  click({400, 300});
  EXPECT_EQ(clicks_["Play"], 1);
  popup.setActive(true);
  click({400, 300});
  EXPECT_EQ(clicks_["Play"], 1);
}

// Fingers as SDL reports them from a touch screen, through the input layer.
SDL_Event finger(Uint32 type, SDL_FingerID id, glm::vec2 at) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = at.x / kScreen.x;
  e.tfinger.y = at.y / kScreen.y;
  return e;
}

// Gas held by one finger and a steer button by another: both read as pressed for as long as each
// finger stays, whichever lifts first, and a finger that slides off lets its button go.
TEST_F(PointerTest, EveryFingerHoldsTheButtonItWentDownOn) {
  Button& gas = button("Gas", {1700, 900});
  Button& right = button("Right", {300, 900});
  Button& pause = button("Pause", {960, 100});
  input_.setScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
  auto frameWith = [&](std::initializer_list<SDL_Event> events) {
    input_.beginFrame();
    for (const SDL_Event& e : events) input_.handleEvent(e);
    runtime_.tick(1.f / 60.f);
  };
  frameWith({finger(SDL_FINGERDOWN, 7, {1700, 900})});
  frameWith({finger(SDL_FINGERDOWN, 8, {300, 900})});
  EXPECT_TRUE(gas.pressed);
  EXPECT_TRUE(right.pressed) << "the second finger holds its button too";
  EXPECT_FALSE(pause.pressed);
  frameWith({});
  EXPECT_TRUE(gas.pressed && right.pressed) << "held fingers stay pressed";

  // The pointer's finger lifts first; the other keeps its button, and its lift clicks it.
  frameWith({finger(SDL_FINGERUP, 7, {1700, 900})});
  EXPECT_FALSE(gas.pressed);
  EXPECT_TRUE(right.pressed);
  EXPECT_EQ(clicks_["Gas"], 1);
  frameWith({finger(SDL_FINGERUP, 8, {300, 900})});
  EXPECT_FALSE(right.pressed);
  EXPECT_EQ(clicks_["Right"], 1) << "lifted where it went down";

  // A second finger that slides off its button lets it go and clicks nothing.
  frameWith({finger(SDL_FINGERDOWN, 9, {1700, 900}), finger(SDL_FINGERDOWN, 10, {300, 900})});
  frameWith({finger(SDL_FINGERMOTION, 10, {960, 600})});
  EXPECT_TRUE(gas.pressed);
  EXPECT_FALSE(right.pressed);
  frameWith({finger(SDL_FINGERUP, 10, {960, 600}), finger(SDL_FINGERUP, 9, {1700, 900})});
  EXPECT_EQ(clicks_["Right"], 1);
  EXPECT_EQ(clicks_["Gas"], 2);
  EXPECT_FALSE(gas.pressed || right.pressed || pause.pressed);
}

}  // namespace
}  // namespace engine
