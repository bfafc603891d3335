// The on-screen steering wheel's drawing follows the wheel's turn, the guidance's objective
// line names the goal and its distance, and its arrow reads from the chase camera.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/ui/guidance_marker.h"
#include "game/ui/loading_bar.h"
#include "game/ui/scene_fade_in.h"
#include "game/ui/steering_wheel_drawing.h"

namespace {

// Four UI pieces are run without a window: objects are built in an engine runtime, whole frames
// are ticked by hand, and the resulting positions, slider values and colours are read back. The
// steering wheel cases share a fixture, the objective line is a plain function checked from a
// table, and the loading bar and scene fade each build their own runtime.
constexpr float kFrame = 1.f / 60.f;

struct WheelDrawing : ::testing::Test {
  WheelDrawing() {
    wheelObject.addRectTransform();
    wheel = &wheelObject.addComponent<engine::SteeringWheelControl>();
    drawing = &wheelObject.addComponent<SteeringWheelDrawing>();
    drawing->wheel = engine::Ref<engine::SteeringWheelControl>(wheel);
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject& grip = rt.createObject("Grip " + std::to_string(i), &wheelObject);
      grip.addRectTransform();
      drawing->grips.emplace_back(&grip);
    }
  }
  glm::vec2 gripAt(int i) { return drawing->grips[i]->rectTransform()->anchoredPosition; }

  // Declaration order matters: the runtime is built on the context, and wheelObject is created
  // from the runtime, so each must come after the one it uses.
  engine::Context ctx;
  engine::Runtime rt{ctx};
  engine::SceneObject& wheelObject = rt.createObject("Steering Wheel");
  engine::SteeringWheelControl* wheel = nullptr;
  SteeringWheelDrawing* drawing = nullptr;
};

TEST_F(WheelDrawing, TheGripsGoRoundWithTheWheelAndComeBackWhenItIsLetGo) {
  rt.tick(kFrame);
  EXPECT_NEAR(gripAt(0).x, 0.f, 1e-3f);
  EXPECT_NEAR(gripAt(0).y, drawing->radius, 1e-3f) << "the first grip starts at the top";
  // Dragged a quarter turn clockwise: from above the centre to its right (screen y grows down).
  wheel->grab({0.f, -100.f}, {0.f, 0.f});
  wheel->dragTo({100.f, 0.f});
  // Guards the checks below: with the wheel still near zero, the sine and cosine comparisons would
  // pass without proving that the grips follow.
  ASSERT_GT(wheel->angle(), 60.f);
  rt.tick(kFrame);
  // The expected place comes from the angle read after the tick, not from an assumed 90 degrees.
  // Sine gives x and cosine gives y because angle 0 is the top and clockwise is positive.
  const float a = glm::radians(wheel->angle());
  EXPECT_NEAR(gripAt(0).x, drawing->radius * std::sin(a), 1e-2f);
  EXPECT_NEAR(gripAt(0).y, drawing->radius * std::cos(a), 1e-2f);
  EXPECT_GT(gripAt(0).x, 0.f) << "turned right, the top grip moves right";
  // The three grips stay a third of a turn apart.
  const float b = glm::radians(wheel->angle() + 120.f);
  EXPECT_NEAR(gripAt(1).x, drawing->radius * std::sin(b), 1e-2f);
  for (int i = 0; i < 60; ++i) rt.tick(kFrame);
  EXPECT_NEAR(wheel->angle(), 0.f, 1e-3f);
  EXPECT_NEAR(gripAt(0).x, 0.f, 1e-2f);
}

struct LineCase {
  const char* name;
  bool parking;
  int checkpoint;
  int checkpoints;
  float metres;
  const char* line;
};
// GoogleTest finds this overload by argument type and prints the case name in failure messages.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ObjectiveLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ObjectiveLine, NamesTheGoalAndItsDistanceInWholeMetres) {
  const LineCase& c = GetParam();
  EXPECT_EQ(GuidanceMarker::describeGoal(c.parking, c.checkpoint, c.checkpoints, c.metres), c.line);
}

