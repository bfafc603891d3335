/*
 * Hands out one settings object per engine context, loading it on first request and keeping it
 * there. The header's getters and setters go through Instance, so a change made by one caller is
 * seen by the next. The UI animation switch is the exception: it lives in the store, not in this
 * object.
 */
#include "game/settings/game_settings.h"

#include "engine/content/content_library.h"
#include "engine/store/store.h"

namespace Vantrel {
namespace {
// The loaded asset of one game.
struct Loaded {
  std::shared_ptr<GameSettings> settings;
};
// Renaming this key would orphan the stored choice, and the animations would read as off.
constexpr const char* kShowUiAnimationKey = "SHOW_UI_ANIMATION_VANTREL";
}  // namespace

GameSettings& GameSettings::Instance(engine::Context& context) {
  // A reference to the context's own slot, so the assignments below are kept; with a copy, every
  // call would load the asset again.
  std::shared_ptr<GameSettings>& instance = context.local<Loaded>().settings;
  if (instance) return *instance;
  // Whichever object results, loaded or default, stays in the slot, so a missing asset is looked
  // up only once.
  instance = engine::loadSettingsAsset<GameSettings>(context, gameSettingsAssetName);
  // A missing asset is not an error: a fresh one with the defaults stands in.
  if (!instance) instance = std::make_shared<GameSettings>();
  return *instance;
}

bool GameSettings::showUIAnimation(engine::Context& context) {
  engine::Store* store = context.findStore();
  // Without a store, or with nothing stored, the answer is false.
  return store && store->getInt(kShowUiAnimationKey, 0) == 1;
}

void GameSettings::setShowUIAnimation(engine::Context& context, bool on) {
  // Without a store the choice is dropped silently.
  if (engine::Store* store = context.findStore()) store->setInt(kShowUiAnimationKey, on ? 1 : 0);
}

void GameSettings::describe(engine::FieldTable<GameSettings>& t) {
  t.field("mainMenuSceneName", &GameSettings::mainMenuSceneName)
      .field("loadingSceneName", &GameSettings::loadingSceneName)
      .field("levelSelectionSceneName", &GameSettings::levelSelectionSceneName)
      .field("garageSceneName", &GameSettings::garageSceneName)
      .field("gamePlaySceneName", &GameSettings::gamePlaySceneName)
      .field("startupLoadingSceneName", &GameSettings::startupLoadingSceneName)
      .field("gameCompleteSceneName", &GameSettings::gameCompleteSceneName)
      .field("pausedTimeScale", &GameSettings::pausedTimeScale)
      .field("resumedTimeScale", &GameSettings::resumedTimeScale)
      .field("buttonClickSound", &GameSettings::buttonClickSound)
      .field("coinsCountingSound", &GameSettings::coinsCountingSound)
      .field("successfulEventSound", &GameSettings::successfulEventSound)
      .field("unsuccessfulEventSound", &GameSettings::unsuccessfulEventSound)
      .field("isTestBuild", &GameSettings::isTestBuild)
      .field("uiAnimationDistanceValue", &GameSettings::uiAnimationDistanceValue)
      .field("uiAnimationDurationValue", &GameSettings::uiAnimationDurationValue)
      // The scenes the game's flow opens must exist; level selection and the garage are not built yet.
      .lintSettings(
          [](const GameSettings& s, const engine::ContentLibrary& library) -> std::optional<std::string> {
            // Reports the first missing scene only; nullopt means no complaint. A further scene
            // the flow comes to open needs adding to this list.
            for (const std::string* name : {&s.mainMenuSceneName, &s.loadingSceneName, &s.gamePlaySceneName,
                                            &s.startupLoadingSceneName, &s.gameCompleteSceneName})
              if (!library.hasScene(*name))
                return "names a scene that is not there: '" + engine::quoteValue(*name) + "'";
            return std::nullopt;
          });
}

}  // namespace Vantrel
