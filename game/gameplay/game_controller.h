#pragma once
// The owner of a level in the gameplay scene. At start it reads the player's
// choices from the stored keys, draws an environment and a day or night
// lighting preset, switches on the chosen tractor and level (or the free-mode
// layout), places the tractor, starts the countdown and may show the
// objective with the game held. The level's content reports the outcome
// through LevelCompleted / levelFailed; a win unlocks the next level and pays
// the reward, and both outcomes move on after a wait in real time.

#include <functional>
#include <string>
#include <vector>

#include "engine/render/scene_render.h"
#include "engine/ui/widgets.h"
#include "game/gameplay/level_records.h"

class GameController : public engine::Behaviour {
 public:
  static inline engine::Ref<GameController> Instance;
  /// Outcome of the last finished level; lives for the whole run.
  static inline LevelCompleteStatus levelCompleteStatus = LevelCompleteStatus::Successful;
  /// The last loss came from the countdown running out (not from a fence or another contact).
  static inline bool lostToTime = false;

  int currentLevelNo = 0;
  std::vector<LevelInfo> levelInfo;
  FreeModeInfo freeMode;
  std::vector<VehiclesWithTypes> vehicleArray;
  ObjectRef currentVehicle;
  float gameCompleteSceneTime = 2.f;  // real seconds between a win and the scene move
  ObjectRef gameCompleteDialog;
  float gameFailedSceneTime = 2.f;  // real seconds between a loss and the scene move
  ObjectRef gameFailedDialog;
  bool showObjectiveScreen = false;
  engine::Ref<engine::Text> objectiveText;
  ObjectRef objectiveScreen;
  ObjectRef vehicleCamera;
  int coinsReward = 1000;
  engine::Ref<engine::DirectionalLight> directionalLight;
  std::vector<EnvironmentSelection> environmentSelections;
  int currentEnvironment = 0;
  // While towing the driving camera stands farther back and higher, so that it looks over the
  // load at the tractor instead of sitting behind the load, m. Defaults 14 and 6.
  float towCameraDistance = 14.f;
  float towCameraHeight = 6.f;

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

  void LevelCompleted();
  void TimedLevelComplete(float time);
  void levelFailed();
  /// The countdown ran out: the level is lost, and the result screen says it was the time.
  void timeRanOut();
  void TimedLevelFailed(float time);
  void objectiveOkClickListener();
  void resetCar();
  /// The tractor entry at the stored "SelectedVehicle" (read on every call; out of range, clamped to the
  /// nearest entry and stored back), or null when the scene lists no tractor.
  const VehiclesWithTypes* getCurrentVehicleWithType() const;
  /// The level at the stored "SelectedLevel" (read on every call; out of range, clamped to the nearest
  /// level and stored back), or null when the scene lists no level.
  const LevelInfo* getCurrentLevelInfo() const;
  void setUpTowProcedure();
  void initLevel();
  void initFreeMode();

  /// The source of uniform random integers in [0, n) (tests make it predictable).
  /// True when running inside a level editor: the driving input is then the keyboard.
  static bool runningInEditor() { return false; }

  static void describe(engine::FieldTable<GameController>& t);

 private:
  void recordStars();
  void initVehicles();
  void setEnvironment();
  int storedVehicle() const;
  int storedLevel() const;
  engine::Routine showNextScreen(std::string nextSceneName, float delayTime);
  static void place(engine::SceneObject& what, engine::SceneObject& marker);
  int drawRandom(int n) const;
  engine::Store& store() const;
  bool outcomeAccepted(const char* what);

  bool levelOver_ = false;               // an outcome was accepted; later ones are ignored
  bool failingByTime_ = false;           // levelFailed is running for timeRanOut
  engine::Holds::Id objectiveHold_ = 0;  // the objective card holds the level until OK
};

/// Registers the controller, its records' owners and the marker components.
