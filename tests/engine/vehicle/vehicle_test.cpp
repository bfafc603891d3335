// The tractor on flat ground: how fast it goes, that it will not tip, that it stays parked,
// brakes, reverses and sets off triggers. Real Bullet, fixed 0.02 s steps.

#include "engine/vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/log/log_output.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"

namespace engine {
namespace {

using test::bodyAt;
using test::boxCollider;
using test::kStep;

// Drives a Vehicle straight on a PhysicsWorld, with no scene or components, and checks speed,
// stopping, steering and contacts against limits. Each step calls the vehicle's update first and
// then steps the world, so what update applies takes effect in the same step; the checks read the
// pose afterwards. VehicleTest builds flat ground, a body and the vehicle on it, and lets it
// settle, so its tests begin at rest. Slope tests build their own world from a ramp. The collider
// keys here are how contact events tell ground, chassis and cab apart.
constexpr std::uint64_t kGround = 1;
constexpr std::uint64_t kChassis = 101;
constexpr std::uint64_t kCab = 102;

// Bonnet and frame low at the front, cab over the big rear wheels.
BodyDesc tractorBody(glm::vec3 at) {
  // The body is created with a mass of 1, which the Vehicle replaces with its tuning's. Box sizes
  // are half extents: the chassis spans y from 0.5 to 1.2 and the cab starts at 1.3, with the
  // body's origin at ground level.
  BodyDesc desc = bodyAt(at, 1.0f,
                         {boxCollider({0.5f, 0.35f, 1.6f}, kChassis, false, {0, 0.85f, 0.2f}),
                          boxCollider({0.6f, 0.6f, 0.6f}, kCab, false, {0, 1.9f, -0.8f})});
  desc.name = "tractor";
  return desc;
}

// A ramp tilted `degrees` about x (so that +z, the tractor's forward, runs downhill) and the
// tractor standing on it, turned with it.
BodyId tractorOnRamp(PhysicsWorld& hill, float degrees, float halfSize) {
  BodyDesc ramp = bodyAt({0, -0.5f, 0}, 0.0f, {boxCollider({halfSize, 0.5f, halfSize}, kGround)});
  // A positive turn about +x tips +z downwards. The ramp turns about its centre, half a metre
  // down, so at 10 degrees its surface at the middle is just 0.008 up, and the tractor placed at
  // 0.1 starts slightly above it.
  ramp.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
  hill.createBody(ramp);
  BodyDesc desc = tractorBody({0, 0.1f, 0});
  desc.rotation = ramp.rotation;
  return hill.createBody(desc).id;
}

class VehicleTest : public ::testing::Test {
 protected:
  VehicleTest() {
    // The box is half a metre thick each way and centred at -0.5, so its top is at y = 0 and
    // heights can be read directly. Zero mass makes it static.
    world.createBody(bodyAt({0, -0.5f, 0}, 0.0f, {boxCollider({500, 0.5f, 500}, kGround)}));
    body = world.createBody(tractorBody({0, 0.05f, 0})).id;
    vehicle = std::make_unique<Vehicle>(world, body);
    drive(2.0f, 0, 0, 0);  // settle onto the springs
  }

  // Holds the inputs for some seconds; `each` sees every step.
  template <typename Each>
  void drive(float seconds, float throttle, float brake, float steer, Each each) {
    // The input is set once and holds for the whole drive. Driving does not reset it afterwards,
    // so the next call has to give its own.
    vehicle->setInput(throttle, brake, steer, false);
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      vehicle->update(kStep);
      world.step(kStep);
      each();
    }
  }
  void drive(float seconds, float throttle, float brake, float steer) {
    drive(seconds, throttle, brake, steer, [] {});
  }

  Pose pose() const { return world.getTransform(body); }
  glm::vec3 up() const { return pose().rotation * glm::vec3(0, 1, 0); }

