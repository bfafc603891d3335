#pragma once
// The tractor as scene objects see it: VehicleController drives a Vehicle on the RigidBody of
// its object from the player's controls (keyboard and game controller always; on-screen pedals,
// steer buttons, a steering wheel or tilt in the mobile input mode), or from a driver input set
// by code (tests, the autoplay driver). VehicleSettings holds the input choices shared by the
// whole game; MobileControls shows the on-screen controls that fit them; SteeringWheelControl
// is the on-screen wheel.
//
// Axes: our objects face -z, the vehicle's body faces +z; the controller turns the body half
// a turn about y against its object, so in the scene the tractor drives along its object's
// forward and steer right turns right (clockwise seen from above).

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/physics/components.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_geometry.h"
#include "engine/vehicle/vehicle.h"

namespace engine {

/// Where the player's driving controls come from.
enum class VehicleInputMode { Keyboard = 0, Mobile = 1 };

template <>
struct EnumNames<VehicleInputMode> {
  static constexpr std::array<const char*, 2> names = {"Keyboard", "Mobile"};
};

/// The driving input choices of the whole game ("Vehicle Settings" in content/settings/).
class VehicleSettings : public SettingsAsset {
 public:
  // Keyboard (0) or on-screen controls (1). Default Keyboard.
  VehicleInputMode inputMode = VehicleInputMode::Keyboard;
  // Mobile mode: steer by tilting the device. Default false.
  bool steerByAccelerometer = false;
  // Mobile mode: steer with the on-screen wheel (wins over tilt). Default false.
  bool steerByWheel = false;

  /// The settings of the game `context` runs: its "Vehicle Settings" asset the first time, else defaults.
  static VehicleSettings& of(Context& context);
  static void describe(FieldTable<VehicleSettings>& t);
};

/// What the driver asks for: throttle -1..1 (negative reverses), brake 0..1, steer -1..1 (+ right).
struct DriverInput {
  float throttle = 0.0f;
  float brake = 0.0f;
  float steer = 0.0f;
};

/// The vehicle tuning as content fields (every VehicleTuning number but the mass, which is the RigidBody's).
struct VehicleTuningRecord : VehicleTuning {
  static void describe(FieldTable<VehicleTuningRecord>& t);
};

/// A steering wheel on the screen: dragging turns it, letting go brings it back to the centre.
class SteeringWheelControl : public Behaviour {
 public:
  // How far the wheel turns for full lock, degrees. Default 120.
  float maxAngle = 120.0f;
  // How fast it turns back to the centre once let go, degrees per second. Default 360.
  float returnSpeed = 360.0f;

  void onDisable() override;
  void onFrame() override;

  /// The wheel's turn, -1..1 (+ = clockwise = right).
  float value() const;
  /// The wheel's turn, degrees (+ = clockwise).
  float angle() const { return angle_; }
  /// True while a finger or the mouse holds the wheel.
  bool held() const { return held_; }

  /// Takes hold of the wheel at a screen point, the wheel's centre being at `centre` (pixels).
  void grab(glm::vec2 point, glm::vec2 centre);
  /// Moves the holding point: the wheel turns as the point goes around the centre.
  void dragTo(glm::vec2 point);
  /// Lets go; the wheel returns to the centre.
  void release();
  /// Lets the wheel turn back towards the centre for `dt` seconds (while it is not held).
  void settle(float dt);

  /// The object's rectangle on the screen, in pixels from the top-left corner: its rectangle transforms laid
  /// out under the nearest canvas.
  static std::optional<UiRect> screenRectOf(const SceneObject& object);

  static void describe(FieldTable<SteeringWheelControl>& t);

 private:
  void follow(glm::vec2 point);
  void readPointer();

  float angle_ = 0.0f;
  bool held_ = false;
  glm::vec2 centre_{0.0f};
  float lastBearing_ = 0.0f;
  // The finger holding the wheel, or -1 for the mouse.
  std::int64_t finger_ = -1;
};

/// Drives the Vehicle on its object's RigidBody each fixed step and poses the wheel objects each frame.
class VehicleController : public Behaviour, public PhysicsStepListener {
 public:
  VehicleTuningRecord tuning;
  // Wheel objects posed from the vehicle's wheels each frame (any may be empty).
  Ref<SceneObject> frontLeftWheel;
  Ref<SceneObject> frontRightWheel;
  Ref<SceneObject> rearLeftWheel;
  Ref<SceneObject> rearRightWheel;
  // Mobile mode: the on-screen pedals, steer buttons and wheel (any may be empty).
  Ref<Button> gasButton;
  Ref<Button> brakeButton;
  Ref<Button> leftButton;
  Ref<Button> rightButton;
  Ref<SteeringWheelControl> steeringWheel;
  // Mobile mode with tilt: sideways tilt for full lock, g. Default 0.5.
  float tiltForFullLock = 0.5f;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onFrame() override;
  void beforeWorldStep(PhysicsWorld& world, float dt) override;

  /// Drives from code instead of the devices until cleared (tests, the autoplay driver).
  void setDriverInput(float throttle, float brake, float steer);
  /// Gives the controls back to the devices.
  void clearDriverInput() { driver_.reset(); }
  /// True while a driver input set by code is in charge.
  bool hasDriverInput() const { return driver_.has_value(); }
  /// What the controls ask for right now: the driver input if set, else the devices.
  DriverInput readInput() const;

  /// The steer the front wheels follow, -1..1 (+ = right); the asked steer before the vehicle exists.
  float steerInput() const;
  /// Speed along the tractor's forward axis, km/h (negative reversing).
  float speedKmh() const;
  /// The driving model, or null before the first physics step (or when it could not be made).
  const Vehicle* vehicle() const { return vehicle_.get(); }

  static void describe(FieldTable<VehicleController>& t);

 private:
  RigidBody* rigidBody();
  void makeVehicle(PhysicsWorld& world, BodyId body);
  void poseWheels();

  std::optional<DriverInput> driver_;
  DriverInput last_;
  std::unique_ptr<Vehicle> vehicle_;
  // The body a vehicle could not be made on, so it is not tried again every step.
  BodyId refused_;
  bool reportedNoBody_ = false;
  // Per wheel: the wheel object's turn relative to the tractor at rest, and the vehicle wheel's
  // rest turn relative to the body, so each frame only the wheel's own steer and spin are added.
  std::array<glm::quat, 4> wheelRest_{};
  std::array<glm::quat, 4> wheelBodyRest_{};
  std::array<bool, 4> wheelRestKnown_{};
};

/// Shows the on-screen driving controls that fit the game's VehicleSettings: none in keyboard
/// mode; in mobile mode the pedals, and the steering wheel or the steer buttons (neither when
/// steering by tilt).
class MobileControls : public Behaviour {
 public:
  Ref<SceneObject> pedals;
  Ref<SceneObject> steerButtons;
  Ref<SceneObject> steeringWheel;

  void onEnable() override;
  void onFrame() override;
  /// Shows and hides the controls for the current settings now.
  void apply();

  static void describe(FieldTable<MobileControls>& t);

 private:
  // The settings last applied, packed (-1 before the first), and to which objects; compared only.
  int shown_ = -1;
  std::array<const SceneObject*, 3> targets_{};
};

/// Registers the vehicle components and VehicleSettings, and the physics components they need.
void registerVehicleTypes(Registry& registry);

}  // namespace engine
