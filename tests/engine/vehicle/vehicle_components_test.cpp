// The tractor as a scene: a VehicleController on a RigidBody with a body and a cab collider,
// loaded from tests/engine/vehicle/content/scenes/Drive.json, driven on real physics by its
// driver input through a trigger zone and into a wall; its devices and on-screen controls;
// the chase camera; and content with bad colliders. The runtime is ticked by hand, one
// 0.02 s physics step per tick.

#include "engine/vehicle/vehicle_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/physics/components.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"
#include "engine/ui/widgets.h"
#include "engine/vehicle/vehicle_camera.h"
#include "tests/engine/physics/contact_probe.h"

namespace engine {
namespace {

using test::ContactProbe;
using test::Heard;

// Loads a content scene into a hand-ticked runtime and checks what the vehicle components do to
// transforms, contact records and UI objects. DriveTest builds the registry, content library,
// input, physics and runtime, then looks up the tractor, its controller and the zone. Tests set a
// driver input or inject a device event, tick for some time, and compare positions, headings or
// the counts kept by the ContactProbe on an object. Parameterised suites derive from the same
// fixture, so each case starts from a freshly loaded scene. The last two tests use no fixture and
// work on content folders directly.
constexpr float kStep = 0.02f;
const char* const kFixture = TRACTOR_TEST_DIR "/engine/vehicle/content";

glm::vec3 flat(glm::vec3 v) { return glm::vec3(v.x, 0.0f, v.z); }

// Turn about +y from `from` to `to`, degrees; negative is clockwise seen from above.
float yawBetween(glm::vec3 from, glm::vec3 to) {
  // Both directions need a horizontal part: a vector pointing straight up flattens to zero and
  // cannot be normalized.
  from = glm::normalize(flat(from));
  to = glm::normalize(flat(to));
  // The y of the cross product carries the sine with its sign and the dot product the cosine, so
  // the result lies within -180 to 180. From (0,0,-1) to (1,0,0) the cross y is -1 and the dot 0,
  // which gives -90: clockwise.
  return glm::degrees(std::atan2(glm::cross(from, to).y, glm::dot(from, to)));
}

class DriveTest : public ::testing::Test {
 protected:
  // The registry must know the vehicle, UI and probe types, and the context must have its content
  // and input, before the scene is loaded, so the load comes last. The object lookups depend on it
  // in turn.
  DriveTest() : library(kFixture, registry) {
    registerVehicleTypes(registry);
    registerUiTypes(registry);
    test::registerContactProbe(registry);
    context.setContent(&library);
    context.setInput(&input);
    runtime.setContentProvider(&library);
    runtime.addSystem(&physics);
    std::string error;
    loaded = runtime.loadSceneNow("Drive", &error);
    EXPECT_TRUE(loaded) << error;
    tractor = runtime.findByPath("Tractor");
    controller = tractor->getComponent<VehicleController>();
    zone = runtime.findByPath("Zone");
  }

  void run(float seconds) {
    // Adding 0.5 before the cut to int rounds to the nearest step count. 0.1 s gives 5.5 and so 5
    // ticks, even if the float division lands a hair under 5.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) runtime.tick(kStep);
  }
  // Ticks until `done` holds or `seconds` pass; true if it came to hold.
  template <class Done>
  bool runUntil(float seconds, Done done) {
    // The condition is tested after each tick, so at least one step runs even if it already held
    // on entry.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      runtime.tick(kStep);
      if (done()) return true;
    }
    return false;
  }

  ContactProbe& probeOn(const char* path) { return *runtime.findByPath(path)->getComponent<ContactProbe>(); }
  glm::vec3 position() const { return tractor->transform().position(); }
  glm::vec3 forward() const { return tractor->transform().forward(); }
  glm::vec3 right() const { return tractor->transform().right(); }

