// The level pieces on real physics: the tractor, driven by its controller
// through its driver input, parks in a zone, runs a checkpoint chain and
// passes a re-arming gate.

#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/store/store.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/check_point_collector_manager.h"
#include "game/gameplay/collision_and_trigger_handler.h"
#include "game/gameplay/parking_handler.h"
#include "game/register_types.h"
#include "tests/case_names.h"

namespace {

constexpr float kStep = 0.02f;  // one physics step per tick

// Loads the test scene in the constructor, so a test begins with the objects in place but before
// the first tick.
struct Course : ::testing::Test {
  Course() {
    engine::LogOutput::setEcho(false);
    context.setContent(&library);
    rt.setContentProvider(&library);
    rt.addSystem(&physics);
    std::string error;
    // Not ASSERT_TRUE, because a fatal assertion returns from its function in a way a constructor
    // does not allow.
    EXPECT_TRUE(rt.loadSceneNow("Course", &error)) << error;
    tractor = rt.findByPath("Tractor");
    driver = tractor->getComponent<engine::VehicleController>();
  }

  // Steers toward a point in the ground plane, slowing down to stop within `stopWithin` metres (0: drive
  // through).
  void driveToward(glm::vec3 target, float stopWithin = 0.f) {
    glm::vec3 to = target - tractor->transform().position();
    to.y = 0.f;
    // Signed angle from the target's parts along the tractor's right and forward: 0 is dead ahead,
    // positive is to the right. A target 10 m ahead and 10 m to the right gives about 0.79 rad,
    // doubled to 1.57 and clamped to 1; full steer is reached from 0.5 rad on.
    float angle =
        std::atan2(glm::dot(to, tractor->transform().right()), glm::dot(to, tractor->transform().forward()));
    float steer = std::clamp(angle * 2.f, -1.f, 1.f);
    // With stopWithin at 1.5 the throttle is full down to 10 m, then 0.4, and inside 1.5 m there
    // is only the brake, wheels straight.
    if (stopWithin > 0.f && glm::length(to) < stopWithin)
      driver->setDriverInput(0.f, 1.f, 0.f);
    else
      driver->setDriverInput(stopWithin > 0.f && glm::length(to) < 10.f ? 0.4f : 1.f, 0.f, steer);
  }

  // Members are built in this order and destroyed in reverse: the registry exists before the
  // library that takes it, and the context and physics outlive rt, which was given both.
  engine::Registry registry = game::allTypes();
  engine::Context context;
  engine::ContentLibrary library{TRACTOR_TEST_DIR "/game/gameplay/content", registry};
  engine::PhysicsSystem physics;
  engine::Runtime rt{context};
  engine::SceneObject* tractor = nullptr;
  engine::VehicleController* driver = nullptr;
};

struct FillCase {
  int colliders;    // tractor colliders inside the zone
  int stepsToFull;  // one step reports the entry, then 0.004 per collider per step
};

class RealParkingFill : public Course, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RealParkingFill, FollowsTheTaggedCollidersInsideOnRealContacts) {
  auto* zone = rt.findByPath("Zone")->getComponent<ParkingHandler>();
  int fired = 0;
  zone->ParkingCompleteEvent.addListener([&] { ++fired; });
  if (GetParam().colliders == 1) {
    // Keep the body collider, switch off the cab's.
    int seen = 0;
    // The count moves only on a BoxCollider: the first sees 0 and is kept, the second sees 1 and
    // is switched off.
    for (const auto& c : tractor->components())
      if (c->typeName() == "BoxCollider" && seen++ == 1) c->setEnabled(false);
  }
  // Starts the scene before the tractor is moved, so that the steps counted below begin with its
  // entry into the zone.
  rt.tick(kStep);
  tractor->transform().setPosition(rt.findByPath("Zone")->transform().position() + glm::vec3(0, 0.05f, 0));
  driver->setDriverInput(0.f, 1.f, 0.f);
  int steps = 0;
  // The cap lies above the slower case's 251 steps, so a zone that never fills ends in the
  // assertion instead of an endless loop.
  while (steps < 400 && fired == 0) {
    rt.tick(kStep);
    ++steps;
  }
  ASSERT_EQ(fired, 1) << "the zone never filled";
  EXPECT_EQ(steps, GetParam().stepsToFull);
  for (int i = 0; i < 200; ++i) rt.tick(kStep);
  EXPECT_EQ(fired, 1) << "staying on does not fire again";
  EXPECT_FLOAT_EQ(zone->parkingImage->fillAmount(), 1.f);
  EXPECT_FALSE(zone->parkingImage->object().activeSelf()) << "the gauge hides once full";
}

