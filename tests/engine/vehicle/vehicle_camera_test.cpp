// The chase camera on its own runtime and physics: it swings round after a turn within half a
// second without cutting and keeps up with a steady turn, a wall or a tree between it and the
// tractor never hides the tractor, it looks the way a reversing tractor goes after a short delay,
// a towed load stands it back whatever the player's framing, a knock shakes it briefly, and a narrow
// window moves it back.

#include "engine/vehicle/vehicle_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>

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

// True when a ball of `radius` swept from the camera to the tractor's looked-at point meets nothing:
// the tractor is in sight.
bool inSight(PhysicsSystem& physics, const SceneObject& camera, const SceneObject& target, float lookHeight) {
  const glm::vec3 look = target.transform().position() + glm::vec3(0.0f, lookHeight, 0.0f);
  return !physics.world().sphereCast(camera.transform().position(), look, 0.2f).has_value();
}

// A tree as the scenery has it: a thin trunk and a crown well above the tractor's roof.
void plantTree(Runtime& rt, glm::vec3 at) {
  SceneObject& tree = rt.createObject("Tree");
  tree.transform().setPosition(at);
  CylinderCollider& trunk = tree.addComponent<CylinderCollider>();
  trunk.center = {0.0f, 1.0f, 0.0f};
  trunk.radius = 0.2f;
  trunk.height = 2.0f;
  SceneObject& crown = rt.createObject("Crown");
  crown.transform().setPosition(at + glm::vec3(0.0f, 3.5f, 0.0f));
  SphereCollider& ball = crown.addComponent<SphereCollider>();
  ball.radius = 1.5f;
}

struct BlockerCase {
  const char* name;
  glm::vec3 at;  // where the blocker stands; the tractor is at the origin facing -z
  bool tree;     // a tree, else a long wall 6 m high
};
void PrintTo(const BlockerCase& c, std::ostream* os) { *os << c.name; }

struct Blockers : ChaseCamera, ::testing::WithParamInterface<BlockerCase> {};

