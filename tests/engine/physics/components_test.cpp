// Rigid body and collider components on real physics: shapes and scale, compounds, teleports,
// kinematic moves, contacts told to the right behaviours, exits on removal, and bad colliders
// skipped without a crash. The runtime is ticked by hand, one 0.02 s physics step per tick.

#include "engine/physics/components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "tests/engine/physics/contact_probe.h"

namespace engine {
namespace {

using test::ContactProbe;
using test::Heard;

constexpr float kStep = 0.02f;

// Supplies a world with a static ground slab. The slab is 1 m thick and centred at y = -0.5, so
// its top is at y = 0 and an object's resting height can be read straight from its position.
class PhysicsComponentsTest : public ::testing::Test {
 protected:
  PhysicsComponentsTest() {
    test::registerContactProbe(registry);
    runtime.addSystem(&physics);
    SceneObject& ground = runtime.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {200, 1, 200};
  }

  // Adding 0.5 rounds to the nearest whole step. Float division can land just below a whole
  // number, and plain truncation would then lose a tick; 0.5 s gives 25 ticks and 0.1 s gives 5.
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) runtime.tick(kStep);
  }

  // A crate body at `at`: a 1 m box, and a 1 m lid collider on a child 1 m above.
  SceneObject& makeCrate(glm::vec3 at) {
    SceneObject& crate = runtime.createObject("Crate");
    // Only the crate is tagged. The lid keeps "Untagged", which lets the contact tests tell whose
    // tag was passed on.
    crate.setTag("Box");
    crate.transform().setPosition(at);
    // Adding the component does not create the body yet; that happens in a later tick, so
    // colliders and settings may still follow in any order.
    crate.addComponent<RigidBody>().mass = 10.0f;
    crate.addComponent<BoxCollider>();
    // The lid has no RigidBody of its own, so its collider joins the crate's body. It spans 0.5 to
    // 1.5 m above the crate's origin and sits flush on the crate's box.
    SceneObject& lid = runtime.createObject("Lid", &crate);
    lid.transform().setLocalPosition({0, 1, 0});
    lid.addComponent<BoxCollider>();
    return crate;
  }

  // A static 4 m trigger cube standing on the ground at `at`.
  SceneObject& makeZone(glm::vec3 at) {
    SceneObject& zone = runtime.createObject("Zone");
    zone.transform().setPosition(at);
    BoxCollider& box = zone.addComponent<BoxCollider>();
    box.size = {4, 4, 4};
    // Raising the centre by half the 4 m height makes the box reach from 0 to 4 above the origin,
    // so `at` is the zone's foot.
    box.center = {0, 2, 0};
    box.isTrigger = true;
    return zone;
  }

  Registry registry;
  // The world outlives the objects, as in the app.
  PhysicsSystem physics;
  // Declared after physics because members are destroyed in reverse order: the runtime and its
  // objects go first, while the system they point to is still there.
  Runtime runtime;
};

// ---- shapes ---------------------------------------------------------------------------------

struct RestCase {
  const char* name;
  // Called once the object has its position and RigidBody but before the first tick, so a case may
  // still change scale or rotation before the body is made.
  void (*build)(SceneObject&);
  // Height of the object's origin once it rests on the ground, m.
  float restHeight;
};

