/*
 * Answers the main menu's buttons and offers the one-time welcome bonus. The handler's buttons
 * either move on through the loading screen or hand a link to the platform, with a click and, for
 * some, an event posted. In a test build onGui also draws buttons that change the stored progress
 * directly. WelcomeBonus keeps its claim in the same store: onStart reads it to decide whether to
 * show the dialog, and ClaimWelcomeBonus pays and sets it.
 */
#include "game/menus/main_menu.h"

#include <imgui.h>

#include "engine/content/catalogue.h"
#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "game/menus/screen_moves.h"
#include "game/menus/store_links.h"
#include "game/settings/coin_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {

using Menus::click;
using Menus::post;

namespace {
// Coins given by the developer button "Coins Gift".
constexpr int kDeveloperCoinsGift = 1000000;
// "TotalLevels" as the developer button reads it when the level selection never opened.
constexpr int kDeveloperTotalLevelsDefault = 10;
}  // namespace

// The event and the click follow the request for the move, so they count on this scene still being
// there when moveThroughLoading returns.
void MainMenuButtonHandler::startLevelSelection() {
  Menus::moveThroughLoading(*this, PrefsConstants::LEVEL_SELECTION_SCENE_NAME(context()));
  post(GameEvent::GameStart);
  click("MainMenuButtonHandler");
}

void MainMenuButtonHandler::startGarage() {
  Menus::moveThroughLoading(*this, PrefsConstants::GARAGE_SCENE_NAME(context()));
  click("MainMenuButtonHandler");
}

// The one way out for the three link buttons, so the platform's handling applies to them alike.
void MainMenuButtonHandler::openLink(const std::string& link) {
  // The platform checks the scheme and opens it without a shell; a failure is its one log line.
  context().platform().openUrl(link);
}

void MainMenuButtonHandler::rateUsButtonPressed() {
  click("MainMenuButtonHandler");
  // The link is built from the running application's own id, so it needs no setting of its own.
  openLink(StoreLinks::rateLink(context().platform().applicationId()));
  post(GameEvent::RateUsBtn);
}

void MainMenuButtonHandler::moreAppsButtonPressed() {
  openLink(StoreLinks::load(context())->moreAppsLink());
  click("MainMenuButtonHandler");
  post(GameEvent::MoreGameBtn);
}

void MainMenuButtonHandler::privacyPolicyButtonPressed() {
  openLink(StoreLinks::load(context())->privacyPolicyPage);
  click("MainMenuButtonHandler");
  post(GameEvent::PrivacyBtn);
}

// Empties the whole store: coins, unlocked tractors and levels, and the bonus claim with them. The
// welcome bonus is therefore offered again the next time its onStart runs with showWelcomeBonus
// on.
void MainMenuButtonHandler::deletePrefs() {
  context().store().deleteAll();
  engine::Log::info("Pref Deleted");
}

void MainMenuButtonHandler::giftCoins() {
  if (CoinManager* wallet = CoinManager::Instance.get())
    wallet->AddCoins(kDeveloperCoinsGift);
  else
    engine::Log::error("MainMenuButtonHandler: no CoinManager in the scene; no coins given");
}

// Sets the unlocked count to the stored total of levels; if no total has been stored yet, 10 are
// unlocked.
void MainMenuButtonHandler::unlockLevels() {
  engine::Store& store = context().store();
  store.setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT,
               store.getInt(PrefsConstants::TOTAL_LEVELS, kDeveloperTotalLevelsDefault));
}

