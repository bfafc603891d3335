#pragma once
// The tractor's driving model: a raycast vehicle on a PhysicsWorld body, tuned to drive
// like a heavy farm tractor (slow, steady, big rear wheels, hard to tip over).
//
// Body conventions: the body origin sits on the ground when the tractor rests, midway
// between the axles on the centre line; local +z is forward and +y is up. Steer +1 turns
// right (clockwise seen from above). Wheels are numbered front left, front right, rear left,
// rear right; left is local +x.

#include <memory>
#include <string>

#include "engine/physics/physics_world.h"

class btRaycastVehicle;

namespace engine {

/// Every number that shapes how the tractor drives.
struct VehicleTuning {
  // Mass of the whole tractor, kg. Default 3000.
  float mass = 3000.0f;
  // Forward speed the limiter holds, km/h. Default 35.
  float topSpeedKmh = 35.0f;
  // Reverse speed the limiter holds, km/h. Default 12.
  float reverseTopSpeedKmh = 12.0f;
  // Below the top speed, the drive force fades to zero over this band, km/h. Default 4.
  float limiterBandKmh = 4.0f;
  // Drive force at full throttle, shared by the driven wheels, N. Default 7500.
  float engineForce = 7500.0f;
  // Brake force at full brake, shared by all wheels, N; about 0.8 g on 3000 kg, under what the
  // tyres can take. Default 24000.
  float brakeForce = 24000.0f;
  // Handbrake force, shared by the rear wheels, N. Default 12000.
  float handbrakeForce = 12000.0f;
  // Engine braking and rolling resistance with the throttle released, N. A tractor's engine
  // holds it back hard once the pedal is up: 15000 N on 3000 kg is 5 m/s^2, so it stops from
  // 35 km/h in about 9 m and 2 s. Default 15000.
  float coastBrakeForce = 15000.0f;
  // With no throttle below this speed the brakes hold the tractor still, km/h. Default 1.5.
  float holdSpeedKmh = 1.5f;
  // Throttle against the direction of travel brakes until below this speed, km/h. Default 1.
  float directionChangeKmh = 1.0f;
  // Front wheel angle at full steer, degrees. Default 35.
  float maxSteerAngleDeg = 35.0f;
  // Share of the full steer angle left at top speed (1 = none taken away), 0..1. At 0.5 full
  // lock at 35 km/h pulled 1 g sideways, right at the tyres' limit: twitchy. Default 0.45.
  float steerAtTopSpeed = 0.45f;
  // How fast the wheels turn towards the steer input, full-lock units per second. Default 2.5.
  float steerRate = 2.5f;
  // How fast the wheels come back towards centre, full-lock units per second. Default 3.5.
  float steerReturnRate = 3.5f;
  // Spring rate of each wheel's suspension, N/m. Default 60000.
  float suspensionStiffness = 60000.0f;
  // Damping of each wheel while the spring compresses, N*s/m. Default 7000.
  float suspensionCompressionDamping = 7000.0f;
  // Damping of each wheel while the spring extends, N*s/m. Default 9000.
  float suspensionReboundDamping = 9000.0f;
  // Spring length with no load, m. Default 0.3.
  float suspensionRestLength = 0.3f;
  // How far a spring may move either way from its rest length, m. Default 0.2.
  float suspensionTravel = 0.2f;
  // Largest force one spring can give, N. Default 60000.
  float maxSuspensionForce = 60000.0f;
  // Front wheel radius, m. Default 0.55.
  float frontWheelRadius = 0.55f;
  // Rear wheel radius, m. Default 0.85.
  float rearWheelRadius = 0.85f;
  // Distance between left and right wheel centres, m. Default 1.8.
  float trackWidth = 1.8f;
  // Distance between front and rear axles, m. Default 2.4.
  float wheelbase = 2.4f;
  // Height of the centre of mass above the body origin, m; kept low so it will not tip. Default 0.55.
  float centreOfMassHeight = 0.55f;
  // Tyre friction coefficient on the ground. Default 1.1.
  float tyreGrip = 1.1f;
  // How much cornering forces lean the body, 0..1 (1 = fully physical). Default 0.3.
  float rollInfluence = 0.3f;
  // Drive all four wheels instead of only the rear ones. Default false.
  bool fourWheelDrive = false;
};

/// Why the tuning cannot drive, as one sentence; empty when it is fine.
std::string validateVehicleTuning(const VehicleTuning& tuning);

/// A tractor made from a dynamic body of a PhysicsWorld. Main thread only. The vehicle sets the
/// body's mass and centre of mass from the tuning (leave them alone afterwards: the wheel mounts
/// are placed about that centre); the body's colliders are the tractor's shape. The world must
/// outlive the vehicle; a body destroyed under it just stops it.
class Vehicle {
 public:
  /// Makes the vehicle; on bad tuning or a body that is not dynamic it stays inert (see error()).
  Vehicle(PhysicsWorld& world, BodyId body, const VehicleTuning& tuning = {});
  ~Vehicle();
  Vehicle(const Vehicle&) = delete;
  Vehicle& operator=(const Vehicle&) = delete;

  /// True when the vehicle drives.
  bool ok() const { return error_.empty(); }
  /// Why it does not; empty when ok().
  const std::string& error() const { return error_; }

  /// The driver's controls: throttle -1..1 (negative = reverse), brake 0..1, steer -1..1 (+ = right).
  void setInput(float throttle, float brake, float steer, bool handbrake);
  /// Applies the controls and runs wheels and springs; call once per fixed step, before PhysicsWorld::step.
  void update(float dt);

  /// The smoothed, speed-limited steer the front wheels follow, -1..1.
  float steeringInput() const { return steer_; }
  /// Speed along the tractor's forward axis, km/h; negative when reversing.
  float speedKmh() const { return forwardSpeed() * 3.6f; }
  /// Speed along the tractor's forward axis, m/s; negative when reversing.
  float forwardSpeed() const;

  /// Number of wheels (4 once made).
  int wheelCount() const;
  /// World pose of wheel i for drawing: its axle is the local x axis.
  Pose wheelTransform(int i) const;
  /// Radius of wheel i, m.
  float wheelRadius(int i) const;
  /// True while wheel i touches the ground.
  bool wheelOnGround(int i) const;

  /// The body this vehicle drives.
  BodyId body() const { return body_; }
  /// The tuning it was made with.
  const VehicleTuning& tuning() const { return tuning_; }

 private:
  struct Drive {
    float engine = 0.0f;
    float brake = 0.0f;
    bool parked = false;
  };
  class WheelRaycaster;

  bool live();
  void addWheels();
  void smoothSteer(float dt, float speedKmh);
  Drive drive(float speedKmh) const;
  void applyToWheels(const Drive& drive, float dt);
  void holdOnSlope();

  PhysicsWorld& world_;
  BodyId body_;
  VehicleTuning tuning_;
  std::string error_;
  bool reportedLost_ = false;

  float throttle_ = 0.0f;
  float brake_ = 0.0f;
  float steerInput_ = 0.0f;
  bool handbrake_ = false;
  float steer_ = 0.0f;

  std::unique_ptr<WheelRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
};

}  // namespace engine