// The distances pin rounding to the nearest metre: 33.6 must give 34, which cutting off the
// fraction would not, while 12.4 gives 12 and 0.2 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Goals, ObjectiveLine,
    ::testing::Values(LineCase{"parking", true, 0, 0, 12.4f, "Parking zone - 12 m"},
                      LineCase{"checkpoint", false, 2, 5, 33.6f, "Checkpoint 2 / 5 - 34 m"},
                      LineCase{"last_checkpoint_close", false, 5, 5, 0.2f, "Checkpoint 5 / 5 - 0 m"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArrowCase {
  const char* name;
  glm::vec3 camera;  // where the chase camera stands; the tractor is at the origin facing -z
  glm::vec3 goal;    // where the goal lies, on the ground
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class ArrowFacing : public ::testing::TestWithParam<ArrowCase> {};

// Seen through the camera, the arrow shows its face and points on screen where the goal lies.
TEST_P(ArrowFacing, ShowsItsFaceAndPointsWhereTheGoalIsOnScreen) {
  const ArrowCase& c = GetParam();
  const glm::vec3 arrowAt(0.f, 4.5f, 0.f);
  const glm::vec3 lookedAt(0.f, 1.5f, 0.f);  // the chase camera looks at the tractor's middle
  const glm::quat turn = GuidanceMarker::arrowFacing(c.goal, glm::normalize(lookedAt - c.camera));
  const glm::vec3 face = turn * glm::vec3(0.f, 1.f, 0.f);
  const glm::vec3 tip = turn * glm::vec3(0.f, 0.f, -1.f);
  // Face on: its face turned to the camera, within 25 degrees.
  EXPECT_GT(glm::dot(face, glm::normalize(c.camera - arrowAt)), std::cos(glm::radians(25.f)));
  // On screen, from the arrow's middle its tip goes the way the goal does from the tractor.
  const glm::mat4 view = glm::lookAt(c.camera, lookedAt, glm::vec3(0.f, 1.f, 0.f));
  const glm::mat4 viewProjection = glm::perspective(glm::radians(60.f), 16.f / 9.f, 0.1f, 500.f) * view;
  auto screen = [&](glm::vec3 p) {
    const glm::vec4 clip = viewProjection * glm::vec4(p, 1.f);
    return glm::vec2(clip) / clip.w;
  };
  const glm::vec2 pointed = screen(arrowAt + tip) - screen(arrowAt);
  const glm::vec2 goalWay = screen(glm::vec3(0.f) + 0.05f * c.goal) - screen(glm::vec3(0.f));
  ASSERT_GT(glm::length(pointed), 1e-3f);
  EXPECT_GT(glm::dot(glm::normalize(pointed), glm::normalize(goalWay)), std::cos(glm::radians(20.f)))
      << "the arrow points elsewhere on screen than the goal is";
}

INSTANTIATE_TEST_SUITE_P(
    ChaseViews, ArrowFacing,
    ::testing::Values(ArrowCase{"ahead_camera_level_with_the_arrow", {0.f, 4.f, 9.f}, {0.f, 0.f, -60.f}},
                      ArrowCase{"ahead_camera_above", {0.f, 7.f, 9.f}, {0.f, 0.f, -60.f}},
                      ArrowCase{"off_to_the_left", {0.f, 4.f, 9.f}, {-50.f, 0.f, -10.f}},
                      ArrowCase{"ahead_right_camera_swung_round", {5.f, 5.f, 7.f}, {30.f, 0.f, -40.f}},
                      ArrowCase{"behind_left", {0.f, 4.f, 9.f}, {-30.f, 0.f, 20.f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadingBarTest, FillsOverTheLoadingWaitAndStopsFull) {
  engine::Context ctx;
  engine::Runtime rt{ctx};
  engine::SceneObject& bar = rt.createObject("Bar");
  engine::Slider& slider = bar.addComponent<engine::Slider>();
  // Starting half full means the low value after the first tick can only come from the loading
  // bar.
  slider.setValue(0.5f);
  LoadingBar& loading = bar.addComponent<LoadingBar>();
  loading.slider = engine::Ref<engine::Slider>(&slider);
  rt.tick(kFrame);
  EXPECT_LT(slider.value, 0.05f) << "it starts empty";
  for (int i = 0; i < 74; ++i) rt.tick(kFrame);  // 1.25 s in all
  EXPECT_NEAR(slider.value, 0.5f, 0.02f);
  // 195 frames in all, 3.25 s: well past the roughly 2.5 s that half full at 1.25 s implies, so
  // this also checks that the value stays at 1.
  for (int i = 0; i < 120; ++i) rt.tick(kFrame);
  EXPECT_FLOAT_EQ(slider.value, 1.f);
}

TEST(SceneFadeInTest, StartsBlackAndClearsOnRealTimeEvenOnAHeldGame) {
  engine::Context ctx;
  engine::Runtime rt{ctx};
  engine::SceneObject& screen = rt.createObject("Fade In");
  engine::Image& black = screen.addComponent<engine::Image>();
  // Starts transparent, so the black seen after the first tick is the fader's doing.
  black.color = {0.f, 0.f, 0.f, 0.f};
  SceneFadeIn& fade = screen.addComponent<SceneFadeIn>();
  fade.image = engine::Ref<engine::Image>(&black);
  // At this scale 0.25 s of real time is only 0.0025 s of game time, so a fade on game time would
  // still be almost black at the halfway check.
  rt.clock().setTimeScale(0.01f);
  rt.tick(kFrame);
  EXPECT_GT(black.color.a, 0.9f) << "the scene opens from black";
  EXPECT_TRUE(black.enabledDrawing);
  for (int i = 0; i < 14; ++i) rt.tick(kFrame);  // 0.25 s of real time
  EXPECT_NEAR(black.color.a, 0.5f, 0.05f);
  for (int i = 0; i < 30; ++i) rt.tick(kFrame);
  EXPECT_FLOAT_EQ(black.color.a, 0.f);
  EXPECT_FALSE(black.enabledDrawing) << "a clear fader should not cost a draw";
}

}  // namespace
