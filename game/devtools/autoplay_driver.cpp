#include "game/devtools/autoplay_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/ui/canvas.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/check_point_collector_manager.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/parking_handler.h"
#include "game/menus/placeholder_screen.h"

namespace {
constexpr double kScreenPause = 1.0;     // real seconds a stand-in screen is shown before moving on
constexpr double kObjectivePause = 0.5;  // real seconds the objective is shown before confirming
}  // namespace

// The privacy question is accepted; each full-screen ad is closed once its close is active, by its
// control and by the back key in turn. Nothing else is done while one of them covers the screen.
bool AutoplayDriver::closeAds() {
  engine::AdsSdk* ads = context().findAds();
  engine::Input* input = context().findInput();
  if (backHeld_ && input) {
    input->injectKeyUp("Escape");
    backHeld_ = false;
  }
  if (!ads) return false;
  if (ads->privacyDialogShowing()) {
    engine::SceneObject* accept = ads->privacyAcceptControl();
    if (auto* button = accept ? accept->getComponent<engine::Button>() : nullptr) button->Click();
    return true;
  }
  if (!ads->showingAd()) return false;
  if (ads->closeCountdown() > 0.f) return true;
  engine::SceneObject* close = ads->closeControl();
  auto* button = close ? close->getComponent<engine::Button>() : nullptr;
  if (input && (adsClosedByButton_ > adsClosedByBack_ || !button)) {
    engine::Log::info("autoplay: closing the ad with the back key");
    input->injectKeyDown("Escape");
    backHeld_ = true;
    ++adsClosedByBack_;
  } else if (button) {
    engine::Log::info("autoplay: closing the ad with its close button");
    button->Click();
    ++adsClosedByButton_;
  }
  return true;
}

void AutoplayDriver::onFrame() {
  if (closeAds()) return;
  if (GameController::Instance) drive();
  else moveOnFromScreens();
}

bool AutoplayDriver::goal(glm::vec3& where, bool& stopThere) const {
  engine::Runtime& rt = runtime();
  for (game::ParkingZone* zone : rt.findAll<game::ParkingZone>()) {
    if (zone->isFillingComplete) continue;
    where = zone->transform().position();
    stopThere = true;
    return true;
  }
  for (auto* chain : rt.findAll<Vantrel::Utilities::CheckPointCollectorManager>()) {
    int i = chain->currentCheckPoint;
    if (i < 0 || i >= static_cast<int>(chain->checkpoints.size())) continue;
    if (engine::SceneObject* cp = chain->checkpoints[i].get(); cp && cp->activeInHierarchy()) {
      where = cp->transform().position();
      stopThere = false;
      return true;
    }
  }
  return false;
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
  bool outcomeShown = (gc.gameCompleteDialog && gc.gameCompleteDialog->activeInHierarchy()) ||
                      (gc.gameFailedDialog && gc.gameFailedDialog->activeInHierarchy());
  if (outcomeShown && !sawOutcome_) {
    sawOutcome_ = true;
    ++outcomes_;
  }
  engine::SceneObject* tractor = gc.currentVehicle.get();
  auto* controller = tractor ? tractor->getComponent<engine::VehicleController>() : nullptr;
  if (!controller) return;
  glm::vec3 target{0.f};
  bool stopThere = false;
  if (outcomeShown || !goal(target, stopThere)) {
    controller->setDriverInput(0.f, 1.f, 0.f);
    return;
  }
  const engine::Transform& t = tractor->transform();
  glm::vec3 to = target - t.position();
  to.y = 0.f;
  float distance = glm::length(to);
  glm::vec3 f = t.forward(), r = t.right();
  float angle = std::atan2(glm::dot(to, r), glm::dot(to, f));
  float steer = std::clamp(angle * 2.0f, -1.f, 1.f);
  if (stopThere && distance < 1.2f) {
    controller->setDriverInput(0.f, 1.f, 0.f);
    return;
  }
  // Slow down for sharp turns and when closing in on a place to stop.
  float throttle = std::abs(angle) > 1.2f ? 0.45f : 1.f;
  if (stopThere && distance < 12.f) throttle = std::min(throttle, 0.25f + distance / 16.f);
  float brake = stopThere && distance < 5.f && controller->speedKmh() > 8.f ? 0.6f : 0.f;
  controller->setDriverInput(brake > 0.f ? 0.f : throttle, brake, steer);
}

void AutoplayDriver::moveOnFromScreens() {
  sawOutcome_ = false;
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
