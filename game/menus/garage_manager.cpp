/*
 * Runs the garage: it keeps one tractor of carsArray on show and decides whether the player may go
 * on with it or has to buy it first. onStart trims the list, hides what is left and shows index 0.
 * Browsing hides the shown tractor, moves selectedCarIndex and calls showSelectedCar, which copies
 * the entry into selectedCarWithProps, sets the rig's target and picks the button. The purchase
 * dialogs work from that copy and that index. Ownership lives in the store, and the screen moves
 * write the chosen index there too.
 */
#include "game/menus/garage_manager.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/physics/components.h"
#include "engine/store/store.h"
#include "game/menus/gameplay_counts.h"
#include "game/menus/screen_moves.h"
#include "game/settings/coin_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/player_options.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/sound_manager.h"

using Vantrel::CoinManager;
using Vantrel::GameSettings;
using Vantrel::SoundManager;
using Vantrel::Menus::click;
using Vantrel::Menus::setActive;
namespace Menus = Vantrel::Menus;

// The price is in coins, and 0 or less means free: checkVehiclePurchaseStatus then offers the
// tractor without a look at the store.
void CarWithProperties::describe(engine::FieldTable<CarWithProperties>& t) {
  t.field("carModel", &CarWithProperties::carModel)
      .field("price", &CarWithProperties::price)
      .field("statsCard", &CarWithProperties::statsCard);
}

void ColorWithProperties::describe(engine::FieldTable<ColorWithProperties>& t) {
  t.field("colorImage", &ColorWithProperties::colorImage).field("price", &ColorWithProperties::price);
}

// Set at creation, before onStart has trimmed or shown anything. A garage created later takes the
// place of an earlier one here.
void GarageManager::onCreate() { Instance = this; }

// Cuts carsArray down to the number of tractors the gameplay scene has, so an index chosen here
// also exists there. With 8 listed and 6 in the scene, indexes 6 and 7 are hidden and dropped.
void GarageManager::clampToGameplayTractors() {
  const auto counts = Menus::gameplayCounts(context());
  // A count that is missing or not positive leaves the list whole; taking it as a limit would
  // empty the garage over a failed read.
  if (!counts || counts->tractors <= 0 || static_cast<int>(carsArray.size()) <= counts->tractors) return;
  engine::Log::error("GarageManager: the garage lists " + std::to_string(carsArray.size()) +
                     " tractors but the gameplay scene has " + std::to_string(counts->tractors) +
                     "; the extra ones are left out");
  // Hide the extra models and cards before the resize: afterwards the list no longer reaches them,
  // and the hiding loop in onStart would leave them standing on the stage.
  for (std::size_t i = counts->tractors; i < carsArray.size(); ++i) {
    setActive(carsArray[i].carModel.get(), false);
    setActive(carsArray[i].statsCard.get(), false);
  }
  carsArray.resize(counts->tractors);
}

void GarageManager::onStart() {
  // Both buttons start hidden, and stay so if there is no tractor to show.
  setActive(nextScreenButton.get(), false);
  setActive(purchaseBtn.get(), false);
  totalCoins = context().store().getInt(PrefsConstants::TOTAL_COINS, 0);
  if (engine::Text* t = totalCoinsText.get()) t->text = std::to_string(totalCoins);
  // Has to come before the loop below and before the first selection, since both work on the
  // trimmed list.
  clampToGameplayTractors();
  for (CarWithProperties& car : carsArray) {
    setActive(car.statsCard.get(), false);
    engine::SceneObject* model = car.carModel.get();
    if (!model) continue;
    model->setActive(false);
    // Models on the stage stand still: no gravity, moved only by the garage.
    if (auto* body = model->getComponent<engine::RigidBody>()) {
      // Kinematic as well as without gravity, so that forces and collisions do not shift a model
      // that the rig takes its target from.
      body->isKinematic = true;
      body->useGravity = false;
    }
  }
  if (carsArray.empty()) {
    engine::Log::error("GarageManager: no tractors in carsArray; nothing to show");
    return;
  }
  selectedCarIndex = 0;
  showSelectedCar();
}

