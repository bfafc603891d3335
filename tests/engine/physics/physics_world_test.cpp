// Bodies fall, rest, move and answer rays the way the game expects, on real Bullet.

#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/log/log_output.h"
#include "tests/engine/physics/physics_test_util.h"

namespace engine {
namespace {

using test::bodyAt;
using test::boxCollider;
using test::kStep;

// Drives a PhysicsWorld through fixed steps and checks poses, velocities, ray hits and ids against
// hand-worked numbers. GoogleTest builds a new fixture for each test, so a test starts with a
// world holding just the ground slab, whose collider key is 1. Tests add bodies with their own
// keys, advance with run() or single steps, and read results back through the BodyId. Ray hits are
// told apart by those keys, so key 1 means the ray reached the ground.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest step count, so a float quotient just under a whole number
    // does not lose a step: 0.5 s gives 25 steps.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) world.step(kStep);
  }
  // The y part is the cosine of the tilt: 1 when upright, 0.5 at 60 degrees.
  glm::vec3 up(BodyId id) const { return world.getTransform(id).rotation * glm::vec3(0, 1, 0); }

  PhysicsWorld world;
  // Must stay declared after world: members initialise in declaration order and makeGround needs a
  // built world.
  BodyId ground = test::makeGround(world, 1);
};

TEST_F(PhysicsWorldTest, DynamicBoxFallsOntoGroundAndRests) {
  BodyId box = world.createBody(bodyAt({0, 3, 0}, 20.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)})).id;

  run(0.5f);
  // 25 steps of free fall drop about 9.81 * 0.02^2 * (25 * 26 / 2) = 1.28 m, so the box is near y
  // = 1.72 and still above its resting height.
  const float midFall = world.getTransform(box).position.y;
  EXPECT_LT(midFall, 2.0f);
  EXPECT_GT(midFall, 0.5f);

  run(4.5f);
  const Pose rest = world.getTransform(box);
  // The ground's top is y = 0, so a resting box has its centre one half extent above it.
  EXPECT_NEAR(rest.position.y, 0.5f, 0.02f);
  EXPECT_NEAR(rest.position.x, 0.0f, 0.01f);
  EXPECT_GT(up(box).y, 0.999f);
  EXPECT_LT(glm::length(world.linearVelocity(box)), 0.01f);
  EXPECT_TRUE(world.isSleeping(box));
}

TEST_F(PhysicsWorldTest, OneCallIsExactlyOneStepOfTheGivenLength) {
  BodyDesc desc = bodyAt({0, 50, 0}, 1.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)});
  desc.angularDamping = 0.0f;
  BodyId box = world.createBody(desc).id;

  // Semi-implicit Euler over one step of 0.1 s: v = -g dt, y drops by g dt^2. Sub-steps would drop less.
  world.step(0.1f);
  EXPECT_NEAR(world.linearVelocity(box).y, -0.981f, 1e-4f);
  // Two sub-steps of 0.05 s would drop only 9.81 * 0.05^2 * 3 = 0.0736 m, far outside this
  // tolerance.
  EXPECT_NEAR(world.getTransform(box).position.y, 50.0f - 0.0981f, 1e-4f);
}

TEST_F(PhysicsWorldTest, BadTimeStepIsIgnored) {
  BodyId box = world.createBody(bodyAt({0, 5, 0}, 1.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)})).id;
  LogCapture log;
  test::QuietLog quiet;
  world.step(0.0f);
  world.step(-0.02f);
  // Exact equality is meant: a refused step must not integrate at all, while even one small step
  // would move the box.
  EXPECT_EQ(world.getTransform(box).position.y, 5.0f);
  EXPECT_EQ(log.entries().size(), 2u);
}

TEST_F(PhysicsWorldTest, KinematicBodyHoldsStillAndDynamicAgainFalls) {
  BodyId box = world.createBody(bodyAt({0, 5, 0}, 2.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)})).id;
  world.setKinematic(box, true);
  run(1.0f);
  EXPECT_TRUE(world.isKinematic(box));
  EXPECT_FLOAT_EQ(world.getTransform(box).position.y, 5.0f);

  world.setKinematic(box, false);
  run(0.5f);
  EXPECT_LT(world.getTransform(box).position.y, 4.0f);
  // The mass given at creation has to survive the switch to kinematic and back.
  EXPECT_FLOAT_EQ(world.mass(box), 2.0f);
}

