// UI entrance glides: the stored switch, the eight directions, paused and running time, interruption.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "game/register_types.h"
#include "game/settings/game_settings.h"
#include "game/settings/player_options.h"
#include "game/ui/ui_animation_handler.h"
#include "tests/case_names.h"

using Vantrel::GameSettings;
using Vantrel::Utilities::AnimationStyle;
using Vantrel::Utilities::UiAnimationHandler;

namespace {

// The settings' defaults: 300 canvas units in 0.2 s.
constexpr float kDistance = 300.f;
const glm::vec2 kLaidOut{40.f, -25.f};

struct Glide : ::testing::Test {
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    context.setStore(store.get());
    GameSettings::setShowUIAnimation(context, true);
  }
  void TearDown() override { engine::LogOutput::setEcho(true); }
  // A dialog panel laid out at kLaidOut, shown for the first time once its style is set.
  UiAnimationHandler& panel(AnimationStyle style) {
    engine::SceneObject& o = rt.createObject("Dialog");
    o.setActive(false);
    o.addRectTransform().anchoredPosition = kLaidOut;
    auto& h = o.addComponent<UiAnimationHandler>();
    h.animationStyle = style;
    o.setActive(true);
    return h;
  }
  static glm::vec2 at(UiAnimationHandler& h) { return h.rectTransform->anchoredPosition; }

  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::Context context;
  engine::Runtime rt{context};
};

struct SwitchCase {
  std::optional<int> stored;  // "SHOW_UI_ANIMATION_VANTREL"; none: never written
  bool glides;
};

struct Switch : Glide, ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switch, OnlyAStoredOneTurnsTheGlideOn) {
  store->deleteAll();
  if (GetParam().stored) store->setInt("SHOW_UI_ANIMATION_VANTREL", *GetParam().stored);
  UiAnimationHandler& h = panel(AnimationStyle::FromLeft);
  EXPECT_EQ(at(h) != kLaidOut, GetParam().glides);
  EXPECT_EQ(rt.routines().count() > 0, GetParam().glides);
}

INSTANTIATE_TEST_SUITE_P(Settings, Switch,
                         ::testing::Values(SwitchCase{std::nullopt, false}, SwitchCase{0, false},
                                           SwitchCase{2, false}, SwitchCase{1, true}),
                         [](const auto& info) { return case_names::join("stored", info.param.stored); });

struct StyleCase {
  AnimationStyle style;
  glm::vec2 offset;  // in units of the distance
};

struct Styles : Glide, ::testing::WithParamInterface<StyleCase> {};

TEST_P(Styles, StartFromTheirSideWithTheYAxisUp) {
  // No frame has run, so the glide's first pass has not moved the panel off its start yet.
  UiAnimationHandler& h = panel(GetParam().style);
  EXPECT_EQ(at(h), kLaidOut + GetParam().offset * kDistance);
  EXPECT_EQ(h.requiredPosition, glm::vec3(kLaidOut, 0.f));
}

INSTANTIATE_TEST_SUITE_P(
    Directions, Styles,
    ::testing::Values(
        StyleCase{AnimationStyle::FromLeft, {-1, 0}}, StyleCase{AnimationStyle::FromRight, {1, 0}},
        StyleCase{AnimationStyle::FromTop, {0, 1}}, StyleCase{AnimationStyle::FromBottom, {0, -1}},
        StyleCase{AnimationStyle::FromTopLeft, {-1, 1}}, StyleCase{AnimationStyle::FromTopRight, {1, 1}},
        StyleCase{AnimationStyle::FromBottomLeft, {-1, -1}},
        StyleCase{AnimationStyle::FromBottomRight, {1, -1}}),
    [](const auto& info) {
      return case_names::join(
          engine::EnumNames<AnimationStyle>::names[static_cast<std::size_t>(info.param.style)]);
    });

struct PaceCase {
  float timeScale;
  float frame;         // real seconds per frame
  int framesToArrive;  // after the showing's own first pass
};

struct Pace : Glide, ::testing::WithParamInterface<PaceCase> {};

TEST_P(Pace, PausedGlidesStepInTwoHundredthsOfRealTimeOtherwiseInScaledFrameTime) {
  rt.clock().setTimeScale(GetParam().timeScale);
  rt.tick(GetParam().frame);  // a frame before the showing, so the first pass sees a frame time
  UiAnimationHandler& h = panel(AnimationStyle::FromLeft);
  for (int i = 0; i < GetParam().framesToArrive - 1; ++i) rt.tick(GetParam().frame);
  EXPECT_GT(glm::distance(at(h), kLaidOut), 1.f) << "arrived a frame early";
  rt.tick(GetParam().frame);
  EXPECT_NEAR(at(h).x, kLaidOut.x, 1e-3f);
  EXPECT_EQ(at(h).y, kLaidOut.y);
  for (int i = 0; i < 3; ++i) rt.tick(GetParam().frame);
  EXPECT_EQ(at(h), kLaidOut) << "ends exactly on the laid-out place";
  EXPECT_EQ(rt.routines().count(), 0u) << "nothing remains after arrival";
}