// Shows carsArray[selectedCarIndex]; the index must be in range, which the callers ensure by
// wrapping it. The tractor shown before has to be hidden first, because the copy made here
// replaces the only record of it.
void GarageManager::showSelectedCar() {
  if (carsArray.empty()) return;
  selectedCarWithProps = carsArray[selectedCarIndex];
  setActive(selectedCarWithProps.statsCard.get(), true);
  engine::SceneObject* model = selectedCarWithProps.carModel.get();
  if (model) {
    model->setActive(true);
    rigTarget_ = model->transform().position();
    // The first tractor gets the rig at once, so the screen does not open with a glide from
    // wherever the rig stood. A glide time of 0 or less makes each later change a jump as well;
    // otherwise onFrame covers the distance.
    if (!rigPlaced_ || rigGlideTime <= 0.f)
      if (engine::SceneObject* rig = rotatingCam.get()) rig->transform().setPosition(rigTarget_);
    rigPlaced_ = true;
  } else {
    engine::Log::error("GarageManager: tractor " + std::to_string(selectedCarIndex) +
                       " has no model on the stage");
  }
  checkVehiclePurchaseStatus();
}

// Moves the rig towards rigTarget_ and turns it, the two independent of each other. Reduced motion
// shortens the glide from 0.3 to 0.15 seconds and slows the turn from 10 to 2.5 degrees per second
// at the default values.
void GarageManager::onFrame() {
  engine::SceneObject* rig = rotatingCam.get();
  if (!rig) return;
  const float dt = runtime().clock().frameDeltaTime();
  const bool calm = Vantrel::PlayerOptions::of(context()).options().general.reduceMotion;
  const float glideTime = rigGlideTime * (calm ? kCalmGlide : 1.f);
  // Exponential approach: about 95 % of the way in the glide time, whatever the frame rate.
  if (glideTime > 0.f) {
    // The share of the remaining way covered in this frame. With a glide time of 0.3 and frames of
    // 0.1 seconds, k is 1 - e^-1, about 0.63; three such frames leave e^-3, about 5 %, of the way.
    // k stays below 1 for ordinary frame times, so a slow frame does not overshoot.
    const float k = 1.f - std::exp(-3.f * dt / glideTime);
    glm::vec3 p = rig->transform().position();
    rig->transform().setPosition(p + (rigTarget_ - p) * k);
  }
  if (rigTurnSpeed != 0.f) {
    const float speed = rigTurnSpeed * (calm ? kCalmTurn : 1.f);
    // A step about the Y axis, scaled by the frame time; multiplied from the left, it turns about
    // the fixed upright axis and not the rig's own tilted one. A negative rigTurnSpeed turns the
    // other way.
    glm::quat turn = glm::angleAxis(glm::radians(speed * dt), glm::vec3(0.f, 1.f, 0.f));
    rig->transform().setRotation(turn * rig->transform().rotation());
  }
}

// Works from the copy in selectedCarWithProps, so it must run before showSelectedCar overwrites
// that copy.
void GarageManager::hideShownCar() {
  setActive(selectedCarWithProps.carModel.get(), false);
  setActive(selectedCarWithProps.statsCard.get(), false);
}

void GarageManager::selectCarNextBtn() {
  if (carsArray.empty()) return;
  hideShownCar();
  // Wraps at the end: with 3 tractors, index 2 goes to 0. A single tractor is hidden and shown
  // again.
  selectedCarIndex = selectedCarIndex + 1 >= static_cast<int>(carsArray.size()) ? 0 : selectedCarIndex + 1;
  showSelectedCar();
  click("GarageManager");
}

void GarageManager::selectCarPrevBtn() {
  if (carsArray.empty()) return;
  hideShownCar();
  // Wraps at the start: with 3 tractors, index 0 goes to 2.
  selectedCarIndex = selectedCarIndex - 1 < 0 ? static_cast<int>(carsArray.size()) - 1 : selectedCarIndex - 1;
  showSelectedCar();
  click("GarageManager");
}