TEST_F(PhysicsWorldTest, KinematicBodyPushesADynamicOne) {
  BodyDesc pusherDesc = bodyAt({-2, 0.5f, 0}, 0.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)});
  pusherDesc.kinematic = true;
  BodyId pusher = world.createBody(pusherDesc).id;
  BodyId crate = world.createBody(bodyAt({0, 0.5f, 0}, 5.0f, {boxCollider({0.4f, 0.4f, 0.4f}, 3)})).id;
  // The crate starts with its underside 0.1 m above the ground, so it gets time to land before the
  // pusher moves.
  run(0.5f);
  for (int i = 1; i <= 100; ++i) {
    // Moving 0.03 m per 0.02 s step is 1.5 m/s, the velocity expected below although it is never
    // set directly. The last pose is x = 1, with the front face at 1.5.
    world.setTransform(pusher, Pose{{-2.0f + 0.03f * i, 0.5f, 0}});
    world.step(kStep);
  }
  EXPECT_NEAR(world.linearVelocity(pusher).x, 1.5f, 0.01f);
  EXPECT_GT(world.getTransform(crate).position.x, 1.0f);
}

TEST_F(PhysicsWorldTest, LoweredCentreOfMassRightsATiltedBall) {
  // A ball with its weight near the bottom stands back up; with its weight in the middle it stays tilted.
  ColliderDesc ball;
  ball.shape = ShapeType::Sphere;
  ball.radius = 0.5f;
  const glm::quat tilt = glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 0, 1));
  BodyDesc weighted = bodyAt({0, 0.5f, 0}, 5.0f, {ball});
  weighted.rotation = tilt;
  weighted.centreOfMass = {0, -0.3f, 0};
  weighted.angularDamping = 0.5f;
  BodyDesc even = weighted;
  even.centreOfMass = glm::vec3(0.0f);
  // Set 3 m aside so the two balls, each of radius 0.5, cannot touch.
  even.position.x = 3.0f;
  BodyId weightedBall = world.createBody(weighted).id;
  BodyId evenBall = world.createBody(even).id;

  run(8.0f);
  EXPECT_GT(up(weightedBall).y, 0.98f);
  // cos 60 degrees = 0.5, the starting tilt.
  EXPECT_NEAR(up(evenBall).y, 0.5f, 0.05f);
}

TEST_F(PhysicsWorldTest, TransformIsTheBodyOriginNotTheCentreOfMass) {
  // Both the collider and the centre of mass are shifted off the origin, so a pose that mixed up
  // the three points would miss by 0.8 m or more.
  BodyDesc desc = bodyAt({1, 2, 3}, 1.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2, false, {0, 1, 0})});
  desc.centreOfMass = {0, 0.8f, 0};
  // Without gravity the step below leaves the pose as it was set.
  desc.useGravity = false;
  BodyId body = world.createBody(desc).id;
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  world.setTransform(body, Pose{{4, 5, 6}, turn});
  world.step(kStep);

  const Pose pose = world.getTransform(body);
  EXPECT_NEAR(glm::distance(pose.position, glm::vec3(4, 5, 6)), 0.0f, 1e-4f);
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  EXPECT_NEAR(std::abs(glm::dot(pose.rotation, turn)), 1.0f, 1e-5f);
  // The collider sits 1 m along the body's turned up axis, which now points along +z.
  auto hit = world.raycast({4, 5, 10}, {4, 5, 0});
  ASSERT_TRUE(hit.has_value());
  // Origin z, plus the 1 m offset, plus the half extent: the face towards the ray is at 7.5.
  EXPECT_NEAR(hit->point.z, 6.0f + 1.0f + 0.5f, 1e-3f);
}

