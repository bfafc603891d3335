// Trigger and collision events after each step: who is told, how often, and when they stop.

#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"

namespace engine {
namespace {

using test::bodyAt;
using test::boxCollider;
using test::countEvents;
using test::kStep;

// Builds a small physics world, moves bodies into and out of a static trigger or onto the ground,
// and checks the events read back after a step. GoogleTest constructs the fixture afresh for each
// test, so a test begins with just the ground slab. Events are matched by the user keys of the two
// colliders, and the tests look at a pair from both sides, as self/other and as other/self. A test
// makes its change first and then calls step(), since the change is reported by the step that
// follows it.
constexpr std::uint64_t kGround = 1;
constexpr std::uint64_t kZone = 10;
constexpr std::uint64_t kCrate = 20;
constexpr std::uint64_t kCrateLid = 21;

class ContactEventsTest : public ::testing::Test {
 protected:
  // A static 2 m trigger cube sunk 10 cm into the ground, centred on x = 0.
  BodyId makeZone() {
    // Mass 0 makes the body static. A centre of 0.9 and a half size of 1 span y = -0.1 to 1.9, so
    // a crate resting on the ground is still inside.
    return world.createBody(bodyAt({0, 0.9f, 0}, 0.0f, {boxCollider({1, 1, 1}, kZone, true)})).id;
  }

  BodyId makeKinematicCrate(glm::vec3 at, std::vector<ColliderDesc> colliders) {
    BodyDesc desc = bodyAt(at, 0.0f, std::move(colliders));
    // The mass is 0, as for a static body; this flag is what marks it as one moved by
    // setTransform.
    desc.kinematic = true;
    return world.createBody(desc).id;
  }

  // Steps once and returns the step's events.
  std::vector<ContactEvent> step() {
    // The events are returned by value, so a test can keep one step's list while it runs the next.
    world.step(kStep);
    return world.events();
  }

  void run(float seconds) {
    // Adding 0.5 rounds to the nearest whole step, so a quotient just under a whole number does
    // not lose one: 4 s gives 200 steps.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) world.step(kStep);
  }

  PhysicsWorld world;
  // Its initialiser uses world, so it must stay declared after world.
  BodyId ground = test::makeGround(world, kGround);
};

// One body crosses the zone at 5 m/s; `move` advances it before each step.
struct CrossingCase {
  const char* name;
  bool kinematic;
};

// Combines the fixture's world with GetParam(), so the same test body runs once for each mover.
class ZoneCrossingTest : public ContactEventsTest, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(ZoneCrossingTest, OneEnterThenAStayEveryStepThenOneExit) {
  makeZone();
  const glm::vec3 start{-3, 1, 0};
  BodyId crate;
  if (GetParam().kinematic) {
    crate = makeKinematicCrate(start, {boxCollider({0.25f, 0.25f, 0.25f}, kCrate)});
  } else {
    BodyDesc desc = bodyAt(start, 2.0f, {boxCollider({0.25f, 0.25f, 0.25f}, kCrate)});
    // Without gravity the crate keeps its height, with its underside at y = 0.75, and never
    // reaches the ground.
    desc.useGravity = false;
    crate = world.createBody(desc).id;
    world.setLinearVelocity(crate, {5, 0, 0});
  }

