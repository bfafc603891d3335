// The floating, fading label and the typewriter label.

#include "game/ui/text_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "tests/case_names.h"

using Vantrel::AnimateText;
using Vantrel::Typer;

namespace {

struct Labels : ::testing::Test {
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    // Timed calls by operation name need the game's types known.
    game::registerTypes(registry);
  }
  engine::Registry registry;
  engine::Context context;
  engine::Runtime rt{context};
};

// ---- floating text ----

// 0.03 s frames: every frame is a pass (passes are at least 0.02 s apart), rising 3 units and
// fading by 0.03, so the label hides on the 34th pass, when the opacity first drops below 0.
constexpr float kFrame = 0.03f;
constexpr int kPassesToHide = 34;
const glm::vec3 kRest{0.f, 100.f, 0.f};

struct Floating : Labels {
  void SetUp() override {
    Labels::SetUp();
    engine::SceneObject& o = rt.createObject("Spent");
    o.transform().setPosition(kRest);
    label = &o.addComponent<engine::Text>();
    effect = &o.addComponent<AnimateText>();
    o.setActive(false);
  }
  // Frames until the label hides (or `limit`).
  int framesUntilHidden(int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      rt.tick(kFrame);
      if (!effect->object().activeSelf()) return i;
    }
    return -1;
  }
  engine::Text* label = nullptr;
  AnimateText* effect = nullptr;
};

TEST_F(Floating, RisesFadesHidesAndIsPutBack) {
  effect->showAnimatedText("-500");
  EXPECT_TRUE(effect->object().activeSelf());
  EXPECT_EQ(label->text, "-500");
  rt.tick(kFrame);
  EXPECT_NEAR(effect->transform().position().y, kRest.y + 3.f, 1e-4f);
  EXPECT_NEAR(label->color.a, 0.97f, 1e-5f);
  EXPECT_EQ(label->color.r, 1.f);
  EXPECT_EQ(framesUntilHidden(), kPassesToHide - 1);
  EXPECT_EQ(effect->alphaValue, 1.f);
  EXPECT_EQ(effect->transform().position(), kRest);
  EXPECT_LT(label->color.a, 0.f) << "the colour keeps the fade's end until the next pass";
}

TEST_F(Floating, ASecondShowingStartsFromTheRecordedPlaceAndFullOpacity) {
  effect->showAnimatedText("-500");
  ASSERT_EQ(framesUntilHidden(), kPassesToHide);
  effect->showAnimatedText("-20");
  EXPECT_LT(label->color.a, 0.f) << "until its first pass the label is still transparent";
  rt.tick(kFrame);
  EXPECT_NEAR(effect->transform().position().y, kRest.y + 3.f, 1e-4f);
  EXPECT_NEAR(label->color.a, 0.97f, 1e-5f);
  EXPECT_EQ(framesUntilHidden(), kPassesToHide - 1);
}

TEST_F(Floating, ShowingAgainWhileFloatingRunsTwiceAsFastFromWhereItIs) {
  effect->showAnimatedText("-1");
  for (int i = 0; i < 10; ++i) rt.tick(kFrame);
  const float height = effect->transform().position().y;
  effect->showAnimatedText("-2");
  rt.tick(kFrame);
  EXPECT_NEAR(effect->transform().position().y, height + 6.f, 1e-3f);
  EXPECT_NEAR(effect->alphaValue, 0.64f, 1e-4f);
  // 0.64 left at 0.06 a frame: below 0 on the 11th frame.
  EXPECT_EQ(framesUntilHidden(), 11);
}

TEST_F(Floating, DisablingBeforeTheFirstShowingRecordsNothing) {
  effect->object().setActive(true);
  effect->object().setActive(false);
  EXPECT_EQ(effect->alphaValue, 1.f);
  EXPECT_EQ(effect->transform().position(), kRest);
}

// ---- typing ----

constexpr float kTypeFrame = 0.02f;  // two frames per 0.04 s gap

struct Typing : Labels {
  Typer& typer(const std::string& designed, bool typeAtStart = true) {
    engine::SceneObject& o = rt.createObject("Objective");
    o.addComponent<engine::Text>().text = designed;
    Typer& t = o.addComponent<Typer>();
    // Let the typing of the designed text at start run to its end.
    if (!typeAtStart)
      for (int i = 0; i < 50; ++i) rt.tick(kTypeFrame);
    return t;
  }
  const std::string& shown(Typer& t) { return t.object().getComponent<engine::Text>()->text; }
};

TEST_F(Typing, TwentyFiveCharactersTakeTwentyFourGaps) {
  const std::string designed = "Park the tractor in zone.";
  ASSERT_EQ(designed.size(), 25u);
  Typer& t = typer(designed);
  rt.tick(kTypeFrame);  // the first frame starts the typing
  EXPECT_EQ(shown(t), "P") << "the designed text is replaced by its first character";
  EXPECT_EQ(t.words, designed);
  int frames = 0;
  while (shown(t) != designed && frames < 500) {
    rt.tick(kTypeFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 48) << "24 gaps of 0.04 s at 0.02 s a frame";
}

TEST_F(Typing, APausedGameTypesAHundredTimesSlowerInRealTime) {
  Typer& t = typer("ABCDEFGHIJ");
  rt.clock().setTimeScale(0.01f);
  rt.tick(kTypeFrame);
  for (int i = 0; i < 1000; ++i) rt.tick(kTypeFrame);  // 20 s of real time: 0.2 s of game time
  EXPECT_GE(shown(t).size(), 5u);
  EXPECT_LE(shown(t).size(), 6u);
}

struct TypedCase {
  const char* words;
  std::vector<std::string> steps;  // what the label shows after each character
};

struct Typed : Typing, ::testing::WithParamInterface<TypedCase> {};

TEST_P(Typed, EachCharacterShowsOnceAndLogsOneLine) {
  Typer& t = typer("designed", false);
  engine::LogCapture log;
  t.showObjective(GetParam().words);
  std::vector<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    if (seen.empty() || seen.back() != shown(t)) seen.push_back(shown(t));
    rt.tick(kTypeFrame);
  }
  if (GetParam().steps.empty()) {
    EXPECT_EQ(shown(t), "designed") << "nothing to type leaves the label alone";
  } else {
    EXPECT_EQ(seen, GetParam().steps);
  }
  EXPECT_EQ(log.count("HI there"), static_cast<int>(GetParam().steps.size()));
  EXPECT_EQ(t.words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Words, Typed,
                         ::testing::Values(TypedCase{"Go!", {"G", "Go", "Go!"}},
                                           TypedCase{"Grüße", {"G", "Gr", "Grü", "Grüß", "Grüße"}},
                                           TypedCase{"", {}}),
                         [](const auto& info) {
                           // Letters outside ASCII are no part of a test name: the ASCII part and the
                           // length say which.
                           const std::string w = info.param.words;
                           return w.empty() ? std::string("NoWords") : case_names::join(w, w.size(), "bytes");
                         });

TEST_F(Typing, WithoutALabelTheTyperSaysSo) {
  engine::LogCapture log;
  rt.createObject("Bare").addComponent<Typer>();
  rt.tick(kTypeFrame);
  EXPECT_TRUE(log.contains("ui: Typer on Bare has no text label to type into"));
}

}  // namespace
