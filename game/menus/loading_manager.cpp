#include "game/menus/loading_manager.h"

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/ads/ads_handler.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {

void LoadingManager::onStart() {
  // The process-wide store stands in while some games (older tests) give their context none.
  engine::Store* found = context().findStore();
  engine::Store& store = found ? *found : *engine::Store::current();
  if (runtime().activeSceneName() == PrefsConstants::START_UP_LOADING_SCENE_NAME())
    store.setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, PrefsConstants::MAIN_MENU_SCENE_NAME());
  LoadScene(
      store.getString(PrefsConstants::AFTER_LOADING_SCENE_NAME, PrefsConstants::MAIN_MENU_SCENE_NAME()));
}

void LoadingManager::LoadScene(std::string sceneName) {
  startRoutine(loadAsychronously(std::move(sceneName)));
}

engine::Routine LoadingManager::loadAsychronously(std::string sceneName) {
  co_await engine::waitGame(1.0);
  // The interstitial moment. Into play and onto the result screen the ad is instant; into the menus
  // the screen's pacing decides.
  const bool instant = sceneName == PrefsConstants::GAMEPLAY_SCENE_NAME() ||
                       sceneName == PrefsConstants::GAME_COMPLETE_SCENE_NAME();
  engine::Log::info("LoadingManager: the interstitial moment before " + sceneName +
                    (instant ? " (instant)" : " (paced)"));
  if (AdsHandler::Instance) AdsHandler::Instance->CallInterstitialAd(instant);
  co_await engine::waitGame(1.5);
  runtime().loadScene(sceneName);
}

void LoadingManager::describe(engine::FieldTable<LoadingManager>& t) {
  t.field("loadingScreen", &LoadingManager::loadingScreen)
      .field("slider", &LoadingManager::slider)
      .field("loadingText", &LoadingManager::loadingText)
      .op("LoadScene", &LoadingManager::LoadScene);
}

}  // namespace Vantrel
