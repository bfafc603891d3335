/*
 * Runs a driving scene from setup to outcome. At start it picks a random environment, shows the
 * stored tractor, and sets up either the stored level or free driving, holding time while an
 * objective card is open. Wins and losses, immediate or delayed, pass through one gate that
 * accepts the first outcome only; the accepted one updates the store or the fail state, shows a
 * dialog and loads the next scene after a wait. Tractor and level choices are read from the store
 * through clamping helpers, which the camera's target lookup shares.
 */
#include "game/gameplay/game_controller.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "engine/log/log.h"
#include "engine/physics/components.h"
#include "engine/store/store.h"
#include "engine/vehicle/vehicle_camera.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/analytics/analytics_events_handler.h"
#include "game/gameplay/animator_state_handler.h"
#include "game/gameplay/driving_controls.h"
#include "game/gameplay/level_sequencers.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/tractor_models.h"
#include "game/settings/coin_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_stars.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/stored_choice.h"

using engine::Store;
using Vantrel::GameSettings;

namespace {

// An empty reference is skipped, so scenes may leave optional objects unassigned.
void setActive(const ObjectRef& ref, bool on) {
  if (engine::SceneObject* o = ref.get()) o->setActive(on);
}

// The first marker of type T in `root` and its descendants, inactive ones included.
template <class T>
T* firstIn(engine::SceneObject* root) {
  // Inactive objects must be included, because callers look for markers on objects that they are
  // about to switch on.
  return root ? root->getComponentInChildren<T>(true) : nullptr;
}

void postOutcome(Store& store, GameEvent event) {
  // The stored level counts from 0 and the event reports it from 1, so index 4 is posted as 5. The
  // cap at INT_MAX - 1 keeps the addition from overflowing.
  if (AnalyticsEventsHandler* a = AnalyticsEventsHandler::Instance.get())
    a->PostEvent(event, std::min(store.getInt(PrefsConstants::SELECTED_LEVEL, 0), INT_MAX - 1) + 1,
                 EventParameter::Level);
}

}  // namespace

int GameController::drawRandom(int n) const { return context().random().range(n); }

engine::Store& GameController::store() const { return context().store(); }

void GameController::onCreate() {
  // Set before the provider below is registered, since the provider finds the controller through
  // Instance on every call instead of capturing this one.
  Instance = engine::Ref<GameController>(this);
  // The driving camera follows the tractor at the stored "SelectedVehicle" of whichever controller runs.
  engine::VehicleCamera::setTargetProvider(context(), []() -> engine::SceneObject* {
    GameController* gc = GameController::Instance.get();
    const VehiclesWithTypes* v = gc ? gc->getCurrentVehicleWithType() : nullptr;
    return v ? v->vehicle.get() : nullptr;
  });
  engine::VehicleSettings::of(context()).inputMode =
      runningInEditor() ? engine::VehicleInputMode::Keyboard : engine::VehicleInputMode::Mobile;
}

void GameController::onDestroy() {
  // If another controller has already taken over Instance, the provider now serves that one and
  // must stay registered.
  if (Instance.get() != this) return;
  engine::VehicleCamera::setTargetProvider(context(), nullptr);
}

// The order matters: currentLevelNo and currentVehicle must be set before initLevel or
// initFreeMode, which place the tractor and choose the level from them. The value of
// currentLevelNo set in the scene is replaced here by the stored one.
void GameController::onStart() {
  setEnvironment();
  currentLevelNo = storedLevel();
  initVehicles();
  if (store().getInt(PrefsConstants::FREE_MODE, 0) == 1)
    initFreeMode();
  else
    initLevel();
  if (showObjectiveScreen) {
    setActive(objectiveScreen, true);
    // The level waits while the player reads its objective.
    objectiveHold_ = runtime().holds().take(
        {.what = "objective card", .timeScale = GameSettings::getPausedTimeScale(context())}, this);
  }
}

