// One physics step of a field-sized scene: the tractor circling through 10 trigger zones
// among 200 static boxes. Our PhysicsWorld + Vehicle against the same scene built straight
// on Bullet, to keep the wrapper's cost in view (goal: within 1.3 times bare Bullet).

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/vehicle.h"

namespace {

using engine::BodyDesc;
using engine::ColliderDesc;

// Seconds per step for both benchmarks, so the 500 warm-up steps cover 10 simulated seconds.
constexpr float kStep = 0.02f;
constexpr float kThrottle = 0.6f;
constexpr float kSteer = 0.5f;
// The tractor settles, then gets up to speed on its circle before timing starts.
constexpr int kWarmUpSteps = 500;

// `half` holds half-extents, as btBoxShape expects, not full sizes. For the ground, crates and
// zones `centre` is a world position; for kChassis and kCab it is relative to the tractor's
// origin.
struct Box {
  btVector3 centre;
  btVector3 half;
};

// 200 static crates and walls on a ring well outside the tractor's circle.
std::vector<Box> staticBoxes() {
  std::vector<Box> boxes;
  for (int i = 0; i < 200; ++i) {
    // 0.0314159 is 2π / 200, so the boxes go once round without the last landing on the first. The
    // radius cycles through 40, 46, 52, 58 and 64: box 7 has 7 % 5 = 2 and stands at 52.
    const float angle = static_cast<float>(i) * 0.0314159f;
    const float radius = 40.0f + static_cast<float>(i % 5) * 6.0f;
    boxes.push_back(
        {btVector3(radius * std::cos(angle), 0.6f, radius * std::sin(angle)), btVector3(0.6f, 0.6f, 0.6f)});
  }
  return boxes;
}

// 10 trigger zones spaced around the circle the tractor drives (centre (-10.5, -5.5), radius 15).
std::vector<Box> triggerZones() {
  std::vector<Box> zones;
  for (int i = 0; i < 10; ++i) {
    const float angle = static_cast<float>(i) * 0.6283185f;
    // Zone 0 sits at (4.5, 1, -5.5). The half height of 1 makes each zone reach from the ground at
    // y = 0 up to y = 2.
    zones.push_back({btVector3(-10.5f + 15.0f * std::cos(angle), 1.0f, -5.5f + 15.0f * std::sin(angle)),
                     btVector3(2.0f, 1.0f, 2.0f)});
  }
  return zones;
}

// The top face lies at y = 0, the level every other height here is measured from.
const Box kGround{btVector3(0, -0.5f, 0), btVector3(200, 0.5f, 200)};
const Box kChassis{btVector3(0, 0.85f, 0.2f), btVector3(0.5f, 0.35f, 1.6f)};
const Box kCab{btVector3(0, 1.9f, -0.8f), btVector3(0.6f, 0.6f, 0.6f)};

glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// `offset` places the box within its body, while `box.centre` is not read here; the caller decides
// whether the centre goes to the body or to the collider.
ColliderDesc boxCollider(const Box& box, std::uint64_t key, bool trigger,
                         glm::vec3 offset = glm::vec3(0.0f)) {
  ColliderDesc c;
  c.shape = engine::ShapeType::Box;
  c.halfExtents = toGlm(box.half);
  c.localPosition = offset;
  c.userKey = key;
  c.isTrigger = trigger;
  return c;
}

BodyDesc staticBody(const Box& box, std::uint64_t key, bool trigger) {
  BodyDesc d;
  d.name = "bench box";
  d.position = toGlm(box.centre);
  d.colliders = {boxCollider(box, key, trigger)};
  return d;
}

void BM_PhysicsWorldStep(benchmark::State& state) {
  engine::PhysicsWorld world;
  // Keys run on across the whole scene: ground 1, boxes 2 to 201, zones 202 to 211, chassis 212,
  // cab 213.
  std::uint64_t key = 1;
  world.createBody(staticBody(kGround, key++, false));
  for (const Box& box : staticBoxes()) world.createBody(staticBody(box, key++, false));
  for (const Box& zone : triggerZones()) world.createBody(staticBody(zone, key++, true));
  BodyDesc tractor;
  tractor.name = "tractor";
  tractor.mass = 3000.0f;
  tractor.colliders = {boxCollider(kChassis, key++, false, toGlm(kChassis.centre)),
                       boxCollider(kCab, key++, false, toGlm(kCab.centre))};
  engine::BodyId body = world.createBody(tractor).id;
  engine::Vehicle vehicle(world, body);
  vehicle.setInput(kThrottle, 0, kSteer, false);
  // The vehicle updates before the world steps, the same order as BareScene::step, so both
  // benchmarks time the same work.
  for (int i = 0; i < kWarmUpSteps; ++i) {
    vehicle.update(kStep);
    world.step(kStep);
  }

  std::size_t events = 0;
  for (auto _ : state) {
    vehicle.update(kStep);
    world.step(kStep);
    events += world.events().size();
  }
  state.counters["events/step"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
  // Both benchmarks report a speed under this name; similar values show that the two tractors
  // drive alike and the times can be compared.
  state.counters["speed km/h"] = vehicle.speedKmh();
}
BENCHMARK(BM_PhysicsWorldStep);

// --- the same scene, bare Bullet ------------------------------------------------------------

// Wheel rays that skip the tractor itself and triggers, as any game on bare Bullet needs.
class SolidRaycaster : public btVehicleRaycaster {
 public:
  SolidRaycaster(btCollisionWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}
  // The returned pointer tells btRaycastVehicle that the wheel touches ground; null leaves the
  // wheel in the air. The hit fraction runs from 0 at `from` to 1 at `to`.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Ray ray(from, to, &self_);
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
  struct Ray : btCollisionWorld::ClosestRayResultCallback {
    Ray(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {
      // Makes rays against convex shapes use the GJK cast instead of Bullet's default sub-simplex
      // one.
      m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // Rejects objects before their shapes are tested. A trigger accepted as the closest hit would
    // fail the upcast in castRay, being no rigid body, and the wheel would lose the ground beneath
    // it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return object != self_ && object->hasContactResponse() &&
             ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
  };
  btCollisionWorld& world_;
  const btCollisionObject& self_;
};

// Members are destroyed in reverse order, so the world outlives the vehicle, raycaster, bodies and
// shapes, and its dispatcher, broadphase and solver outlive it in turn. Keep the declaration
// order.
struct BareScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::unique_ptr<btCompoundShape> chassisShape;
  btRigidBody* chassis = nullptr;
  std::unique_ptr<SolidRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  engine::VehicleTuning tuning;

  explicit BareScene(bool forceAabbs) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(forceAabbs);
    addStatic(kGround);
    for (const Box& box : staticBoxes()) addStatic(box);
    for (const Box& zone : triggerZones()) addTrigger(zone);
    addTractor();
  }

  // The world holds only raw pointers, so everything is taken out while still alive; otherwise the
  // world's own destructor would reach freed objects.
  ~BareScene() {
    world.removeAction(vehicle.get());
    for (auto& object : objects) world.removeCollisionObject(object.get());
  }

  // The scene owns the shape. The returned pointer stays valid as `shapes` grows, because only the
  // unique_ptrs move.
  btBoxShape* box(const Box& b) {
    shapes.push_back(std::make_unique<btBoxShape>(b.half));
    return static_cast<btBoxShape*>(shapes.back().get());
  }

  void addStatic(const Box& b) {
    // Zero mass makes the body static, and with no motion state its place comes from the start
    // transform below.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, box(b));
    info.m_startWorldTransform.setOrigin(b.centre);
    auto body = std::make_unique<btRigidBody>(info);
    world.addRigidBody(body.get(), btBroadphaseProxy::StaticFilter,
                       btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::SensorTrigger);
    objects.push_back(std::move(body));
  }

  void addTrigger(const Box& b) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(box(b));
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), b.centre));
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // A pair needs both masks to agree. This mask leaves out StaticFilter, so zones never pair
    // with the crates or ground, but they do pair with the tractor.
    world.addCollisionObject(object.get(), btBroadphaseProxy::SensorTrigger,
                             btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::KinematicFilter);
    // addRigidBody puts static bodies to sleep, but addCollisionObject does not. Left awake, the
    // zones would have their bounds recomputed every step even with forceAabbs off.
    object->forceActivationState(ISLAND_SLEEPING);
    objects.push_back(std::move(object));
  }

  // The tractor as our Vehicle builds it: compound placed about a lowered centre of mass.
  void addTractor() {
    // The body's origin becomes the centre of mass: children shift by -com and the body starts at
    // com, so the boxes keep their places in the world.
    const btVector3 com(0, tuning.centreOfMassHeight, 0);
    chassisShape = std::make_unique<btCompoundShape>(true, 2);
    chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), kChassis.centre - com),
                                box(kChassis));
    chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), kCab.centre - com), box(kCab));
    btVector3 inertia;
    chassisShape->calculateLocalInertia(tuning.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(tuning.mass, nullptr, chassisShape.get(), inertia);
    info.m_startWorldTransform.setOrigin(com);
    info.m_angularDamping = 0.05f;
    auto body = std::make_unique<btRigidBody>(info);
    chassis = body.get();
    chassis->setSleepingThresholds(0.05f, 0.05f);
    world.addRigidBody(chassis);
    objects.push_back(std::move(body));

    raycaster = std::make_unique<SolidRaycaster>(world, *chassis);
    btRaycastVehicle::btVehicleTuning bt;
    // Bullet multiplies the suspension force by the chassis mass, so stiffness and damping are
    // divided by it first.
    bt.m_suspensionStiffness = tuning.suspensionStiffness / tuning.mass;
    bt.m_suspensionCompression = tuning.suspensionCompressionDamping / tuning.mass;
    bt.m_suspensionDamping = tuning.suspensionReboundDamping / tuning.mass;
    bt.m_maxSuspensionTravelCm = tuning.suspensionTravel * 100.0f;
    bt.m_frictionSlip = tuning.tyreGrip;
    bt.m_maxSuspensionForce = tuning.maxSuspensionForce;
    vehicle = std::make_unique<btRaycastVehicle>(bt, chassis, raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    // How far each spring is compressed at rest under a quarter of the weight. For example, 3000
    // kg on springs of 75000 N/m gives 7357.5 / 75000, about 0.098 m. Taking it off the mount
    // height starts the wheels just touching y = 0, near equilibrium.
    const float sag = tuning.mass * 9.81f / 4.0f / tuning.suspensionStiffness;
    for (int i = 0; i < 4; ++i) {
      const bool front = i < 2;
      const float radius = front ? tuning.frontWheelRadius : tuning.rearWheelRadius;
      // Wheels 0 and 1 are the front pair, 2 and 3 the rear; even ones sit at +x. drive() relies
      // on this numbering.
      const btVector3 mount((i % 2 == 0 ? 0.5f : -0.5f) * tuning.trackWidth,
                            radius + tuning.suspensionRestLength - sag - tuning.centreOfMassHeight,
                            (front ? 0.5f : -0.5f) * tuning.wheelbase);
      btWheelInfo& wheel = vehicle->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                             tuning.suspensionRestLength, radius, bt, front);
      // btVehicleTuning has no roll influence, so it is set on the wheel itself, before the next
      // addWheel can move the array this reference points into.
      wheel.m_rollInfluence = tuning.rollInfluence;
    }
    world.addAction(vehicle.get());
  }

  // The same driving rule as the Vehicle: limited drive force, speed-scaled steering.
  void drive() {
    const float kmh = chassis->getLinearVelocity().dot(vehicle->getForwardVector()) * 3.6f;
    // Drive force fades out over the last limiterBandKmh below top speed: with a top of 40 and a
    // band of 5, 38 km/h leaves 0.4 of it and 40 none.
    const float limit = std::clamp((tuning.topSpeedKmh - kmh) / tuning.limiterBandKmh, 0.0f, 1.0f);
    const float fast = std::clamp(std::fabs(kmh) / tuning.topSpeedKmh, 0.0f, 1.0f);
    // Steering scales from full at rest to steerAtTopSpeed at top speed; with 0.5 there, half
    // speed gives 0.75. The last factor turns degrees into radians.
    const float steer =
        -kSteer * (1.0f + (tuning.steerAtTopSpeed - 1.0f) * fast) * tuning.maxSteerAngleDeg * 0.0174533f;
    for (int i = 0; i < 4; ++i) {
      // Only the rear wheels drive, each taking half the engine force.
      vehicle->applyEngineForce(i < 2 ? 0.0f : kThrottle * tuning.engineForce * limit * 0.5f, i);
      vehicle->setBrake(0.0f, i);
    }
    vehicle->setSteeringValue(steer, 0);
    vehicle->setSteeringValue(steer, 1);
    // Setting wheel forces does not wake a sleeping body, so the chassis is woken explicitly.
    chassis->activate(true);
  }

  void step() {
    drive();
    // Zero substeps makes Bullet advance by exactly one step of the given length, with no
    // accumulated time or interpolation.
    world.stepSimulation(kStep, 0, kStep);
  }
};

void BM_BareBulletStep(benchmark::State& state) {
  BareScene scene(state.range(0) != 0);
  for (int i = 0; i < kWarmUpSteps; ++i) scene.step();
  for (auto _ : state) scene.step();
  state.counters["speed km/h"] = scene.chassis->getLinearVelocity().length() * 3.6f;
}
// Arg 0: our world's settings (sleeping and static bounds left alone); 1: Bullet's default.
BENCHMARK(BM_BareBulletStep)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