const RestCase kRestCases[] = {
    {"UnitBox", [](SceneObject& o) { o.addComponent<BoxCollider>(); }, 0.5f},
    {"BoxScaledTwice",
     [](SceneObject& o) {
       o.addComponent<BoxCollider>();
       // Half of the 1 m box times 2 gives 1.0.
       o.transform().setLocalScale(glm::vec3(2.0f));
     },
     1.0f},
    {"BoxCentreRaisedHalfAMetre",
     [](SceneObject& o) {
       // The box's lower face is 0.5 - 0.5 = 0 from the origin, so the origin itself comes to rest
       // at ground level.
       o.addComponent<BoxCollider>().center = {0, 0.5f, 0};
     },
     0.0f},
    {"TallBoxScaledInY",
     [](SceneObject& o) {
       // Only y is scaled: 1 * 3 / 2 = 1.5. The 2 m base keeps the tall box from tipping over.
       o.addComponent<BoxCollider>().size = {2, 1, 2};
       o.transform().setLocalScale({1, 3, 1});
     },
     1.5f},
    {"SphereScaledTwice",
     [](SceneObject& o) {
       o.addComponent<SphereCollider>().radius = 0.5f;
       o.transform().setLocalScale(glm::vec3(2.0f));
     },
     1.0f},
    {"CapsuleLyingOnItsSide",
     [](SceneObject& o) {
       CapsuleCollider& c = o.addComponent<CapsuleCollider>();
       c.radius = 0.3f;
       c.height = 2.0f;
       // The capsule stands along y until it is turned 90 degrees about z. Lying down it rests on
       // its radius, 0.3, instead of half its height, so a lost rotation would show.
       o.transform().setLocalEulerAngles({0, 0, 90});
     },
     0.3f},
    {"CylinderStretchedInY",
     [](SceneObject& o) {
       CylinderCollider& c = o.addComponent<CylinderCollider>();
       c.radius = 0.5f;
       c.height = 1.0f;
       o.transform().setLocalScale({1, 3, 1});
     },
     1.5f},
    {"MeshCubeHull",
     [](SceneObject& o) {
       // The eight corners of a 1 m cube, which must rest at the same 0.5 as the plain box.
       MeshCollider& m = o.addComponent<MeshCollider>();
       for (float x : {-0.5f, 0.5f})
         for (float y : {-0.5f, 0.5f})
           for (float z : {-0.5f, 0.5f}) m.points.push_back({x, y, z});
     },
     0.5f},
};

