/*
 * Switches between the three steering schemes and turns the cab's wheel model. On start
 * CarControls takes the scheme from the player's options and sets the icons and the shared
 * VehicleSettings flags to match. Changing scheme steps to the next one and saves the choice back
 * to the same options. SteeringWheelRotation works frame by frame: the rigid body's speed sets the
 * steering range, the player's controller supplies the input, and the wheel eases from its last
 * angle towards the result.
 */
#include "game/gameplay/driving_controls.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/settings/player_options.h"

void CarControls::showIcons(bool arrow, bool steer, bool tilt) {
  if (arrowIcon) arrowIcon->setActive(arrow);
  if (steerIcon) steerIcon->setActive(steer);
  if (tiltIcon) tiltIcon->setActive(tilt);
}

// Buttons are the scheme with both flags off; the other two schemes raise one flag and clear the
// other, so a switch leaves no trace of the scheme before it.
void CarControls::setSimpleButtonsControls() {
  showIcons(false, true, false);
  engine::VehicleSettings::of(context()).steerByWheel = false;
  engine::VehicleSettings::of(context()).steerByAccelerometer = false;
}

void CarControls::setSteeringControls() {
  showIcons(false, false, true);
  engine::VehicleSettings::of(context()).steerByWheel = true;
  engine::VehicleSettings::of(context()).steerByAccelerometer = false;
}

void CarControls::setAccelerometerControls() {
  showIcons(true, false, false);
  engine::VehicleSettings::of(context()).steerByAccelerometer = true;
  engine::VehicleSettings::of(context()).steerByWheel = false;
}

void CarControls::onStart() {
  // The buttons show first, whatever the counter says; a player who chose another scheme in the options
  // gets that one instead.
  const auto chosen = Vantrel::PlayerOptions::of(context()).options().controls.scheme;
  if (chosen == Vantrel::ControlScheme::Buttons)
    setSimpleButtonsControls();
  else
    useControl(static_cast<int>(chosen));
}

void CarControls::useControl(int control) {
  // A number outside 0 to 2 falls back to the buttons, so 7 or -1 both become 0.
  currentControl = control >= 0 && control <= 2 ? control : 0;
  if (currentControl == 0)
    setSimpleButtonsControls();
  else if (currentControl == 1)
    setSteeringControls();
  else
    setAccelerometerControls();
}

void CarControls::changeControls() {
  useControl(currentControl >= 2 ? 0 : currentControl + 1);
  engine::Log::info("current control : " + std::to_string(currentControl));
  Vantrel::PlayerOptions& player = Vantrel::PlayerOptions::of(context());
  // The cast relies on ControlScheme having the same numbering as currentControl; onStart makes
  // the reverse cast.
  player.options().controls.scheme = static_cast<Vantrel::ControlScheme>(currentControl);
  player.save();
}

void CarControls::describe(engine::FieldTable<CarControls>& t) {
  t.field("steerIcon", &CarControls::steerIcon)
      .field("tiltIcon", &CarControls::tiltIcon)
      .field("arrowIcon", &CarControls::arrowIcon)
      .field("currentControl", &CarControls::currentControl)
      .op("changeControls", &CarControls::changeControls);
}

void SteeringWheelRotation::onStart() {
  // The rest pose is read once and each frame's turn is applied to it, so rounding errors do not
  // build up.
  if (steerWheel) rot = steerWheel->transform().localRotation();
}

void SteeringWheelRotation::onFrame() {
  if (!controlled) return;
  const float dt = runtime().clock().frameDeltaTime();
  // Metres per second become km/h; without a body the speed is 0, which gives the full low-speed
  // range and no shake.
  speed = RB ? glm::length(RB->velocity()) * 3.6f : 0.f;
  if (angleChangeTimer < 0.f) {
    // Reduced motion keeps the wheel still; the draw stays, so a run's later draws are the same either way.
    steerwheelOffset = context().random().range(-0.4f, 0.4f) * speed;
    if (Vantrel::PlayerOptions::of(context()).options().general.reduceMotion) steerwheelOffset = 0.f;
    // Adding to the timer, instead of setting it, carries the small overshoot below zero into the
    // next interval.
    angleChangeTimer += context().random().range(0.2f, 1.0f);
  }
  // With the defaults, 90 km/h is 25 m/s, so f is 25 / 45, about 0.56, and the range is about 14.8
  // degrees.
  float f = std::clamp((speed / 3.6f) / lowestSpeedAtSteer, 0.f, 1.f);
  currentSteerAngle = lowSpeedSteerAngle + (highSpeedSteerAngle - lowSpeedSteerAngle) * f;
  // The steering input of the tractor the player drives, looked up each frame by its tag.
  float input = 0.f;
  if (engine::SceneObject* player = runtime().findWithTag("Player"))
    if (auto* controller = player->getComponent<engine::VehicleController>())
      input = controller->steerInput();
  currentSteerAngle *= input;
  timer += dt * steerWheelRotateFactor;
  // The step is a share of the remaining distance, capped at 1 so a long frame cannot overshoot.
  // At full input and standstill the target is 32 * 10 = 320 degrees plus shake.
  float angle = oldAngle + std::min(timer, 1.f) * (currentSteerAngle * 10.f + steerwheelOffset - oldAngle);
  newAngle = angle;
  steerWheelAngle = angle;
  if (steerWheel)
    steerWheel->transform().setLocalRotation(
        rot * glm::angleAxis(glm::radians(steerWheelAngle), glm::vec3(0, 1, 0)));
  oldAngle = steerWheelAngle;
  // Cleared each frame, so the share covers this frame's time alone: 0.02 s at factor 1 closes 2%
  // of the gap.
  timer = 0.f;
  angleChangeTimer -= dt;
}

void SteeringWheelRotation::describe(engine::FieldTable<SteeringWheelRotation>& t) {
  t.field("lowestSpeedAtSteer", &SteeringWheelRotation::lowestSpeedAtSteer)
      .field("steerWheelRotateFactor", &SteeringWheelRotation::steerWheelRotateFactor)
      .field("lowSpeedSteerAngle", &SteeringWheelRotation::lowSpeedSteerAngle)
      .field("highSpeedSteerAngle", &SteeringWheelRotation::highSpeedSteerAngle)
      .field("steerWheel", &SteeringWheelRotation::steerWheel)
      .field("controlled", &SteeringWheelRotation::controlled)
      .field("RB", &SteeringWheelRotation::RB);
}