  // -1 means not seen yet; steps count from 1, so a recorded step is always positive.
  int enterStep = -1;
  int exitStep = -1;
  for (int i = 1; i <= 60; ++i) {
    // The position is worked out from the start each time, so rounding errors do not add up. The
    // move comes before the step so that this step's events reflect it.
    if (GetParam().kinematic) world.setTransform(crate, Pose{start + glm::vec3(0.1f * i, 0, 0)});
    const std::vector<ContactEvent> events = step();
    SCOPED_TRACE(i);
    const int enters = countEvents(events, ContactType::TriggerEnter, kZone, kCrate);
    const int stays = countEvents(events, ContactType::TriggerStay, kZone, kCrate);
    const int exits = countEvents(events, ContactType::TriggerExit, kZone, kCrate);
    // Both sides hear the same news.
    EXPECT_EQ(countEvents(events, ContactType::TriggerEnter, kCrate, kZone), enters);
    EXPECT_EQ(countEvents(events, ContactType::TriggerStay, kCrate, kZone), stays);
    EXPECT_EQ(countEvents(events, ContactType::TriggerExit, kCrate, kZone), exits);
    // Each counted event has a mirror image, hence the factor 2. Anything else in the list, such
    // as an event with the ground, breaks the equality.
    EXPECT_EQ(events.size(), static_cast<std::size_t>(2 * (enters + stays + exits)));

    // Taken before this step's enter or exit is recorded, so it describes the state left by the
    // previous step.
    const bool inside = enterStep > 0 && exitStep < 0;
    if (enters == 1) {
      EXPECT_EQ(enterStep, -1) << "entered twice";
      enterStep = i;
    } else if (exits == 1) {
      EXPECT_TRUE(inside) << "left without entering";
      exitStep = i;
    } else {
      // Between enter and exit a step must bring one stay; before the enter and after the exit it
      // must bring none.
      EXPECT_EQ(stays, inside ? 1 : 0);
    }
  }
  ASSERT_GT(enterStep, 0);
  ASSERT_GT(exitStep, enterStep);
  // The crate overlaps the zone over 2.5 m of its path: 25 steps at 0.1 m a step.
  EXPECT_NEAR(exitStep - enterStep, 25, 2);
  // A trigger pushes nothing.
  if (!GetParam().kinematic) {
    EXPECT_FLOAT_EQ(world.linearVelocity(crate).x, 5.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Movers, ZoneCrossingTest,
                         ::testing::Values(CrossingCase{"moved_kinematic", true},
                                           CrossingCase{"driven_dynamic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two boxes span z = -0.6 to -0.2 and 0.2 to 0.6, both within the zone, so a world that
// tracked overlaps per body rather than per collider would report too few events.
TEST_F(ContactEventsTest, EachColliderInsideGetsItsOwnStay) {
  makeZone();
  makeKinematicCrate({0, 1, 0}, {boxCollider({0.2f, 0.2f, 0.2f}, kCrate, false, {0, 0, -0.4f}),
                                 boxCollider({0.2f, 0.2f, 0.2f}, kCrateLid, false, {0, 0, 0.4f})});
  std::vector<ContactEvent> events = step();
  EXPECT_EQ(countEvents(events, ContactType::TriggerEnter, kZone, kCrate), 1);
  EXPECT_EQ(countEvents(events, ContactType::TriggerEnter, kZone, kCrateLid), 1);
  for (int i = 0; i < 5; ++i) {
    events = step();
    SCOPED_TRACE(i);
    // Two colliders times two sides make 4. The exact size also rules out repeated enters and
    // events with the ground.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(countEvents(events, ContactType::TriggerStay, kZone, kCrate), 1);
    EXPECT_EQ(countEvents(events, ContactType::TriggerStay, kZone, kCrateLid), 1);
    EXPECT_EQ(countEvents(events, ContactType::TriggerStay, kCrate, kZone), 1);
    EXPECT_EQ(countEvents(events, ContactType::TriggerStay, kCrateLid, kZone), 1);
  }
}

struct LeaveCase {
  const char* name;
  // Runs between two steps and ends the overlap; the ids let a case act on either body.
  std::function<void(PhysicsWorld&, BodyId zone, BodyId crate)> leave;
};

class LeavingTest : public ContactEventsTest, public ::testing::WithParamInterface<LeaveCase> {};

// The first step brings the enter and the second a stay, which proves the overlap is established
// before it is ended. The exit must carry the right keys even when one of the bodies has been
// destroyed.
TEST_P(LeavingTest, EndingAnOverlapSendsExactlyOneExit) {
  BodyId zone = makeZone();
  BodyId crate = makeKinematicCrate({0, 1, 0}, {boxCollider({0.25f, 0.25f, 0.25f}, kCrate)});
  step();
  ASSERT_EQ(countEvents(step(), ContactType::TriggerStay, kZone, kCrate), 1);

  GetParam().leave(world, zone, crate);
  std::vector<ContactEvent> events = step();
  EXPECT_EQ(countEvents(events, ContactType::TriggerExit, kZone, kCrate), 1);
  EXPECT_EQ(countEvents(events, ContactType::TriggerExit, kCrate, kZone), 1);
  // The two exits must be the whole list, so no stay may come in the same step.
  EXPECT_EQ(events.size(), 2u);
  // One more step shows that the exit is not repeated.
  EXPECT_TRUE(step().empty());
}

const LeaveCase kLeaveCases[] = {
    {"destroy_the_body_inside", [](PhysicsWorld& w, BodyId, BodyId crate) { w.destroyBody(crate); }},
    {"disable_the_body_inside",
     [](PhysicsWorld& w, BodyId, BodyId crate) { w.setBodyEnabled(crate, false); }},
    {"destroy_the_trigger", [](PhysicsWorld& w, BodyId zone, BodyId) { w.destroyBody(zone); }},
    {"disable_the_trigger", [](PhysicsWorld& w, BodyId zone, BodyId) { w.setBodyEnabled(zone, false); }},
    {"teleport_away",
     [](PhysicsWorld& w, BodyId, BodyId crate) {
       // At x = 20 the crate's near face is at 19.75, far from the zone's face at x = 1.
       w.setTransform(crate, Pose{{20, 1, 0}});
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTest, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactEventsTest, ReenabledBodyEntersAgain) {
  makeZone();
  BodyId crate = makeKinematicCrate({0, 1, 0}, {boxCollider({0.25f, 0.25f, 0.25f}, kCrate)});
  step();
  world.setBodyEnabled(crate, false);
  // This step runs while the crate is disabled, so the overlap ends before the crate returns to
  // the same place.
  step();
  world.setBodyEnabled(crate, true);
  EXPECT_EQ(countEvents(step(), ContactType::TriggerEnter, kZone, kCrate), 1);
}

// The crate drops 0.75 m and rests with its centre at y = 0.25, still in the zone. The sleep check
// comes first because otherwise the loop might only test an awake body.
TEST_F(ContactEventsTest, SleepingBodyInsideKeepsStaying) {
  makeZone();
  BodyId crate = world.createBody(bodyAt({0, 1, 0}, 3.0f, {boxCollider({0.25f, 0.25f, 0.25f}, kCrate)})).id;
  run(4.0f);
  ASSERT_TRUE(world.isSleeping(crate));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(countEvents(step(), ContactType::TriggerStay, kZone, kCrate), 1);
}

TEST_F(ContactEventsTest, MovingTriggersMeetStaticSolidsButStaticTriggersDoNot) {
  // The zone overlaps the ground and a static post and must not report either;
  // a trigger carried by a moving body does report the post.
  makeZone();
  world.createBody(bodyAt({0.5f, 1, 0}, 0.0f, {boxCollider({0.1f, 1, 0.1f}, 30)}));
  BodyId scoop = makeKinematicCrate({3, 1, 0}, {boxCollider({0.3f, 0.3f, 0.3f}, 40, true)});
  std::vector<ContactEvent> all;
  for (int i = 1; i <= 10; ++i) {
    // The scoop goes from x = 2.75 to 0.5. Its left face is 0.3 ahead of its centre, so it passes
    // the zone's face at x = 1 on step 7 (0.95) and the post's face at 0.6 on step 9 (0.45).
    world.setTransform(scoop, Pose{{3.0f - 0.25f * i, 1, 0}});
    const std::vector<ContactEvent>& events = step();
    all.insert(all.end(), events.begin(), events.end());
  }
  EXPECT_EQ(countEvents(all, ContactType::TriggerEnter, 40, 30), 1);
  EXPECT_EQ(countEvents(all, ContactType::TriggerEnter, 40, kZone), 1);
  EXPECT_EQ(countEvents(all, ContactType::TriggerEnter, kZone, 40), 1);
  for (const ContactEvent& e : all) {
    EXPECT_NE(e.otherKey, kGround);
    EXPECT_FALSE(e.selfKey == kZone && e.otherKey == 30);
  }
}

// The feet start with their undersides at y = 1.3 and land together. 400 steps are 8 s, enough for
// the bench to fall, settle and fall asleep.
TEST_F(ContactEventsTest, CollisionEnterOncePerTouchForEachCollider) {
  // Two feet on one body: each foot lands once and stays landed while the body settles and sleeps.
  BodyId bench = world
                     .createBody(bodyAt({0, 1.5f, 0}, 10.0f,
                                        {boxCollider({0.2f, 0.2f, 0.2f}, kCrate, false, {-0.6f, 0, 0}),
                                         boxCollider({0.2f, 0.2f, 0.2f}, kCrateLid, false, {0.6f, 0, 0})}))
                     .id;
  std::vector<ContactEvent> all;
  for (int i = 0; i < 400; ++i) {
    const std::vector<ContactEvent>& events = step();
    all.insert(all.end(), events.begin(), events.end());
  }
  ASSERT_TRUE(world.isSleeping(bench));
  for (std::uint64_t foot : {kCrate, kCrateLid}) {
    SCOPED_TRACE(foot);
    EXPECT_EQ(countEvents(all, ContactType::CollisionEnter, foot, kGround), 1);
    EXPECT_EQ(countEvents(all, ContactType::CollisionEnter, kGround, foot), 1);
  }
  // Two feet times two sides make 4, so resting contact must add no further events of any type.
  EXPECT_EQ(all.size(), 4u);
  for (const ContactEvent& e : all) {
    // Found after the step that brought them together: within a step's fall (5 m/s * 0.02 s).
    EXPECT_NEAR(e.point.y, 0.0f, 0.1f);
    // The normal points from the other collider towards self: up for a foot, down for the ground.
    EXPECT_NEAR(e.normal.y, e.selfKey == kGround ? -1.0f : 1.0f, 1e-3f);
  }

  // Lifted and dropped again: a new touch.
  world.setTransform(bench, Pose{{0, 1.5f, 0}});
  int again = 0;
  // A 1.3 m fall takes about 0.5 s, so 2 s leave time to land and to show any false second touch.
  for (int i = 0; i < 100; ++i) again += countEvents(step(), ContactType::CollisionEnter, kCrate, kGround);
  EXPECT_EQ(again, 1);
}

// The ball falls 1.75 m and leaves the ground at 0.8 of its impact speed, so each bounce reaches
// 0.64 of the height before. Ideal landings come at about 0.6, 1.55, 2.3 and 2.9 s; asking for 3
// within 3 s leaves room for step error.
TEST_F(ContactEventsTest, BouncingBallTouchesAgainAfterEachBounce) {
  ColliderDesc ball;
  ball.shape = ShapeType::Sphere;
  ball.radius = 0.25f;
  ball.userKey = kCrate;
  BodyDesc desc = bodyAt({0, 2, 0}, 1.0f, {ball});
  desc.restitution = 0.8f;
  world.createBody(desc);
  // Bullet bounces by the product of both restitutions: swap in a springy ground.
  world.destroyBody(ground);
  // The new slab's top is again y = 0 and it reuses kGround, so the count below still matches. The
  // fixture's ground id is dead from here on.
  BodyDesc springy = bodyAt({0, -0.5f, 0}, 0.0f, {boxCollider({2, 0.5f, 2}, kGround)});
  springy.restitution = 1.0f;
  world.createBody(springy);
  int touches = 0;
  for (int i = 0; i < 150; ++i) touches += countEvents(step(), ContactType::CollisionEnter, kCrate, kGround);
  EXPECT_GE(touches, 3);
}

}  // namespace
}  // namespace engine