// Takes only the parameter interface beside the fixture. TestWithParam derives from Test as well,
// and using it here would give the class two Test bases.
class RestHeightTest : public PhysicsComponentsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestHeightTest, FallsAndRestsWithTheShapeSizedByItsWorldScale) {
  SceneObject& o = runtime.createObject("Dropped");
  o.transform().setPosition({3, 4, -2});
  RigidBody& body = o.addComponent<RigidBody>();
  body.mass = 5.0f;
  GetParam().build(o);
  // Landing takes only a small part of the 5 s; the rest lets the body settle long enough to fall
  // asleep.
  run(5.0f);
  // Writing its pose back each step is not a teleport: left alone, it falls asleep.
  EXPECT_TRUE(body.isSleeping());
  const glm::vec3 at = o.transform().position();
  EXPECT_NEAR(at.y, GetParam().restHeight, 0.03f);
  EXPECT_NEAR(at.x, 3.0f, 0.05f);
  EXPECT_NEAR(at.z, -2.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RestHeightTest, ::testing::ValuesIn(kRestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- compounds and static bodies ---------------------------------------------------------------

TEST_F(PhysicsComponentsTest, CollidersBelowARigidBodyMoveWithItAsOneBody) {
  SceneObject& crate = makeCrate({0, 3, 0});
  // A static post with two colliders on one object and one on its child: one body per object.
  SceneObject& post = runtime.createObject("Post");
  // The post's box reaches 0.5 m into the ground, which has no effect because both bodies are
  // static.
  post.transform().setPosition({10, 0, 0});
  post.addComponent<BoxCollider>();
  post.addComponent<SphereCollider>().center = {0, 2, 0};
  // Without a RigidBody above it, a child's collider gets a body of its own, unlike the crate's
  // lid. The box and sphere on the post itself share one.
  runtime.createObject("Cap", &post).addComponent<BoxCollider>();
  run(3.0f);
  // Ground, crate, post, cap.
  EXPECT_EQ(physics.bodyCount(), 4u);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(crate.find("Lid")->transform().position().y, 1.5f, 0.03f);
  EXPECT_EQ(crate.find("Lid")->getComponent<BoxCollider>()->attachedRigidBody(),
            crate.getComponent<RigidBody>());
  EXPECT_EQ(post.getComponent<BoxCollider>()->attachedRigidBody(), nullptr);
}

// ---- poses set by game code ---------------------------------------------------------------------

TEST_F(PhysicsComponentsTest, ATeleportByGameCodeMovesTheBodyAndItFallsFromThere) {
  SceneObject& crate = runtime.createObject("Crate");
  crate.addComponent<RigidBody>().mass = 10.0f;
  crate.addComponent<BoxCollider>();
  // 0.5 is already the resting height of a 1 m box, so the first second only lets it settle before
  // the teleport.
  crate.transform().setPosition({0, 0.5f, 0});
  run(1.0f);
  crate.getComponent<RigidBody>()->movePosition({6, 3, 1});
  runtime.tick(kStep);
  EXPECT_NEAR(crate.transform().position().x, 6.0f, 1e-3f);
  // One step of falling from y = 3 costs only a few millimetres, so anything above 2.9 shows that
  // the body arrived at the target and not somewhere on the way.
  EXPECT_GT(crate.transform().position().y, 2.9f);
  run(2.0f);
  EXPECT_NEAR(crate.transform().position().x, 6.0f, 0.05f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsComponentsTest, AKinematicBodyFollowsItsObjectAndIgnoresGravity) {
  SceneObject& lift = runtime.createObject("Lift");
  lift.transform().setPosition({0, 5, 0});
  RigidBody& body = lift.addComponent<RigidBody>();
  body.isKinematic = true;
  lift.addComponent<BoxCollider>();
  run(1.0f);
  EXPECT_NEAR(lift.transform().position().y, 5.0f, 1e-4f);
  lift.transform().setPosition({2, 6, 0});
  runtime.tick(kStep);
  // Read from the physics world because the test has just set the object's own transform, which
  // would match even if the body had never followed.
  EXPECT_NEAR(glm::distance(physics.world().getTransform(body.bodyId()).position, glm::vec3(2, 6, 0)), 0.0f,
              1e-4f);
}

TEST_F(PhysicsComponentsTest, TurningKinematicOnMidFallStopsTheFall) {
  SceneObject& crate = runtime.createObject("Crate");
  crate.transform().setPosition({0, 20, 0});
  RigidBody& body = crate.addComponent<RigidBody>();
  crate.addComponent<BoxCollider>();
  // Half a second of free fall covers a little over 1 m, enough to pass the check below 19, and
  // leaves the crate moving at nearly 5 m/s.
  run(0.5f);
  const float caught = crate.transform().position().y;
  ASSERT_LT(caught, 19.0f);
  body.isKinematic = true;
  run(1.0f);
  // At that speed one more step of falling would move it about 0.1 m, so the 0.05 tolerance allows
  // no leftover velocity once the switch is made.
  EXPECT_NEAR(crate.transform().position().y, caught, 0.05f);
}

TEST_F(PhysicsComponentsTest, AVelocitySetBeforeTheBodyExistsIsGivenToIt) {
  SceneObject& crate = runtime.createObject("Crate");
  crate.transform().setPosition({0, 0.5f, 0});
  RigidBody& body = crate.addComponent<RigidBody>();
  // With no gravity, and no contact thanks to the raised box, the motion is uniform: -3 m/s for 1
  // s ends at z = -3.
  body.useGravity = false;
  crate.addComponent<BoxCollider>().center = {0, 1, 0};  // clear of the ground
  // There is no body to take the velocity yet, so the component has to hold it until one is made.
  body.setVelocity({0, 0, -3});
  EXPECT_FALSE(body.hasBody());
  run(1.0f);
  EXPECT_NEAR(crate.transform().position().z, -3.0f, 0.05f);
  EXPECT_NEAR(body.velocity().z, -3.0f, 1e-3f);
}

// ---- contacts ---------------------------------------------------------------------------------

TEST_F(PhysicsComponentsTest, EachSideAndTheRigidBodysObjectHearOfATriggerOnce) {
  SceneObject& zone = makeZone({0, 0, 0});
  ContactProbe& zoneProbe = zone.addComponent<ContactProbe>();
  // At y = 3 the crate's box spans 2.5 to 3.5 and the lid 3.5 to 4.5, so both already overlap the
  // 4 m high zone. Each must still be reported as one enter, with no second one during the fall.
  SceneObject& crate = makeCrate({0, 3, 0});
  ContactProbe& crateProbe = crate.addComponent<ContactProbe>();
  ContactProbe& lidProbe = crate.find("Lid")->addComponent<ContactProbe>();
  run(2.0f);

  // Kept as Behaviour pointers only to be compared with the colliders the probes recorded.
  const Behaviour* crateBox = crate.getComponent<BoxCollider>();
  const Behaviour* lidBox = crate.find("Lid")->getComponent<BoxCollider>();
  // The zone is told once per crate collider, with that collider's object and tag.
  EXPECT_EQ(zoneProbe.count(Heard::Enter), 2);
  EXPECT_EQ(zoneProbe.count(Heard::Enter, crateBox), 1);
  EXPECT_EQ(zoneProbe.count(Heard::Enter, lidBox), 1);
  for (const auto& h : zoneProbe.heard) {
    if (h.otherCollider == crateBox) {
      EXPECT_EQ(h.otherTag, "Box");
    }
    if (h.otherCollider == lidBox) {
      EXPECT_EQ(h.other, "Lid");
    }
  }
  // The lid's own object hears its collider's enter; the crate hears both of its colliders'.
  EXPECT_EQ(lidProbe.count(Heard::Enter), 1);
  EXPECT_EQ(lidProbe.heard.front().other, "Zone");
  EXPECT_EQ(lidProbe.heard.front().selfCollider, lidBox);
  // The object with the RigidBody hears for every collider of its body, so the lid's enter reaches
  // both the lid and the crate.
  EXPECT_EQ(crateProbe.count(Heard::Enter), 2);
  // It landed on the ground, a solid.
  int groundHits = 0;
  // Each comparison adds 0 or 1. The total must stay at 1: lying on the ground for the rest of the
  // run does not count as a new collision.
  for (const auto& h : crateProbe.heard) groundHits += h.kind == Heard::Collision && h.other == "Ground";
  EXPECT_EQ(groundHits, 1);
  // One stay per collider pair per step while it rests inside.
  const int before = zoneProbe.count(Heard::Stay);
  runtime.tick(kStep);
  EXPECT_EQ(zoneProbe.count(Heard::Stay) - before, 2);
}

TEST_F(PhysicsComponentsTest, MovingAStaticTriggerOverACrateStartsAnOverlap) {
  // The zone covers x from 28 to 32, well away from the crate at 0, so no overlap can exist before
  // the move.
  SceneObject& zone = makeZone({30, 0, 0});
  ContactProbe& zoneProbe = zone.addComponent<ContactProbe>();
  makeCrate({0, 0.5f, 0});
  run(1.0f);
  // Without this check the final count of 2 could come from enters heard before the zone was
  // moved.
  ASSERT_EQ(zoneProbe.count(Heard::Enter), 0);
  zone.transform().setPosition({0, 0, 0});
  run(0.1f);
  EXPECT_EQ(zoneProbe.count(Heard::Enter), 2);
}

enum class Removal { Deactivate, Destroy };

class RemovalTest : public PhysicsComponentsTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovalTest, TheZoneHearsOneExitPerColliderAndNothingAfter) {
  SceneObject& zone = makeZone({0, 0, 0});
  ContactProbe& zoneProbe = zone.addComponent<ContactProbe>();
  SceneObject& crate = makeCrate({0, 0.5f, 0});
  // The shared pointer keeps the probe alive after its object is destroyed, so that its record can
  // still be read at the end.
  std::shared_ptr<Behaviour> crateProbe = crate.addComponent<ContactProbe>().sharedFromThis();
  run(0.5f);
  ASSERT_EQ(zoneProbe.count(Heard::Enter), 2);

  if (GetParam() == Removal::Destroy)
    runtime.destroy(&crate);
  else
    crate.setActive(false);
  run(0.1f);
  EXPECT_EQ(zoneProbe.count(Heard::Exit), 2);
  std::vector<std::string> names;
  std::vector<std::string> tags;
  for (const auto& h : zoneProbe.heard) {
    if (h.kind != Heard::Exit) continue;
    names.push_back(h.other);
    tags.push_back(h.otherTag);
  }
  // The order in which the two exits arrive is not part of the contract, so names and tags are
  // sorted before they are compared.
  std::sort(names.begin(), names.end());
  std::sort(tags.begin(), tags.end());
  // A destroyed crate is no longer there to name, but its tags are still told.
  if (GetParam() == Removal::Destroy)
    EXPECT_EQ(names, (std::vector<std::string>{"", ""}));
  else
    EXPECT_EQ(names, (std::vector<std::string>{"Crate", "Lid"}));
  EXPECT_EQ(tags, (std::vector<std::string>{"Box", "Untagged"}));
  // Both baselines are taken after the exits have been delivered; the next 25 ticks must add
  // nothing to either.
  const int stays = zoneProbe.count(Heard::Stay);
  const std::size_t crateHeard = static_cast<ContactProbe&>(*crateProbe).heard.size();
  run(0.5f);
  EXPECT_EQ(zoneProbe.count(Heard::Stay), stays);
  EXPECT_EQ(zoneProbe.count(Heard::Exit), 2);
  // The removed crate's side hears nothing more, not even its own exits.
  EXPECT_EQ(static_cast<ContactProbe&>(*crateProbe).heard.size(), crateHeard);
  EXPECT_EQ(static_cast<ContactProbe&>(*crateProbe).count(Heard::Exit), 0);

  if (GetParam() == Removal::Deactivate) {
    crate.setActive(true);
    run(0.1f);
    // Coming back counts as a new overlap: two enters from before plus one for each of the two
    // colliders.
    EXPECT_EQ(zoneProbe.count(Heard::Enter), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovalTest, ::testing::Values(Removal::Deactivate, Removal::Destroy),
                         [](const auto& info) {
                           return info.param == Removal::Destroy ? "Destroy" : "Deactivate";
                         });

TEST_F(PhysicsComponentsTest, AZoneThatDestroysItselfInItsOwnCallbackIsSafe) {
  SceneObject& zone = makeZone({0, 0, 0});
  ContactProbe& probe = zone.addComponent<ContactProbe>();
  // The probe destroys its own object while its enter callback is still running, which is the
  // moment a contact loop could be left holding a dead object.
  probe.destroyOwnObjectOnEnter = true;
  // Holds the probe past the end of its object; the counts below read it through the reference.
  std::shared_ptr<Behaviour> keep = probe.sharedFromThis();
  SceneObject& crate = makeCrate({0, 3, 0});
  ContactProbe& crateProbe = crate.addComponent<ContactProbe>();
  run(2.0f);
  EXPECT_EQ(runtime.findByPath("Zone"), nullptr);
  // Box and lid overlap the zone at the same time, so the second enter may come before or after
  // the destruction; the test accepts either.
  EXPECT_GE(probe.count(Heard::Enter), 1);
  EXPECT_EQ(probe.count(Heard::Stay), 0);
  // The crate was told the zone went away, once per collider that was inside it.
  const int enters = crateProbe.count(Heard::Enter);
  EXPECT_GE(enters, 1);
  // Compared with the enters it actually heard, not with a fixed 2, so every enter must have its
  // exit however many were delivered.
  EXPECT_EQ(crateProbe.count(Heard::Exit), enters);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
}

// ---- bad input at run time ----------------------------------------------------------------------

struct BadColliderCase {
  const char* name;
  void (*add)(SceneObject&);
  // A fragment of the expected log line, which names either the collider type or the reason.
  const char* logged;
};

const BadColliderCase kBadColliders[] = {
    {"FlatBox",
     [](SceneObject& o) {
       o.addComponent<BoxCollider>().size = {0, 1, 1};
     },
     "BoxCollider skipped"},
    {"NegativeSphere", [](SceneObject& o) { o.addComponent<SphereCollider>().radius = -1.0f; },
     "SphereCollider skipped"},
    {"CapsuleWithNoHeight", [](SceneObject& o) { o.addComponent<CapsuleCollider>().height = 0.0f; },
     "CapsuleCollider skipped"},
    {"TriggerMeshWithNoPoints", [](SceneObject& o) { o.addComponent<MeshCollider>().isTrigger = true; },
     "MeshCollider skipped"},
    {"FlatMesh",
     [](SceneObject& o) {
       // Four points are enough by count, but all have y = 0, so the mesh is refused for being
       // flat.
       o.addComponent<MeshCollider>().points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
     },
     "points are all on one plane"},
};

class BadColliderTest : public PhysicsComponentsTest,
                        public ::testing::WithParamInterface<BadColliderCase> {};

TEST_P(BadColliderTest, IsSkippedWithALogLineAndTheRestOfTheBodyStillWorks) {
  LogCapture log;
  LogOutput::setEcho(false);
  SceneObject& crate = runtime.createObject("Crate");
  crate.transform().setPosition({0, 2, 0});
  crate.addComponent<RigidBody>();
  crate.addComponent<BoxCollider>();
  // The bad collider joins a valid 1 m box on the same object, so the crate can still rest at 0.5
  // on the good one alone.
  GetParam().add(crate);
  run(2.0f);
  // Turned back on before the checks, so that a failing one cannot leave the echo off for later
  // tests.
  LogOutput::setEcho(true);
  EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().name;
  EXPECT_TRUE(crate.getComponent<RigidBody>()->hasBody());
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  // The problem is also what the content checker reports.
  for (const auto& c : crate.components())
    if (auto* collider = dynamic_cast<Collider*>(c.get());
        collider && collider != crate.getComponent<BoxCollider>()) {
      // The valid box is left out by its address and not by its type, because the FlatBox case
      // adds a second BoxCollider that has to be checked.
      EXPECT_TRUE(collider->problem().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadColliderTest, ::testing::ValuesIn(kBadColliders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsComponentsTest, ARigidBodyTheWorldRefusesStaysWithoutABodyAndLogsOnce) {
  LogCapture log;
  LogOutput::setEcho(false);
  SceneObject& crate = runtime.createObject("Crate");
  crate.transform().setPosition({0, 2, 0});
  RigidBody& body = crate.addComponent<RigidBody>();
  // A bad mass concerns the whole body, so nothing can be skipped as with a bad collider and the
  // world refuses it outright.
  body.mass = -1.0f;
  crate.addComponent<BoxCollider>();
  run(0.5f);
  LogOutput::setEcho(true);
  EXPECT_FALSE(body.hasBody());
  // Asking for the velocity without a body must give zero.
  EXPECT_EQ(body.velocity(), glm::vec3(0.0f));
  int refusals = 0;
  for (const LogEntry& e : log.entries())
    refusals += e.text.find("refused body 'Crate'") != std::string::npos;
  // The 0.5 s run makes 25 ticks, so a component that tried again each tick would log 25 refusals.
  EXPECT_EQ(refusals, 1);
  // With no body nothing moves the object, so it stays where it was placed, with no gravity acting
  // on it.
  EXPECT_NEAR(crate.transform().position().y, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