  // The world is declared before the vehicle so that it is destroyed after it; the vehicle works
  // on a body that lives in this world.
  PhysicsWorld world;
  BodyId body;
  std::unique_ptr<Vehicle> vehicle;
};

TEST_F(VehicleTest, SitsOnItsWheelsWithTheOriginOnTheGround) {
  ASSERT_TRUE(vehicle->ok()) << vehicle->error();
  ASSERT_EQ(vehicle->wheelCount(), 4);
  EXPECT_NEAR(pose().position.y, 0.0f, 0.03f);
  // The body was described with a mass of 1, so 3000 shows that the vehicle put its own mass on
  // it.
  EXPECT_FLOAT_EQ(world.mass(body), 3000.0f);
  const VehicleTuning& t = vehicle->tuning();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool front = i < 2;
    const bool left = i % 2 == 0;
    const Pose wheel = vehicle->wheelTransform(i);
    EXPECT_TRUE(vehicle->wheelOnGround(i));
    EXPECT_FLOAT_EQ(vehicle->wheelRadius(i), front ? t.frontWheelRadius : t.rearWheelRadius);
    // A wheel resting on flat ground has its hub one radius up.
    EXPECT_NEAR(wheel.position.y, vehicle->wheelRadius(i), 0.03f);
    // In the vehicle's own space forward is +z, which puts left at +x, the reverse of the signs on
    // scene objects.
    EXPECT_NEAR(wheel.position.x, left ? t.trackWidth / 2 : -t.trackWidth / 2, 0.01f);
    EXPECT_NEAR(wheel.position.z, front ? t.wheelbase / 2 : -t.wheelbase / 2, 0.01f);
  }
}

TEST_F(VehicleTest, FullThrottleReachesTopSpeedAndNeverPassesForty) {
  float fastest = 0.0f;
  // The speed is sampled at each step, so a brief overshoot on the way up counts against the limit
  // as well, not just the final speed.
  drive(20.0f, 1, 0, 0, [&] { fastest = std::max(fastest, vehicle->speedKmh()); });
  EXPECT_GE(vehicle->speedKmh(), 30.0f);
  EXPECT_LE(fastest, 40.0f);
  // Straight ahead along +z.
  EXPECT_GT(pose().position.z, 100.0f);
  EXPECT_NEAR(pose().position.x, 0.0f, 0.5f);
  EXPECT_NEAR(vehicle->forwardSpeed() * 3.6f, vehicle->speedKmh(), 1e-3f);
}

TEST_F(VehicleTest, FullSteerAtTopSpeedTurnsRightWithoutTippingOver) {
  drive(15.0f, 1, 0, 0);
  ASSERT_GT(vehicle->speedKmh(), 30.0f);
  // The y of the up vector is the cosine of the lean, so the smallest value is the worst lean. 0.7
  // allows about 45 degrees.
  float lowestUp = 1.0f;
  float yawRate = 0.0f;
  drive(10.0f, 1, 0, 1, [&] {
    lowestUp = std::min(lowestUp, up().y);
    // A plain sum over the steps, not an angle: only its sign is used below.
    yawRate += world.angularVelocity(body).y;
  });
  EXPECT_GT(lowestUp, 0.7f);
  // Right is clockwise seen from above: the yaw rate about +y is negative.
  EXPECT_LT(yawRate, 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(vehicle->wheelOnGround(i)) << i;
}

TEST_F(VehicleTest, ParkedWithNoInputDoesNotCreepOrJitter) {
  const glm::vec3 start = pose().position;
  // The largest move within one step catches jitter that cancels out over time. 1 mm per step is
  // 0.05 m/s.
  float largestStep = 0.0f;
  glm::vec3 last = start;
  drive(10.0f, 0, 0, 0, [&] {
    const glm::vec3 now = pose().position;
    largestStep = std::max(largestStep, glm::distance(now, last));
    last = now;
  });
  EXPECT_LT(glm::distance(pose().position, start), 0.01f);
  EXPECT_LT(largestStep, 0.001f);
  // Sleeping is the strict form of parked: an idle vehicle must not keep waking its body.
  EXPECT_TRUE(world.isSleeping(body));
}

TEST_F(VehicleTest, ParkedOnASlopeTheBrakesHoldWhileTheWheelsAreDrawn) {
  // The same tractor parked on a 10 degree ramp; the wheels are drawn between steps as in the game.
  PhysicsWorld hill;
  BodyId parked = tractorOnRamp(hill, 10.0f, 50.0f);
  Vehicle tractor(hill, parked);
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      tractor.update(kStep);
      hill.step(kStep);
      // The results are thrown away; the point is the call itself. Reading the wheels between
      // steps must not disturb the contacts or brakes that hold the tractor.
      for (int w = 0; w < tractor.wheelCount(); ++w) tractor.wheelTransform(w);
    }
  };
  run(100);
  const glm::vec3 settled = hill.getTransform(parked).position;
  run(500);
  EXPECT_LT(glm::distance(hill.getTransform(parked).position, settled), 0.01f);
  for (int w = 0; w < tractor.wheelCount(); ++w) EXPECT_TRUE(tractor.wheelOnGround(w)) << w;
}

