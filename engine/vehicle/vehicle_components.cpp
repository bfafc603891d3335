// VehicleController, its inputs (VehicleSettings, SteeringWheelControl, MobileControls) and the
// registration of the vehicle components.

#include "engine/vehicle/vehicle_components.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/vehicle/vehicle_camera.h"

namespace engine {
namespace {

// Turns what the player does into driving, and shows the result on the wheels. Before each physics
// step the VehicleController reads the controls, builds a Vehicle when the rigid body is new, and
// hands it the input; on each frame it copies the wheel poses onto the visible wheels. The
// on-screen steering wheel keeps its own angle from touches or the mouse, and the controller asks
// for it as a steer value. The settings are shared per game: they decide both which touch controls
// are shown and which of them the controller listens to, so the two choices must agree.
constexpr float kPi = 3.14159265f;
// Our objects face -z and the vehicle's body +z: the body is turned half a turn about y.
const glm::quat kBodyFrame = glm::angleAxis(kPi, glm::vec3(0.0f, 1.0f, 0.0f));
// A drag this close to the wheel's centre, pixels, gives no usable direction and is ignored.
constexpr float kWheelDeadRadius = 4.0f;

// Of two control readings, the one pushed further wins.
float stronger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Gives 1 or 0 so that opposite buttons can be subtracted: both held cancel out to 0. A missing or
// disabled button counts as released, even if its pressed flag is still set.
float held(const Ref<Button>& button) {
  const Button* b = button.get();
  return b != nullptr && b->isActiveAndEnabled() && b->pressed ? 1.0f : 0.0f;
}

// Lands exactly on the target in the last step instead of swinging past it: from 10 towards 0 in
// steps of 4 it gives 6, 2, 0.
float moveTowards(float value, float target, float maxStep) {
  if (std::fabs(target - value) <= maxStep) return target;
  return value + std::copysign(maxStep, target - value);
}

void show(const Ref<SceneObject>& ref, bool on) {
  if (SceneObject* o = ref.get()) o->setActive(on);
}

}  // namespace

// ---- VehicleSettings -------------------------------------------------------------------------

namespace {
// The settings of one game, loaded on first use.
struct LoadedVehicleSettings {
  // Null until VehicleSettings::of is first called for the game.
  std::shared_ptr<VehicleSettings> settings;
};
}  // namespace

// Tries the cached object, then the asset, then plain defaults. The defaults are cached too, so a
// missing asset is not looked for again on each call, and later callers in the same game see
// changes made through the returned reference.
VehicleSettings& VehicleSettings::of(Context& context) {
  std::shared_ptr<VehicleSettings>& settings = context.local<LoadedVehicleSettings>().settings;
  if (!settings) settings = loadSettingsAsset<VehicleSettings>(context, "Vehicle Settings");
  if (!settings) settings = std::make_shared<VehicleSettings>();
  return *settings;
}

void VehicleSettings::describe(FieldTable<VehicleSettings>& t) {
  t.field("inputMode", &VehicleSettings::inputMode)
      .field("steerByAccelerometer", &VehicleSettings::steerByAccelerometer)
      .field("steerByWheel", &VehicleSettings::steerByWheel);
}

// The mass is left out on purpose: makeVehicle takes it from the RigidBody.
void VehicleTuningRecord::describe(FieldTable<VehicleTuningRecord>& t) {
  t.field("topSpeedKmh", &VehicleTuning::topSpeedKmh)
      .field("reverseTopSpeedKmh", &VehicleTuning::reverseTopSpeedKmh)
      .field("limiterBandKmh", &VehicleTuning::limiterBandKmh)
      .field("engineForce", &VehicleTuning::engineForce)
      .field("brakeForce", &VehicleTuning::brakeForce)
      .field("handbrakeForce", &VehicleTuning::handbrakeForce)
      .field("coastBrakeForce", &VehicleTuning::coastBrakeForce)
      .field("holdSpeedKmh", &VehicleTuning::holdSpeedKmh)
      .field("directionChangeKmh", &VehicleTuning::directionChangeKmh)
      .field("maxSteerAngleDeg", &VehicleTuning::maxSteerAngleDeg)
      .field("steerAtTopSpeed", &VehicleTuning::steerAtTopSpeed)
      .field("steerRate", &VehicleTuning::steerRate)
      .field("steerReturnRate", &VehicleTuning::steerReturnRate)
      .field("suspensionStiffness", &VehicleTuning::suspensionStiffness)
      .field("suspensionCompressionDamping", &VehicleTuning::suspensionCompressionDamping)
      .field("suspensionReboundDamping", &VehicleTuning::suspensionReboundDamping)
      .field("suspensionRestLength", &VehicleTuning::suspensionRestLength)
      .field("suspensionTravel", &VehicleTuning::suspensionTravel)
      .field("maxSuspensionForce", &VehicleTuning::maxSuspensionForce)
      .field("frontWheelRadius", &VehicleTuning::frontWheelRadius)
      .field("rearWheelRadius", &VehicleTuning::rearWheelRadius)
      .field("trackWidth", &VehicleTuning::trackWidth)
      .field("wheelbase", &VehicleTuning::wheelbase)
      .field("centreOfMassHeight", &VehicleTuning::centreOfMassHeight)
      .field("tyreGrip", &VehicleTuning::tyreGrip)
      .field("rollInfluence", &VehicleTuning::rollInfluence)
      .field("fourWheelDrive", &VehicleTuning::fourWheelDrive);
}

// ---- SteeringWheelControl --------------------------------------------------------------------

namespace {

// The wheel's own layout: from the nearest canvas above down to the object.
std::optional<UiRect> ownLayout(SceneObject& object) {
  // Filled from the object upwards, without the canvas itself, so it has to be walked backwards to
  // place parents before children.
  std::vector<SceneObject*> chain;
  SceneObject* canvas = nullptr;
  for (SceneObject* o = &object; o != nullptr && canvas == nullptr; o = o->parent()) {
    if (o->getComponent<Canvas>() != nullptr)
      canvas = o;
    else
      chain.push_back(o);
  }
  if (canvas == nullptr) return std::nullopt;
  const glm::vec2 screen = glm::vec2(object.runtime().context().platform().screenSize());
  const CanvasScaler* scaler = canvas->getComponent<CanvasScaler>();
  const float scale = scaler != nullptr ? scaler->scaleFor(screen) : 1.0f;
  // Guards the division below; the negated test also catches a scale that is not a number.
  if (!(scale > 0.0f) || screen.x <= 0.0f || screen.y <= 0.0f) return std::nullopt;
  // The whole screen in canvas units: 1920 x 1080 pixels at scale 2 is 960 x 540.
  UiRect r{glm::vec2(0.0f), screen / scale};
  // Each rectangle is placed inside the one before it; an object without a RectTransform passes
  // its parent's on unchanged.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const RectTransform* rect = (*it)->rectTransform()) r = placeRect(*rect, r);
  // Back to screen pixels, the units pointer positions are compared in.
  return canvasToScreen(screen, scale).apply(r);
}

}  // namespace

std::optional<UiRect> SteeringWheelControl::screenRectOf(const SceneObject& object) {
  return ownLayout(const_cast<SceneObject&>(object));
}

// Positive is right: with maxAngle 180, an angle of 90 gives 0.5.
float SteeringWheelControl::value() const {
  if (!(maxAngle > 0.0f)) return 0.0f;
  return std::clamp(angle_ / maxAngle, -1.0f, 1.0f);
}

// Only the bearing of the grab is noted and the angle stays as it is, so the wheel does not jump
// to the finger. The centre is fixed for the whole drag.
void SteeringWheelControl::grab(glm::vec2 point, glm::vec2 centre) {
  held_ = true;
  centre_ = centre;
  const glm::vec2 d = point - centre;
  lastBearing_ = std::atan2(d.y, d.x);
}

// Adds up the small turns between readings instead of using the bearing itself, so the wheel can
// be turned through more than one full circle if maxAngle allows it.
void SteeringWheelControl::dragTo(glm::vec2 point) {
  if (!held_) return;
  const glm::vec2 d = point - centre_;
  if (glm::length(d) < kWheelDeadRadius) return;
  // Screen y points down, so a growing bearing turns clockwise.
  const float bearing = std::atan2(d.y, d.x);
  float turn = bearing - lastBearing_;
  // The bearing jumps where it passes half a turn. From 3.1 to -3.1 the raw difference is -6.2,
  // which this makes about +0.08 rad, the short way round.
  if (turn > kPi) turn -= 2.0f * kPi;
  if (turn < -kPi) turn += 2.0f * kPi;
  lastBearing_ = bearing;
  // Turning on past the lock is not stored, so turning back takes effect at once.
  angle_ = std::clamp(angle_ + glm::degrees(turn), -maxAngle, maxAngle);
}

// Leaves the angle alone; settle brings it back over the next frames.
void SteeringWheelControl::release() {
  held_ = false;
  finger_ = -1;
}

void SteeringWheelControl::settle(float dt) {
  if (held_ || !(dt > 0.0f)) return;
  angle_ = moveTowards(angle_, 0.0f, std::max(0.0f, returnSpeed) * dt);
}

// Centres at once instead of springing back, so a wheel hidden in mid-turn does not come back with
// its old angle.
void SteeringWheelControl::onDisable() {
  release();
  angle_ = 0.0f;
}

// The pointer is read before settling, so a wheel let go in this frame starts back in the same
// frame.
void SteeringWheelControl::onFrame() {
  readPointer();
  // The wheel works on real time, so it still springs back while the game is paused.
  settle(runtime().clock().realDeltaTime());
  // The angle grows clockwise while a positive turn about z runs the other way, hence the minus.
  const glm::quat shown = glm::angleAxis(glm::radians(-angle_), glm::vec3(0.0f, 0.0f, 1.0f));
  if (transform().localRotation() != shown) transform().setLocalRotation(shown);
}

// While held, it follows only what grabbed it: the touch with the id in finger_, or the pointer
// when finger_ is -1. Otherwise it looks for a new grab.
void SteeringWheelControl::readPointer() {
  const Input& in = context().input();
  if (held_) {
    if (finger_ < 0) {
      if (in.pointerHeld())
        dragTo(in.pointerPosition());
      else
        release();
      return;
    }
    for (const Touch& t : in.touches()) {
      if (t.id != finger_) continue;
      if (t.phase == TouchPhase::Ended) break;
      dragTo(t.position);
      return;
    }
    // Reached when the finger has lifted or is no longer in the list.
    release();
    return;
  }
  std::optional<UiRect> rect = screenRectOf(object());
  if (!rect) return;
  const glm::vec2 centre = rect->center();
  for (const Touch& t : in.touches()) {
    // Only a touch that starts on the wheel grabs it; a finger sliding onto it does not.
    if (t.phase != TouchPhase::Began || !rect->contains(t.position)) continue;
    grab(t.position, centre);
    finger_ = t.id;
    return;
  }
  // The pointer counts only when there are no touches, so a finger is followed by its id whenever
  // there is one.
  if (in.touches().empty() && in.pointerDown() && rect->contains(in.pointerPosition())) {
    grab(in.pointerPosition(), centre);
    finger_ = -1;
  }
}

void SteeringWheelControl::describe(FieldTable<SteeringWheelControl>& t) {
  t.field("maxAngle", &SteeringWheelControl::maxAngle)
      .field("returnSpeed", &SteeringWheelControl::returnSpeed)
      .check([](const SteeringWheelControl& w) -> std::optional<std::string> {
        // Written as a negated test so that a value that is not a number is refused too. A
        // positive maxAngle also keeps the clamp bounds in dragTo in order.
        if (!(w.maxAngle > 0.0f)) return "maxAngle must be above 0 degrees";
        if (!(w.returnSpeed >= 0.0f)) return "returnSpeed must be 0 or more degrees per second";
        return std::nullopt;
      });
}

// ---- VehicleController -----------------------------------------------------------------------

RigidBody* VehicleController::rigidBody() { return object().getComponent<RigidBody>(); }

// Covers a RigidBody that is already there; beforeWorldStep does the same for a later one.
void VehicleController::onCreate() {
  if (RigidBody* body = rigidBody()) body->setBodyFrame(kBodyFrame);
}

void VehicleController::onEnable() {
  if (PhysicsSystem* system = context().findPhysics())
    system->addStepListener(*this, *this);
  else
    Log::warning("vehicle: " + object().path() +
                 ": no physics system is running; the tractor will not drive");
}

// The vehicle itself is kept, so enabling again goes on with it if the body is still the same.
void VehicleController::onDisable() {
  if (PhysicsSystem* system = context().findPhysics()) system->removeStepListener(*this);
}

// While set, this replaces every device in readInput, even under a dialog.
void VehicleController::setDriverInput(float throttle, float brake, float steer) {
  driver_ = DriverInput{throttle, brake, steer};
}

DriverInput VehicleController::readInput() const {
  if (driver_) return *driver_;
  DriverInput d;
  // Under a dialog or the flying screenshot camera the keys are theirs: W A S D fly the camera.
  if (runtime().holds().modalHeld()) return d;
  const Input& in = context().input();
  // "Vertical" and "Horizontal" carry the arrows, WASD, the left stick and the triggers.
  d.throttle = in.axisRaw("Vertical");
  d.steer = in.axisRaw("Horizontal");
  // The handbrake button works as the full foot brake; the vehicle's own handbrake input stays
  // off.
  d.brake = in.buttonHeld("Handbrake") ? 1.0f : 0.0f;
  const VehicleSettings& settings = VehicleSettings::of(context());
  if (settings.inputMode != VehicleInputMode::Mobile) return d;
  // The brake pedal brakes and then reverses, as S and the down arrow do.
  d.throttle = stronger(d.throttle, held(gasButton) - held(brakeButton));
  float steer = held(rightButton) - held(leftButton);
  // The wheel comes before tilt, and either replaces the buttons. MobileControls::apply shows the
  // controls by the same order, so change both together.
  if (settings.steerByWheel) {
    const SteeringWheelControl* wheel = steeringWheel.get();
    steer = wheel != nullptr && wheel->isActiveAndEnabled() ? wheel->value() : 0.0f;
  } else if (settings.steerByAccelerometer) {
    // With tiltForFullLock at 0.5, a tilt of 0.25 gives half steer.
    steer = tiltForFullLock > 0.0f ? std::clamp(in.tilt().x / tiltForFullLock, -1.0f, 1.0f) : 0.0f;
  }
  d.steer = stronger(d.steer, steer);
  return d;
}

// The smoothed steer the front wheels follow; without a vehicle, the last raw input.
float VehicleController::steerInput() const { return vehicle_ ? vehicle_->steeringInput() : last_.steer; }

float VehicleController::speedKmh() const { return vehicle_ ? vehicle_->speedKmh() : 0.0f; }

void VehicleController::beforeWorldStep(PhysicsWorld& world, float dt) {
  RigidBody* body = rigidBody();
  if (body == nullptr) {
    if (!reportedNoBody_)
      Log::error("vehicle: " + object().path() + " has no RigidBody; the tractor will not drive");
    reportedNoBody_ = true;
    return;
  }
  // A rigid body added after this controller was created still gets turned; it is rebuilt next step.
  body->setBodyFrame(kBodyFrame);
  // The vehicle belongs to one body, so it goes when the body does and is made again for the next.
  if (!body->hasBody()) {
    vehicle_.reset();
    return;
  }
  if (!vehicle_ || vehicle_->body() != body->bodyId()) makeVehicle(world, body->bodyId());
  // Read even without a vehicle, because steerInput falls back on it.
  last_ = readInput();
  if (!vehicle_) return;
  vehicle_->setInput(last_.throttle, last_.brake, last_.steer, false);
  vehicle_->update(dt);
}

void VehicleController::makeVehicle(PhysicsWorld& world, BodyId body) {
  vehicle_.reset();
  // This runs on every step without a vehicle; remembering the refused body keeps the error from
  // being logged each time. A new body id gets a fresh try.
  if (body == refused_) return;
  VehicleTuning t = tuning;
  t.mass = rigidBody()->mass;
  auto made = std::make_unique<Vehicle>(world, body, t);
  if (!made->ok()) {
    Log::error("vehicle: " + object().path() + ": " + made->error() + "; the tractor will not drive");
    refused_ = body;
    return;
  }
  vehicle_ = std::move(made);
  // Fresh wheels have neither steer nor spin: what they show now is their rest turn.
  const glm::quat bodyRotation = world.getTransform(body).rotation;
  const glm::quat objectRotation = transform().rotation();
  // Must follow the Vehicle's wheel numbering, here and in poseWheels.
  const Ref<SceneObject>* wheels[4] = {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel};
  for (int i = 0; i < 4; ++i) {
    wheelBodyRest_[i] = glm::inverse(bodyRotation) * vehicle_->wheelTransform(i).rotation;
    SceneObject* wheel = wheels[i]->get();
    // The model's rest turn is taken once only: when a later body is made, the wheels may already
    // have been steered and spun by poseWheels.
    if (wheel == nullptr || wheelRestKnown_[i]) continue;
    wheelRest_[i] = glm::inverse(objectRotation) * wheel->transform().rotation();
    wheelRestKnown_[i] = true;
  }
}

void VehicleController::onFrame() { poseWheels(); }

void VehicleController::poseWheels() {
  RigidBody* body = rigidBody();
  if (!vehicle_ || body == nullptr || !body->hasBody()) return;
  const Ref<SceneObject>* wheels[4] = {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel};
  for (int i = 0; i < 4; ++i) {
    SceneObject* wheel = wheels[i]->get();
    if (wheel == nullptr || !wheelRestKnown_[i]) continue;
    const Pose pose = vehicle_->wheelTransform(i);
    wheel->transform().setPosition(pose.position);
    // Read from the right: the model's rest turn goes from object to body axes, then takes on the
    // wheel's turn since rest. With no steer or spin, pose.rotation times the inverse of
    // wheelBodyRest_ is just the body's rotation, and undoing kBodyFrame gives the object's, so
    // the wheel looks as it was modelled.
    wheel->transform().setRotation(pose.rotation * glm::inverse(wheelBodyRest_[i]) *
                                   glm::inverse(kBodyFrame) * wheelRest_[i]);
  }
}

void VehicleController::describe(FieldTable<VehicleController>& t) {
  t.field("tuning", &VehicleController::tuning)
      .field("frontLeftWheel", &VehicleController::frontLeftWheel)
      .field("frontRightWheel", &VehicleController::frontRightWheel)
      .field("rearLeftWheel", &VehicleController::rearLeftWheel)
      .field("rearRightWheel", &VehicleController::rearRightWheel)
      .field("gasButton", &VehicleController::gasButton)
      .field("brakeButton", &VehicleController::brakeButton)
      .field("leftButton", &VehicleController::leftButton)
      .field("rightButton", &VehicleController::rightButton)
      .field("steeringWheel", &VehicleController::steeringWheel)
      .field("tiltForFullLock", &VehicleController::tiltForFullLock)
      .check([](const VehicleController& c) -> std::optional<std::string> {
        // The mass comes from the RigidBody; check the rest with the default mass.
        VehicleTuning t = c.tuning;
        t.mass = VehicleTuning{}.mass;
        if (std::string problem = validateVehicleTuning(t); !problem.empty()) return "tuning: " + problem;
        if (!(c.tiltForFullLock > 0.0f)) return "tiltForFullLock must be above 0 g";
        return std::nullopt;
      });
}

// ---- MobileControls --------------------------------------------------------------------------

void MobileControls::onEnable() {
  // No real state packs to -1, so apply sets all three objects after enabling.
  shown_ = -1;
  apply();
}

void MobileControls::onFrame() { apply(); }

void MobileControls::apply() {
  const VehicleSettings& s = VehicleSettings::of(context());
  const bool mobile = s.inputMode == VehicleInputMode::Mobile;
  const bool wheel = mobile && s.steerByWheel;
  const bool buttons = mobile && !s.steerByWheel && !s.steerByAccelerometer;
  // One number per state: 0 off, 1 pedals with tilt, 3 pedals with wheel, 5 pedals with buttons.
  const int packed = (mobile ? 1 : 0) | (wheel ? 2 : 0) | (buttons ? 4 : 0);
  const std::array<const SceneObject*, 3> targets = {pedals.get(), steerButtons.get(), steeringWheel.get()};
  // The objects are compared as well as the state, so one that is swapped or appears later is
  // still shown or hidden correctly.
  if (packed == shown_ && targets == targets_) return;
  shown_ = packed;
  targets_ = targets;
  show(pedals, mobile);
  show(steeringWheel, wheel);
  show(steerButtons, buttons);
}

void MobileControls::describe(FieldTable<MobileControls>& t) {
  t.field("pedals", &MobileControls::pedals)
      .field("steerButtons", &MobileControls::steerButtons)
      .field("steeringWheel", &MobileControls::steeringWheel);
}

// ---- registration ----------------------------------------------------------------------------

void registerVehicleTypes(Registry& r) {
  registerPhysicsTypes(r);
  // The first type added below stands for the whole group, so a second call on the same registry
  // stops here.
  if (r.find("VehicleController") != nullptr) return;
  r.addBehaviour<VehicleController>("VehicleController");
  r.addBehaviour<SteeringWheelControl>("SteeringWheelControl");
  r.addBehaviour<MobileControls>("MobileControls");
  r.addBehaviour<VehicleCamera>("VehicleCamera");
  r.addSettings<VehicleSettings>("VehicleSettings");
}

}  // namespace engine
