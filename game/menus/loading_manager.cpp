#include "game/menus/loading_manager.h"

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/ads/ads_handler.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {

void LoadingManager::onStart() {
  engine::Store& store = context().store();
  if (runtime().activeSceneName() == PrefsConstants::START_UP_LOADING_SCENE_NAME(context()))
    store.setString(PrefsConstants::AFTER_LOADING_SCENE_NAME,
                    PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
  std::string next = store.getString(PrefsConstants::AFTER_LOADING_SCENE_NAME,
                                     PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
  // The stored name may have been edited: a loading screen would lead to itself for ever, and a
  // scene that is not there would stop the game. Both go to the main menu instead.
  const bool loadingScreen = next == PrefsConstants::LOADING_SCENE_NAME(context()) ||
                             next == PrefsConstants::START_UP_LOADING_SCENE_NAME(context());
  const engine::ContentLibrary* content = context().findContent();
  if (loadingScreen || (content && !content->hasScene(next))) {
    engine::Log::warning("LoadingManager: the stored \"SceneToLoad\" '" + next.substr(0, 80) + "' " +
                         (loadingScreen ? "is a loading screen" : "is not a scene") +
                         "; going to the main menu");
    next = PrefsConstants::MAIN_MENU_SCENE_NAME(context());
  }
  engine::Log::info("LoadingManager: next is '" + next + "'");
  LoadScene(next);
}

void LoadingManager::LoadScene(std::string sceneName) {
  startRoutine(loadAsychronously(std::move(sceneName)));
}

engine::Routine LoadingManager::loadAsychronously(std::string sceneName) {
  co_await engine::waitGame(1.0);
  // The interstitial moment. Into play and onto the result screen the ad is instant; into the menus
  // the screen's pacing decides.
  const bool instant = sceneName == PrefsConstants::GAMEPLAY_SCENE_NAME(context()) ||
                       sceneName == PrefsConstants::GAME_COMPLETE_SCENE_NAME(context());
  engine::Log::info("LoadingManager: the interstitial moment before " + sceneName +
                    (instant ? " (instant)" : " (paced)") + " on " + runtime().activeSceneName());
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
