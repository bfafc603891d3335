// The tractor's sounds on real physics: the engine loops crossfade up as it speeds up, the chain
// rattles only while a chain is on and the tractor moves, and a bump into a wall knocks once and
// jolts the driving camera.

#include "game/gameplay/tractor_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/audio/audio_source_component.h"
#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/vehicle/vehicle_camera.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/register_types.h"

namespace {

// Seconds of game time per tick, the same length for every tick so that physics gives repeatable
// figures.
constexpr float kStep = 0.02f;

// One engine state and the loop that must be loudest in it. The speed is a signed share of top
// speed, negative in reverse, and loudestLayer is an index from 0 to 3 into the weights.
struct LayerCase {
  const char* name;
  float speedFraction;
  float throttle;
  int loudestLayer;
};
// GoogleTest finds this by the argument's type and prints the case name in failure messages
// instead of raw bytes.
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class EngineLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(EngineLayers, TheLoudestLoopFollowsTheEngineSpeedAndTheSharesAddUpToOne) {
  const LayerCase c = GetParam();
  // Both calls are static, so no scene or physics is needed: speed and throttle fold into one
  // engine speed, which is then split over the four loops.
  const std::array<float, 4> w =
      TractorSounds::layerWeights(TractorSounds::engineSpeed(c.speedFraction, c.throttle));
  EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.f), 1.f, 1e-5f);
  // max_element returns the first of equal weights, so a tie counts for the lower layer.
  EXPECT_EQ(std::max_element(w.begin(), w.end()) - w.begin(), c.loudestLayer);
}

// Full throttle at a standstill must already leave the idle loop, and reversing at -0.9 must reach
// the top loop, so the sign of speed and throttle may not lower the engine speed. The names become
// part of the test names, so they keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Speeds, EngineLayers,
                         ::testing::Values(LayerCase{"idle", 0.f, 0.f, 0},
                                           LayerCase{"revving_standing", 0.f, 1.f, 1},
                                           LayerCase{"half_speed", 0.5f, 0.6f, 2},
                                           LayerCase{"top_speed_full_throttle", 1.f, 1.f, 3},
                                           LayerCase{"reversing_fast", -0.9f, -1.f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ground's top lies at y = 0. The wall spans z = -44.5 to -45.5, and the tractor's box reaches
// 2.0 ahead of its origin (-0.3 - 1.7), so driving towards negative z it touches the wall with its
// origin near z = -42.5. The chain starts inactive, and a test switches it on.
constexpr const char* kYard = R"({"objects": [
  {"name": "Ground", "transform": {"position": [0, -0.5, 0]}, "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
  {"name": "Wall", "transform": {"position": [0, 0, -45]}, "components": [
    {"type": "BoxCollider", "center": [0, 1.5, 0], "size": [20, 3, 1]}]},
  {"name": "Tractor", "tag": "Player", "transform": {"position": [0, 0.05, 0]}, "components": [
    {"type": "RigidBody", "mass": 3000},
    {"type": "BoxCollider", "center": [0, 1.1, -0.3], "size": [1.6, 1.2, 3.4]},
    {"type": "VehicleController"}, {"type": "TractorSounds"}],
   "children": [{"name": "Chain", "active": false, "components": [{"type": "ObjectDefiner", "object_Type": "Chain"}]}]},
  {"name": "Driving Camera", "components": [{"type": "VehicleCamera", "target": "Tractor", "distance": 9, "height": 4}]}]})";

// Members are built in the order declared: the library takes the registry and the runtime takes
// the context, so those two come first. The raw pointers are looked up once the built roots have
// been handed to the runtime.
struct Yard : ::testing::Test {
  Yard() {
    engine::LogOutput::setEcho(false);
    ctx.setContent(&library);
    ctx.setRegistry(&registry);
    ctx.setPhysics(&physics);
    rt.addSystem(&physics);
    std::vector<engine::ContentError> errors;
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    library.buildSceneFromText(&rt, "scenes/Yard.json", kYard, roots, errors);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front().format();
    rt.adopt(roots);
    tractor = rt.findByPath("Tractor");
    driver = tractor->getComponent<engine::VehicleController>();
    sounds = tractor->getComponent<TractorSounds>();
  }
  ~Yard() override { engine::LogOutput::setEcho(true); }

  void run(float seconds) {
    // Adding 0.5 rounds to the nearest whole tick, so 0.1 s gives 5 ticks even if the division
    // lands just below 5.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) rt.tick(kStep);
  }
  int loudestLayer() const {
    // Only a strictly louder layer takes over, so four silent loops also give 0. A test that
    // expects idling must check the loudness as well.
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (sounds->layerVolume(i) > sounds->layerVolume(best)) best = i;
    return best;
  }
  float loudness() const {
    float sum = 0.f;
    for (int i = 0; i < 4; ++i) sum += sounds->layerVolume(i);
    return sum;
  }

  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  engine::PhysicsSystem physics;
  engine::Context ctx;
  engine::Runtime rt{ctx};
  engine::SceneObject* tractor = nullptr;
  engine::VehicleController* driver = nullptr;
  TractorSounds* sounds = nullptr;
};

