#include "game/menus/rate_us_dialog.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "game/ads/ads_controller.h"
#include "game/menus/screen_moves.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {
namespace {
// Wins counted from 0 before the dialog shows (default 2).
constexpr int kWinsBeforeAsking = 2;
// The count after the player chose to rate: four more wins before asking again (default -2).
constexpr int kCountAfterRating = -2;

struct InstanceForgetting {
  bool registered = false;
};
}  // namespace

void RateUsDialog::onCreate() {
  Instance = this;
  // The game that made the keeper forgets it when it closes (once per game, not per scene).
  bool& registered = context().local<InstanceForgetting>().registered;
  if (!registered) context().onClose([] { Instance.reset(); });
  registered = true;
}

void RateUsDialog::addRateUsCount() {
  engine::Store& store = context().store();
  // The count and its reset when the dialog shows are one change.
  engine::Store::Batch counting(store);
  const int count = store.getInt(PrefsConstants::RATE_US_DIALOG_COUNT, 0) + 1;
  store.setInt(PrefsConstants::RATE_US_DIALOG_COUNT, count);
  engine::Log::info("Add Rate Us Count");
  if (count < kWinsBeforeAsking) return;
  if (rateUsDialogTemplate.empty()) {
    engine::Log::error("RateUsDialog: no rating dialog template set");
  } else if (engine::SceneObject* dialog = runtime().instantiate(rateUsDialogTemplate)) {
    rateUsDialog = dialog;
  }
  store.setInt(PrefsConstants::RATE_US_DIALOG_COUNT, 0);
}

void RateUsDialog::subtractRateUsCount() {
  engine::Store& store = context().store();
  store.setInt(PrefsConstants::RATE_US_DIALOG_COUNT,
               store.getInt(PrefsConstants::RATE_US_DIALOG_COUNT, 0) - 1);
  engine::Log::info("Subtract Rate Us Count");
}

void RateUsDialog::describe(engine::FieldTable<RateUsDialog>& t) {
  t.field("rateUsDialogTemplate", &RateUsDialog::rateUsDialogTemplate)
      .op("addRateUsCount", &RateUsDialog::addRateUsCount)
      .op("subtractRateUsCount", &RateUsDialog::subtractRateUsCount);
}

std::string RateDialogButtonHandler::storeLink(engine::Context& context) {
  return "market://details?id=" + context.platform().applicationId();
}

void RateDialogButtonHandler::hideNatives() {
  for (int placement : AdsController::hideVisibleNatives())
    if (std::find(hiddenNatives_.begin(), hiddenNatives_.end(), placement) == hiddenNatives_.end())
      hiddenNatives_.push_back(placement);
}

// Natives draw above every canvas: they stand aside while the dialog is up, so its text is whole. The
// screen may put its natives up after the dialog came (its ads start later the same frame), so the
// dialog looks again each frame.
void RateDialogButtonHandler::onFrame() { hideNatives(); }

void RateDialogButtonHandler::onCreate() {
  hideNatives();
  // The screen's own keys (the back key's dialog) wait for the answer; the hold ends with the dialog.
  runtime().holds().take({.what = "rating dialog", .modal = true}, this);
}

void RateDialogButtonHandler::onDestroy() {
  AdsController::showNativesAgain(hiddenNatives_);
  hiddenNatives_.clear();
}

void RateDialogButtonHandler::rateUsButtonClicked() {
  screen::playClick();
  context().store().setInt(PrefsConstants::RATE_US_DIALOG_COUNT, kCountAfterRating);
  // The platform refuses anything but http, https and market links, with its own log line.
  context().platform().openUrl(storeLink(context()));
  // Answered: the player goes on to the store page, and comes back to the result screen.
  runtime().destroy(&object());
}

void RateDialogButtonHandler::notNowButtonClicked() {
  screen::playClick();
  runtime().destroy(&object());
}

void RateDialogButtonHandler::describe(engine::FieldTable<RateDialogButtonHandler>& t) {
  t.op("rateUsButtonClicked", &RateDialogButtonHandler::rateUsButtonClicked)
      .op("notNowButtonClicked", &RateDialogButtonHandler::notNowButtonClicked);
}

}  // namespace Vantrel
