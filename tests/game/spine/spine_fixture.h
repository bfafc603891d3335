#pragma once
// A run of the game for the level spine's tests: its own runtime, an
// in-memory store, an analytics service, and the small content folder beside
// these tests (empty screens, loading scenes and three skies). The random
// draws the game makes are handed out from queues the test fills.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/render/scene_render.h"
#include "engine/sdk/analytics/analytics_sdk.h"
#include "engine/store/store.h"
#include "engine/ui/widgets.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/analytics/analytics_events_handler.h"
#include "game/gameplay/driving_controls.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/timer.h"
#include "game/register_types.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"

namespace spine_test {

constexpr float kFrame = 1.f / 64.f;  // real seconds per frame; exact in binary, so waits end on whole frames

struct Spine : ::testing::Test {
  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_TEST_DIR "/game/spine/content", registry};
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::AnalyticsSdk sdk;
  engine::Context context;
  std::unique_ptr<engine::PhysicsSystem> physics;  // made by usePhysics(); outlives the runtime
  engine::Runtime rt{context};
  engine::LogCapture logs;
  std::deque<int> draws;  // what the controller's random integers return, in turn (then 0)

  Spine() {
    engine::LogOutput::setEcho(false);
    context.setStore(store.get());
    context.setContent(&library);
    context.setRegistry(&registry);
    context.setAnalytics(&sdk);
    context.onClose(&game::forgetSingletons);
    rt.setContentProvider(&library);
    context.random().setIntPicker([this](int n) {
      int v = 0;
      if (!draws.empty()) v = draws.front(), draws.pop_front();
      EXPECT_LT(v, n) << "a draw outside [0, " << n << ")";
      return v;
    });
    engine::VehicleSettings& vs = engine::VehicleSettings::of(context);
    vs.inputMode = engine::VehicleInputMode::Keyboard;
    vs.steerByWheel = vs.steerByAccelerometer = false;
    engine::RenderSettings::setSkybox(context, {"Sky Scene"});
    engine::RenderSettings::setAmbientLight(context, kSceneAmbient);
  }
  ~Spine() override { engine::LogOutput::setEcho(true); }

  static inline const glm::vec4 kSceneAmbient{0.3f, 0.3f, 0.3f, 1.f};

  void usePhysics() {
    physics = std::make_unique<engine::PhysicsSystem>();
    rt.addSystem(physics.get());
  }
  // A live object, left active or not.
  engine::SceneObject& make(std::string name, engine::SceneObject* parent = nullptr, bool active = true) {
    engine::SceneObject& o = rt.createObject(std::move(name), parent);
    o.setActive(active);
    return o;
  }
  // Frames of kFrame real seconds covering `seconds`.
  void run(double seconds) {
    for (long n = std::lround(seconds / kFrame); n > 0; --n) rt.tick(kFrame);
  }
  // Runs until `done` holds or `seconds` of real time have passed; the real seconds it took.
  template <class F>
  double runUntil(F done, double seconds) {
    const double from = rt.clock().realTime();
    for (long n = std::lround(seconds / kFrame); n > 0 && !done(); --n) rt.tick(kFrame);
    return rt.clock().realTime() - from;
  }
  int countEvents(std::string_view name) const {
    int n = 0;
    for (const engine::AnalyticsEvent& e : sdk.events()) n += e.name == name;
    return n;
  }
  engine::Store& prefs() { return *store; }
};

// A gameplay scene built in code the way the designers lay it out: a HUD with
// the countdown, the dialogs, the driving camera, a sun, two tractors that
// carry their chain, towable loads and snow, two environments and three levels.
struct Gameplay : Spine {
  engine::SceneObject& hud = make("HUD");
  engine::Text& timerText = make("TimerText", &hud).addComponent<engine::Text>();
  Timer& timer = make("Timer").addComponent<Timer>();
  engine::DirectionalLight& sun = make("Sun").addComponent<engine::DirectionalLight>();
  engine::SceneObject& vehicleCamera = make("VehicleCamera");
  engine::SceneObject& completeDialog = make("LevelCompleteDialog", nullptr, false);
  engine::SceneObject& failedDialog = make("LevelFailedDialog", nullptr, false);
  engine::SceneObject& objectiveScreen = make("ObjectiveScreen", nullptr, false);
  engine::Text& objectiveText = make("ObjectiveText", &objectiveScreen).addComponent<engine::Text>();
  std::vector<engine::SceneObject*> tractors = {&tractor("Tractor_A"), &tractor("Tractor_B")};
  std::vector<engine::SceneObject*> environments = {&make("Farm"), &make("SnowyHills")};
  std::vector<engine::SceneObject*> levels = {&make("Level0"), &make("Level1"), &make("Level2")};
  std::vector<engine::SceneObject*> starts = {&make("Start0"), &make("Start1"), &make("Start2")};
  engine::SceneObject& freeLayout = make("FreeMode", nullptr, false);
  engine::SceneObject& freeStart = make("FreeStart");
  GameController& gc = make("GameController").addComponent<GameController>();