  // Members are destroyed in reverse order, so the runtime goes first and the physics, context,
  // input, library and registry it was given are still there while it does. Keep new members in an
  // order that preserves this.
  Registry registry;
  ContentLibrary library;
  Input input;
  Context context;
  // The world outlives the objects, as in the app.
  PhysicsSystem physics;
  Runtime runtime{context};
  bool loaded = false;
  // Plain pointers into the runtime's scene, which owns the objects. They are of no use once the
  // tractor or the zone has been destroyed.
  SceneObject* tractor = nullptr;
  VehicleController* controller = nullptr;
  SceneObject* zone = nullptr;
};

// ---- driving ----------------------------------------------------------------------------------

class HeadingTest : public DriveTest, public ::testing::WithParamInterface<float> {};

TEST_P(HeadingTest, FullThrottleDrivesAlongTheObjectsForward) {
  // The yaw is set before the first tick, and the second that follows lets the tractor settle, so
  // the drop onto its wheels does not count as driving.
  tractor->transform().setEulerAngles({0, GetParam(), 0});
  run(1.0f);
  const glm::vec3 start = position();
  const glm::vec3 ahead = forward();
  controller->setDriverInput(1, 0, 0);
  run(4.0f);
  const glm::vec3 moved = flat(position() - start);
  EXPECT_GT(glm::length(moved), 10.0f);
  // A cosine above 0.99 keeps the path within about 8 degrees of the heading. The check on the
  // forward vector below is tighter, about 2.6 degrees, and catches a tractor that slowly turns by
  // itself.
  EXPECT_GT(glm::dot(glm::normalize(moved), ahead), 0.99f);
  EXPECT_GT(controller->speedKmh(), 20.0f);
  EXPECT_NEAR(glm::dot(forward(), ahead), 1.0f, 1e-3f);
}

// Test names may not hold a decimal point, so the yaw is cut to an int: 225.0f becomes Yaw225.
INSTANTIATE_TEST_SUITE_P(Yaws, HeadingTest, ::testing::Values(0.0f, 90.0f, 225.0f), [](const auto& info) {
  return "Yaw" + std::to_string(static_cast<int>(info.param));
});

struct TurnCase {
  const char* name;
  float steer;
  // +1: the heading turns clockwise seen from above and the tractor ends up to its right.
  float side;
};

class TurnTest : public DriveTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTest, SteerTurnsTheWayItSays) {
  run(1.0f);
  controller->setDriverInput(1, 0, 0);
  run(2.0f);
  const glm::vec3 start = position();
  const glm::vec3 ahead = forward();
  // The right vector is kept from before the steering starts. Measured against the turned one, the
  // sideways distance would mix with the distance driven ahead.
  const glm::vec3 startRight = right();
  controller->setDriverInput(1, 0, GetParam().steer);
  // The turn is kept short because yawBetween wraps: a heading change beyond 180 degrees would
  // come back with the opposite sign.
  run(1.2f);
  EXPECT_EQ(controller->steerInput() > 0.0f, GetParam().steer > 0.0f);
  // Multiplying by side folds both directions into one check. A right turn of -25 degrees times 1
  // and a left turn of +25 times -1 both give -25, which is below -20.
  EXPECT_LT(GetParam().side * yawBetween(ahead, forward()), -20.0f);
  EXPECT_GT(GetParam().side * glm::dot(position() - start, startRight), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Ways, TurnTest,
                         ::testing::Values(TurnCase{"Right", 1.0f, 1.0f}, TurnCase{"Left", -1.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveTest, WheelObjectsSitAtTheirCornersKeepTheirRestTurnAndSteer) {
  run(1.0f);
  const char* names[4] = {"Tractor/WheelFL", "Tractor/WheelFR", "Tractor/WheelRL", "Tractor/WheelRR"};
  // The wheel objects are authored with a 90 degree turn about z. The controller has to keep that
  // turn under the steering and rolling it applies.
  const glm::quat rest = Transform::fromEuler({0, 0, 90});
  auto relative = [&](int i) {
    const SceneObject& w = *runtime.findByPath(names[i]);
    // Taking off the tractor's rotation on the left and the rest turn on the right leaves just
    // what the controller added: steering and roll, in the tractor's own axes.
    return glm::inverse(tractor->transform().rotation()) * w.transform().rotation() * glm::inverse(rest);
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const SceneObject& w = *runtime.findByPath(names[i]);
    // The world offset is turned back into the tractor's axes, so the corner checks do not depend
    // on which way the scene places it.
    const glm::vec3 local =
        glm::inverse(tractor->transform().rotation()) * (w.transform().position() - position());
    // The names run front left, front right, rear left, rear right, so the first two indices are
    // front and the even ones left.
    const bool front = i < 2;
    const bool left = i % 2 == 0;
    // Left is -x and front is -z on our objects.
    EXPECT_EQ(local.x < -0.5f, left);
    EXPECT_EQ(local.z < -0.5f, front);
    // The dot product with the identity quaternion is the cosine of half the angle, so 0.995
    // allows about 11.5 degrees in total. The absolute value is needed because q and -q are the
    // same rotation.
    EXPECT_GT(std::fabs(glm::dot(relative(i), glm::quat(1, 0, 0, 0))), 0.995f);
  }
  // A little throttle makes the wheels roll while they steer. Rolling about x leaves the axle
  // vector below unchanged, so only the steering can show in it.
  controller->setDriverInput(0.3f, 0, 1);
  run(1.0f);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    // The axle's right end swings back when the front wheels point right.
    const glm::vec3 axle = relative(i) * glm::vec3(1, 0, 0);
    // The z of the turned axle is the sine of the steering angle, so 0.2 asks for more than about
    // 11.5 degrees at the front, while the rear wheels must stay within about 1.
    if (i < 2)
      EXPECT_GT(axle.z, 0.2f);
    else
      EXPECT_NEAR(axle.z, 0.0f, 0.02f);
  }
}

// ---- the trigger zone -----------------------------------------------------------------------------

TEST_F(DriveTest, DrivingThroughTheZoneEntersOncePerColliderStaysEachStepAndExits) {
  ContactProbe& zoneProbe = probeOn("Zone");
  ContactProbe& tractorProbe = probeOn("Tractor");
  controller->setDriverInput(1, 0, 0);
  // Number of tractor colliders inside the zone after the last tick. It is worked out from the
  // enter and exit counts and predicts how many stays the next tick must bring.
  int open = 0;
  int mostStays = 0;
  bool passed = false;
  for (int i = 0; i < 600 && !passed; ++i) {
    // The probe's counts only grow, so they are read before the tick and subtracted afterwards to
    // get the events of this one step.
    const int enters = zoneProbe.count(Heard::Enter);
    const int stays = zoneProbe.count(Heard::Stay);
    const int exits = zoneProbe.count(Heard::Exit);
    runtime.tick(kStep);
    const int newExits = zoneProbe.count(Heard::Exit) - exits;
    const int newStays = zoneProbe.count(Heard::Stay) - stays;
    // Every collider pair that was inside and still is gets one stay this step.
    ASSERT_EQ(newStays, open - newExits) << "step " << i;
    // Updated after the check, because a collider that enters in this step gets its first stay in
    // the next. With two inside and one leaving, the check expects 2 - 1 = 1 stay, and open then
    // drops to 1.
    open += zoneProbe.count(Heard::Enter) - enters - newExits;
    mostStays = std::max(mostStays, newStays);
    // Two exits alone would not do: a collider that left and came back would also count two, and
    // open would then still be above 0.
    passed = zoneProbe.count(Heard::Exit) == 2 && open == 0;
  }
  ASSERT_TRUE(passed);
  // Both colliders must have been inside together in some step; otherwise the stay check never met
  // more than one pair.
  EXPECT_EQ(mostStays, 2);
  // Held as Behaviour pointers so they can be compared with the collider the probe recorded. This
  // tells the body's events from the cab's.
  const Behaviour* body = tractor->getComponent<BoxCollider>();
  const Behaviour* cab = tractor->find("Cab")->getComponent<BoxCollider>();
  EXPECT_EQ(zoneProbe.count(Heard::Enter, body), 1);
  EXPECT_EQ(zoneProbe.count(Heard::Enter, cab), 1);
  EXPECT_EQ(zoneProbe.count(Heard::Exit, body), 1);
  EXPECT_EQ(zoneProbe.count(Heard::Exit, cab), 1);
  for (const auto& h : zoneProbe.heard) {
    if (h.otherCollider == body) {
      EXPECT_EQ(h.otherTag, "Player");
    }
  }
  // The tractor's object hears both of its colliders, the cab's through its rigid body.
  EXPECT_EQ(tractorProbe.count(Heard::Enter), 2);
  EXPECT_EQ(tractorProbe.count(Heard::Exit), 2);
  for (const auto& h : tractorProbe.heard) {
    if (h.kind != Heard::Collision) {
      EXPECT_EQ(h.other, "Zone");
    }
  }
}

enum class Removal { Deactivate, Destroy };

class RemovalInZoneTest : public DriveTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovalInZoneTest, TheZoneHearsBothCollidersLeave) {
  ContactProbe& zoneProbe = probeOn("Zone");
  controller->setDriverInput(1, 0, 0);
  ASSERT_TRUE(runUntil(10.0f, [&] { return zoneProbe.count(Heard::Enter) == 2; }));
  controller->setDriverInput(0, 1, 0);
  // Full brake right after the second enter leaves the tractor standing inside the zone, so the
  // exits counted later can come only from the removal.
  run(2.0f);
  ASSERT_EQ(zoneProbe.count(Heard::Exit), 0) << "the tractor stopped inside";
  if (GetParam() == Removal::Destroy)
    runtime.destroy(tractor);
  else
    tractor->setActive(false);
  run(0.1f);
  EXPECT_EQ(zoneProbe.count(Heard::Exit), 2);
  // With the exits delivered, the stay count must freeze. A pair left behind in the contact
  // bookkeeping would keep adding to it for the next 25 ticks.
  const int stays = zoneProbe.count(Heard::Stay);
  run(0.5f);
  EXPECT_EQ(zoneProbe.count(Heard::Stay), stays);
  // Only the deactivated tractor can come back; after destroy the pointer must not be used.
  // Reactivated inside the zone, its two colliders enter afresh, so the count goes from 2 to 4.
  if (GetParam() == Removal::Deactivate) {
    tractor->setActive(true);
    run(0.1f);
    EXPECT_EQ(zoneProbe.count(Heard::Enter), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovalInZoneTest, ::testing::Values(Removal::Deactivate, Removal::Destroy),
                         [](const auto& info) {
                           return info.param == Removal::Destroy ? "Destroy" : "Deactivate";
                         });

TEST_F(DriveTest, AZoneDestroyingItselfOnEnterIsSafeAndTheDriveGoesOn) {
  ContactProbe& zoneProbe = probeOn("Zone");
  zoneProbe.destroyOwnObjectOnEnter = true;
  // The shared pointer keeps the probe component alive after its object is destroyed. Without it
  // the zoneProbe reference would dangle when the counts are read below.
  std::shared_ptr<Behaviour> keep = zoneProbe.sharedFromThis();
  ContactProbe& tractorProbe = probeOn("Tractor");
  controller->setDriverInput(1, 0, 0);
  ASSERT_TRUE(runUntil(10.0f, [&] { return runtime.findByPath("Zone") == nullptr; }));
  run(0.1f);
  EXPECT_EQ(zoneProbe.count(Heard::Stay), 0);
  // Each enter the tractor heard must be closed by an exit, even though the zone vanished in the
  // middle of the contact.
  EXPECT_EQ(tractorProbe.count(Heard::Exit), tractorProbe.count(Heard::Enter));
  ASSERT_TRUE(runUntil(10.0f, [&] { return tractorProbe.count(Heard::Collision) > 0; }));
}

TEST_F(DriveTest, HittingTheWallIsACollisionEnterOnBothSides) {
  ContactProbe& wallProbe = probeOn("Wall");
  ContactProbe& tractorProbe = probeOn("Tractor");
  controller->setDriverInput(1, 0, 0);
  ASSERT_TRUE(runUntil(15.0f, [&] { return wallProbe.count(Heard::Collision) > 0; }));
  // runUntil stops on the tick where the first collision is heard, so the newest record is that
  // hit.
  EXPECT_EQ(wallProbe.heard.back().other, "Tractor");
  EXPECT_EQ(wallProbe.heard.back().otherTag, "Player");
  int wallHits = 0;
  // The tractor's probe also hears the zone, so the hits are filtered by kind and by name. The
  // comparison adds 1 for a match and 0 otherwise.
  for (const auto& h : tractorProbe.heard) wallHits += h.kind == Heard::Collision && h.other == "Wall";
  EXPECT_EQ(wallHits, 1);
  // The scene has the tractor drive towards -x, so it must have got well down the course before
  // the hit.
  EXPECT_LT(position().x, -40.0f);
}

// ---- the chase camera -------------------------------------------------------------------------

TEST_F(DriveTest, TheChaseCameraAsksUntilItGetsATargetThenFollowsFromBehindAndAbove) {
  int asked = 0;
  // The provider returns null on the first three calls and the tractor on the fourth. The ten
  // ticks that follow must leave the count at 4, so the camera stops asking once it has a target.
  VehicleCamera::setTargetProvider(context,
                                   [&]() -> SceneObject* { return ++asked < 4 ? nullptr : tractor; });
  SceneObject& camera = *runtime.findByPath("Camera");
  run(0.2f);
  EXPECT_EQ(asked, 4);
  controller->setDriverInput(1, 0, 0.3f);
  float farthest = 0.0f;
  for (int i = 0; i < 150; ++i) {
    runtime.tick(kStep);
    farthest = std::max(farthest, glm::length(flat(camera.transform().position() - position())));
    // The camera aims 1.5 m above the tractor's origin. A cosine of 0.999 lets it stray by no more
    // than about 2.6 degrees, in each frame and not just at the end.
    const glm::vec3 look = glm::normalize(position() + glm::vec3(0, 1.5f, 0) - camera.transform().position());
    ASSERT_GT(glm::dot(camera.transform().forward(), look), 0.999f) << "it looks at the tractor, frame " << i;
  }
  EXPECT_EQ(asked, 4);
  // It trails behind while the tractor pulls away (it follows smoothly, not rigidly) ...
  EXPECT_GT(farthest, 9.0f);
  // ... and settles behind and above once the tractor stops.
  controller->setDriverInput(0, 1, 0);
  run(3.0f);
  const glm::vec3 offset = camera.transform().position() - position();
  // The dot product with the backward direction is the distance behind, 8 m. The cross product
  // with the nearly unit forward vector in the next check is the distance to the side, which must
  // fade to 0 after the turn.
  EXPECT_NEAR(glm::dot(flat(offset), -glm::normalize(flat(forward()))), 8.0f, 0.1f);
  EXPECT_NEAR(glm::length(glm::cross(flat(offset), flat(forward()))), 0.0f, 0.1f);
  EXPECT_NEAR(offset.y, 3.5f, 0.1f);
}

// ---- controls ---------------------------------------------------------------------------------

struct InputCase {
  const char* name;
  VehicleInputMode mode;
  bool byWheel;
  bool byTilt;
  const char* key;     // held key, or null
  const char* button;  // pressed on-screen button: "gas", "brake", "left", "right", or null
  float wheelAngle;    // degrees on the on-screen wheel (120 = full lock)
  float tiltX;         // sideways tilt, g
  DriverInput expected;
};

const InputCase kInputCases[] = {
    {"KeyW", VehicleInputMode::Keyboard, false, false, "w", nullptr, 0, 0, {1, 0, 0}},
    {"KeyDown", VehicleInputMode::Keyboard, false, false, "down", nullptr, 0, 0, {-1, 0, 0}},
    {"KeyD", VehicleInputMode::Keyboard, false, false, "d", nullptr, 0, 0, {0, 0, 1}},
    {"Space", VehicleInputMode::Keyboard, false, false, "space", nullptr, 0, 0, {0, 1, 0}},
    {"ButtonsIgnoredInKeyboardMode",
     VehicleInputMode::Keyboard,
     false,
     false,
     nullptr,
     "gas",
     0,
     0,
     {0, 0, 0}},
    {"GasPedal", VehicleInputMode::Mobile, false, false, nullptr, "gas", 0, 0, {1, 0, 0}},
    {"BrakePedalReverses", VehicleInputMode::Mobile, false, false, nullptr, "brake", 0, 0, {-1, 0, 0}},
    {"RightButton", VehicleInputMode::Mobile, false, false, nullptr, "right", 0, 0, {0, 0, 1}},
    {"LeftButton", VehicleInputMode::Mobile, false, false, nullptr, "left", 0, 0, {0, 0, -1}},
    {"WheelHalfTurned", VehicleInputMode::Mobile, true, false, nullptr, "right", 60, 0, {0, 0, 0.5f}},
    {"TiltRight", VehicleInputMode::Mobile, false, true, nullptr, nullptr, 0, 0.25f, {0, 0, 0.5f}},
    {"TiltFarLeftClamps", VehicleInputMode::Mobile, false, true, nullptr, nullptr, 0, -0.9f, {0, 0, -1}},
    {"KeysStillWorkInMobileMode", VehicleInputMode::Mobile, false, false, "a", nullptr, 0, 0, {0, 0, -1}},
};

class ControlsTest : public DriveTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ControlsTest, TheDevicesOfTheModeGiveTheDriverInput) {
  const InputCase& c = GetParam();
  // The settings are shared through the context, so changing them here changes what the controller
  // reads.
  VehicleSettings& s = VehicleSettings::of(context);
  s.inputMode = c.mode;
  s.steerByWheel = c.byWheel;
  s.steerByAccelerometer = c.byTilt;
  SceneObject& hud = runtime.createObject("Hud");
  auto addButton = [&](const char* name, Ref<Button>& field) {
    Button& b = runtime.createObject(name, &hud).addComponent<Button>();
    // The pressed flag is set directly, without pointer events or a tick, so the case tests only
    // how the controller reads its buttons.
    b.pressed = c.button != nullptr && std::string(c.button) == name;
    field = Ref<Button>(&b);
  };
  addButton("gas", controller->gasButton);
  addButton("brake", controller->brakeButton);
  addButton("left", controller->leftButton);
  addButton("right", controller->rightButton);
  SteeringWheelControl& wheel = runtime.createObject("Wheel", &hud).addComponent<SteeringWheelControl>();
  wheel.grab({100, 0}, {0, 0});
  // The drag moves along a circle of 100 around the centre, so the wheel turns by just the angle
  // of the case. For 60 degrees it ends at (50, 86.6), clockwise because y points down; for 0 it
  // ends where it began.
  wheel.dragTo({100 * std::cos(glm::radians(c.wheelAngle)), 100 * std::sin(glm::radians(c.wheelAngle))});
  // All the controls are wired up in each case, so only the mode and the steering choice can
  // decide which of them counts.
  controller->steeringWheel = Ref<SteeringWheelControl>(&wheel);
  if (c.key) input.injectKeyDown(c.key);
  // The z part fills the tilt up to a length of 1 g, as for a device at rest. A sideways 0.25 goes
  // with a z of about -0.97.
  input.injectTilt({c.tiltX, 0, -std::sqrt(1 - c.tiltX * c.tiltX)});

