#include "engine/vehicle/vehicle.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/bullet_bridge.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 3.14159265f / 180.0f;
// Throttle or brake below this counts as released.
constexpr float kDeadZone = 0.02f;
// A resting tractor may fall asleep once slower than these, m/s and rad/s.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;

constexpr int kFrontLeft = 0;
constexpr int kFrontRight = 1;
constexpr int kRearLeft = 2;
constexpr int kRearRight = 3;
constexpr int kWheelCount = kRearRight + 1;

bool isFront(int wheel) { return wheel == kFrontLeft || wheel == kFrontRight; }

float moveTowards(float value, float target, float maxStep) {
  if (std::fabs(target - value) <= maxStep) return target;
  return value + std::copysign(maxStep, target - value);
}

// Fades the drive force over the last band below the top speed.
float limiter(float speedKmh, float topKmh, float bandKmh) {
  return std::clamp((topKmh - speedKmh) / bandKmh, 0.0f, 1.0f);
}

struct Check {
  float value;
  float low;
  float high;
  const char* what;
};

}  // namespace

std::string validateVehicleTuning(const VehicleTuning& t) {
  const Check checks[] = {
      {t.mass, 1.0f, 1e6f, "mass (kg)"},
      {t.topSpeedKmh, 1.0f, 400.0f, "top speed (km/h)"},
      {t.reverseTopSpeedKmh, 0.5f, 400.0f, "reverse top speed (km/h)"},
      {t.limiterBandKmh, 0.1f, 100.0f, "limiter band (km/h)"},
      {t.engineForce, 0.0f, 1e7f, "engine force (N)"},
      {t.brakeForce, 0.0f, 1e7f, "brake force (N)"},
      {t.handbrakeForce, 0.0f, 1e7f, "handbrake force (N)"},
      {t.coastBrakeForce, 0.0f, 1e7f, "coast brake force (N)"},
      {t.holdSpeedKmh, 0.0f, 50.0f, "hold speed (km/h)"},
      {t.directionChangeKmh, 0.0f, 50.0f, "direction change speed (km/h)"},
      {t.maxSteerAngleDeg, 0.0f, 80.0f, "max steer angle (degrees)"},
      {t.steerAtTopSpeed, 0.0f, 1.0f, "steer at top speed"},
      {t.steerRate, 0.01f, 1000.0f, "steer rate (1/s)"},
      {t.steerReturnRate, 0.01f, 1000.0f, "steer return rate (1/s)"},
      {t.suspensionStiffness, 1.0f, 1e8f, "suspension stiffness (N/m)"},
      {t.suspensionCompressionDamping, 0.0f, 1e8f, "suspension compression damping (N*s/m)"},
      {t.suspensionReboundDamping, 0.0f, 1e8f, "suspension rebound damping (N*s/m)"},
      {t.suspensionRestLength, 0.01f, 10.0f, "suspension rest length (m)"},
      {t.suspensionTravel, 0.0f, 10.0f, "suspension travel (m)"},
      {t.maxSuspensionForce, 1.0f, 1e8f, "max suspension force (N)"},
      {t.frontWheelRadius, 0.05f, 10.0f, "front wheel radius (m)"},
      {t.rearWheelRadius, 0.05f, 10.0f, "rear wheel radius (m)"},
      {t.trackWidth, 0.1f, 20.0f, "track width (m)"},
      {t.wheelbase, 0.1f, 50.0f, "wheelbase (m)"},
      {t.centreOfMassHeight, -10.0f, 10.0f, "centre of mass height (m)"},
      {t.tyreGrip, 0.0f, 100.0f, "tyre grip"},
      {t.rollInfluence, 0.0f, 1.0f, "roll influence"},
  };
  for (const Check& c : checks) {
    if (!(c.value >= c.low && c.value <= c.high)) {
      return std::string(c.what) + " must be within " + std::to_string(c.low) + ".." +
             std::to_string(c.high) + ", got " + std::to_string(c.value);
    }
  }
  return {};
}

// Wheel rays see only solid colliders of other bodies: never the tractor itself, never triggers.
class Vehicle::WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btCollisionWorld& world, const btCollisionObject& chassis)
      : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    SolidRay ray(from, to, chassis_.getUserPointer());
    world_.rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    auto* ground = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
    if (ground == nullptr) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return ground;
  }

 private:
  struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
    SolidRay(const btVector3& from, const btVector3& to, const void* self)
        : ClosestRayResultCallback(from, to), self_(self) {
      // The default convex ray test loses centimetres against large boxes; wheels feel that as jitter.
      m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return object->hasContactResponse() && object->getUserPointer() != self_ &&
             ClosestRayResultCallback::needsCollision(proxy);
    }
    const void* self_;
  };

  btCollisionWorld& world_;
  const btCollisionObject& chassis_;
};