// The stored value must be exactly 1; a key that was never written reads as 0, so not bought.
bool GarageManager::isOwned(int index) const {
  const engine::Store& store = context().store();
  return store.getInt(PrefsConstants::unlockedVehicleKey(index), 0) == 1 ||
         store.getInt(PrefsConstants::UNLOCKED_ALL_VEHICLES, 0) == 1;
}

// Hides both buttons first and then shows one of them: go on for a free or owned tractor, buy for
// a locked one.
void GarageManager::checkVehiclePurchaseStatus() {
  setActive(purchaseBtn.get(), false);
  setActive(nextScreenButton.get(), false);
  if (selectedCarWithProps.price <= 0 || isOwned(selectedCarIndex)) {
    setActive(nextScreenButton.get(), true);
    return;
  }
  engine::SceneObject* buy = purchaseBtn.get();
  // The label is looked up step by step, so a missing button or child ends in a null price and a
  // log line. The buy button is shown even without its label.
  engine::Text* price = buy && buy->child(0) ? buy->child(0)->getComponent<engine::Text>() : nullptr;
  if (price)
    price->text = std::to_string(selectedCarWithProps.price);
  else
    engine::Log::error("GarageManager: the buy button has no price label as its first child");
  setActive(buy, true);
}

// Notes what is being bought before the dialog opens, because the yes button branches on it.
void GarageManager::purchaseVehicle() {
  purchasingObject = PurchasingObject::Vehicle;
  showPurchaseDialog();
}

void GarageManager::showPurchaseDialog() {
  setActive(purchaseDialog.get(), true);
  click("GarageManager");
}

void GarageManager::purchaseDialogNoBtn() {
  setActive(purchaseDialog.get(), false);
  click("GarageManager");
}

// Closes the question first, whatever the outcome; then either the purchase goes through or the
// not-enough-coins dialog opens.
void GarageManager::purchaseDialogYesBtn() {
  setActive(purchaseDialog.get(), false);
  CoinManager* wallet = CoinManager::Instance.get();
  if (!wallet) {
    engine::Log::error("GarageManager: no CoinManager in the scene; nothing can be bought");
  } else if (wallet->hasCoins(selectedCarWithProps.price, false)) {
    // The price and the tractor change hands in one commit, so a kill cannot take one without the other.
    engine::Store::Batch purchase(context().store());
    setActive(purchaseConfirmationDialog.get(), true);
    wallet->RemoveCoins(selectedCarWithProps.price);
    if (purchasingObject == PurchasingObject::Vehicle) vehiclePurchased();
  } else {
    setActive(notEnoughCoinsDialog.get(), true);
  }
  click("GarageManager");
}

// Writes the 1 that isOwned looks for and swaps the buttons itself, so the tractor need not be
// shown anew. It takes no coins; the yes button does that beforehand.
void GarageManager::vehiclePurchased() {
  context().store().setInt(PrefsConstants::unlockedVehicleKey(selectedCarIndex), 1);
  setActive(nextScreenButton.get(), true);
  setActive(purchaseBtn.get(), false);
  playSuccessfulEventSound();
}

void GarageManager::playSuccessfulEventSound() {
  if (SoundManager* sounds = SoundManager::Instance.get())
    sounds->PlayClip(GameSettings::getSuccessfulEventSound(context()));
  else
    engine::Log::error("GarageManager: no SoundManager in the scene; the purchase is silent");
}

void GarageManager::purchaseConfirmationDialogOkBtn() {
  setActive(purchaseConfirmationDialog.get(), false);
  // The unlock event goes out when the player confirms the message, not when the coins are taken.
  Menus::post(GameEvent::Tractor, selectedCarIndex, EventParameter::Unlocked);
  click("GarageManager");
}

void GarageManager::notEnoughCoinsOkBtn() {
  setActive(notEnoughCoinsDialog.get(), false);
  click("GarageManager");
}