TEST_F(PhysicsWorldTest, ForceActsForOneStepOnly) {
  BodyId box = world.createBody(bodyAt({0, 10, 0}, 4.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)})).id;
  // Cancels gravity on the step it is applied to, and on no other.
  for (int i = 0; i < 25; ++i) {
    // Applied again before each step, because a force does not carry over to the next one.
    world.applyForce(box, {0, 4.0f * 9.81f, 0});
    world.step(kStep);
  }
  EXPECT_NEAR(world.getTransform(box).position.y, 10.0f, 1e-4f);
  world.step(kStep);
  EXPECT_NEAR(world.linearVelocity(box).y, -9.81f * kStep, 1e-4f);
}

TEST_F(PhysicsWorldTest, RaycastReportsTheNearestSolidColliderKey) {
  // A two-part body: the ray must name the part it hits, not the body's first collider.
  BodyDesc tractor =
      bodyAt({0, 1, 0}, 0.0f,
             {boxCollider({1, 0.5f, 2}, 20), boxCollider({0.5f, 0.5f, 0.5f}, 21, false, {0, 1, 0})});
  // This trigger encloses both solid parts and its top is at y = 4, so a downward ray meets it
  // first and must pass through unless triggers are asked for.
  tractor.colliders.push_back(boxCollider({3, 3, 3}, 22, true));
  BodyId body = world.createBody(tractor).id;

  struct RayCase {
    const char* name;
    glm::vec3 from;
    glm::vec3 to;
    RayOptions options;
    std::uint64_t expectedKey;
    float expectedY;
  };
  // Heights are body y + offset + half extent: the cab's top is 1 + 1 + 0.5 = 2.5 and the chassis'
  // 1 + 0.5 = 1.5. At x = 0.8 the ray misses the cab, 0.5 wide each side, but not the chassis.
  const RayCase cases[] = {
      {"cab from above", {0, 10, 0}, {0, -10, 0}, {}, 21, 2.5f},
      {"chassis past the cab", {0.8f, 10, 0}, {0.8f, -10, 0}, {}, 20, 1.5f},
      {"trigger when asked", {0, 10, 0}, {0, -10, 0}, {true, {}}, 22, 4.0f},
      {"through the ignored body to the ground", {0, 10, 0}, {0, -10, 0}, {false, body}, 1, 0.0f},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world.raycast(c.from, c.to, c.options);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userKey, c.expectedKey);
    EXPECT_NEAR(hit->point.y, c.expectedY, 1e-3f);
    // The rays start at y = 10 and go straight down, so distance is in metres, not a fraction of
    // the ray: 7.5 for the cab.
    EXPECT_NEAR(hit->distance, 10.0f - c.expectedY, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  }
  // This ray ends 5 m above the ground and far from the body.
  EXPECT_FALSE(world.raycast({50, 10, 0}, {50, 5, 0}).has_value());
}

TEST_F(PhysicsWorldTest, DisabledBodyLeavesTheWorldAndComesBackWhereItWas) {
  BodyId box = world.createBody(bodyAt({0, 0.5f, 0}, 0.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)})).id;
  world.setBodyEnabled(box, false);
  EXPECT_FALSE(world.isEnabled(box));
  // No step runs in between, so disabling has to reach ray queries at once.
  EXPECT_EQ(world.raycast({0, 5, 0}, {0, -5, 0})->userKey, 1u);
  world.setBodyEnabled(box, true);
  EXPECT_EQ(world.raycast({0, 5, 0}, {0, -5, 0})->userKey, 2u);
}

TEST_F(PhysicsWorldTest, DestroyedIdsAreDeadEvenWhenTheirSlotIsReused) {
  BodyId first = world.createBody(bodyAt({0, 5, 0}, 1.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 2)})).id;
  world.destroyBody(first);
  BodyId second = world.createBody(bodyAt({3, 5, 0}, 1.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 3)})).id;

  EXPECT_FALSE(world.isAlive(first));
  EXPECT_TRUE(world.isAlive(second));
  LogCapture log;
  test::QuietLog quiet;
  world.setTransform(first, Pose{{9, 9, 9}});
  world.destroyBody(first);
  // A stale id must not move the body created after it.
  EXPECT_EQ(world.getTransform(second).position.x, 3.0f);
  EXPECT_EQ(world.bodyCount(), 2u);  // ground and the second box
  // One entry for each refused call, setTransform and destroyBody.
  EXPECT_EQ(log.entries().size(), 2u);
}

}  // namespace
}  // namespace engine
