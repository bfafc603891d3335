/*
 * Copies the scene names out of the game settings on first use, serves them from one shared
 * holder, and drops them on request so that the next use copies them afresh.
 */
#include "game/settings/prefs_constants.h"

#include <memory>

#include "game/settings/game_settings.h"

namespace {
std::unique_ptr<PrefsConstants::SceneNames>& copies() {
  static std::unique_ptr<PrefsConstants::SceneNames> names;
  return names;
}
}  // namespace

const PrefsConstants::SceneNames& PrefsConstants::names() {
  auto& names = copies();
  if (!names) {
    using Vantrel::GameSettings;
    names = std::make_unique<SceneNames>();
    names->mainMenu = GameSettings::getMainMenuSceneName();
    names->loading = GameSettings::getLoadingSceneName();
    names->startUpLoading = GameSettings::getStartupLoadingSceneName();
    names->gameplay = GameSettings::getGamePlaySceneName();
    names->gameComplete = GameSettings::getGameCompleteSceneName();
    names->levelSelection = GameSettings::getLevelSelectionSceneName();
    names->garage = GameSettings::getGarageSceneName();
  }
  return *names;
}

// References returned by names() dangle after this, so callers must not keep them across it.
void PrefsConstants::forgetSceneNames() { copies().reset(); }