  static inline const glm::vec4 kDawnLight{1.f, 0.8f, 0.6f, 1.f};
  static inline const glm::vec4 kDawnAmbient{0.7f, 0.6f, 0.5f, 1.f};
  static inline const glm::vec4 kDuskLight{0.2f, 0.2f, 0.5f, 1.f};
  static inline const glm::vec4 kDuskAmbient{0.1f, 0.1f, 0.2f, 1.f};
  static inline const glm::vec4 kSceneSun{0.9f, 0.9f, 0.9f, 1.f};

  Gameplay() {
    sun.color = kSceneSun;
    timer.TimerText = &timerText;
    gc.vehicleCamera = &vehicleCamera;
    gc.gameCompleteDialog = &completeDialog;
    gc.gameFailedDialog = &failedDialog;
    gc.objectiveScreen = &objectiveScreen;
    gc.objectiveText = &objectiveText;
    gc.directionalLight = &sun;
    gc.vehicleArray = {{Vehicle_Type::Tractor_2, tractors[0]}, {Vehicle_Type::Tractor_3, tractors[1]}};
    gc.environmentSelections = {{Season::Summer, environments[0], {dawn(), dusk()}},
                                {Season::Winter, environments[1], {dawn(), dusk()}}};
    for (int i = 0; i < 3; ++i) {
      starts[i]->transform().setPosition({10.f * i, 0.5f, -4.f});
      starts[i]->transform().setEulerAngles({0.f, 30.f * (i + 1), 0.f});
      LevelInfo level;
      level.vehiclePosition = starts[i];
      level.parentLevelObject = levels[i];
      level.levelTime = 60.f;
      level.objectiveInfo.objectiveText = "Bring the hay home " + std::to_string(i);
      gc.levelInfo.push_back(level);
    }
    freeStart.transform().setPosition({-20.f, 1.f, 7.f});
    gc.freeMode = {&freeStart, &freeLayout, {}, {}};
  }

  static DayNightSetting dawn() { return {Mode::Day_Mode, {"Sky Dawn"}, kDawnLight, kDawnAmbient}; }
  static DayNightSetting dusk() { return {Mode::Night_Mode, {"Sky Dusk"}, kDuskLight, kDuskAmbient}; }

  // A tractor with, below it, its snow (off), its chain (off), two towable cars (off) and sign boards (on).
  engine::SceneObject& tractor(const std::string& name) {
    engine::SceneObject& t = make(name);
    make("Snow", &t, false).addComponent<WeatherTypeDefiner>().weather_Type = Weather_Type::Snow_Falling;
    marker(t, "Chain", Object_Type::Chain, false);
    marker(t, "Car_2", Object_Type::Car_2, false);
    marker(t, "Car_3", Object_Type::Car_3, false);
    marker(t, "SignBoards", Object_Type::Sign_Boards, true);
    return t;
  }
  engine::SceneObject& marker(engine::SceneObject& parent, std::string name, Object_Type type, bool active) {
    engine::SceneObject& o = make(std::move(name), &parent, active);
    o.addComponent<ObjectDefiner>().object_Type = type;
    return o;
  }
  // Stores the player's choices and runs the scene's first frame.
  void start(int level = 0, int vehicle = 0, bool freeMode = false) {
    prefs().setInt(PrefsConstants::SELECTED_LEVEL, level);
    prefs().setInt(PrefsConstants::SELECTED_VEHICLE, vehicle);
    prefs().setInt(PrefsConstants::FREE_MODE, freeMode ? 1 : 0);
    rt.tick(kFrame);
  }
  bool on(const std::string& tractorName, const std::string& part) {
    return rt.findByPath(tractorName + "/" + part)->activeSelf();
  }
};

inline bool sameRotation(const glm::quat& a, const glm::quat& b, float tolerance = 1e-4f) {
  return std::fabs(std::fabs(glm::dot(a, b)) - 1.f) < tolerance;
}

}  // namespace spine_test
