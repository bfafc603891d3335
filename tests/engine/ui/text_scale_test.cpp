// The player's text size: labels grow by it where their box has room, shrink back step by step where the
// text would leave its box, never below their least, and a hand-edited scale out of range is brought in.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

constexpr glm::vec2 kScreen{1280.f, 720.f};

UiOptions withFont() {
  UiOptions o;
  o.fontPath = std::string(TRACTOR_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";
  return o;
}

class TextScale : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_.setScreenSize(kScreen);
    rt_.addSystem(&ui_);
    rt_.createObject("Canvas").addComponent<Canvas>();
  }
  // A one-line label of `size` units in a box of `box` units (one unit per pixel).
  const UiElement& label(const std::string& text, glm::vec2 box, float size = 30.f) {
    SceneObject& o = rt_.createObject("Label", rt_.findByPath("Canvas"));
    RectTransform& r = o.addRectTransform();
    r.sizeDelta = box;
    Text& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.wrap = false;
    rt_.tick(1.f / 60.f);
    const UiElement* e = ui_.find(o);
    EXPECT_NE(e, nullptr);
    return *e;
  }

  Context ctx_;
  Runtime rt_{ctx_};
  UiSystem ui_{nullptr, nullptr, withFont()};
};

TEST_F(TextScale, ALabelWithRoomGrowsAndOneWithoutShrinksToFitButNoFurtherThanItsLeast) {
  const struct {
    const char* name;
    const char* text;
    float boxWidth;  // units
    float scale;
    float least, most;  // of the label's own size, the size it is set at
    bool fits;
  } cases[] = {
      {"RoomToGrow", "Garage", 400.f, 1.5f, 1.5f, 1.5f, true},
      {"OwnSizeAtOne", "Garage", 400.f, 1.f, 1.f, 1.f, true},
      // Fits at its own size but not at half as large again: set between the two.
      {"ShrinksBackToFit", "Steering sensitivity", 330.f, 1.5f, 1.f, 1.45f, true},
      // Too long even at its least: it stays at the least and says it overflows.
      {"TooLongEvenAtItsLeast", "Lenkempfindlichkeit und noch viel mehr Worte", 200.f, 1.5f,
       UiSystem::kLeastFit, UiSystem::kLeastFit, false},
  };
  for (const auto& c : cases) {
    ui_.setTextScale(c.scale);
    const UiElement& e = label(c.text, {c.boxWidth, 60.f});
    const UiSystem::LabelSetting s = ui_.labelSetting(e);
    const float own = 30.f * e.pixelsPerUnit;
    EXPECT_GE(s.size, own * c.least - 0.01f) << c.name;
    EXPECT_LE(s.size, own * c.most + 0.01f) << c.name;
    EXPECT_EQ(!s.block.overflows(e.rect), c.fits)
        << c.name << ": " << s.block.size.x << " px in " << e.rect.size().x;
  }
}

TEST_F(TextScale, AScaleOutOfRangeIsBroughtIn) {
  const struct {
    float asked, kept;
  } cases[] = {{0.5f, 1.f}, {1.25f, 1.25f}, {3.f, 1.5f}, {std::nanf(""), 1.f}};
  for (const auto& c : cases) {
    ui_.setTextScale(c.asked);
    EXPECT_FLOAT_EQ(ui_.textScale(), c.kept) << c.asked;
  }
}

}  // namespace
}  // namespace engine
