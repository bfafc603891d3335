#include "game/devtools/autoplay_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/level_goal.h"
#include "game/gameplay/timer.h"
#include "game/menus/placeholder_screen.h"

namespace {
constexpr double kScreenPause = 1.0;     // real seconds a stand-in screen is shown before moving on
constexpr double kObjectivePause = 0.5;  // real seconds the objective is shown before confirming
constexpr float kStopRadius = 1.2f;      // m from a zone's centre at which the tractor stops
constexpr float kReverseAngle = 2.2f;    // rad off the nose beyond which a close zone is backed into
constexpr float kReverseReach = 30.f;    // m: zones farther than this are turned round for
}  // namespace

void AutoplayDriver::onFrame() {
  if (GameController::Instance)
    drive();
  else
    moveOnFromScreens();
}

bool AutoplayDriver::goal(glm::vec3& where, bool& stopThere) const {
  LevelGoal g;
  if (!findLevelGoal(runtime(), g)) return false;
  where = g.position;
  stopThere = g.stopThere;
  return true;
}

void AutoplayDriver::reportOutcome(const GameController& gc, bool won) {
  const LevelInfo* level = gc.getCurrentLevelInfo();
  const Timer* timer = Timer::Instance.get();
  if (!level || !timer) return;
  char line[160];
  std::snprintf(line, sizeof line, "autoplay: level %d %s with %.1f of %.0f s left", gc.currentLevelNo + 1,
                won ? "won" : "lost", timer->CurrentTime, level->levelTime);
  engine::Log::info(line);
}

void AutoplayDriver::drive() {
  GameController& gc = *GameController::Instance;
  double now = runtime().clock().realTime();
  screenSince_ = -1.0;
  if (gc.objectiveScreen && gc.objectiveScreen->activeInHierarchy()) {
    if (objectiveSince_ < 0.0) objectiveSince_ = now;
    if (now - objectiveSince_ >= kObjectivePause) {
      engine::Log::info("autoplay: confirming the objective");
      gc.objectiveOkClickListener();
      objectiveSince_ = -1.0;
    }
    return;
  }
  const bool won = gc.gameCompleteDialog && gc.gameCompleteDialog->activeInHierarchy();
  const bool outcomeShown = won || (gc.gameFailedDialog && gc.gameFailedDialog->activeInHierarchy());
  if (outcomeShown && !sawOutcome_) {
    sawOutcome_ = true;
    ++outcomes_;
    reportOutcome(gc, won);
  }
  engine::SceneObject* tractor = gc.currentVehicle.get();
  auto* controller = tractor ? tractor->getComponent<engine::VehicleController>() : nullptr;
  if (!controller) return;
  glm::vec3 target{0.f};
  bool stopThere = false;
  // A cutscene holds the driving camera off: a player could not see to drive, so neither do we.
  const bool cutscene = gc.vehicleCamera && !gc.vehicleCamera->activeInHierarchy();
  if (outcomeShown || cutscene || !goal(target, stopThere)) {
    controller->setDriverInput(0.f, 1.f, 0.f);
    return;
  }
  steerTowards(*controller, tractor->transform(), target, stopThere);
}

void AutoplayDriver::steerTowards(engine::VehicleController& controller, const engine::Transform& t,
                                  glm::vec3 target, bool stopThere) {
  glm::vec3 to = target - t.position();
  to.y = 0.f;
  const float distance = glm::length(to);
  const glm::vec3 f = t.forward(), r = t.right();
  const float ahead = glm::dot(to, f), side = glm::dot(to, r);
  const float angle = std::atan2(side, ahead);
  const float speed = controller.speedKmh();
  if (stopThere && distance < kStopRadius) {
    controller.setDriverInput(0.f, 1.f, 0.f);
    return;
  }
  // A place to stop close behind the tractor (a shed at its back): reverse into it. Steering
  // right while backing swings the tail right, so the steer follows the target's side.
  if (stopThere &&
      (reversing_ || (ahead < 0.f && std::abs(angle) > kReverseAngle && distance < kReverseReach))) {
    reversing_ = true;
    const float tailAngle = std::atan2(side, -ahead);
    const float steer = std::clamp(tailAngle * 2.5f, -1.f, 1.f);
    const float throttle = distance < 4.f ? 0.45f : 0.8f;
    controller.setDriverInput(speed > 1.f ? 0.f : -throttle, speed > 1.f ? 1.f : 0.f, steer);
    return;
  }
  const float steer = std::clamp(angle * 2.0f, -1.f, 1.f);
  // Slow down for sharp turns and when closing in on a place to stop.
  float throttle = std::abs(angle) > 1.2f ? 0.45f : 1.f;
  if (stopThere && distance < 12.f) throttle = std::min(throttle, 0.25f + distance / 16.f);
  const float brake = stopThere && distance < 5.f && speed > 8.f ? 0.6f : 0.f;
  controller.setDriverInput(brake > 0.f ? 0.f : throttle, brake, steer);
}

void AutoplayDriver::moveOnFromScreens() {
  sawOutcome_ = false;
  reversing_ = false;
  objectiveSince_ = -1.0;
  auto screens = runtime().findAll<PlaceholderScreen>();
  if (screens.empty()) {
    screenSince_ = -1.0;
    return;
  }
  PlaceholderScreen* screen = screens.front();
  if (screen->role == "result" && outcomes_ >= screen->levelCount) {
    if (!finished_) engine::Log::info("autoplay: played " + std::to_string(outcomes_) + " level(s); done");
    finished_ = true;
    return;
  }
  double now = runtime().clock().realTime();
  if (screenSince_ < 0.0) screenSince_ = now;
  if (now - screenSince_ >= kScreenPause) {
    screen->Continue();
    screenSince_ = -1.0;
  }
}
