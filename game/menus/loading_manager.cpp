#include "game/menus/loading_manager.h"

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel {

void LoadingManager::onStart() {
  engine::Store& store = *engine::Store::current();
  if (runtime().activeSceneName() == PrefsConstants::START_UP_LOADING_SCENE_NAME())
    store.setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, PrefsConstants::MAIN_MENU_SCENE_NAME());
  std::string next =
      store.getString(PrefsConstants::AFTER_LOADING_SCENE_NAME, PrefsConstants::MAIN_MENU_SCENE_NAME());
  // The stored name may have been edited: a loading screen would lead to itself for ever, and a
  // scene that is not there would stop the game. Both go to the main menu instead.
  const bool loadingScreen =
      next == PrefsConstants::LOADING_SCENE_NAME() || next == PrefsConstants::START_UP_LOADING_SCENE_NAME();
  const engine::ContentLibrary* content = context().findContent();
  if (loadingScreen || (content && !content->hasScene(next))) {
    engine::Log::warning("LoadingManager: the stored \"SceneToLoad\" '" + next.substr(0, 80) + "' " +
                         (loadingScreen ? "is a loading screen" : "is not a scene") +
                         "; going to the main menu");
    next = PrefsConstants::MAIN_MENU_SCENE_NAME();
  }
  engine::Log::info("LoadingManager: next is '" + next + "'");
  LoadScene(next);
}

void LoadingManager::LoadScene(std::string sceneName) { startRoutine(loadAsychronously(std::move(sceneName))); }

engine::Routine LoadingManager::loadAsychronously(std::string sceneName) {
  co_await engine::waitGame(1.0);
  // The interstitial moment: the ads are not in the game yet, so nothing is asked here.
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
