// The chase camera on its own runtime and physics: it swings round after a turn within half a
// second without cutting, a wall behind the tractor pulls it in front of the wall, and a narrow
// window moves it back.

#include "engine/vehicle/vehicle_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/physics/components.h"
#include "engine/physics/physics_system.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

glm::vec3 flat(glm::vec3 v) { return glm::vec3(v.x, 0.0f, v.z); }

// Degrees between the camera's place seen from the target and straight behind the target.
float offBehind(const SceneObject& camera, const SceneObject& target) {
  const glm::vec3 back = glm::normalize(flat(-target.transform().forward()));
  const glm::vec3 seen = glm::normalize(flat(camera.transform().position() - target.transform().position()));
  return glm::degrees(std::acos(std::clamp(glm::dot(back, seen), -1.0f, 1.0f)));
}

struct ChaseCamera : ::testing::Test {
  ChaseCamera() {
    ctx.setPhysics(&physics);
    rt.addSystem(&physics);
    target.transform().setPosition({0.0f, 0.0f, 0.0f});
    camera = &cameraObject.addComponent<VehicleCamera>();
    camera->target = Ref<SceneObject>(&target);
    camera->distance = 8.0f;
    camera->height = 3.0f;
  }
  void frames(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) rt.tick(kFrame);
  }

  PhysicsSystem physics;
  Context ctx;
  Runtime rt{ctx};
  SceneObject& target = rt.createObject("Tractor");
  SceneObject& cameraObject = rt.createObject("Camera");
  VehicleCamera* camera = nullptr;
};

TEST_F(ChaseCamera, SwingsRoundAfterATurnWithinHalfASecondWithoutCutting) {
  frames(0.5f);
  ASSERT_LT(offBehind(cameraObject, target), 0.5f);
  target.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  frames(0.1f);
  EXPECT_GT(offBehind(cameraObject, target), 20.0f) << "it cut to the new heading instead of swinging";
  frames(0.4f);
  EXPECT_LT(offBehind(cameraObject, target), 5.0f) << "still swinging half a second after the turn";
  // Round the arc, not across it: the camera keeps its distance while it swings.
  EXPECT_NEAR(glm::length(flat(cameraObject.transform().position())), 8.0f, 0.3f);
}

TEST_F(ChaseCamera, AWallBehindTheTractorPullsItInFrontOfTheWall) {
  // A barn wall 4 m behind the tractor (the tractor faces -z, so behind is +z).
  SceneObject& wall = rt.createObject("Wall");
  wall.transform().setPosition({0.0f, 0.0f, 4.0f});
  BoxCollider& box = wall.addComponent<BoxCollider>();
  box.center = {0.0f, 3.0f, 0.0f};
  box.size = {20.0f, 6.0f, 0.5f};
  frames(0.2f);
  const glm::vec3 at = cameraObject.transform().position();
  EXPECT_LT(at.z, 4.0f - 0.25f) << "the camera is inside or behind the wall";
  EXPECT_GT(at.z, 1.0f) << "pulled in further than the wall asks";
  // Take the wall away: it goes back to its full distance.
  wall.setActive(false);
  frames(0.5f);
  EXPECT_NEAR(cameraObject.transform().position().z, 8.0f, 0.2f);
}

struct FramingCase {
  const char* name;
  float aspect;
  float factor;
};
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class PortraitFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(PortraitFraming, NarrowWindowsStandItFartherOff) {
  VehicleCamera camera;
  EXPECT_NEAR(camera.framingFactor(GetParam().aspect), GetParam().factor, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Windows, PortraitFraming,
                         ::testing::Values(FramingCase{"landscape_16_9", 16.0f / 9.0f, 1.0f},
                                           FramingCase{"ultrawide_21_9", 21.0f / 9.0f, 1.0f},
                                           FramingCase{"square", 1.0f, std::sqrt(16.0f / 9.0f)},
                                           FramingCase{"portrait_9_16", 9.0f / 16.0f, 16.0f / 9.0f},
                                           FramingCase{"tall_1_3", 1.0f / 3.0f, 1.9f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