void GarageManager::startLevelSelection() {
  click("GarageManager");
  // The chosen tractor and the scene to load are one choice.
  engine::Store::Batch choice(context().store());
  // The index is a place in the trimmed carsArray, the same number that unlockedVehicleKey is
  // built from.
  context().store().setInt(PrefsConstants::SELECTED_VEHICLE, selectedCarIndex);
  Menus::post(GameEvent::ItemSelect, selectedCarIndex, EventParameter::Select);
  Menus::moveThroughLoading(*this, PrefsConstants::LEVEL_SELECTION_SCENE_NAME(context()));
}

// Goes straight to the gameplay scene, so no level is chosen on the way; otherwise it stores the
// same choice as startLevelSelection.
void GarageManager::startGamePlay() {
  // The chosen tractor and the scene to load are one choice.
  engine::Store::Batch choice(context().store());
  context().store().setInt(PrefsConstants::SELECTED_VEHICLE, selectedCarIndex);
  Menus::post(GameEvent::ItemSelect, selectedCarIndex, EventParameter::Select);
  Menus::moveThroughLoading(*this, PrefsConstants::GAMEPLAY_SCENE_NAME(context()));
  click("GarageManager");
}

void GarageManager::backToMainMenu() {
  Menus::moveThroughLoading(*this, PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
  click("GarageManager");
}

void GarageManager::toggleColorSelection() {
  if (engine::SceneObject* picker = colorPicker.get())
    picker->setActive(!picker->activeSelf());
  else
    engine::Log::error("GarageManager: no colour picker in the scene");
}

// The running state, such as selectedCarIndex and selectedCarWithProps, is left out, since onStart
// and the buttons set it.
void GarageManager::describe(engine::FieldTable<GarageManager>& t) {
  t.field("carsArray", &GarageManager::carsArray)
      .field("totalCoinsText", &GarageManager::totalCoinsText)
      .field("nextScreenButton", &GarageManager::nextScreenButton)
      .field("purchaseBtn", &GarageManager::purchaseBtn)
      .field("purchaseDialog", &GarageManager::purchaseDialog)
      .field("notEnoughCoinsDialog", &GarageManager::notEnoughCoinsDialog)
      .field("purchaseConfirmationDialog", &GarageManager::purchaseConfirmationDialog)
      .field("colorPicker", &GarageManager::colorPicker)
      .field("rotatingCam", &GarageManager::rotatingCam)
      .field("rigGlideTime", &GarageManager::rigGlideTime)
      .field("rigTurnSpeed", &GarageManager::rigTurnSpeed)
      .op("selectCarNextBtn", &GarageManager::selectCarNextBtn)
      .op("selectCarPrevBtn", &GarageManager::selectCarPrevBtn)
      .op("purchaseVehicle", &GarageManager::purchaseVehicle)
      .op("purchaseDialogYesBtn", &GarageManager::purchaseDialogYesBtn)
      .op("purchaseDialogNoBtn", &GarageManager::purchaseDialogNoBtn)
      .op("purchaseConfirmationDialogOkBtn", &GarageManager::purchaseConfirmationDialogOkBtn)
      .op("notEnoughCoinsOkBtn", &GarageManager::notEnoughCoinsOkBtn)
      .op("startLevelSelection", &GarageManager::startLevelSelection)
      .op("startGamePlay", &GarageManager::startGamePlay)
      .op("backToMainMenu", &GarageManager::backToMainMenu)
      .op("toggleColorSelection", &GarageManager::toggleColorSelection)
      .op("showSelectedCar", &GarageManager::showSelectedCar)
      .op("checkVehiclePurchaseStatus", &GarageManager::checkVehiclePurchaseStatus)
      .op("showPurchaseDialog", &GarageManager::showPurchaseDialog)
      .op("vehiclePurchased", &GarageManager::vehiclePurchased)
      .op("playSuccessfulEventSound", &GarageManager::playSuccessfulEventSound);
}
