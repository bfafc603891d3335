// How each tractor of the real content drives: its tuning, mass and body read from the gameplay
// scene and its price from the garage, then driven on flat ground on real physics, fixed 0.02 s
// steps. Measures the figures a player feels (0-25 km/h, stopping distance from top speed, turning
// circle at walking pace), holds the free tractor to a sharp brake and a tight turn, and holds each
// dearer tractor to being better than the one before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/load_context.h"
#include "engine/content/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/vehicle.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/register_types.h"

namespace {

using Json = nlohmann::json;
constexpr float kStep = 0.02f;

Json readJson(const std::string& name) {
  std::ifstream in(std::string(TRACTOR_CONTENT_DIR) + "/scenes/" + name + ".json");
  return Json::parse(in, nullptr, false);
}

// The object at `path` ("Tractors/Tractor_1") among `objects`, or null.
const Json* findObject(const Json& objects, const std::string& path) {
  const std::size_t slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (const Json& o : objects)
    if (o.value("name", "") == head) {
      if (slash == std::string::npos) return &o;
      return o.contains("children") ? findObject(o["children"], path.substr(slash + 1)) : nullptr;
    }
  return nullptr;
}

const Json& components(const Json& object) {
  static const Json kNone = Json::array();
  const auto it = object.find("components");
  return it != object.end() && it->is_array() ? *it : kNone;
}

const Json* component(const Json& object, const std::string& type) {
  for (const Json& c : components(object))
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

glm::vec3 vec3(const Json& j, glm::vec3 fallback) {
  return j.is_array() && j.size() == 3 ? glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>())
                                       : fallback;
}

// One tractor as the player gets it: what the gameplay scene drives and what the garage charges.
struct Tractor {
  std::string name;
  int price = 0;
  engine::VehicleTuning tuning;
  std::vector<engine::ColliderDesc> body;
};

std::vector<Tractor> contentTractors() {
  const Json gameplay = readJson("GamePlay");
  const Json garage = readJson("Garage");
  const Json* manager = findObject(garage["objects"], "Garage Manager");
  const Json* cars = manager ? component(*manager, "GarageManager") : nullptr;
  if (!cars) return {};
  const engine::Registry registry = game::allTypes();
  std::vector<Tractor> out;
  for (const Json& car : (*cars)["carsArray"]) {
    Tractor t;
    // The garage's "Stage/Tractor_2" is the gameplay scene's "Tractors/Tractor_2".
    const std::string model = car.value("carModel", "");
    t.name = model.substr(model.find('/') + 1);
    t.price = car.value("price", 0);
    const Json* object = findObject(gameplay["objects"], "Tractors/" + t.name);
    if (!object) return {};
    std::vector<engine::ContentError> errors;
    engine::LoadContext load("GamePlay.json", &errors, registry);
    engine::VehicleTuningRecord record;
    if (const Json* controller = component(*object, "VehicleController"))
      engine::Codec<engine::VehicleTuningRecord>::read((*controller)["tuning"], record, load);
    if (!errors.empty()) return {};
    t.tuning = record;
    if (const Json* rb = component(*object, "RigidBody")) t.tuning.mass = rb->value("mass", t.tuning.mass);
    for (const Json& c : components(*object)) {
      if (c.value("type", "") != "BoxCollider") continue;
      engine::ColliderDesc box;
      box.shape = engine::ShapeType::Box;
      box.halfExtents = vec3(c.value("size", Json()), glm::vec3(1.0f)) * 0.5f;
      box.localPosition = vec3(c.value("center", Json()), glm::vec3(0.0f));
      box.userKey = 100 + t.body.size();
      t.body.push_back(box);
    }
    out.push_back(t);
  }
  return out;
}

// What the player feels of one tractor.
struct Feel {
  float toTwentyFive = 0.0f;   // s from rest at full throttle
  float topSpeed = 0.0f;       // km/h after 15 s of full throttle
  float stopDistance = 0.0f;   // m from top speed at full brake
  float stopTime = 0.0f;       // s from top speed at full brake
  float stopFrom30 = 0.0f;     // m from 30 km/h at full brake
  float turningCircle = 0.0f;  // m across, full lock at 10 km/h
};

class TestDrive {
 public:
  explicit TestDrive(const Tractor& t) {
    engine::BodyDesc ground;
    ground.name = "ground";
    ground.position = {0.0f, -0.5f, 0.0f};
    engine::ColliderDesc slab;
    slab.shape = engine::ShapeType::Box;
    slab.halfExtents = {1000.0f, 0.5f, 1000.0f};
    slab.userKey = 1;
    ground.colliders = {slab};
    world_.createBody(ground);
    engine::BodyDesc body;
    body.name = t.name;
    body.position = {0.0f, 0.05f, 0.0f};
    body.mass = t.tuning.mass;
    body.colliders = t.body;
    body_ = world_.createBody(body).id;
    vehicle_ = std::make_unique<engine::Vehicle>(world_, body_, t.tuning);
    run(2.0f, [] { return false; });  // settle onto the springs
  }

  bool ok() const { return vehicle_->ok(); }
  const std::string& error() const { return vehicle_->error(); }

