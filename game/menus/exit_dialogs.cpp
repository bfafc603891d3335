#include "game/menus/exit_dialogs.h"

#include "engine/content/catalogue.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "game/ads/ads_controller.h"
#include "game/menus/options_screen.h"
#include "game/menus/screen_moves.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {
namespace {

struct InstanceForgetting {
  bool registered = false;
};

// The simple watchers hold the game at this fixed time scale, not the settings' paused one.
constexpr float kSimpleWatcherTimeScale = 0.001f;

bool backPressed(const engine::Behaviour& b) {
  // While a full-screen ad or the privacy question covers the screen the back key is theirs: it
  // closes the ad, and must not also open a dialog behind it.
  if (const engine::AdsSdk* ads = b.context().findAds();
      ads && (ads->showingAd() || ads->privacyDialogShowing()))
    return false;
  // The options screen closes on the back key itself.
  if (OptionsScreen::ownsKeys(b)) return false;
  const engine::Input* input = b.context().findInput();
  return input && input->backPressed();
}

engine::SceneObject* makeDialog(engine::Runtime& rt, const std::string& templateName,
                                std::string_view owner) {
  if (templateName.empty()) {
    engine::Log::error(std::string(owner) + ": no exit dialog template set");
    return nullptr;
  }
  // A bad template logs its own error line and comes back null.
  return rt.instantiate(templateName);
}

// The behaviour of a dialog that owns its hold: the hold ends when the dialog goes, whoever closes it
// and however its scene ends.
engine::Behaviour* holdOwner(engine::SceneObject& dialog, engine::Behaviour& opener) {
  if (auto* h = dialog.getComponentInChildren<ExitDialogButtonHandler>(true)) return h;
  if (auto* h = dialog.getComponentInChildren<ExitDialogButtonHandlerGamePlay>(true)) return h;
  return &opener;
}

// Closes the dialog that carries `handler`; its hold ends with it.
void closeDialog(engine::Behaviour& handler) {
  GameBackHandler* back = GameBackHandler::Instance.get();
  handler.runtime().destroy(&handler.object());
  screen::playClick();
  if (back && back->isDialogOpen) back->dialogClosed();
}

}  // namespace

// ---- GameBackHandler ----

void GameBackHandler::onCreate() {
  Instance = this;
  // The game that made the handler forgets it when it closes (once per game, not per scene).
  bool& registered = context().local<InstanceForgetting>().registered;
  if (!registered) context().onClose([] { Instance.reset(); });
  registered = true;
}

void GameBackHandler::onFrame() {
  if (backPressed(*this)) showBackDialog();
}

// A native ad is a large card at the side of the screen, drawn above the game's canvases: the exit
// dialog would lie under it. The dialog takes the visible ones off and puts them back when it closes.
void GameBackHandler::hideNatives() { hiddenNatives_ = AdsController::hideVisibleNatives(); }

void GameBackHandler::showNativesAgain() {
  AdsController::showNativesAgain(hiddenNatives_);
  hiddenNatives_.clear();
}

void GameBackHandler::dialogClosed() {
  runtime().holds().release(dialogHold_);
  dialogHold_ = 0;
  exitDialog.reset();
  isDialogOpen = false;
  showNativesAgain();
}

void GameBackHandler::showBackDialog() {
  if (isDialogOpen) {
    if (engine::SceneObject* d = exitDialog.get()) runtime().destroy(d);
    dialogClosed();
    return;
  }
  engine::SceneObject* dialog = makeDialog(runtime(), exitDialogTemplate, "GameBackHandler");
  if (!dialog) return;
  isDialogOpen = true;
  exitDialog = dialog;
  hideNatives();
  const bool inMainMenu = runtime().activeSceneName() == GameSettings::getMainMenuSceneName(context());
  if (ExitDialogButtonHandler* h = dialog->getComponentInChildren<ExitDialogButtonHandler>(true))
    h->exitDialogScene = inMainMenu ? ExitDialogScene::MainMenu : ExitDialogScene::OtherScene;
  // Closing gives back what the other holds allow: play, or the hold of an objective card or pause.
  dialogHold_ = runtime().holds().take(
      {.what = "exit dialog", .timeScale = GameSettings::getPausedTimeScale(context()), .modal = true},
      holdOwner(*dialog, *this));
}

