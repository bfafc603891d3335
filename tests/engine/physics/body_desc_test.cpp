// Bad descriptions are refused with a readable reason and never reach Bullet.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/log/log_output.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"

namespace engine {
namespace {

using test::bodyAt;
using test::boxCollider;

// A valid dynamic body. Each bad case changes one aspect of it, so a refusal can have only that
// cause.
BodyDesc goodBody() { return bodyAt({0, 1, 0}, 10.0f, {boxCollider({0.5f, 0.5f, 0.5f}, 1)}); }

struct BadCase {
  const char* name;
  std::function<void(BodyDesc&)> spoil;
  const char* expected;  // a fragment the message must hold
};

// NaN makes every ordered comparison false, so a test such as "mass < 0" alone would let it
// through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

const BadCase kBadCases[] = {
    {"negative mass", [](BodyDesc& d) { d.mass = -1.0f; }, "mass"},
    {"mass not a number", [](BodyDesc& d) { d.mass = kNaN; }, "mass"},
    {"zero box half-extent", [](BodyDesc& d) { d.colliders[0].halfExtents.y = 0.0f; }, "half-extents"},
    {"negative box half-extent", [](BodyDesc& d) { d.colliders[0].halfExtents.x = -0.2f; }, "half-extents"},
    {"zero sphere radius",
     [](BodyDesc& d) {
       d.colliders[0].shape = ShapeType::Sphere;
       d.colliders[0].radius = 0.0f;
     },
     "radius"},
    {"negative capsule height",
     [](BodyDesc& d) {
       d.colliders[0].shape = ShapeType::Capsule;
       d.colliders[0].height = -1.0f;
     },
     "height"},
    {"cylinder with flat half-extents",
     [](BodyDesc& d) {
       d.colliders[0].shape = ShapeType::Cylinder;
       d.colliders[0].halfExtents = {0.5f, 0.0f, 0.5f};
     },
     "half-extents"},
    {"convex mesh with three points",
     [](BodyDesc& d) {
       d.colliders[0].shape = ShapeType::ConvexMesh;
       // Three points always lie in one plane and enclose no volume, so the count alone is enough
       // to refuse them.
       d.colliders[0].points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
     },
     "at least 4 points"},
    {"convex mesh that is flat",
     [](BodyDesc& d) {
       d.colliders[0].shape = ShapeType::ConvexMesh;
       // Five points pass the minimum of four, but all have y = 0, so only the check for flatness
       // can catch them.
       d.colliders[0].points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
     },
     "one plane"},
    {"trigger without a shape",
     [](BodyDesc& d) {
       // Added behind the valid box, so it has index 1. The expected text pins that index and the
       // user key, which let a reader find the faulty collider among several.
       ColliderDesc trigger;
       trigger.isTrigger = true;
       trigger.userKey = 7;
       d.colliders.push_back(trigger);
     },
     "trigger 1 (no shape, key 7) has no shape"},
    {"solid collider without a shape", [](BodyDesc& d) { d.colliders[0].shape = ShapeType::None; },
     "no shape"},
    {"dynamic body with only a trigger", [](BodyDesc& d) { d.colliders[0].isTrigger = true; }, "solid"},
    {"position not a number", [](BodyDesc& d) { d.position.x = kNaN; }, "position"},
    {"zero rotation", [](BodyDesc& d) { d.rotation = glm::quat(0, 0, 0, 0); }, "rotation"},
    {"local position not a number", [](BodyDesc& d) { d.colliders[0].localPosition.z = kNaN; },
     "local position"},
    {"damping above one", [](BodyDesc& d) { d.linearDamping = 2.0f; }, "linear damping"},
    {"negative friction", [](BodyDesc& d) { d.friction = -0.1f; }, "friction"},
};

TEST(BodyDescTest, BadDescsAreRefusedWithAReason) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.name);
    // A fresh world and a fresh capture for each case keep the counts below exact: no bodies and
    // one log entry.
    PhysicsWorld world;
    BodyDesc desc = goodBody();
    c.spoil(desc);
    LogCapture log;
    test::QuietLog quiet;

    BodyResult result = world.createBody(desc);

    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    // The world reports the validator's own text, so checking a description beforehand gives the
    // same reason as trying to create it.
    EXPECT_EQ(result.error, validateBodyDesc(desc));
    EXPECT_EQ(world.bodyCount(), 0u);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].type, LogType::Error);
    EXPECT_TRUE(log.contains("physics: refused body 'test body'"));
    // The world is still usable after a refusal.
    world.step(test::kStep);
  }
}

TEST(BodyDescTest, EveryShapeAndStaticOrKinematicTriggerOnlyBodiesAreAccepted) {
  ColliderDesc sphere;
  sphere.shape = ShapeType::Sphere;
  ColliderDesc capsule;
  // The height of 0.5 is less than twice the radius, 1.0, which leaves no straight part between
  // the caps. This is accepted, unlike the negative height above.
  capsule.shape = ShapeType::Capsule;
  capsule.radius = 0.5f;
  capsule.height = 0.5f;  // shorter than its caps: it is simply a sphere
  ColliderDesc cylinder;
  cylinder.shape = ShapeType::Cylinder;
  ColliderDesc hull;
  hull.shape = ShapeType::ConvexMesh;
  // The smallest hull that passes: four points, with the last one off the plane of the other
  // three.
  hull.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  PhysicsWorld world;
  for (const ColliderDesc& c : {sphere, capsule, cylinder, hull}) {
    SCOPED_TRACE(shapeName(c.shape));
    EXPECT_TRUE(world.createBody(bodyAt({0, 2, 0}, 1.0f, {c})).ok());
  }
  // Mass 0 makes the body static. It needs no solid collider, while the dynamic body with only a
  // trigger is refused in the cases above.
  BodyDesc zone = bodyAt({0, 0, 0}, 0.0f, {boxCollider({1, 1, 1}, 9, true)});
  EXPECT_TRUE(world.createBody(zone).ok());
  zone.kinematic = true;
  EXPECT_TRUE(world.createBody(zone).ok());
  // Four shapes plus the zone created twice, once static and once kinematic.
  EXPECT_EQ(world.bodyCount(), 6u);
}

}  // namespace
}  // namespace engine
