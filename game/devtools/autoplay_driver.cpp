/*
 * Plays the game unattended: each frame it looks at what is on screen and acts through button
 * clicks, injected keys and driver input. onFrame deals with ads and the privacy question first,
 * then drives when a GameController exists and otherwise works through the menus. A screen is
 * recognised by its manager or by a pressable button bound to a known operation, and pressSoon
 * delays menu clicks so that the screen is seen first. Outcomes counted in drive() tell
 * resultScreen() when to end the run, and prices noted in garage() tell it when to go back and
 * buy.
 */
#include "game/devtools/autoplay_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/content/registry.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/check_point_collector_manager.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/level_goal.h"
#include "game/gameplay/parking_handler.h"
#include "game/gameplay/timer.h"
#include "game/menus/garage_manager.h"
#include "game/menus/main_menu.h"
#include "game/menus/selection_screens.h"
#include "game/settings/prefs_constants.h"

namespace {
constexpr double kScreenPause = 1.0;     // real seconds a screen is shown before a button is pressed
constexpr double kObjectivePause = 0.5;  // real seconds the objective is shown before confirming
constexpr double kFreeDriveTime =
    20.0;  // real seconds of free driving before leaving through the pause screen

constexpr float kStopRadius = 1.2f;    // m from a zone's centre at which the tractor stops
constexpr float kReverseAngle = 2.2f;  // rad off the nose beyond which a close zone is backed into
constexpr float kReverseReach = 30.f;  // m: zones farther than this are turned round for

bool shown(const engine::Ref<engine::SceneObject>& o) { return o && o->activeInHierarchy(); }

// " at 12.345 s": the real time of a line, so that a run's log tells when each screen and ad came.
std::string at(engine::Runtime& rt) {
  char text[40];
  std::snprintf(text, sizeof text, " at %.3f s", rt.clock().realTime());
  return text;
}
}  // namespace

// The privacy question is accepted; each full-screen ad is closed once its close is active, by its
// control and by the back key in turn. Nothing else is done while one of them covers the screen.
bool AutoplayDriver::closeAds() {
  engine::AdsSdk* ads = context().findAds();
  engine::Input* input = context().findInput();
  // Lets go of the key pressed on an earlier frame, ahead of every early return, so that Escape
  // isn't left held once the ad is gone.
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
  if (!ads->showingAd()) {
    adOnScreen_ = false;
    return false;
  }
  if (!adOnScreen_) engine::Log::info("autoplay: a full-screen ad is open" + at(runtime()));
  adOnScreen_ = true;
  if (ads->closeCountdown() > 0.f) return true;
  engine::SceneObject* close = ads->closeControl();
  auto* button = close ? close->getComponent<engine::Button>() : nullptr;
  // The counts take turns: at 0 and 0 the button is used, at 1 and 0 the key, at 1 and 1 the
  // button again. An ad without a close button gets the key whatever the counts.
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
  if (const std::string& scene = runtime().activeSceneName(); scene != sceneSeen_) {
    sceneSeen_ = scene;
    engine::Log::info("autoplay: on " + scene + at(runtime()));
  }
  if (closeAds()) return;
  if (GameController::Instance) {
    if (context().store().getInt(PrefsConstants::FREE_MODE, 0) == 1)
      driveFree();
    else
      drive();
  } else {
    moveOnFromScreens();
  }
}

// Finds the first active, interactable button whose click calls `op`; an empty component matches
// any. Null can also mean that the dialog owning the button isn't open, which the screen methods
// rely on.
engine::Button* AutoplayDriver::findButton(std::string_view component, std::string_view op) const {
  for (engine::Button* b : runtime().findAll<engine::Button>()) {
    if (!b->interactable || !b->isActiveAndEnabled()) continue;
    for (const engine::BoundEvent::Call& c : b->onClick.calls())
      if ((component.empty() || c.component == component) && c.op == op) return b;
  }
  return nullptr;
}