INSTANTIATE_TEST_SUITE_P(TimeScales, Pace,
                         ::testing::Values(PaceCase{0.01f, 0.02f, 9},  // ten 0.02 s steps: 0.2 s of real time
                                           PaceCase{0.01f, 0.05f,
                                                    9},               // still 0.02 per pass, one pass a frame
                                           PaceCase{0.5f, 0.05f, 7},  // 0.025 s of game time per frame
                                           PaceCase{1.f, 0.05f, 3}, PaceCase{2.f, 0.05f, 1}),
                         [](const auto& info) {
                           return case_names::join("scale", info.param.timeScale, "frame", info.param.frame);
                         });

TEST_F(Glide, TheGlideIsLinearInTime) {
  rt.clock().setTimeScale(0.01f);
  UiAnimationHandler& h = panel(AnimationStyle::FromBottom);
  for (int pass = 1; pass <= 10; ++pass) {
    EXPECT_NEAR(at(h).y, kLaidOut.y - kDistance + kDistance * pass / 10.f, 1e-2f) << "pass " << pass;
    rt.tick(0.02f);
  }
}

TEST_F(Glide, AnElementDisabledHalfwayAndShownAgainEndsExactlyWhereItWasLaidOut) {
  UiAnimationHandler& h = panel(AnimationStyle::FromTopRight);
  for (int i = 0; i < 5; ++i) rt.tick(0.02f);
  ASSERT_NE(at(h), kLaidOut);
  h.object().setActive(false);
  const glm::vec2 left = at(h);
  for (int i = 0; i < 5; ++i) rt.tick(0.02f);
  EXPECT_EQ(at(h), left) << "the glide stops with its object";
  h.object().setActive(true);
  // The new start counts from where it was left; the first pass has already taken one 0.02 s step.
  const glm::vec2 start = left + glm::vec2(kDistance, kDistance);
  EXPECT_NEAR(glm::distance(at(h), start + (kLaidOut - start) * 0.1f), 0.f, 1e-3f);
  for (int i = 0; i < 15; ++i) rt.tick(0.02f);
  EXPECT_EQ(at(h), kLaidOut);
}

TEST_F(Glide, RandomEntersFromChangingSidesAndNeverStaysPut) {
  rt.context().random().seed(1234);
  UiAnimationHandler& h = panel(AnimationStyle::Random);
  std::set<std::pair<float, float>> sides;
  for (int showing = 0; showing < 200; ++showing) {
    // Without a frame in between, each showing moves the panel by exactly its start offset.
    const glm::vec2 before = at(h);
    h.object().setActive(false);
    h.object().setActive(true);
    const glm::vec2 offset = (at(h) - before) / kDistance;
    ASSERT_TRUE(std::abs(offset.x) == 1.f || std::abs(offset.y) == 1.f)
        << "showing " << showing << " did not move";
    sides.insert({offset.x, offset.y});
  }
  EXPECT_EQ(sides.size(), 8u);
  EXPECT_EQ(h.animationStyle, AnimationStyle::Random);
}

TEST_F(Glide, ReducedMotionStartsNearerAndArrivesSooner) {
  // At full time scale a 0.05 s frame: the full glide takes 4 passes (0.2 s), the calm one 2 (0.1 s).
  Vantrel::PlayerOptions::of(context).options().general.reduceMotion = true;
  rt.tick(0.05f);
  UiAnimationHandler& h = panel(AnimationStyle::FromLeft);
  // The showing's first pass has taken half of the calm glide already.
  EXPECT_NEAR(at(h).x, kLaidOut.x - kDistance * UiAnimationHandler::kCalmDistance * 0.5f, 1e-3f);
  rt.tick(0.05f);
  EXPECT_EQ(at(h), kLaidOut) << "arrived in half the time";
  // Turned off again, the next showing glides the whole way.
  Vantrel::PlayerOptions::of(context).options().general.reduceMotion = false;
  h.object().setActive(false);
  h.object().setActive(true);
  EXPECT_NEAR(at(h).x, kLaidOut.x - kDistance * 0.75f, 1e-3f);
}

TEST_F(Glide, AnElementWithoutARectangleIsReportedAndLeftAlone) {
  engine::LogCapture log;
  engine::SceneObject& o = rt.createObject("Plain");
  o.addComponent<UiAnimationHandler>();
  EXPECT_TRUE(log.contains("ui: UiAnimationHandler on Plain needs a UI element"));
  EXPECT_EQ(rt.routines().count(), 0u);
}

}  // namespace