TEST_P(Blockers, NothingBetweenTheCameraAndTheTractorEverHidesIt) {
  const BlockerCase& c = GetParam();
  frames(0.3f);
  if (c.tree) {
    plantTree(rt, c.at);
  } else {
    SceneObject& wall = rt.createObject("Wall");
    wall.transform().setPosition(c.at);
    BoxCollider& box = wall.addComponent<BoxCollider>();
    box.center = {0.0f, 3.0f, 0.0f};
    box.size = {20.0f, 6.0f, 0.5f};
  }
  // The tractor drives past: every frame of it, the camera sees it.
  for (int i = 0; i < 90; ++i) {
    target.transform().setPosition({0.0f, 0.0f, -0.05f * static_cast<float>(i)});
    rt.tick(kFrame);
    ASSERT_TRUE(inSight(physics, cameraObject, target, camera->lookHeight)) << "hidden on frame " << i;
  }
  // It does not dodge into the target either.
  EXPECT_GT(glm::distance(cameraObject.transform().position(), target.transform().position()), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Scenery, Blockers,
                         ::testing::Values(BlockerCase{"tree_right_behind", {0.0f, 0.0f, 5.0f}, true},
                                           BlockerCase{"tree_off_the_line", {0.9f, 0.0f, 4.0f}, true},
                                           BlockerCase{"tree_by_the_camera", {0.0f, 0.0f, 7.5f}, true},
                                           BlockerCase{"high_wall_behind", {0.0f, 0.0f, 4.0f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChaseCamera, ATreeBehindTheTractorIsLookedOverNotCutThrough) {
  // The crown stands in the line of sight; climbing a little clears it, so the camera keeps its
  // distance and looks over the tree instead of jumping in front of it.
  plantTree(rt, {0.0f, 0.0f, 5.5f});
  frames(1.0f);
  const glm::vec3 at = cameraObject.transform().position();
  EXPECT_GT(at.z, 7.0f) << "pulled in although climbing was enough";
  EXPECT_GT(at.y, 3.5f) << "did not climb";
  EXPECT_TRUE(inSight(physics, cameraObject, target, camera->lookHeight));
}

TEST_F(ChaseCamera, ItLooksTheWayAReversingTractorGoesAfterAShortDelay) {
  camera->reverseDelay = 0.6f;
  frames(0.3f);
  // Backing up at 2 m/s (behind is +z).
  auto back = [&](float seconds, float speed) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
      target.transform().setPosition(target.transform().position() + glm::vec3(0.0f, 0.0f, speed * kFrame));
      rt.tick(kFrame);
    }
  };
  back(0.3f, 2.0f);
  EXPECT_FALSE(camera->lookingBack()) << "a short touch of reverse turned the view";
  EXPECT_LT(offBehind(cameraObject, target), 10.0f);
  back(1.2f, 2.0f);
  EXPECT_TRUE(camera->lookingBack());
  EXPECT_GT(offBehind(cameraObject, target), 150.0f) << "still looking forward while backing up";
  // A brief stop keeps the view turned; driving forward brings it round again.
  back(0.5f, 0.0f);
  EXPECT_TRUE(camera->lookingBack()) << "a stop while backing into a spot turned it round";
  back(1.5f, -3.0f);
  EXPECT_FALSE(camera->lookingBack());
  EXPECT_LT(offBehind(cameraObject, target), 10.0f);
}

TEST_F(ChaseCamera, ASteadyTurnIsFollowedWithoutLagging) {
  // Turning at 60 degrees a second, as the tractor does at full lock: without the lead it would
  // trail by some 8 degrees.
  frames(0.3f);
  float yaw = 0.0f;
  for (int i = 0; i < 120; ++i) {
    yaw += glm::radians(60.0f) * kFrame;
    target.transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
    rt.tick(kFrame);
  }
  EXPECT_LT(offBehind(cameraObject, target), 3.0f);
}

TEST_F(ChaseCamera, ATowedLoadStandsItBackAndUpOverThePlayersFraming) {
  // The player chose a close camera; towing must still look over the load.
  VehicleCamera::setPlayerFraming(ctx, ChaseFraming{6.0f, 2.5f, 7.0f});
  frames(0.3f);
  EXPECT_NEAR(glm::length(flat(cameraObject.transform().position())), 6.0f, 0.2f);
  camera->followLoad(14.0f, 6.0f);
  frames(1.0f);
  EXPECT_NEAR(glm::length(flat(cameraObject.transform().position())), 14.0f, 0.3f);
  EXPECT_NEAR(cameraObject.transform().position().y, 6.0f, 0.3f);
  camera->followLoad(0.0f, 0.0f);
  frames(1.5f);
  EXPECT_NEAR(glm::length(flat(cameraObject.transform().position())), 6.0f, 0.3f);
  VehicleCamera::setPlayerFraming(ctx, std::nullopt);
}

TEST_F(ChaseCamera, AKnockShakesItBrieflyAndHarderKnocksShakeMore) {
  frames(1.0f);
  const glm::vec3 rest = cameraObject.transform().position();
  // The largest move away from its resting place over the knock, and where it is once the knock is over.
  auto knock = [&](float strength) {
    VehicleCamera::jolt(ctx, strength);
    float most = 0.0f;
    for (int i = 0; i < static_cast<int>(camera->joltTime / kFrame); ++i) {
      rt.tick(kFrame);
      most = std::max(most, glm::distance(cameraObject.transform().position(), rest));
    }
    frames(0.1f);
    return std::pair(most, glm::distance(cameraObject.transform().position(), rest));
  };
  const auto [none, noneAfter] = knock(0.0f);
  const auto [soft, softAfter] = knock(0.25f);
  const auto [hard, hardAfter] = knock(1.0f);
  EXPECT_LT(none, 1e-3f);
  EXPECT_GT(soft, 0.01f);
  EXPECT_GT(hard, 2.5f * soft);
  EXPECT_LT(hard, camera->joltSize * 1.5f) << "a knock throws the view about";
  EXPECT_LT(softAfter + hardAfter + noneAfter, 1e-3f) << "still shaking after the knock";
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