// Draws one environment and one of two modes, independently of each other. The drawn environment
// is shown and the others are hidden; with an empty list, nothing is drawn and the scene keeps its
// own look.
void GameController::setEnvironment() {
  if (environmentSelections.empty()) return;
  int env = drawRandom(static_cast<int>(environmentSelections.size()));
  currentEnvironment = env;
  for (std::size_t i = 0; i < environmentSelections.size(); ++i)
    setActive(environmentSelections[i].environment, static_cast<int>(i) == env);
  Mode mode = static_cast<Mode>(drawRandom(2));
  const EnvironmentSelection& chosen = environmentSelections[env];
  // Only the first two presets are considered and the first one matching the drawn mode is
  // applied. If neither matches, the light, skybox and ambient colour stay as the scene set them.
  for (std::size_t i = 0; i < chosen.dayNightSettings.size() && i < 2; ++i) {
    const DayNightSetting& preset = chosen.dayNightSettings[i];
    if (preset.Day_Night_Mode != mode) continue;
    if (engine::DirectionalLight* light = directionalLight.get()) light->color = preset.directionalLightColor;
    engine::RenderSettings::setSkybox(context(), preset.skybox);
    engine::RenderSettings::setAmbientLight(context(), preset.ambientLight);
    break;
  }
  engine::Log::info("GameController: environment " + engine::enumName(chosen.season) + ", " +
                    engine::enumName(mode));
  if (chosen.season == Season::Winter) {
    // The tractor is looked up through the store because currentVehicle is not set until
    // initVehicles runs, after this method.
    const VehiclesWithTypes* v = getCurrentVehicleWithType();
    if (WeatherTypeDefiner* w = firstIn<WeatherTypeDefiner>(v ? v->vehicle.get() : nullptr))
      if (w->weather_Type == Weather_Type::Snow_Falling) w->object().setActive(true);
  }
}

void GameController::initVehicles() {
  if (vehicleArray.empty()) return;
  const int selected = storedVehicle();
  // This reference is kept for placing and resetting the tractor, while getCurrentVehicleWithType
  // reads the stored choice again on each call.
  currentVehicle = vehicleArray[selected].vehicle;
  for (std::size_t i = 0; i < vehicleArray.size(); ++i)
    setActive(vehicleArray[i].vehicle, static_cast<int>(i) == selected);
}

void GameController::place(engine::SceneObject& what, engine::SceneObject& marker) {
  what.transform().setPosition(marker.transform().position());
  what.transform().setRotation(marker.transform().rotation());
}

// Hides every level but the current one, then prepares that one. The tractor is placed and the
// countdown started before the level's parent object is switched on, so the level's objects come
// up with both in place.
void GameController::initLevel() {
  for (std::size_t i = 0; i < levelInfo.size(); ++i) {
    LevelInfo& level = levelInfo[i];
    if (static_cast<int>(i) != currentLevelNo) {
      setActive(level.parentLevelObject, false);
      continue;
    }
    if (currentVehicle && level.vehiclePosition) place(*currentVehicle, *level.vehiclePosition);
    if (Timer* timer = Timer::Instance.get())
      timer->StartTimer(level.levelTime);
    else
      engine::Log::error("GameController: no countdown in the scene; the level runs without one");
    setActive(level.parentLevelObject, true);
    if (level.isModelTractors) {
      setUpTowProcedure();
      setActive(vehicleCamera, false);
    }
  }
  // Guards the indexing below. With an empty level list the loop above does nothing and this
  // branch logs the error and returns.
  if (currentLevelNo < 0 || currentLevelNo >= static_cast<int>(levelInfo.size())) {
    engine::Log::error("GameController: stored level " + std::to_string(currentLevelNo) +
                       " is not one of the " + std::to_string(levelInfo.size()) + " levels");
    return;
  }
  LevelInfo& current = levelInfo[currentLevelNo];
  if (!current.objectiveInfo.objectiveText.empty())
    if (engine::Text* text = objectiveText.get()) text->text = current.objectiveInfo.objectiveText;
  // The lists run after the level parents are switched, so they have the last word; an object in
  // both lists ends up disabled.
  for (const ObjectRef& o : current.objectsToEnable) setActive(o, true);
  for (const ObjectRef& o : current.objectsToDisable) setActive(o, false);
}

