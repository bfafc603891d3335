/*
 * Drives the result screen from the stored level index, the outcome held by GameController and the
 * state of the rewarded ads. onCreate reads the level count, onStart fills the panel for the
 * outcome, and onFrame keeps the double-coins button in step with the ads. A press on that button
 * hands AdsController a callback, and the coins are paid when the callback reaches
 * coinsRewardEarned, not at the press. coinsDoubled_ is the latch that the button, the press and
 * the payment all check.
 */
#include "game/menus/game_complete_button_handler.h"

#include <algorithm>

#include "engine/content/catalogue.h"
#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "game/ads/ads_controller.h"
#include "game/gameplay/game_controller.h"
#include "game/menus/rate_us_dialog.h"
#include "game/menus/screen_moves.h"
#include "game/settings/coin_manager.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_stars.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/sound_manager.h"

namespace Vantrel {
namespace {

// A panel that is not set costs one error line; the caller carries on, so the texts, the rating
// count and the sound still follow.
void show(const engine::Ref<engine::SceneObject>& panel, const char* missing) {
  if (engine::SceneObject* o = panel.get()) {
    o->setActive(true);
  } else {
    engine::Log::error(missing);
  }
}

void playEventSound(const engine::AudioClipRef& clip) {
  if (SoundManager* sounds = SoundManager::Instance.get()) sounds->PlayClip(clip);
}

}  // namespace

// Read once here: NextLevelBtnClicked uses this copy for its upper limit, and 10 stands in when
// nothing is stored.
void GameCompleteButtonHandler::onCreate() {
  totalLevels = context().store().getInt(PrefsConstants::TOTAL_LEVELS, 10);
}

void GameCompleteButtonHandler::onStart() {
  // The stored level counts from 0 and the label from 1: a stored 4 reads "Level 5".
  const int level = context().store().getInt(PrefsConstants::SELECTED_LEVEL, 0) + 1;
  if (engine::Text* t = levelNumberText.get())
    t->text = engine::translated(context(), "Level {level}", {{"level", std::to_string(level)}});
  RateUsDialog* rating = RateUsDialog::Instance.get();
  // Whatever the outcome's screen stores goes in one commit.
  engine::Store::Batch outcome(context().store());
  // An outcome that matches neither case would open no panel and play no sound.
  switch (GameController::levelCompleteStatus) {
    case LevelCompleteStatus::Successful:
      show(levelCompleteScreen, "Level Complete Screen Missing!!!");
      if (engine::Text* t = coinsWonText.get())
        t->text = engine::translated(context(), "+{coins} coins", {{"coins", std::to_string(coinsReward)}});
      // The stars are read back from the store, so the win must have been recorded before this
      // screen starts.
      if (engine::Text* t = starsText.get()) t->text = LevelStars::label(LevelStars::last(context().store()));
      if (rating) rating->addRateUsCount();
      playEventSound(GameSettings::getSuccessfulEventSound(context()));
      break;
    case LevelCompleteStatus::Fail:
      show(levelFailedScreen, "Level Failed Screen Missing!!!");
      if (engine::Text* t = failedHintText.get())
        t->text = engine::translated(context(),
                                     GameController::lostToTime
                                         ? engine::translateLater("Time ran out. Try again!")
                                         : engine::translateLater("Careful: you hit something. Try again!"));
      if (rating) rating->subtractRateUsCount();
      playEventSound(GameSettings::getUnSuccessfulEventSound(context()));
      break;
  }
  // A missing rating dialog is reported last and only skips the count; the result itself is
  // already on screen.
  if (!rating) engine::Log::error("Rate Us Dialog Missing!!!");
}

namespace {
// A rewarded ad (or the rewarded interstitial that stands in for it) is ready to show.
bool rewardedReady(engine::Context& context) {
  engine::AdsSdk* ads = context.findAds();
  return ads && (ads->rewarded().isLoaded() || ads->rewardedInterstitial().isLoaded());
}
}  // namespace

// Worked out afresh each frame, since an ad can become ready while the screen is open. After a win
// with no ad loaded the button is visible but disabled; once one loads it can be pressed; after
// the payment it is hidden.
void GameCompleteButtonHandler::onFrame() {
  engine::SceneObject* o = doubleCoinsButton.get();
  engine::Button* b = o ? o->getComponent<engine::Button>() : nullptr;
  if (!b) return;
  const bool won = GameController::levelCompleteStatus == LevelCompleteStatus::Successful;
  o->setActive(won && !coinsDoubled_);
  b->interactable = won && !coinsDoubled_ && AdsController::Instance && rewardedReady(context());
}

void GameCompleteButtonHandler::DoubleCoinsBtnClicked() {
  // The press is checked again here because it is also exposed as an op in describe, which does
  // not depend on the button's state.
  if (coinsDoubled_ || GameController::levelCompleteStatus != LevelCompleteStatus::Successful) return;
  screen::playClick();
  // Posted before the readiness check, so a press that finds no ad is counted too.
  screen::postLevelEvent(runtime(), GameEvent::RewardAdShowBtn);
  AdsController* ads = AdsController::Instance.get();
  if (!ads || !rewardedReady(context())) {
    engine::Log::info("GameCompleteButtonHandler: no rewarded ad is ready");
    return;
  }
  // The reward is this screen's to pay; a reward that comes after it is gone pays nothing.
  ads->onRewardEarned = [self = engine::Ref<GameCompleteButtonHandler>(this)](Reward_Type type, int coins) {
    if (GameCompleteButtonHandler* h = self.get(); h && type == Reward_Type::Coins)
      h->coinsRewardEarned(coins);
  };
  // The callback is already in place when the ad is asked for, so even an immediate reward is
  // caught.
  ads->ShowRewarded(Reward_Type::Coins, coinsReward);
}

// Adds only the second share. With 5000 coins stored, coinsReward 1000 and coins 1000, the store
// goes to 6000 and the panel reads "+2000 coins".
void GameCompleteButtonHandler::coinsRewardEarned(int coins) {
  if (coinsDoubled_) return;
  // Set before paying, so a second report of the reward returns at the check above.
  coinsDoubled_ = true;
  engine::Store& store = context().store();
  // The sum stops at the limit instead of overflowing when the total is very large.
  store.setInt(PrefsConstants::TOTAL_COINS,
               CoinManager::saturatingAdd(store.getInt(PrefsConstants::TOTAL_COINS, 0), coins));
  if (engine::Text* t = coinsWonText.get()) {
    t->text = engine::translated(context(), "+{coins} coins",
                                 {{"coins", std::to_string(CoinManager::saturatingAdd(coinsReward, coins))}});
  }
  if (engine::SceneObject* o = doubleCoinsButton.get()) o->setActive(false);
  screen::postLevelEvent(runtime(), GameEvent::RewardAdShowSuccess);
  engine::Log::info("GameCompleteButtonHandler: the rewarded ad doubled the coins (+" +
                    std::to_string(coins) + ")");
}

// With the callback cleared, a late reward finds nothing to call.
void GameCompleteButtonHandler::onDestroy() {
  if (AdsController* ads = AdsController::Instance.get()) ads->onRewardEarned = nullptr;
}

void GameCompleteButtonHandler::NextLevelBtnClicked() {
  screen::postLevelEvent(runtime(), GameEvent::NextBtn);
  screen::playClick();
  engine::Store& store = context().store();
  // The next level and the scene to load are one choice.
  engine::Store::Batch choice(store);
  // The last level plays again rather than pointing past the end.
  const int next =
      std::clamp(store.getInt(PrefsConstants::SELECTED_LEVEL, 0) + 1, 0, std::max(totalLevels - 1, 0));
  // With 10 levels a stored 3 becomes 4, while 9 would become 10 and is held at 9. The inner max
  // keeps the upper limit at 0 or more, as std::clamp needs its limits in order even when
  // totalLevels is 0.
  store.setInt(PrefsConstants::SELECTED_LEVEL, next);
  screen::moveThroughLoading(runtime(), PrefsConstants::GAMEPLAY_SCENE_NAME(context()));
  screen::resumeTime(runtime());
}

void GameCompleteButtonHandler::BackToHomeBtnClicked() {
  screen::playClick();
  screen::moveThroughLoading(runtime(), PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
  screen::resumeTime(runtime());
  screen::setListenerVolume(runtime(), 1.f);
  screen::postLevelEvent(runtime(), GameEvent::HomeBtn);
}

// SELECTED_LEVEL is left as it is, so the gameplay scene loads the same level again.
void GameCompleteButtonHandler::RestartBtnClicked() {
  screen::playClick();
  screen::moveThroughLoading(runtime(), PrefsConstants::GAMEPLAY_SCENE_NAME(context()));
  screen::resumeTime(runtime());
  screen::setListenerVolume(runtime(), 1.f);
  screen::postLevelEvent(runtime(), GameEvent::RetryBtn);
}

// totalLevels is not listed, as onCreate fills it from the store.
void GameCompleteButtonHandler::describe(engine::FieldTable<GameCompleteButtonHandler>& t) {
  t.field("levelCompleteScreen", &GameCompleteButtonHandler::levelCompleteScreen)
      .field("levelFailedScreen", &GameCompleteButtonHandler::levelFailedScreen)
      .field("levelNumberText", &GameCompleteButtonHandler::levelNumberText)
      .field("coinsWonText", &GameCompleteButtonHandler::coinsWonText)
      .field("starsText", &GameCompleteButtonHandler::starsText)
      .field("coinsReward", &GameCompleteButtonHandler::coinsReward)
      .field("doubleCoinsButton", &GameCompleteButtonHandler::doubleCoinsButton)
      .field("failedHintText", &GameCompleteButtonHandler::failedHintText)
      .op("DoubleCoinsBtnClicked", &GameCompleteButtonHandler::DoubleCoinsBtnClicked)
      .op("NextLevelBtnClicked", &GameCompleteButtonHandler::NextLevelBtnClicked)
      .op("RestartBtnClicked", &GameCompleteButtonHandler::RestartBtnClicked)
      .op("BackToHomeBtnClicked", &GameCompleteButtonHandler::BackToHomeBtnClicked);
}

}  // namespace Vantrel
