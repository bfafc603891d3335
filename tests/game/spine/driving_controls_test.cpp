// The control-scheme switch and the cab's steering wheel that follows the
// tractor's steering.

#include "game/gameplay/driving_controls.h"

#include "engine/physics/components.h"
#include "game/settings/player_options.h"
#include "spine_fixture.h"
#include "tests/case_names.h"

using spine_test::kFrame;
using spine_test::Spine;

namespace {

// ---- control schemes ----------------------------------------------------------

struct Controls : Spine {
  engine::SceneObject& steerIcon = make("SteerIcon", nullptr, false);
  engine::SceneObject& tiltIcon = make("TiltIcon");
  engine::SceneObject& arrowIcon = make("ArrowIcon");
  CarControls& controls = make("ControlSwitch").addComponent<CarControls>();

  Controls() {
    controls.steerIcon = &steerIcon;
    controls.tiltIcon = &tiltIcon;
    controls.arrowIcon = &arrowIcon;
    // As the previous level left them.
    engine::VehicleSettings::of(context).steerByWheel = true;
    engine::VehicleSettings::of(context).steerByAccelerometer = true;
  }
  // "arrow", "steer" or "tilt": the icons that show, joined by ", ".
  std::string icons() const {
    std::string out;
    auto add = [&](const engine::SceneObject& o, const char* name) {
      if (o.activeSelf()) out += (out.empty() ? "" : ", ") + std::string(name);
    };
    add(arrowIcon, "arrow");
    add(steerIcon, "steer");
    add(tiltIcon, "tilt");
    return out;
  }
};

TEST_F(Controls, ThreePressesGoWheelTiltButtonsFromTheButtonsOfTheFirstFrame) {
  rt.tick(kFrame);
  const engine::VehicleSettings& flags = engine::VehicleSettings::of(context);
  EXPECT_EQ(CarControls::Instance.get(), &controls);
  EXPECT_FALSE(flags.steerByWheel);
  EXPECT_FALSE(flags.steerByAccelerometer);
  EXPECT_EQ(icons(), "steer") << "the buttons scheme shows the icon of the wheel that comes next";

  struct Press {
    const char* log;
    bool wheel, tilt;
    const char* icons;  // naming the scheme the next press selects
  };
  const Press presses[] = {{"current control : 1", true, false, "tilt"},
                           {"current control : 2", false, true, "arrow"},
                           {"current control : 0", false, false, "steer"}};
  for (const Press& p : presses) {
    controls.changeControls();
    EXPECT_EQ(logs.count(p.log), 1) << p.log;
    EXPECT_EQ(flags.steerByWheel, p.wheel) << p.log;
    EXPECT_EQ(flags.steerByAccelerometer, p.tilt) << p.log;
    EXPECT_EQ(icons(), p.icons) << p.log;
  }
  EXPECT_EQ(controls.currentControl, 0);
}

TEST_F(Controls, AConfiguredCounterIsKeptThoughTheFirstFrameShowsTheButtons) {
  controls.currentControl = 2;
  rt.tick(kFrame);
  EXPECT_EQ(icons(), "steer");
  EXPECT_EQ(controls.currentControl, 2);
  controls.changeControls();
  EXPECT_EQ(logs.count("current control : 0"), 1) << "the counter wraps from the configured 2";
}

// ---- the cab's steering wheel -----------------------------------------------------

// A tractor tagged "Player" on real physics, floating so that it stays where it is,
// whose steering the test sets through its driver input; the wheel model in its
// cab, tilted towards the driver; and a separate body whose velocity the wheel
// reads as the tractor's speed. The random numbers fall at `pick` of their range.
struct Cab : Spine {
  engine::VehicleController* driver = nullptr;
  engine::RigidBody* speedometer = nullptr;
  engine::SceneObject* wheel = nullptr;
  SteeringWheelRotation* rotation = nullptr;
  const glm::quat rest = engine::Transform::fromEuler({-25.f, 0.f, 0.f});
  std::vector<std::pair<float, float>> ranges;  // asked of the random source, in turn
  float pick = 0.75f;

  Cab() {
    usePhysics();
    engine::SceneObject& tractor = make("Tractor");
    tractor.setTag("Player");
    engine::RigidBody& body = tractor.addComponent<engine::RigidBody>();
    body.mass = 1200.f;
    body.useGravity = false;
    tractor.addComponent<engine::BoxCollider>().size = {2.f, 1.5f, 4.f};
    driver = &tractor.addComponent<engine::VehicleController>();
    wheel = &make("SteeringWheel", &tractor);
    wheel->transform().setLocalRotation(rest);

    engine::SceneObject& mover = make("Speedometer");
    mover.transform().setPosition({500.f, 0.f, 0.f});
    speedometer = &mover.addComponent<engine::RigidBody>();
    speedometer->useGravity = false;
    mover.addComponent<engine::BoxCollider>();

    rotation = &make("Cab", &tractor).addComponent<SteeringWheelRotation>();
    rotation->steerWheel = wheel;
    rotation->RB = speedometer;
    context.random().setRangePicker([this](float lo, float hi) {
      ranges.emplace_back(lo, hi);
      return lo + pick * (hi - lo);
    });
  }
  void drive(float steer, float metresPerSecond) {
    driver->setDriverInput(0.f, 0.f, steer);
    speedometer->setVelocity({metresPerSecond, 0.f, 0.f});
  }
  int shakeDraws() const {
    return static_cast<int>(std::count(ranges.begin(), ranges.end(), std::pair<float, float>{-0.4f, 0.4f}));
  }
};

struct SettleCase {
  float metresPerSecond;
  float range;  // degrees: the steering range at that speed, times 10
  float shake;  // degrees: 0.2 (the drawn factor) times the speed in km/h
};
void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.metresPerSecond << " m/s"; }