// Mirrors initLevel for driving without a goal: it starts no countdown and sets no objective text,
// and it hides all level parents, including that of the stored level.
void GameController::initFreeMode() {
  if (currentVehicle && freeMode.vehiclePosition) place(*currentVehicle, *freeMode.vehiclePosition);
  setActive(freeMode.parentLevelObject, true);
  for (const ObjectRef& o : freeMode.objectsToEnable) setActive(o, true);
  for (const ObjectRef& o : freeMode.objectsToDisable) setActive(o, false);
  for (LevelInfo& level : levelInfo) setActive(level.parentLevelObject, false);
}

// Every reader of the stored choices goes through the one clamping rule, so a stored tractor or level
// outside the scene's lists is the same valid choice for all of them.
int GameController::storedVehicle() const {
  return Vantrel::readStoredChoice(store(), PrefsConstants::SELECTED_VEHICLE,
                                   static_cast<int>(vehicleArray.size()), "GameController");
}

int GameController::storedLevel() const {
  return Vantrel::readStoredChoice(store(), PrefsConstants::SELECTED_LEVEL,
                                   static_cast<int>(levelInfo.size()), "GameController");
}

// The pointer refers to an element of vehicleArray, so it must not be kept across a change to that
// list. It is null only when the list is empty.
const VehiclesWithTypes* GameController::getCurrentVehicleWithType() const {
  return vehicleArray.empty() ? nullptr : &vehicleArray[storedVehicle()];
}

const LevelInfo* GameController::getCurrentLevelInfo() const {
  return levelInfo.empty() ? nullptr : &levelInfo[storedLevel()];
}

void GameController::setUpTowProcedure() {
  const VehiclesWithTypes* v = getCurrentVehicleWithType();
  const LevelInfo* level = getCurrentLevelInfo();
  if (!v || !v->vehicle || !level) return;
  // Switches on the chain and the load whose type the level asks for. Other markers are left as
  // they are, not hidden, so loads meant to stay out of sight must start inactive.
  for (ObjectDefiner* d : v->vehicle->getComponentsInChildren<ObjectDefiner>(true))
    if (d->object_Type == Object_Type::Chain || d->object_Type == level->object_Type)
      d->object().setActive(true);
  if (engine::VehicleCamera* cam =
          vehicleCamera ? vehicleCamera->getComponent<engine::VehicleCamera>() : nullptr) {
    // Over whatever framing the scene or the player set: the load stays below the line of sight.
    cam->followLoad(towCameraDistance, towCameraHeight);
  }
}

// Closing the card fires the level's own event first, while the hold is still in place, and only
// then lets time run again. In a scene without levels the event is skipped but the hold is still
// released.
void GameController::objectiveOkClickListener() {
  setActive(objectiveScreen, false);
  if (currentLevelNo >= 0 && currentLevelNo < static_cast<int>(levelInfo.size()))
    levelInfo[currentLevelNo].objectiveInfo.objectiveOkEvent.fire();
  runtime().holds().release(objectiveHold_);
  objectiveHold_ = 0;
  runtime().clock().setTimeScale(GameSettings::getResumedTimeScale(context()));
}

// A level ends once: a countdown that runs out during the wait after a win, or a second
// zone filling, must not turn the outcome around or pay twice.
bool GameController::outcomeAccepted(const char* what) {
  if (!levelOver_) {
    levelOver_ = true;
    return true;
  }
  engine::Log::info(std::string("GameController: the level is already over; ") + what + " ignored");
  return false;
}