// A full gauge is 1: one collider takes 1 / 0.004 = 250 filling steps, two take 1 / 0.008 = 125,
// and the entry step adds one to each.
INSTANTIATE_TEST_SUITE_P(Colliders, RealParkingFill, ::testing::Values(FillCase{1, 251}, FillCase{2, 126}),
                         [](const auto& info) {
                           return case_names::join("colliders", info.param.colliders);
                         });

TEST_F(Course, TheTractorDrivenIntoTheZoneFillsItAndItFiresOnce) {
  auto* zone = rt.findByPath("Zone")->getComponent<ParkingHandler>();
  int fired = 0;
  zone->ParkingCompleteEvent.addListener([&] { ++fired; });
  glm::vec3 centre = rt.findByPath("Zone")->transform().position();
  for (int i = 0; i < 3000 && fired == 0; ++i) {
    // Still called once the tractor has stopped, so the brake stays on while the gauge fills.
    driveToward(centre, 1.5f);
    rt.tick(kStep);
  }
  EXPECT_EQ(fired, 1);
  EXPECT_LT(glm::distance(tractor->transform().position(), centre), 7.f) << "it stopped at the zone";
}

TEST_F(Course, TheCheckpointChainIsDrivenThroughToItsEnd) {
  auto* chain = rt.findByPath("Chain")->getComponent<Vantrel::Utilities::CheckPointCollectorManager>();
  int done = 0;
  chain->lastCheckPointCompletionEvent.addListener([&] { ++done; });
  // The chain lists its checkpoints when it starts, so the loop below needs this tick first.
  rt.tick(kStep);
  auto* counter = rt.findByPath("Canvas/Counter")->getComponent<engine::Text>();
  EXPECT_EQ(counter->text, "0 / 3");
  for (int i = 0; i < 3000 && done == 0; ++i) {
    // Read anew each step, so the tractor turns to the next checkpoint as soon as one is covered.
    int at = chain->currentCheckPoint;
    driveToward(chain->checkpoints[at]->transform().position());
    rt.tick(kStep);
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(counter->text, "3 / 3");
  EXPECT_FALSE(rt.findByPath("Chain/CP 3")->activeSelf()) << "the covered last checkpoint is hidden";
}

TEST_F(Course, TheGateReactsOnceThenReArmsAfterItsDelay) {
  auto* gate = rt.findByPath("Gate")->getComponent<Vantrel::Utilities::CollisionAndTriggerHandler>();
  int reactions = 0;
  gate->triggerCallBack.addListener([&] { ++reactions; });
  glm::vec3 gatePos = rt.findByPath("Gate")->transform().position();
  // Teleport the tractor through the gate and out again; real physics reports the contacts.
  auto place = [&](glm::vec3 p) {
    tractor->transform().setPosition(p);
    for (int i = 0; i < 5; ++i) rt.tick(kStep);
  };
  place(gatePos + glm::vec3(0, 0.05f, 0));
  EXPECT_EQ(reactions, 1);
  // Moving 20 m off ends the contact, so the return counts as a fresh entry and not as a stay.
  place(gatePos + glm::vec3(0, 0.05f, 20));
  place(gatePos + glm::vec3(0, 0.05f, 0));  // back within the 2 s: still disarmed
  EXPECT_EQ(reactions, 1);
  place(gatePos + glm::vec3(0, 0.05f, 20));
  // Each place() takes 5 ticks, 0.1 s, so the second visit came well inside the delay; these 100
  // ticks of 0.02 s carry the clock past it.
  for (int i = 0; i < 100; ++i) rt.tick(kStep);  // 2 s more
  place(gatePos + glm::vec3(0, 0.05f, 0));
  EXPECT_EQ(reactions, 2) << "re-armed after 2 s of game time";
}

}  // namespace