TEST_F(VehicleTest, BrakeStopsItFromTopSpeed) {
  drive(15.0f, 1, 0, 0);
  const float braking = pose().position.z;
  drive(4.0f, 0, 1, 0);
  EXPECT_LT(std::fabs(vehicle->speedKmh()), 0.5f);
  const float stoppingDistance = pose().position.z - braking;
  EXPECT_GT(stoppingDistance, 3.0f);
  EXPECT_LT(stoppingDistance, 20.0f);
}

// From top speed the pedals let go (coasting on engine braking and rolling resistance) or the
// brake pressed: the tractor stops within a few metres and stays stopped.
struct StopCase {
  const char* name;
  float brake;
  float withinMetres;   // the stop must take less than this
  float atLeastMetres;  // and more than this: a heavy tractor does not stop like a wall
};
// Lets the test output show the name of the case; otherwise GoogleTest prints the bytes of the
// struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class VehicleStopTest : public VehicleTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(VehicleStopTest, StopsFromTopSpeedWithinAFewMetres) {
  drive(15.0f, 1, 0, 0);
  ASSERT_GT(vehicle->speedKmh(), 32.0f);
  const float from = pose().position.z;
  // Stays at -1 until the speed first falls below 0.5 km/h and then keeps that time, so a value
  // still negative at the end means it never stopped.
  float stoppedAfter = -1.0f;
  float t = 0.0f;
  drive(6.0f, 0, GetParam().brake, 0, [&] {
    t += kStep;
    if (stoppedAfter < 0.0f && std::fabs(vehicle->speedKmh()) < 0.5f) stoppedAfter = t;
  });
  const float distance = pose().position.z - from;
  RecordProperty("stopping_distance_m", std::to_string(distance));
  EXPECT_GT(stoppedAfter, 0.0f) << "still rolling after 6 s";
  EXPECT_LT(distance, GetParam().withinMetres);
  EXPECT_GT(distance, GetParam().atLeastMetres);
  // Checked again at the end of the 6 s: having stopped once is not enough, it must not roll off
  // afterwards.
  EXPECT_LT(std::fabs(vehicle->speedKmh()), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Pedals, VehicleStopTest,
                         ::testing::Values(StopCase{"coasting", 0.0f, 12.0f, 4.0f},
                                           StopCase{"full_brake", 1.0f, 8.0f, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pressing the brake while rolling down a 12 degree slope stops the tractor and holds it there.
TEST(VehicleSlopeTest, BrakesStopAndHoldItRollingDownASlope) {
  // The ramp here has a half size of 200, against 50 for the parked test, so the tractor still has
  // slope under it after driving downhill.
  PhysicsWorld hill;
  BodyId id = tractorOnRamp(hill, 12.0f, 200.0f);
  Vehicle tractor(hill, id);
  auto run = [&](float seconds, float throttle, float brake) {
    tractor.setInput(throttle, brake, 0, false);
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      tractor.update(kStep);
      hill.step(kStep);
    }
  };
  run(1.0f, 0, 0);
  run(3.0f, 1, 0);
  ASSERT_GT(tractor.speedKmh(), 15.0f) << "it should be rolling downhill before braking";
  run(3.0f, 0, 1);
  EXPECT_LT(std::fabs(tractor.speedKmh()), 0.5f);
  const glm::vec3 held = hill.getTransform(id).position;
  run(5.0f, 0, 1);
  EXPECT_LT(glm::distance(hill.getTransform(id).position, held), 0.05f) << "the brakes let it creep";
  // With all pedals released the tractor must still hold on the slope, with a slightly wider
  // margin than under the brake.
  run(5.0f, 0, 0);
  EXPECT_LT(glm::distance(hill.getTransform(id).position, held), 0.1f) << "released, it rolled off";
}

TEST_F(VehicleTest, ReverseThrottleBacksUpAtReverseSpeed) {
  float fastestBack = 0.0f;
  drive(10.0f, -1, 0, 0, [&] { fastestBack = std::min(fastestBack, vehicle->speedKmh()); });
  EXPECT_LT(vehicle->speedKmh(), -9.0f);
  // Speed is negative when backing up, so the fastest is the minimum. A margin of 1 km/h is
  // allowed beyond the tuned reverse limit.
  EXPECT_GE(fastestBack, -vehicle->tuning().reverseTopSpeedKmh - 1.0f);
  EXPECT_LT(pose().position.z, -15.0f);
}

TEST_F(VehicleTest, ReverseWhileRollingForwardBrakesFirst) {
  drive(8.0f, 1, 0, 0);
  const float before = vehicle->speedKmh();
  float previous = before;
  bool slowedSteadily = true;
  drive(1.0f, -1, 0, 0, [&] {
    // Each step may gain at most 0.05 km/h on the one before, which forgives small wobbles but not
    // a push forwards. One bad step keeps the flag false.
    slowedSteadily = slowedSteadily && vehicle->speedKmh() <= previous + 0.05f;
    previous = vehicle->speedKmh();
  });
  EXPECT_TRUE(slowedSteadily);
  EXPECT_LT(vehicle->speedKmh(), before - 5.0f);
  drive(8.0f, -1, 0, 0);
  EXPECT_LT(vehicle->speedKmh(), -5.0f);
}

TEST_F(VehicleTest, SteeringFollowsTheInputSmoothlyAndLessAtSpeed) {
  vehicle->setInput(0, 0, 1, false);
  // A single update with full steer asked for: the steering must have started to move but be below
  // 0.2, so it ramps instead of jumping.
  vehicle->update(kStep);
  const float firstStep = vehicle->steeringInput();
  EXPECT_GT(firstStep, 0.0f);
  EXPECT_LT(firstStep, 0.2f);
  drive(1.0f, 0, 0, 1);
  EXPECT_NEAR(vehicle->steeringInput(), 1.0f, 0.02f);
  drive(1.0f, 0, 0, 0);
  EXPECT_FLOAT_EQ(vehicle->steeringInput(), 0.0f);

  drive(15.0f, 1, 0, 0);
  drive(2.0f, 1, 0, -1);
  const float atSpeed = std::fabs(vehicle->speedKmh()) / vehicle->tuning().topSpeedKmh;
  // The steering limit falls in a straight line from 1 at rest to steerAtTopSpeed at top speed. If
  // that were 0.4, half the top speed would give 1 - 0.6 * 0.5 = 0.7, negative here because the
  // input is to the left.
  EXPECT_NEAR(vehicle->steeringInput(), -(1.0f - (1.0f - vehicle->tuning().steerAtTopSpeed) * atSpeed),
              0.05f);
}

// Full lock held at a steady speed: the turn is tight and quick at walking pace, and at top
// speed it stays a sweep the tyres can hold (yaw rate and sideways pull both moderate).
struct SteerCase {
  const char* name;
  float kmh;
  float minYawDegPerS;
  float maxYawDegPerS;
  float maxSidewaysG;
};
void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }

class VehicleSteerFeel : public VehicleTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(VehicleSteerFeel, FullLockTurnsNeitherTwitchyNorSluggish) {
  const SteerCase c = GetParam();
  // Hold the speed with a little throttle feedback while the wheel is at full lock.
  float yaw = 0.0f, sideways = 0.0f;
  int samples = 0;
  for (int i = 0; i < static_cast<int>(12.0f / kStep); ++i) {
    // Throttle grows with the missing speed: 1 km/h short gives 0.5, and 2 or more give full
    // throttle. Above the target it is 0, and a light brake comes in only from 2 km/h over, so the
    // two do not fight.
    const float throttle = std::clamp((c.kmh - vehicle->speedKmh()) * 0.5f, 0.0f, 1.0f);
    // The 12 s fall into three parts: 6 s to reach the speed going straight, 2 s for the steering
    // and the turn to settle, and the rest for the averages.
    const bool turning = i * kStep > 6.0f;
    vehicle->setInput(throttle, vehicle->speedKmh() > c.kmh + 2.0f ? 0.3f : 0.0f, turning ? 1.0f : 0.0f,
                      false);
    vehicle->update(kStep);
    world.step(kStep);
    if (i * kStep > 8.0f) {
      const float w = std::fabs(world.angularVelocity(body).y);
      yaw += glm::degrees(w);
      // Sideways acceleration in a steady turn is yaw rate times speed, here in g. At 33 km/h, or
      // 9.17 m/s, a turn of 50 degrees a second (0.87 rad/s) gives about 8 m/s2, or 0.82 g.
      sideways += w * std::fabs(vehicle->forwardSpeed()) / 9.81f;
      ++samples;
    }
  }
  ASSERT_GT(samples, 0);
  yaw /= samples;
  sideways /= samples;
  RecordProperty("yaw_deg_per_s", std::to_string(yaw));
  RecordProperty("sideways_g", std::to_string(sideways));
  EXPECT_GT(yaw, c.minYawDegPerS) << "sluggish";
  EXPECT_LT(yaw, c.maxYawDegPerS) << "twitchy";
  EXPECT_LT(sideways, c.maxSidewaysG) << "more than the tyres hold";
  // A cosine of 0.8 is a lean of about 37 degrees.
  EXPECT_GT(up().y, 0.8f) << "it leaned over";
}

INSTANTIATE_TEST_SUITE_P(Speeds, VehicleSteerFeel,
                         ::testing::Values(SteerCase{"walking_5_kmh", 5.0f, 12.0f, 45.0f, 0.3f},
                                           SteerCase{"top_35_kmh", 33.0f, 25.0f, 70.0f, 0.95f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, DrivingIntoAZoneReportsTheTractorsCollider) {
  // The zone reaches from z = 13 to 17 and from y = -1 to 3, so it overlaps the ground box. The
  // check inside the loop makes sure that this overlap is never reported as an enter.
  world.createBody(bodyAt({0, 1, 15}, 0.0f, {boxCollider({3, 2, 2}, 50, true)}));
  int zoneSawTractor = 0;
  int tractorSawZone = 0;
  drive(6.0f, 0.6f, 0, 0, [&] {
    // Events are read after each world step and not once at the end, so that each enter is counted
    // in the step that brings it.
    for (const ContactEvent& e : world.events()) {
      if (e.type != ContactType::TriggerEnter) continue;
      if (e.selfKey == 50 && (e.otherKey == kChassis || e.otherKey == kCab)) ++zoneSawTractor;
      if (e.otherKey == 50 && (e.selfKey == kChassis || e.selfKey == kCab)) ++tractorSawZone;
      EXPECT_NE(e.otherKey, kGround);
    }
  });
  EXPECT_GT(pose().position.z, 15.0f);
  // Chassis and cab each enter once.
  EXPECT_EQ(zoneSawTractor, 2);
  EXPECT_EQ(tractorSawZone, 2);
}

TEST(VehicleSetupTest, RefusesBadTuningAndBodiesItCannotDrive) {
  PhysicsWorld world;
  BodyId dynamic = world.createBody(tractorBody({0, 1, 0})).id;
  BodyDesc staticDesc = tractorBody({5, 1, 0});
  staticDesc.mass = 0.0f;
  staticDesc.kinematic = true;
  BodyId kinematic = world.createBody(staticDesc).id;
  BodyId trigger = world.createBody(bodyAt({9, 1, 0}, 0.0f, {boxCollider({1, 1, 1}, 5, true)})).id;
  VehicleTuning negativeMass;
  negativeMass.mass = -10.0f;
  VehicleTuning nanGrip;
  // Not a number compares false with any limit, so a check that only asks whether the value is too
  // small or too large would let it through.
  nanGrip.tyreGrip = std::nanf("");

  struct Case {
    const char* name;
    BodyId body;
    VehicleTuning tuning;
    const char* expected;
  };
  // The cases with {} use the default tuning, which the last line of the test shows to be valid,
  // so their refusal can come only from the body.
  const Case cases[] = {
      {"negative mass", dynamic, negativeMass, "mass"},
      {"grip not a number", dynamic, nanGrip, "tyre grip"},
      {"kinematic body", kinematic, {}, "kinematic"},
      {"trigger-only body", trigger, {}, "no solid collider"},
      {"no body at all", BodyId{}, {}, "gone"},
  };
  test::QuietLog quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Vehicle vehicle(world, c.body, c.tuning);
    EXPECT_FALSE(vehicle.ok());
    EXPECT_NE(vehicle.error().find(c.expected), std::string::npos) << vehicle.error();
    EXPECT_TRUE(log.contains("vehicle: not made"));
    // A refused vehicle must still accept input and updates without doing anything, so its owner
    // can keep calling it.
    vehicle.setInput(1, 0, 1, false);
    vehicle.update(kStep);
    EXPECT_EQ(vehicle.wheelCount(), 0);
  }
  EXPECT_TRUE(validateVehicleTuning(VehicleTuning{}).empty());
}

TEST_F(VehicleTest, DestroyedBodyStopsTheVehicleWithOneLogLine) {
  // The body is removed behind the vehicle's back; the vehicle finds out only on its next update.
  world.destroyBody(body);
  LogCapture log;
  test::QuietLog quiet;
  drive(0.5f, 1, 0, 1);
  // 25 updates ran without a body, yet only the first may log, or a lost body would flood the log
  // at each step.
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(vehicle->speedKmh(), 0.0f);
  EXPECT_EQ(vehicle->wheelTransform(0).position, glm::vec3(0.0f));
}

}  // namespace
}  // namespace engine
