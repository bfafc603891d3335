#include "game/menus/game_play_button_handler.h"

#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "game/menus/options_screen.h"
#include "game/menus/screen_moves.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {

void GamePlayButtonHandler::onFrame() {
  const engine::Input* input = context().findInput();
  if (!input) return;
  // The options screen over the pause screen keeps the pause key: a resume under it would drive on unseen.
  const bool toggle = input->buttonDown("Pause") && !OptionsScreen::ownsKeys(*this);
  if (!paused_ && (toggle || input->pauseRequested())) {
    PauseBtnClicked();
  } else if (paused_ && toggle) {
    ResumeBtnClicked();
  }
}

void GamePlayButtonHandler::PauseBtnClicked() {
  if (engine::SceneObject* screen = pauseScreen.get()) {
    screen->setActive(true);
  } else {
    engine::Log::error("Pause Screen Missing!!!");
  }
  screen::playClick();
  screen::setListenerVolume(runtime(), 0.f);
  // A pause that let the countdown run on would lose the level behind the screen: the game is
  // held, and a second pause (focus lost while paused) keeps the first one's time scale.
  if (!paused_) timeScaleBeforePause_ = runtime().clock().timeScale();
  paused_ = true;
  runtime().clock().setTimeScale(GameSettings::getPausedTimeScale(context()));
  screen::postLevelEvent(runtime(), GameEvent::PauseBtn);
}

void GamePlayButtonHandler::ResumeBtnClicked() {
  if (engine::SceneObject* screen = pauseScreen.get()) {
    screen->setActive(false);
  } else {
    engine::Log::error("Pause Screen Missing!!!");
  }
  screen::playClick();
  screen::setListenerVolume(runtime(), 1.f);
  if (paused_) runtime().clock().setTimeScale(timeScaleBeforePause_);
  paused_ = false;
  screen::postLevelEvent(runtime(), GameEvent::ResumeBtn);
}

void GamePlayButtonHandler::leave(const std::string& scene) {
  screen::playClick();
  screen::moveThroughLoading(runtime(), scene);
  screen::resumeTime(runtime());
  screen::setListenerVolume(runtime(), 1.f);
  paused_ = false;
}

void GamePlayButtonHandler::BackToHomeBtnClicked() {
  leave(PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
  screen::postLevelEvent(runtime(), GameEvent::HomeBtn);
}

void GamePlayButtonHandler::RestartBtnClicked() {
  leave(PrefsConstants::GAMEPLAY_SCENE_NAME(context()));
  screen::postLevelEvent(runtime(), GameEvent::RetryBtn);
}

void GamePlayButtonHandler::onDestroy() {
  // The scene may end while paused (the move after an outcome, the exit dialog's yes): the next
  // screen must not start silent or held.
  if (!paused_) return;
  screen::setListenerVolume(runtime(), 1.f);
  screen::resumeTime(runtime());
}

void GamePlayButtonHandler::describe(engine::FieldTable<GamePlayButtonHandler>& t) {
  t.field("pauseScreen", &GamePlayButtonHandler::pauseScreen)
      .op("PauseBtnClicked", &GamePlayButtonHandler::PauseBtnClicked)
      .op("ResumeBtnClicked", &GamePlayButtonHandler::ResumeBtnClicked)
      .op("RestartBtnClicked", &GamePlayButtonHandler::RestartBtnClicked)
      .op("BackToHomeBtnClicked", &GamePlayButtonHandler::BackToHomeBtnClicked);
}

}  // namespace Vantrel