  const DriverInput got = controller->readInput();
  EXPECT_NEAR(got.throttle, c.expected.throttle, 1e-4f);
  EXPECT_NEAR(got.brake, c.expected.brake, 1e-4f);
  EXPECT_NEAR(got.steer, c.expected.steer, 1e-4f);
  // A driver input set by code wins over every device until cleared.
  controller->setDriverInput(0.25f, 0, -0.5f);
  EXPECT_FLOAT_EQ(controller->readInput().throttle, 0.25f);
  EXPECT_FLOAT_EQ(controller->readInput().steer, -0.5f);
  controller->clearDriverInput();
  EXPECT_NEAR(controller->readInput().steer, c.expected.steer, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlsTest, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveTest, HeldKeysDriveTheTractorForwardAndRight) {
  run(1.0f);
  const glm::vec3 start = position();
  const glm::vec3 ahead = forward();
  // No key-up follows, so both keys stay held for all 150 ticks. Nothing calls setDriverInput
  // here: the motion must come through the controller's own reading of the keys.
  input.injectKeyDown("w");
  input.injectKeyDown("right");
  run(3.0f);
  EXPECT_GT(controller->speedKmh(), 10.0f);
  // Measured along the old heading, and only 2 m are asked for, because the tractor curves away
  // from it while steering.
  EXPECT_GT(glm::dot(position() - start, ahead), 2.0f);
  EXPECT_LT(yawBetween(ahead, forward()), -10.0f);
}

struct ShowCase {
  const char* name;
  VehicleInputMode mode;
  bool byWheel;
  bool byTilt;
  bool pedals;
  bool buttons;
  bool wheel;
};

// The pedals show in each mobile row, whatever steers. Of the steering controls at most one shows:
// the buttons when neither flag is set, the wheel when it is chosen even with tilt on, and none
// for tilt alone.
const ShowCase kShowCases[] = {
    {"Keyboard", VehicleInputMode::Keyboard, false, false, false, false, false},
    {"KeyboardWithWheelChosen", VehicleInputMode::Keyboard, true, false, false, false, false},
    {"MobileButtons", VehicleInputMode::Mobile, false, false, true, true, false},
    {"MobileWheel", VehicleInputMode::Mobile, true, false, true, false, true},
    {"MobileTilt", VehicleInputMode::Mobile, false, true, true, false, false},
    {"MobileWheelWinsOverTilt", VehicleInputMode::Mobile, true, true, true, false, true},
};

class MobileControlsTest : public DriveTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(MobileControlsTest, ShowsTheControlsOfTheModeAndFollowsAChange) {
  const ShowCase& c = GetParam();
  VehicleSettings& s = VehicleSettings::of(context);
  s.inputMode = c.mode;
  s.steerByWheel = c.byWheel;
  s.steerByAccelerometer = c.byTilt;
  SceneObject& hud = runtime.createObject("Hud");
  SceneObject& pedals = runtime.createObject("Pedals", &hud);
  SceneObject& buttons = runtime.createObject("SteerButtons", &hud);
  SceneObject& wheel = runtime.createObject("Wheel", &hud);
  MobileControls& controls = hud.addComponent<MobileControls>();
  controls.pedals = Ref<SceneObject>(&pedals);
  controls.steerButtons = Ref<SceneObject>(&buttons);
  controls.steeringWheel = Ref<SceneObject>(&wheel);
  runtime.tick(kStep);
  // activeSelf is the object's own flag, so a hidden parent could not make this check pass.
  EXPECT_EQ(pedals.activeSelf(), c.pedals);
  EXPECT_EQ(buttons.activeSelf(), c.buttons);
  EXPECT_EQ(wheel.activeSelf(), c.wheel);
  // Switching to the keyboard in the settings hides them all by the next frame.
  s.inputMode = VehicleInputMode::Keyboard;
  runtime.tick(kStep);
  EXPECT_FALSE(pedals.activeSelf() || buttons.activeSelf() || wheel.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Modes, MobileControlsTest, ::testing::ValuesIn(kShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveTest, TheOnScreenWheelTurnsWithADragAroundItsCentreAndSpringsBack) {
  context.platform().setScreenSize({1280, 720});
  SceneObject& canvas = runtime.createObject("Canvas");
  canvas.addComponent<Canvas>();
  SceneObject& w = runtime.createObject("Wheel", &canvas);
  RectTransform& rect = w.addRectTransform();
  // Both anchors sit in the bottom left corner, so the position is measured from there, with y up,
  // while pointer positions have y down: 720 - 200 = 520.
  rect.anchorMin = rect.anchorMax = {0, 0};
  rect.anchoredPosition = {200, 200};
  rect.sizeDelta = {200, 200};
  SteeringWheelControl& wheel = w.addComponent<SteeringWheelControl>();
  // The wheel's centre is 200 px from the left and 200 px up from the bottom: (200, 520) on screen.
  input.injectPointer(290, 520, true);
  runtime.tick(kStep);
  ASSERT_TRUE(wheel.held());
  // A new input frame starts before each pointer event, so press, drag and release reach the wheel
  // as separate steps and not as one.
  input.beginFrame();
  // A quarter turn clockwise on the screen (y points down): 90 of 120 degrees, to the right.
  input.injectPointer(200, 620, true);
  runtime.tick(kStep);
  EXPECT_NEAR(wheel.value(), 0.75f, 1e-3f);
  input.beginFrame();
  // Half a turn from where it was grabbed, 180 degrees, is past the 120 of full lock, so the value
  // stops at 1.
  input.injectPointer(100, 520, true);
  runtime.tick(kStep);
  EXPECT_FLOAT_EQ(wheel.value(), 1.0f) << "clamped at full lock";
  input.beginFrame();
  input.injectPointer(100, 520, false);
  runtime.tick(kStep);
  EXPECT_FALSE(wheel.held());
  run(0.1f);
  // The wheel springs back at 360 degrees a second. The release tick and the five of run make 0.12
  // s, so 120 - 43.2 = 76.8 degrees are left, and the second that follows is ample to reach
  // exactly 0.
  EXPECT_NEAR(wheel.angle(), 120.0f - 360.0f * 0.12f, 1.0f);
  run(1.0f);
  EXPECT_EQ(wheel.value(), 0.0f);
  // A press outside the wheel does not take hold of it ...
  input.beginFrame();
  input.injectPointer(900, 100, false);
  // The frame between the release and the press makes this a fresh press at a new place, not a
  // drag coming in from outside.
  input.beginFrame();
  input.injectPointer(900, 100, true);
  runtime.tick(kStep);
  EXPECT_FALSE(wheel.held());
}

// ---- content ----------------------------------------------------------------------------------

TEST(VehicleContentTest, BadCollidersAreReportedByTheCheckerAndSkippedAtLoad) {
  Registry r;
  registerVehicleTypes(r);
  test::registerContactProbe(r);
  ContentLibrary library(kFixture, r);
  const std::vector<ContentError> errors = library.validate();
  struct Expected {
    const char* object;
    const char* fragment;
  };
  const Expected expected[] = {
      {"FlatBox", "BoxCollider: size must be above 0"},
      {"NegativeSphere", "SphereCollider: radius must be above 0"},
      {"ShortCapsule", "CapsuleCollider: height must be above 0"},
      {"ShapelessTrigger", "MeshCollider: points must list at least 4"},
      {"FlatMesh", "points are all on one plane"},
      {"NegativeMass", "RigidBody: mass must be 0 or more"},
      {"BadTuning", "VehicleController: tuning: top speed"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.object);
    int found = 0;
    for (const ContentError& err : errors)
      found += err.objectPath == e.object && err.message.find(e.fragment) != std::string::npos && !err.fatal;
    EXPECT_EQ(found, 1);
  }
  // Together with the matches above, an equal count means the checker reports nothing else.
  // GoodBox and the Drive scene must give no errors.
  EXPECT_EQ(errors.size(), std::size(expected));
  for (const ContentError& err : errors)
    EXPECT_NE(err.file.find("BadColliders.json"), std::string::npos) << err.format();

  // Loading the bad scene logs its complaints, so the echo is off until the ticks are done. It is
  // global state and has to be turned back on for later tests.
  LogOutput::setEcho(false);
  PhysicsSystem physics;
  Runtime runtime;
  runtime.addSystem(&physics);
  runtime.setContentProvider(&library);
  std::string error;
  ASSERT_TRUE(runtime.loadSceneNow("BadColliders", &error)) << error;
  // The objects themselves must exist, as the path lookup is dereferenced. Only the bad component
  // is left out.
  for (const char* path : {"FlatBox", "NegativeSphere", "ShortCapsule", "ShapelessTrigger", "FlatMesh"})
    EXPECT_EQ(runtime.findByPath(path)->getComponent<Collider>(), nullptr) << path;
  EXPECT_EQ(runtime.findByPath("NegativeMass")->getComponent<RigidBody>(), nullptr);
  EXPECT_EQ(runtime.findByPath("BadTuning")->getComponent<VehicleController>(), nullptr);
  SceneObject& good = *runtime.findByPath("GoodBox");
  // 50 ticks are one second, enough for a free fall of nearly 5 m, so one skipped component must
  // not stop the physics of its neighbours.
  for (int i = 0; i < 50; ++i) runtime.tick(kStep);
  LogOutput::setEcho(true);
  EXPECT_TRUE(good.getComponent<RigidBody>()->hasBody());
  EXPECT_LT(good.transform().position().y, 2.0f) << "the good body falls";
}

TEST(VehicleContentTest, TheShippedVehicleSettingsLoadAsKeyboardDriving) {
  Registry r;
  registerVehicleTypes(r);
  // Reads the game's own content folder instead of the fixture, so a changed default in the
  // shipped settings asset fails here.
  ContentLibrary library(TRACTOR_CONTENT_DIR, r);
  std::shared_ptr<VehicleSettings> s = loadSettingsAssetFrom<VehicleSettings>(library, "Vehicle Settings");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->inputMode, VehicleInputMode::Keyboard);
  EXPECT_FALSE(s->steerByWheel);
  EXPECT_FALSE(s->steerByAccelerometer);
}

}  // namespace
}  // namespace engine