// Called every frame until it returns true. The first call with a button notes the time: noted at
// 10.0 s, the click comes on the first frame at or after 11.0 s. All buttons share waitingSince_,
// so switching to another button doesn't restart the wait.
bool AutoplayDriver::pressSoon(engine::Button* button, const char* what) {
  if (!button) return false;
  const double now = runtime().clock().realTime();
  if (waitingSince_ < 0.0) waitingSince_ = now;
  if (now - waitingSince_ < kScreenPause) return false;
  engine::Log::info(std::string("autoplay: pressing ") + what + " (" + button->object().path() + ")");
  waitingSince_ = -1.0;
  button->Click();
  return true;
}

// ---- screens ---------------------------------------------------------------

void AutoplayDriver::moveOnFromScreens() {
  // No level is running here, so the per-level marks are cleared; without this the next outcome
  // would not be counted.
  sawOutcome_ = false;
  objectiveSince_ = -1.0;
  freeDriveSince_ = -1.0;
  // Order matters: the first method to recognise its screen returns true and the rest are not
  // asked, even if it is still waiting to press.
  if (mainMenu() || levelSelection() || garage() || resultScreen()) return;
}

bool AutoplayDriver::mainMenu() {
  if (runtime().findAll<Vantrel::MainMenuButtonHandler>().empty()) return false;
  if (engine::Button* claim = findButton("Vantrel.WelcomeBonus", "ClaimWelcomeBonus")) {
    pressSoon(claim, "the welcome bonus's claim");
    return true;
  }
  pressSoon(findButton("Vantrel.MainMenuButtonHandler", "startLevelSelection"), "play");
  return true;
}

// Reads the level from the integer bound to each button's selectLevel call. With pressable buttons
// for 0 and 2 it returns the second and sets level to 2, logged by the caller as level 3; with
// none it returns null and level is -1.
engine::Button* AutoplayDriver::highestOpenLevel(int& level) const {
  engine::Button* best = nullptr;
  level = -1;
  for (engine::Button* b : runtime().findAll<engine::Button>()) {
    if (!b->interactable || !b->isActiveAndEnabled()) continue;
    for (const engine::BoundEvent::Call& c : b->onClick.calls()) {
      const int* arg = std::get_if<int>(&c.arg);
      if (c.component == "Vantrel.LevelManager" && c.op == "selectLevel" && arg && *arg > level) {
        level = *arg;
        best = b;
      }
    }
  }
  return best;
}

// driveFree() leaves by the pause and home buttons, so without a handler registered under either
// name the free drive would have no end.
bool AutoplayDriver::freeDriveHasWayOut() const {
  const engine::Registry* registry = context().findRegistry();
  return registry &&
         (registry->find("Vantrel.GamePlayButtonHandler") || registry->find("GamePlayButtonHandler"));
}

bool AutoplayDriver::levelSelection() {
  Vantrel::SelectionScreensManager* screens = Vantrel::SelectionScreensManager::Instance.get();
  if (!screens || !screens->isActiveAndEnabled()) return false;
  if (engine::Button* ok = findButton("Vantrel.SelectionScreensManager", "NoticeOkButton")) {
    pressSoon(ok, "the notice's OK");
    return true;
  }
  int level = -1;
  if (engine::Button* open = highestOpenLevel(level)) {
    pressSoon(open, ("level " + std::to_string(level + 1)).c_str());
    return true;
  }
  const bool freeDrive = screens->freeModeOpen() && !freeDriveDone_ && freeDriveHasWayOut();
  if (freeDrive)
    pressSoon(findButton("Vantrel.SelectionScreensManager", "startFreeMode"), "the free drive");
  else
    pressSoon(findButton("Vantrel.SelectionScreensManager", "showLevelSelectionPanel"), "levels");
  return true;
}