  Feel measure() {
    Feel f;
    f.toTwentyFive = timed(30.0f, 1, 0, 0, [&] { return vehicle_->speedKmh() >= 25.0f; });
    run(15.0f, [] { return false; });
    f.topSpeed = vehicle_->speedKmh();
    const glm::vec3 from = where();
    f.stopTime = timed(10.0f, 0, 1, 0, [&] { return std::fabs(vehicle_->speedKmh()) < 0.5f; });
    f.stopDistance = glm::length(where() - from);
    timed(30.0f, 1, 0, 0, [&] { return vehicle_->speedKmh() >= 30.0f; });
    const glm::vec3 at30 = where();
    timed(10.0f, 0, 1, 0, [&] { return std::fabs(vehicle_->speedKmh()) < 0.5f; });
    f.stopFrom30 = glm::length(where() - at30);
    f.turningCircle = circleAt(10.0f);
    return f;
  }

 private:
  template <typename Done>
  bool run(float seconds, Done done) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      vehicle_->update(kStep);
      world_.step(kStep);
      if (done()) return true;
    }
    return false;
  }
  // Seconds until `done` with the inputs held; the whole limit when it never is.
  template <typename Done>
  float timed(float limit, float throttle, float brake, float steer, Done done) {
    vehicle_->setInput(throttle, brake, steer, false);
    int steps = 0;
    run(limit, [&] { return ++steps, done(); });
    return static_cast<float>(steps) * kStep;
  }
  glm::vec3 where() const {
    glm::vec3 p = world_.getTransform(body_).position;
    p.y = 0.0f;
    return p;
  }
  // Holds `kmh` on full lock and measures the path's width once the turn has settled.
  float circleAt(float kmh) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    int step = 0;
    auto hold = [&] {
      vehicle_->setInput(std::clamp((kmh - vehicle_->speedKmh()) * 0.3f, 0.0f, 1.0f), 0.0f, 1.0f, false);
      if (++step > 300) {
        lo = glm::min(lo, where());
        hi = glm::max(hi, where());
      }
      return false;
    };
    vehicle_->setInput(0.0f, 0.0f, 1.0f, false);
    run(6.0f + 14.0f, hold);
    return 0.5f * ((hi.x - lo.x) + (hi.z - lo.z));
  }

  engine::PhysicsWorld world_;
  engine::BodyId body_;
  std::unique_ptr<engine::Vehicle> vehicle_;
};

class TractorFeel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tractors_ = contentTractors();
    for (const Tractor& t : tractors_) {
      TestDrive drive(t);
      ASSERT_TRUE(drive.ok()) << t.name << ": " << drive.error();
      feel_.push_back(drive.measure());
      const Feel& f = feel_.back();
      std::printf(
          "%-10s %5d coins  0-25 km/h %.2f s  top %.1f km/h  stop %.2f m in %.2f s (from 30 km/h %.2f m)  "
          "circle %.1f m\n",
          t.name.c_str(), t.price, f.toTwentyFive, f.topSpeed, f.stopDistance, f.stopTime, f.stopFrom30,
          f.turningCircle);
    }
  }
  static inline std::vector<Tractor> tractors_;
  static inline std::vector<Feel> feel_;
};

TEST_F(TractorFeel, EveryTractorOfTheGarageDrivesAndTheFreeOneIsSharp) {
  ASSERT_GE(tractors_.size(), 2u) << "the garage and the gameplay scene should list the same tractors";
  ASSERT_EQ(feel_.size(), tractors_.size());
  for (std::size_t i = 0; i < tractors_.size(); ++i) {
    SCOPED_TRACE(tractors_[i].name);
    const Feel& f = feel_[i];
    // Its limiter holds the speed its tuning names.
    EXPECT_NEAR(f.topSpeed, tractors_[i].tuning.topSpeedKmh, 2.5f);
    EXPECT_LT(f.toTwentyFive, 6.0f);
    // A sharp brake: from top speed to a stop at more than 1.15 g on average, under a second.
    EXPECT_GT(f.topSpeed / 3.6f / f.stopTime, 1.15f * 9.81f) << "stops in " << f.stopTime << " s";
    EXPECT_LT(f.stopTime, 1.0f);
  }
  // The free tractor turns round in a farm lane: under 8.5 m across.
  EXPECT_EQ(tractors_.front().price, 0);
  EXPECT_LT(feel_.front().turningCircle, 8.5f);
}

TEST_F(TractorFeel, EachDearerTractorIsBetterAtEverything) {
  ASSERT_EQ(feel_.size(), tractors_.size());
  for (std::size_t i = 1; i < tractors_.size(); ++i) {
    SCOPED_TRACE(tractors_[i - 1].name + " then " + tractors_[i].name);
    const Feel& cheap = feel_[i - 1];
    const Feel& dear = feel_[i];
    ASSERT_GT(tractors_[i].price, tractors_[i - 1].price) << "the garage lists the tractors cheapest first";
    EXPECT_LT(dear.toTwentyFive, cheap.toTwentyFive);
    EXPECT_GT(dear.topSpeed, cheap.topSpeed + 0.5f);
    EXPECT_LT(dear.stopFrom30, cheap.stopFrom30);
    EXPECT_LT(dear.turningCircle, cheap.turningCircle);
  }
}

}  // namespace