// Draws nothing outside a test build, which keeps the developer buttons from players.
void MainMenuButtonHandler::onGui() {
  if (!GameSettings::getIsTestBuild(context())) return;
  // Set on each draw, so the window stays in the top left corner and cannot be dragged away.
  ImGui::SetNextWindowPos(ImVec2(10.f, 10.f), ImGuiCond_Always);
  ImGui::Begin("Developer", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  // A button returns true in the frame it is pressed, so each action runs once per press.
  if (ImGui::Button("Delete Pref")) deletePrefs();
  if (ImGui::Button("Coins Gift")) giftCoins();
  if (ImGui::Button("Unlock Levels")) unlockLevels();
  // ImGui needs one End for each Begin, whatever Begin returned; an early return between the two
  // would break the pairing.
  ImGui::End();
}

void MainMenuButtonHandler::describe(engine::FieldTable<MainMenuButtonHandler>& t) {
  t.op("startLevelSelection", &MainMenuButtonHandler::startLevelSelection)
      .op("startGarage", &MainMenuButtonHandler::startGarage)
      .op("rateUsButtonPressed", &MainMenuButtonHandler::rateUsButtonPressed)
      .op("moreAppsButtonPressed", &MainMenuButtonHandler::moreAppsButtonPressed)
      .op("privacyPolicyButtonPressed", &MainMenuButtonHandler::privacyPolicyButtonPressed);
}

// ---- welcome bonus ---------------------------------------------------------

std::string WelcomeBonus::wordingFor(std::string wording, int coins) {
  // Matched exactly, so a translation has to keep this mark as it is; without it the text comes
  // back with no amount.
  static constexpr std::string_view kPlaceholder = "[coins]";
  const std::string amount = std::to_string(coins);
  // The search goes on behind the inserted amount, so replaced text is not read again. For
  // "[coins] or [coins]" and 500, the first hit at 0 becomes "500", the search resumes at 3 and
  // finds the second mark at 7.
  for (std::size_t at = wording.find(kPlaceholder); at != std::string::npos;
       at = wording.find(kPlaceholder, at + amount.size()))
    wording.replace(at, kPlaceholder.size(), amount);
  return wording;
}

void WelcomeBonus::onStart() {
  // Only a stored 1 counts as claimed, so the dialog returns on each visit to the menu until the
  // player claims.
  if (!showWelcomeBonus || context().store().getInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 0) == 1) return;
  Menus::setActive(welcomeBonusDialog.get(), true);
  if (engine::Text* t = WelcomeBonusDialogText.get())
    t->text = wordingFor(std::string(engine::Catalogue::of(context()).text(welcomeBonusWording)),
                         coinsGiftOnWelcome);
}

void WelcomeBonus::ClaimWelcomeBonus() {
  engine::Store& store = context().store();
  // Paid and marked paid in one commit: a game killed in between neither pays twice nor loses the bonus.
  engine::Store::Batch claim(store);
  // A second press in the same frame (or a bound event fired twice) must not pay twice.
  if (store.getInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 0) == 1) {
    // Leaves before the wallet is touched; the dialog is closed here too, so it does not stay up
    // with nothing to give.
    engine::Log::warning("WelcomeBonus: the bonus was already claimed; nothing paid");
    Menus::setActive(welcomeBonusDialog.get(), false);
    return;
  }
  if (CoinManager* wallet = CoinManager::Instance.get())
    wallet->AddCoins(coinsGiftOnWelcome);
  else
    engine::Log::error("WelcomeBonus: no CoinManager in the scene; the bonus is not paid");
  Menus::setActive(welcomeBonusDialog.get(), false);
  // Still inside the batch, which ends with the function. This is the value that the check above
  // and onStart read.
  store.setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
}

void WelcomeBonus::describe(engine::FieldTable<WelcomeBonus>& t) {
  t.field("showWelcomeBonus", &WelcomeBonus::showWelcomeBonus)
      .field("welcomeBonusDialog", &WelcomeBonus::welcomeBonusDialog)
      .field("WelcomeBonusDialogText", &WelcomeBonus::WelcomeBonusDialogText)
      .field("coinsGiftOnWelcome", &WelcomeBonus::coinsGiftOnWelcome)
      .field("welcomeBonusWording", &WelcomeBonus::welcomeBonusWording)
      .op("ClaimWelcomeBonus", &WelcomeBonus::ClaimWelcomeBonus);
}

}  // namespace Vantrel