// Everything after the gate happens once per level, so the reward cannot be paid twice. Both the
// dialog and the scene change follow from here; callers need only report the win.
void GameController::LevelCompleted() {
  if (!outcomeAccepted("LevelCompleted")) return;
  // The next level, its coins and the way to the result screen reach the file in one commit.
  engine::Store::Batch win(store());
  // A stored count below zero (edited by hand) counts as none unlocked, so the first win still unlocks.
  int unlocked = std::max(0, store().getInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 0));
  // Only a win on the newest unlocked level opens another; replaying an earlier one leaves the
  // count alone. With a count of 3, winning index 3 stores 4, while winning index 1 changes
  // nothing. The count never moves past the stored total, so at 9 of 9 it stays 9.
  if (unlocked == currentLevelNo) {
    int total = store().getInt(PrefsConstants::TOTAL_LEVELS, 9);
    store().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, unlocked + 1 <= total ? unlocked + 1 : unlocked);
  }
  recordStars();
  // The sum stops at the largest balance instead of wrapping into debt.
  store().setInt(
      PrefsConstants::TOTAL_COINS,
      Vantrel::CoinManager::saturatingAdd(store().getInt(PrefsConstants::TOTAL_COINS, 0), coinsReward));
  levelCompleteStatus = LevelCompleteStatus::Successful;
  setActive(gameCompleteDialog, true);
  // A win goes through the loading scene, which is the one started below; this entry names the
  // result scene that is to follow it. A loss goes to the result scene directly.
  store().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME,
                    PrefsConstants::GAME_COMPLETE_SCENE_NAME(context()));
  startRoutine(showNextScreen(PrefsConstants::LOADING_SCENE_NAME(context()), gameCompleteSceneTime));
  postOutcome(store(), GameEvent::LevelComplete);
}

// A timed level's win earns stars from the time left; free driving has no countdown to earn them.
void GameController::recordStars() {
  const LevelInfo* level = getCurrentLevelInfo();
  const Timer* timer = Timer::Instance.get();
  if (!level || !timer || store().getInt(PrefsConstants::FREE_MODE, 0) == 1) return;
  // The stars depend on the countdown's remaining time measured against the level's full time, so
  // this must run while the timer still holds the value from the moment of the win.
  const int stars = LevelStars::forTimeLeft(timer->CurrentTime, level->levelTime);
  LevelStars::record(store(), currentLevelNo, stars);
  std::string line = "GameController: level ";
  line += std::to_string(currentLevelNo + 1);
  line += " won with ";
  line += std::to_string(stars);
  line += " star(s)";
  engine::Log::info(line);
}

// The flag is up only for the duration of the call, so levelFailed can tell a lapsed countdown
// from other failures. If the level is already over, the gate returns early and lostToTime keeps
// its value.
void GameController::timeRanOut() {
  failingByTime_ = true;
  levelFailed();
  failingByTime_ = false;
}

void GameController::levelFailed() {
  if (!outcomeAccepted("levelFailed")) return;
  levelCompleteStatus = LevelCompleteStatus::Fail;
  lostToTime = failingByTime_;
  setActive(gameFailedDialog, true);
  startRoutine(showNextScreen(PrefsConstants::GAME_COMPLETE_SCENE_NAME(context()), gameFailedSceneTime));
  postOutcome(store(), GameEvent::LevelFail);
}

void GameController::TimedLevelComplete(float time) {
  // The outcome is not reserved during the delay: the gate is checked when the call comes due, so
  // a failure in the meantime wins and this completion is ignored.
  callLater("LevelCompleted", time, [this] { LevelCompleted(); });
}

void GameController::TimedLevelFailed(float time) {
  callLater("levelFailed", time, [this] { levelFailed(); });
}