struct WheelSettles : Cab, ::testing::WithParamInterface<SettleCase> {};

TEST_P(WheelSettles, FullRightLockSettlesAtTheRangeOfTheSpeedPlusTheShake) {
  const SettleCase& c = GetParam();
  drive(1.f, c.metresPerSecond);
  run(12.0);
  ASSERT_NEAR(driver->steerInput(), 1.f, 1e-4f);
  EXPECT_NEAR(rotation->steerwheelOffset, c.shake, 0.01f);
  EXPECT_NEAR(rotation->steerWheelAngle, c.range + c.shake, 0.05f);
  const glm::quat expected = rest * glm::angleAxis(glm::radians(c.range + c.shake), glm::vec3(0.f, 1.f, 0.f));
  EXPECT_TRUE(spine_test::sameRotation(wheel->transform().localRotation(), expected, 1e-5f))
      << "the wheel turns about its own axis, from its rest pose";
}

INSTANTIATE_TEST_SUITE_P(Speeds, WheelSettles,
                         ::testing::Values(SettleCase{0.f, 320.f, 0.f},  // 32 degrees at standstill
                                           SettleCase{22.5f, 165.f,
                                                      16.2f},              // half-way to the high-speed range
                                           SettleCase{45.f, 10.f, 32.4f},  // 1 degree from 45 m/s
                                           SettleCase{60.f, 10.f, 43.2f}),
                         [](const auto& info) {
                           return case_names::join(info.param.metresPerSecond, "m_per_s");
                         });  // and no less above it

struct ShakeCase {
  float pick;
  float offset;  // degrees at 50 km/h
  int draws;     // shake draws in 4 s: one every 0.2 s or every second
};
void PrintTo(const ShakeCase& c, std::ostream* os) {
  *os << "random numbers at " << c.pick << " of their range";
}

struct Shake : Cab, ::testing::WithParamInterface<ShakeCase> {};

TEST_P(Shake, AtFiftyKilometresAnHourTheShakeSpansTwentyDegreesEitherWay) {
  pick = GetParam().pick;
  drive(0.f, 50.f / 3.6f);
  run(4.0);
  EXPECT_NEAR(rotation->steerwheelOffset, GetParam().offset, 1e-3f);
  EXPECT_NEAR(shakeDraws(), GetParam().draws, 1);
  ASSERT_FALSE(ranges.empty());
  for (std::size_t i = 0; i < ranges.size(); ++i)
    EXPECT_EQ(ranges[i], (i % 2 ? std::pair<float, float>{0.2f, 1.f} : std::pair<float, float>{-0.4f, 0.4f}))
        << "draw " << i << ": the shake, then the wait for the next one";
}

INSTANTIATE_TEST_SUITE_P(Draws, Shake, ::testing::Values(ShakeCase{0.f, -20.f, 20}, ShakeCase{1.f, 20.f, 4}),
                         [](const auto& info) { return case_names::join("pick", info.param.pick); });

TEST_F(Cab, ReducedMotionKeepsTheWheelFromShakingButStillDrawsTheSameNumbers) {
  Vantrel::PlayerOptions::of(context).options().general.reduceMotion = true;
  pick = 1.f;
  drive(1.f, 50.f / 3.6f);
  run(12.0);
  EXPECT_EQ(rotation->steerwheelOffset, 0.f);
  // At 50 km/h full lock is 32 + (1 - 32) * (50 / 3.6 / 45) degrees, times 10, and no shake on top.
  const float range = (32.f + (1.f - 32.f) * (50.f / 3.6f / 45.f)) * 10.f;
  EXPECT_NEAR(rotation->steerWheelAngle, range, 0.05f);
  EXPECT_NEAR(shakeDraws(), 12, 1) << "a run draws the same numbers with the shake off: one a second";
}

TEST_F(Cab, AWheelNotControlledKeepsItsRotation) {
  drive(1.f, 0.f);
  run(1.0);
  const glm::quat held = wheel->transform().localRotation();
  const float angle = rotation->steerWheelAngle;
  ASSERT_GT(angle, 100.f) << "half-way into the turn";
  rotation->controlled = false;
  const std::size_t drawn = ranges.size();
  drive(-1.f, 20.f);
  run(2.0);
  EXPECT_EQ(wheel->transform().localRotation(), held);
  EXPECT_EQ(rotation->steerWheelAngle, angle);
  EXPECT_EQ(ranges.size(), drawn) << "no shake is drawn either";

  rotation->controlled = true;
  run(0.5);
  EXPECT_LT(rotation->steerWheelAngle, angle) << "it follows the steering again";
}

}  // namespace