Vehicle::Vehicle(PhysicsWorld& world, BodyId body, const VehicleTuning& tuning)
    : world_(world), body_(body), tuning_(tuning) {
  error_ = validateVehicleTuning(tuning);
  btRigidBody* chassis = bullet::BulletAccess::rigidBody(world, body);
  if (error_.empty() && chassis == nullptr) error_ = "the body is gone or has no solid collider";
  if (error_.empty() && world.isKinematic(body)) error_ = "the body is kinematic";
  if (!error_.empty()) {
    Log::error("vehicle: not made: " + error_);
    return;
  }
  world.setMassProperties(body, tuning.mass, glm::vec3(0.0f, tuning.centreOfMassHeight, 0.0f));
  chassis->setSleepingThresholds(kSleepLinear, kSleepAngular);

  btRaycastVehicle::btVehicleTuning bt;
  raycaster_ = std::make_unique<WheelRaycaster>(bullet::BulletAccess::world(world), *chassis);
  vehicle_ = std::make_unique<btRaycastVehicle>(bt, chassis, raycaster_.get());
  // Right is x, up is y, forward is z.
  vehicle_->setCoordinateSystem(0, 1, 2);
  addWheels();
  vehicle_->resetSuspension();
}

Vehicle::~Vehicle() = default;

// Places the wheel mounts so that, with the tractor's weight on the springs, the body origin
// rests on the ground. Bullet's spring and damper rates are per kg of chassis mass.
void Vehicle::addWheels() {
  const VehicleTuning& t = tuning_;
  btRaycastVehicle::btVehicleTuning bt;
  bt.m_suspensionStiffness = t.suspensionStiffness / t.mass;
  bt.m_suspensionCompression = t.suspensionCompressionDamping / t.mass;
  bt.m_suspensionDamping = t.suspensionReboundDamping / t.mass;
  bt.m_maxSuspensionTravelCm = t.suspensionTravel * 100.0f;
  bt.m_frictionSlip = t.tyreGrip;
  bt.m_maxSuspensionForce = t.maxSuspensionForce;

  const float sag = std::min(t.mass * kGravity / 4.0f / t.suspensionStiffness, t.suspensionTravel);
  const btVector3 down(0, -1, 0);
  const btVector3 axle(-1, 0, 0);
  const float halfTrack = t.trackWidth * 0.5f;
  const float halfBase = t.wheelbase * 0.5f;
  for (int i = 0; i < kWheelCount; ++i) {
    const bool front = isFront(i);
    const float radius = front ? t.frontWheelRadius : t.rearWheelRadius;
    const bool left = i == kFrontLeft || i == kRearLeft;
    // Mount points are given relative to the centre of mass, which is where Bullet's chassis frame sits.
    const btVector3 mount(left ? halfTrack : -halfTrack,
                          radius + t.suspensionRestLength - sag - t.centreOfMassHeight,
                          front ? halfBase : -halfBase);
    btWheelInfo& wheel = vehicle_->addWheel(mount, down, axle, t.suspensionRestLength, radius, bt, front);
    wheel.m_rollInfluence = t.rollInfluence;
  }
}

void Vehicle::setInput(float throttle, float brake, float steer, bool handbrake) {
  // NaN from a broken axis reads as "released".
  throttle_ = std::isfinite(throttle) ? std::clamp(throttle, -1.0f, 1.0f) : 0.0f;
  brake_ = std::isfinite(brake) ? std::clamp(brake, 0.0f, 1.0f) : 0.0f;
  steerInput_ = std::isfinite(steer) ? std::clamp(steer, -1.0f, 1.0f) : 0.0f;
  handbrake_ = handbrake;
}

bool Vehicle::live() {
  if (!ok()) return false;
  if (world_.isAlive(body_)) return world_.isEnabled(body_);
  if (!reportedLost_) Log::error("vehicle: its body was destroyed; the vehicle no longer drives");
  reportedLost_ = true;
  return false;
}

void Vehicle::update(float dt) {
  if (!(dt > 0.0f) || !live()) return;
  const float kmh = speedKmh();
  smoothSteer(dt, kmh);
  const Drive command = drive(kmh);
  applyToWheels(command, dt);
  if (command.parked) holdOnSlope();
  if (std::fabs(throttle_) > kDeadZone) vehicle_->getRigidBody()->activate(true);
  vehicle_->updateVehicle(dt);
}

void Vehicle::smoothSteer(float dt, float speedKmh) {
  const float fast = std::clamp(std::fabs(speedKmh) / tuning_.topSpeedKmh, 0.0f, 1.0f);
  const float reach = 1.0f + (tuning_.steerAtTopSpeed - 1.0f) * fast;
  const float target = steerInput_ * reach;
  const bool outward = std::fabs(target) > std::fabs(steer_) && target * steer_ >= 0.0f;
  const float rate = outward ? tuning_.steerRate : tuning_.steerReturnRate;
  steer_ = moveTowards(steer_, target, rate * dt);
  // Steer right is a clockwise turn seen from above: a negative angle about +y.
  const float angle = -steer_ * tuning_.maxSteerAngleDeg * kDegToRad;
  vehicle_->setSteeringValue(angle, kFrontLeft);
  vehicle_->setSteeringValue(angle, kFrontRight);
}