int AutoplayDriver::nextTractorToBuy(const GarageManager& garage) const {
  for (std::size_t i = 0; i < garage.carsArray.size(); ++i)
    if (garage.carsArray[i].price > 0 && !garage.isOwned(static_cast<int>(i))) return static_cast<int>(i);
  return -1;
}

bool AutoplayDriver::garage() {
  GarageManager* g = GarageManager::Instance.get();
  if (!g || !g->isActiveAndEnabled() || g->carsArray.empty()) return false;
  // Kept for resultScreen(), which compares them with the balance when there may be no garage to
  // ask.
  tractorPrices_.clear();
  for (const CarWithProperties& car : g->carsArray) tractorPrices_.push_back(car.price);
  // The comma returns true even while the press is still waiting: the garage has been recognised,
  // and no later screen should be tried.
  if (engine::Button* yes = findButton("GarageManager", "purchaseDialogYesBtn"))
    return pressSoon(yes, "yes, buy"), true;
  if (engine::Button* ok = findButton("GarageManager", "purchaseConfirmationDialogOkBtn"))
    return pressSoon(ok, "the purchase's OK"), true;
  if (engine::Button* ok = findButton("GarageManager", "notEnoughCoinsOkBtn"))
    return pressSoon(ok, "the not-enough-coins OK"), true;
  // The tractor to move on with: the next one to buy when the balance covers it, else the best one owned.
  const int balance = context().store().getInt(PrefsConstants::TOTAL_COINS, 0);
  // With prices 0, 500 and 900, the second owned and a balance of 600, the next to buy is index 2;
  // 900 is too much, so the loop settles on index 1, the last that is free or owned.
  int target = nextTractorToBuy(*g);
  if (target < 0 || g->carsArray[target].price > balance) {
    target = 0;
    for (std::size_t i = 0; i < g->carsArray.size(); ++i)
      if (g->carsArray[i].price <= 0 || g->isOwned(static_cast<int>(i))) target = static_cast<int>(i);
  }
  if (g->selectedCarIndex != target)
    return pressSoon(findButton("GarageManager", "selectCarNextBtn"), "next tractor"), true;
  if (engine::Button* buy = findButton("GarageManager", "purchaseVehicle"))
    return pressSoon(buy, "buy"), true;
  pressSoon(findButton("GarageManager", "startGamePlay"), "play");
  return true;
}

bool AutoplayDriver::resultScreen() {
  engine::Button* next = findButton("", "NextLevelBtnClicked");
  engine::Button* home = findButton("", "BackToHomeBtnClicked");
  if (!next && !home) return false;
  const int levels = std::max(1, context().store().getInt(PrefsConstants::TOTAL_LEVELS, 1));
  // Wins and losses both count. Once there are as many outcomes as levels, true is still returned
  // but nothing is pressed, so the run rests on this screen.
  if (outcomes_ >= levels) {
    if (!finished_) engine::Log::info("autoplay: played " + std::to_string(outcomes_) + " level(s); done");
    finished_ = true;
    return true;
  }
  // Back through the garage when the next tractor has become affordable, else on to the next level.
  const int balance = context().store().getInt(PrefsConstants::TOTAL_COINS, 0);
  bool canBuy = false;
  // Stops at the first unowned tractor, the same choice nextTractorToBuy() makes, so one further
  // on does not count. An empty list, before any garage visit, leaves canBuy false.
  for (std::size_t i = 0; i < tractorPrices_.size(); ++i)
    if (tractorPrices_[i] > 0 &&
        context().store().getInt(PrefsConstants::unlockedVehicleKey(int(i)), 0) != 1) {
      canBuy = tractorPrices_[i] <= balance;
      break;
    }
  if (home && (canBuy || !next))
    pressSoon(home, "home");
  else
    pressSoon(next, "next");
  return true;
}

// ---- driving ---------------------------------------------------------------