TEST_F(Yard, TheEngineAndTheChainFollowTheEngineVolumeAndTheKnockTheEffects) {
  run(0.1f);
  int vehicles = 0, effects = 0;
  for (engine::AudioSourceComponent* s :
       tractor->getComponentsInChildren<engine::AudioSourceComponent>(true)) {
    // The clip name is what tells the knock's source from the engine loops and the chain.
    const bool knock = s->clip.name == sounds->impactClip.name;
    // The group a source plays in from its next play on; the engine loops play already.
    EXPECT_EQ(s->group, knock ? engine::SoundGroup::Effects : engine::SoundGroup::Vehicles) << s->clip.name;
    if (s->isPlaying()) {
      EXPECT_EQ(s->playingGroup(), s->group) << s->clip.name;
    }
    (knock ? effects : vehicles) += 1;
  }
  EXPECT_EQ(vehicles, 5) << "four engine loops and the chain";
  EXPECT_EQ(effects, 1);
}

TEST_F(Yard, TheEngineRisesWithSpeedAndIsLouderUnderThrottle) {
  run(1.f);
  ASSERT_TRUE(sounds && driver);
  EXPECT_EQ(loudestLayer(), 0) << "standing still it idles";
  const float idle = loudness();
  EXPECT_GT(idle, 0.f);
  driver->setDriverInput(1.f, 0.f, 0.f);
  run(4.f);
  // Stops here if the tractor did not get going, so that a driving problem is not reported as a
  // sound problem.
  ASSERT_GT(driver->speedKmh(), 25.f);
  EXPECT_GT(sounds->currentEngineSpeed(), 0.6f);
  EXPECT_GE(loudestLayer(), 2);
  EXPECT_GT(loudness(), idle * 1.3f);
  EXPECT_LE(loudness(), sounds->engineVolume + 1e-4f) << "the crossfade never adds up past the engine volume";
}

TEST_F(Yard, TheChainRattlesOnlyWhileItIsOnAndTheTractorMoves) {
  // The tractor is already moving while the chain is off, so the silence below can come only from
  // the chain being inactive.
  driver->setDriverInput(0.6f, 0.f, 0.f);
  run(2.f);
  EXPECT_EQ(sounds->chainLoudness(), 0.f) << "no chain on";
  rt.findByPath("Tractor/Chain")->setActive(true);
  run(0.1f);
  EXPECT_GT(sounds->chainLoudness(), 0.f);
  // The chain stays on while the tractor brakes to a stop, so this silence comes from standing
  // still. The loudness has to reach exactly zero, not merely fade towards it.
  driver->setDriverInput(0.f, 1.f, 0.f);
  run(3.f);
  EXPECT_EQ(sounds->chainLoudness(), 0.f) << "standing still the chain hangs quiet";
}

TEST_F(Yard, DrivingIntoAWallKnocksOnceNotOnEveryStepOfTheScrape) {
  // The throttle stays down for all 10 s, so the tractor goes on pushing after it arrives. A few
  // rebounds may count, but a knock per step would run into the hundreds.
  driver->setDriverInput(1.f, 0.f, 0.f);
  run(10.f);
  EXPECT_LT(tractor->transform().position().z, -40.f) << "it should have reached the wall";
  EXPECT_GT(tractor->transform().position().z, -46.f) << "it went through the wall";
  EXPECT_GE(sounds->impacts(), 1);
  EXPECT_LE(sounds->impacts(), 3) << "pushing against the wall must not drum";
}

TEST_F(Yard, AKnockJoltsTheDrivingCameraAsHardAsItSounds) {
  const auto* camera = rt.findByPath("Driving Camera")->getComponent<engine::VehicleCamera>();
  ASSERT_NE(camera, nullptr);
  driver->setDriverInput(1.f, 0.f, 0.f);
  // No knock, no shake; then the one into the wall, at speed.
  int before = sounds->impacts();
  // Ends on the tick that counts a knock, so the shake is sampled from that very tick on. The time
  // limit keeps a tractor that never arrives from looping forever.
  for (int i = 0; i < static_cast<int>(10.f / kStep) && sounds->impacts() == before; ++i) {
    if (tractor->transform().position().z > -30.f) before = sounds->impacts();
    rt.tick(kStep);
    if (sounds->impacts() == 0) {
      EXPECT_EQ(camera->shaking(), 0.f) << "it shook before any knock";
    }
  }
  ASSERT_GT(sounds->impacts(), before) << "it should have reached the wall";
  float hardest = 0.f;
  for (int i = 0; i < 10; ++i) {
    // Read before the tick, so the shake at the moment of the knock is included. The peak over ten
    // ticks, 0.2 s, is kept because the shake changes from tick to tick.
    hardest = std::max(hardest, camera->shaking());
    rt.tick(kStep);
  }
  // Into the wall at well over 20 km/h: a full knock, and a full jolt with it.
  EXPECT_GT(hardest, 0.6f);
  run(1.f);
  EXPECT_EQ(camera->shaking(), 0.f) << "still shaking a second later";
}

}  // namespace