void GameBackHandler::describe(engine::FieldTable<GameBackHandler>& t) {
  t.field("exitDialogTemplate", &GameBackHandler::exitDialogTemplate)
      .field("isDialogOpen", &GameBackHandler::isDialogOpen)
      .op("showBackDialog", &GameBackHandler::showBackDialog);
}

// ---- ExitDialogButtonHandler ----

void ExitDialogButtonHandler::onStart() {
  engine::Text* text = mainText.get();
  if (!text) {
    engine::Log::error("ExitDialogButtonHandler: Main Text Missing!!!");
    return;
  }
  switch (exitDialogScene) {
    case ExitDialogScene::MainMenu:
      text->text = engine::translated(context(), "Are You Sure You Want To Exit?");
      break;
    case ExitDialogScene::OtherScene:
      text->text = engine::translated(context(), "Are You Sure You Want To Move To Main Menu?");
      break;
  }
}

void ExitDialogButtonHandler::ExitNoPressed() { closeDialog(*this); }

void ExitDialogButtonHandler::ExitYesPressed() {
  screen::playClick();
  switch (exitDialogScene) {
    case ExitDialogScene::OtherScene:
      screen::resumeTime(runtime());
      screen::moveThroughLoading(runtime(), PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
      // The answer is given: the game leaves at full speed, not at the dialog's hold.
      if (GameBackHandler* back = GameBackHandler::Instance.get(); back && back->isDialogOpen)
        back->dialogClosed();
      break;
    case ExitDialogScene::MainMenu:
      engine::Log::info("Quitting Application");
      runtime().requestQuit();
      break;
  }
}

void ExitDialogButtonHandler::describe(engine::FieldTable<ExitDialogButtonHandler>& t) {
  t.field("mainText", &ExitDialogButtonHandler::mainText)
      .field("exitDialogScene", &ExitDialogButtonHandler::exitDialogScene)
      .op("ExitYesPressed", &ExitDialogButtonHandler::ExitYesPressed)
      .op("ExitNoPressed", &ExitDialogButtonHandler::ExitNoPressed);
}

// ---- ExitDialogButtonHandlerGamePlay ----

void ExitDialogButtonHandlerGamePlay::ExitNoPressed() { closeDialog(*this); }

void ExitDialogButtonHandlerGamePlay::ExitYesPressed() {
  screen::resumeTime(runtime());
  screen::moveThroughLoading(runtime(), PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
  screen::playClick();
  if (GameBackHandler* back = GameBackHandler::Instance.get(); back && back->isDialogOpen)
    back->dialogClosed();
}

void ExitDialogButtonHandlerGamePlay::describe(engine::FieldTable<ExitDialogButtonHandlerGamePlay>& t) {
  t.op("ExitYesPressed", &ExitDialogButtonHandlerGamePlay::ExitYesPressed)
      .op("ExitNoPressed", &ExitDialogButtonHandlerGamePlay::ExitNoPressed);
}

// ---- the simple watchers ----

namespace {
template <class Watcher>
void openAnother(Watcher& w, std::string_view owner) {
  engine::SceneObject* dialog = makeDialog(w.runtime(), w.exitDialogTemplate, owner);
  // Without a dialog there would be nothing to answer, and the game would stay held.
  if (!dialog) return;
  w.exitDialog = dialog;
  // Each dialog holds the game until it goes: with two open, closing one still leaves the game held.
  w.runtime().holds().take({.what = "exit dialog", .timeScale = kSimpleWatcherTimeScale, .modal = true},
                           holdOwner(*dialog, w));
}
}  // namespace

void MainMenuBackHandler::showBackDialog() { openAnother(*this, "MainMenuBackHandler"); }
void MainMenuBackHandler::onFrame() {
  if (backPressed(*this)) showBackDialog();
}
void MainMenuBackHandler::describe(engine::FieldTable<MainMenuBackHandler>& t) {
  t.field("exitDialogTemplate", &MainMenuBackHandler::exitDialogTemplate)
      .op("showBackDialog", &MainMenuBackHandler::showBackDialog);
}

void GamePlayBackHandler::showBackDialog() { openAnother(*this, "GamePlayBackHandler"); }
void GamePlayBackHandler::onFrame() {
  if (backPressed(*this)) showBackDialog();
}
void GamePlayBackHandler::describe(engine::FieldTable<GamePlayBackHandler>& t) {
  t.field("exitDialogTemplate", &GamePlayBackHandler::exitDialogTemplate)
      .op("showBackDialog", &GamePlayBackHandler::showBackDialog);
}

}  // namespace Vantrel