// Back on its wheels where it stands, facing the way it was driving: only the heading of the
// tractor's forward on the ground is kept. On its roof or on its nose that heading means
// nothing, so the level's start heading is used instead.
void GameController::resetCar() {
  engine::SceneObject* car = currentVehicle.get();
  if (!car) return;
  engine::Transform& t = car->transform();
  glm::vec3 forward = t.forward();
  const bool upright = glm::dot(t.up(), glm::vec3(0.f, 1.f, 0.f)) > 0.f;
  glm::vec3 flat{forward.x, 0.f, forward.z};
  // The length of the flattened forward is the cosine of its slope, so 0.2 is reached at about 78
  // degrees. Steeper than that, the remaining heading is too short to trust.
  if (!upright || glm::length(flat) < 0.2f) {
    const LevelInfo* level = getCurrentLevelInfo();
    // Free driving has its own start marker; otherwise the stored level's marker is used. With no
    // marker at all, the tractor faces -z.
    engine::SceneObject* start = store().getInt(PrefsConstants::FREE_MODE, 0) == 1
                                     ? freeMode.vehiclePosition.get()
                                 : level ? level->vehiclePosition.get()
                                         : nullptr;
    glm::vec3 f = start ? start->transform().forward() : glm::vec3(0.f, 0.f, -1.f);
    flat = {f.x, 0.f, f.z};
    // A marker pointing straight up or down has no heading either, and normalizing a zero vector
    // would give NaN and spoil the rotation.
    if (glm::length(flat) < 1e-3f) flat = {0.f, 0.f, -1.f};
  }
  flat = glm::normalize(flat);
  // Our objects face -z: the heading is the turn about y that takes -z to `flat`.
  const float yaw = std::atan2(-flat.x, -flat.z);
  t.setRotation(glm::angleAxis(yaw, glm::vec3(0.f, 1.f, 0.f)));
  glm::vec3 p = t.position();
  // Lifted by 3 units so the righted tractor does not start inside the ground; it then drops into
  // place.
  t.setPosition({p.x, p.y + 3.f, p.z});
  if (auto* body = car->getComponent<engine::RigidBody>()) {
    // Both velocities are cleared, or the tractor would carry its old slide and spin into the new
    // pose.
    body->setVelocity(glm::vec3(0.f));
    body->setAngularVelocity(glm::vec3(0.f));
  }
}

// The name is taken by value because the routine outlives the caller's temporary string; a
// reference would dangle after the wait. The wait counts real time, so a slowed or stopped game
// clock does not delay the scene change.
engine::Routine GameController::showNextScreen(std::string nextSceneName, float delayTime) {
  co_await engine::waitReal(delayTime);
  runtime().loadScene(nextSceneName);
}

void GameController::describe(engine::FieldTable<GameController>& t) {
  // Fields and operations are registered under these strings, so renaming a member in code need
  // not change the name that content uses, but changing a string does.
  t.field("currentLevelNo", &GameController::currentLevelNo)
      .field("levelInfo", &GameController::levelInfo)
      .field("freeMode", &GameController::freeMode)
      .field("vehicleArray", &GameController::vehicleArray)
      .field("gameCompleteSceneTime", &GameController::gameCompleteSceneTime)
      .field("gameCompleteDialog", &GameController::gameCompleteDialog)
      .field("gameFailedSceneTime", &GameController::gameFailedSceneTime)
      .field("gameFailedDialog", &GameController::gameFailedDialog)
      .field("showObjectiveScreen", &GameController::showObjectiveScreen)
      .field("objectiveText", &GameController::objectiveText)
      .field("objectiveScreen", &GameController::objectiveScreen)
      .field("vehicleCamera", &GameController::vehicleCamera)
      .field("coinsReward", &GameController::coinsReward)
      .field("directionalLight", &GameController::directionalLight)
      .field("environmentSelections", &GameController::environmentSelections)
      .field("towCameraDistance", &GameController::towCameraDistance)
      .field("towCameraHeight", &GameController::towCameraHeight)
      .op("LevelCompleted", &GameController::LevelCompleted)
      .op("TimedLevelComplete", &GameController::TimedLevelComplete)
      .op("levelFailed", &GameController::levelFailed)
      .op("TimedLevelFailed", &GameController::TimedLevelFailed)
      .op("objectiveOkClickListener", &GameController::objectiveOkClickListener)
      .op("resetCar", &GameController::resetCar)
      .op("setUpTowProcedure", &GameController::setUpTowProcedure)
      .op("initLevel", &GameController::initLevel)
      .op("initFreeMode", &GameController::initFreeMode);
}
