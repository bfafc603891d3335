#include "game/menus/game_play_button_handler.h"

#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "game/ads/ads_handler.h"
#include "game/menus/options_screen.h"
#include "game/menus/screen_moves.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {

void GamePlayButtonHandler::onFrame() {
  const engine::Input* input = context().findInput();
  if (!input) return;
  // A dialog, an ad or the options screen above keeps the pause key: a pause under a dialog would be
  // a second screen hidden behind it, a resume under one would drive on unseen. Focus lost while one
  // is up pauses once it has gone, so a player who comes back and answers No finds the game paused.
  if (runtime().holds().modalHeld() || OptionsScreen::ownsKeys(*this)) {
    pauseWhenFree_ = pauseWhenFree_ || (!paused_ && input->pauseRequested());
    return;
  }
  const bool toggle = input->buttonDown("Pause");
  const bool lostFocus = input->pauseRequested() || pauseWhenFree_;
  pauseWhenFree_ = false;
  if (!paused_ && (toggle || lostFocus)) {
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
  // A pause that let the countdown run on would lose the level behind the screen: the game is held
  // silent. A second pause (the button while paused) keeps the one hold.
  if (!runtime().holds().held(pauseHold_))
    pauseHold_ = runtime().holds().take(
        {.what = "pause", .timeScale = GameSettings::getPausedTimeScale(context()), .volume = 0.f}, this);
  paused_ = true;
  screen::postLevelEvent(runtime(), GameEvent::PauseBtn);
  // Every way into the pause (button, key, pad, focus lost) shows the pause screen's ads.
  if (AdsHandler* ads = AdsHandler::Instance.get()) ads->CallAds(Ads_Preset::Preset_1);
}

void GamePlayButtonHandler::ResumeBtnClicked() {
  if (engine::SceneObject* screen = pauseScreen.get()) {
    screen->setActive(false);
  } else {
    engine::Log::error("Pause Screen Missing!!!");
  }
  screen::playClick();
  runtime().holds().release(pauseHold_);
  pauseHold_ = 0;
  paused_ = false;
  screen::postLevelEvent(runtime(), GameEvent::ResumeBtn);
  // Back to play's banners and natives, however the player resumed.
  if (AdsHandler* ads = AdsHandler::Instance.get()) ads->SetBannerNativesPreset(Ads_Preset::Default);
}

void GamePlayButtonHandler::leave(const std::string& scene) {
  screen::playClick();
  screen::moveThroughLoading(runtime(), scene);
  screen::resumeTime(runtime());
  screen::setListenerVolume(runtime(), 1.f);
  runtime().holds().release(pauseHold_);
  pauseHold_ = 0;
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

void GamePlayButtonHandler::describe(engine::FieldTable<GamePlayButtonHandler>& t) {
  t.field("pauseScreen", &GamePlayButtonHandler::pauseScreen)
      .op("PauseBtnClicked", &GamePlayButtonHandler::PauseBtnClicked)
      .op("ResumeBtnClicked", &GamePlayButtonHandler::ResumeBtnClicked)
      .op("RestartBtnClicked", &GamePlayButtonHandler::RestartBtnClicked)
      .op("BackToHomeBtnClicked", &GamePlayButtonHandler::BackToHomeBtnClicked);
}

}  // namespace Vantrel