Vehicle::Drive Vehicle::drive(float speedKmh) const {
  const VehicleTuning& t = tuning_;
  Drive out;
  out.brake = brake_ * t.brakeForce;
  if (throttle_ > kDeadZone) {
    if (speedKmh < -t.directionChangeKmh)
      out.brake += throttle_ * t.brakeForce;
    else
      out.engine = throttle_ * t.engineForce * limiter(speedKmh, t.topSpeedKmh, t.limiterBandKmh);
  } else if (throttle_ < -kDeadZone) {
    if (speedKmh > t.directionChangeKmh)
      out.brake -= throttle_ * t.brakeForce;
    else
      out.engine = throttle_ * t.engineForce * limiter(-speedKmh, t.reverseTopSpeedKmh, t.limiterBandKmh);
  } else {
    out.brake += t.coastBrakeForce;
    // Parked: hold it so it neither creeps nor rolls off on a slope.
    out.parked = std::fabs(speedKmh) < t.holdSpeedKmh;
    if (out.parked) out.brake = std::max(out.brake, t.brakeForce);
  }
  // Rolling downhill past the limit: the engine holds it back.
  const float over = std::max(speedKmh - t.topSpeedKmh, -speedKmh - t.reverseTopSpeedKmh);
  if (over > 0.0f) out.brake += t.brakeForce * std::min(1.0f, over / t.limiterBandKmh);
  // Bullet only brakes a wheel that has no drive force.
  if (out.brake > kDeadZone * t.brakeForce) out.engine = 0.0f;
  return out;
}

void Vehicle::applyToWheels(const Drive& d, float dt) {
  const int driven = tuning_.fourWheelDrive ? 4 : 2;
  for (int i = 0; i < 4; ++i) {
    const bool rear = !isFront(i);
    const bool isDriven = tuning_.fourWheelDrive || rear;
    const bool locked = rear && handbrake_;
    float engine = isDriven && !locked ? d.engine / static_cast<float>(driven) : 0.0f;
    // Bullet's brake is the largest rolling impulse a wheel may take in one step, N*s.
    float brake = d.brake / 4.0f + (locked ? tuning_.handbrakeForce / 2.0f : 0.0f);
    if (engine != 0.0f) brake = 0.0f;
    vehicle_->applyEngineForce(engine, i);
    vehicle_->setBrake(brake * dt, i);
  }
}

// Wheel brakes only cancel speed the tractor already has, so on a slope gravity would win a
// little every step and it would creep downhill. Parked, the tyres' grip holds it instead:
// a force against the downhill pull, no stronger than the brakes and the grip allow.
void Vehicle::holdOnSlope() {
  btVector3 normal(0, 0, 0);
  int touching = 0;
  for (int i = 0; i < wheelCount(); ++i) {
    const btWheelInfo& wheel = vehicle_->getWheelInfo(i);
    if (!wheel.m_raycastInfo.m_isInContact) continue;
    normal += wheel.m_raycastInfo.m_contactNormalWS;
    ++touching;
  }
  if (touching < 3 || normal.fuzzyZero()) return;
  normal.normalize();
  btRigidBody* chassis = vehicle_->getRigidBody();
  const btVector3 weight = chassis->getGravity() / chassis->getInvMass();
  btVector3 downhill = weight - normal * weight.dot(normal);
  const btScalar limit =
      std::min<btScalar>(tuning_.brakeForce, tuning_.tyreGrip * std::fabs(weight.dot(normal)));
  const btScalar pull = downhill.length();
  if (pull > limit) downhill *= limit / pull;
  chassis->applyCentralForce(-downhill);
}

float Vehicle::forwardSpeed() const {
  if (!vehicle_ || !world_.isAlive(body_)) return 0.0f;
  const btRigidBody* chassis = vehicle_->getRigidBody();
  return static_cast<float>(chassis->getLinearVelocity().dot(vehicle_->getForwardVector()));
}

int Vehicle::wheelCount() const { return vehicle_ ? vehicle_->getNumWheels() : 0; }

Pose Vehicle::wheelTransform(int i) const {
  if (i < 0 || i >= wheelCount() || !world_.isAlive(body_)) return Pose{};
  // Bullet's wheel placement also clears the wheel's ground contact; drawing must not
  // change what the next update sees, so the contact state is put back.
  btWheelInfo& wheel = vehicle_->getWheelInfo(i);
  const btWheelInfo::RaycastInfo contact = wheel.m_raycastInfo;
  vehicle_->updateWheelTransform(i, false);
  wheel.m_raycastInfo = contact;
  return bullet::toPose(wheel.m_worldTransform);
}

float Vehicle::wheelRadius(int i) const {
  if (i < 0 || i >= wheelCount()) return 0.0f;
  return vehicle_->getWheelInfo(i).m_wheelsRadius;
}

bool Vehicle::wheelOnGround(int i) const {
  if (i < 0 || i >= wheelCount()) return false;
  return vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

}  // namespace engine