bool AutoplayDriver::goal(glm::vec3& where, bool& stopThere) const {
  LevelGoal g;
  if (!findLevelGoal(runtime(), g)) return false;
  where = g.position;
  stopThere = g.stopThere;
  return true;
}

// currentLevelNo counts from 0: at 2, won, with 12.34 of 60 s left, the line reads "level 3 won
// with 12.3 of 60 s left".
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
  waitingSince_ = -1.0;
  if (shown(gc.objectiveScreen)) {
    if (objectiveSince_ < 0.0) objectiveSince_ = now;
    if (now - objectiveSince_ >= kObjectivePause) {
      engine::Log::info("autoplay: confirming the objective");
      if (engine::Button* ok = findButton("GameController", "objectiveOkClickListener"))
        ok->Click();
      else
        gc.objectiveOkClickListener();
      objectiveSince_ = -1.0;
    }
    return;
  }
  const bool won = gc.gameCompleteDialog && gc.gameCompleteDialog->activeInHierarchy();
  const bool outcomeShown = won || (gc.gameFailedDialog && gc.gameFailedDialog->activeInHierarchy());
  // The dialog can stay up for many frames; the mark makes it count once. This comes before the
  // vehicle check below, so an outcome counts even with no tractor.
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
    // The arguments are throttle, brake and steer: no drive, full brake, wheels straight.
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
  // 0 is dead ahead, positive is to the right, and near plus or minus pi is behind.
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
    // Negating `ahead` measures from the tail. A target 10 m behind and 2 m to the right gives
    // atan2(2, 10), about 0.2 rad, and a steer of about 0.49.
    const float tailAngle = std::atan2(side, -ahead);
    const float steer = std::clamp(tailAngle * 2.5f, -1.f, 1.f);
    const float throttle = distance < 4.f ? 0.45f : 0.8f;
    controller.setDriverInput(speed > 1.f ? 0.f : -throttle, speed > 1.f ? 1.f : 0.f, steer);
    return;
  }
  // Full lock from 0.5 rad, about 29 degrees; 0.3 rad gives 0.6.
  const float steer = std::clamp(angle * 2.0f, -1.f, 1.f);
  // Slow down for sharp turns and when closing in on a place to stop.
  float throttle = std::abs(angle) > 1.2f ? 0.45f : 1.f;
  // The cap meets full throttle at 12 m without a jump (0.25 + 12/16 = 1) and falls to 0.75 at 8 m
  // and 0.5 at 4 m; min keeps the sharp-turn value when that is lower.
  if (stopThere && distance < 12.f) throttle = std::min(throttle, 0.25f + distance / 16.f);
  const float brake = stopThere && distance < 5.f && speed > 8.f ? 0.6f : 0.f;
  controller.setDriverInput(brake > 0.f ? 0.f : throttle, brake, steer);
}

void AutoplayDriver::driveFree() {
  GameController& gc = *GameController::Instance;
  const double now = runtime().clock().realTime();
  if (freeDriveSince_ < 0.0) freeDriveSince_ = now;
  engine::SceneObject* tractor = gc.currentVehicle.get();
  auto* controller = tractor ? tractor->getComponent<engine::VehicleController>() : nullptr;
  if (now - freeDriveSince_ < kFreeDriveTime) {
    // A wide, slow circle: the free drive has no goal.
    if (controller) controller->setDriverInput(0.6f, 0.f, 0.35f);
    return;
  }
  if (controller) controller->setDriverInput(0.f, 1.f, 0.f);
  // pressSoon() returns true only on the press itself, so the flag stays false until pause has
  // been clicked, and the home button is looked for on later frames.
  if (!pausedFreeDrive_) {
    pausedFreeDrive_ = pressSoon(findButton("", "PauseBtnClicked"), "pause");
    return;
  }
  if (pressSoon(findButton("", "BackToHomeBtnClicked"), "home")) {
    freeDriveDone_ = true;
    pausedFreeDrive_ = false;
  }
}
