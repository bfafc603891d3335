#pragma once
// The settings shared by every screen: scene names, the paused and resumed
// time scales, the UI feedback sounds, the test-build flag and the UI entrance
// animation parameters. Loaded once per game (engine context) from the "Game
// Settings" asset; when the asset is missing the defaults below stand in for it.

#include <memory>
#include <string>

#include "engine/content/asset_ref.h"
#include "engine/content/registry.h"
#include "engine/core/context.h"

namespace Vantrel {

class GameSettings : public engine::SettingsAsset {
 public:
  // Names the asset is loaded under, and the defaults of a freshly made asset.
  static constexpr const char* gameSettingsAssetName = "Game Settings";
  static constexpr const char* mainMenuDefaultSceneName = "MainMenu";
  static constexpr const char* levelSelectionDefaultSceneName = "LevelSelection";
  static constexpr const char* garageDefaultSceneName = "Garage";
  static constexpr const char* gamePlayDefaultSceneName = "GamePlay";
  static constexpr const char* gameCompleteDefaultSceneName = "GameComplete";
  static constexpr const char* loadingDefaultSceneName = "Loading";
  static constexpr const char* startUpLoadingDefaultSceneName = "StartupLoading";
  static constexpr float resumedDefaultTimeScale = 1.0f;
  static constexpr float pausedDefaultTimeScale = 0.01f;

  std::string mainMenuSceneName = mainMenuDefaultSceneName;
  std::string loadingSceneName = loadingDefaultSceneName;
  std::string levelSelectionSceneName = levelSelectionDefaultSceneName;
  std::string garageSceneName = garageDefaultSceneName;
  std::string gamePlaySceneName = gamePlayDefaultSceneName;
  std::string startupLoadingSceneName = startUpLoadingDefaultSceneName;
  std::string gameCompleteSceneName = gameCompleteDefaultSceneName;
  float pausedTimeScale = pausedDefaultTimeScale;    // global time scale while a dialog holds the game
  float resumedTimeScale = resumedDefaultTimeScale;  // global time scale of normal play
  engine::AudioClipRef buttonClickSound;
  engine::AudioClipRef coinsCountingSound;
  engine::AudioClipRef successfulEventSound;
  engine::AudioClipRef unsuccessfulEventSound;
  bool isTestBuild = false;
  int uiAnimationDistanceValue = 300;     // UI units an element glides in from
  float uiAnimationDurationValue = 0.2f;  // seconds of one entrance glide

  /// UI entrance animations on: the stored "SHOW_UI_ANIMATION_VANTREL" is exactly 1.
  static bool showUIAnimation(engine::Context& context);
  static void setShowUIAnimation(engine::Context& context, bool on);

  /// The settings of the game `context` runs, loaded on first use.
  static GameSettings& Instance(engine::Context& context);

  static std::string getMainMenuSceneName(engine::Context& c) { return Instance(c).mainMenuSceneName; }
  static std::string getLevelSelectionSceneName(engine::Context& c) {
    return Instance(c).levelSelectionSceneName;
  }
  static std::string getGarageSceneName(engine::Context& c) { return Instance(c).garageSceneName; }
  static std::string getLoadingSceneName(engine::Context& c) { return Instance(c).loadingSceneName; }
  static std::string getStartupLoadingSceneName(engine::Context& c) {
    return Instance(c).startupLoadingSceneName;
  }
  static std::string getGamePlaySceneName(engine::Context& c) { return Instance(c).gamePlaySceneName; }
  static std::string getGameCompleteSceneName(engine::Context& c) {
    return Instance(c).gameCompleteSceneName;
  }
  static float getResumedTimeScale(engine::Context& c) { return Instance(c).resumedTimeScale; }
  static float getPausedTimeScale(engine::Context& c) { return Instance(c).pausedTimeScale; }
  static float getUIAnimationDuration(engine::Context& c) { return Instance(c).uiAnimationDurationValue; }
  static engine::AudioClipRef getButtonClickSound(engine::Context& c) { return Instance(c).buttonClickSound; }
  static engine::AudioClipRef getCoinsCountingSound(engine::Context& c) {
    return Instance(c).coinsCountingSound;
  }
  static engine::AudioClipRef getSuccessfulEventSound(engine::Context& c) {
    return Instance(c).successfulEventSound;
  }
  static engine::AudioClipRef getUnSuccessfulEventSound(engine::Context& c) {
    return Instance(c).unsuccessfulEventSound;
  }
  static bool getIsTestBuild(engine::Context& c) { return Instance(c).isTestBuild; }
  static bool getIsShowUiAnimation(engine::Context& c) { return showUIAnimation(c); }
  static int getUiAnimationDistance(engine::Context& c) { return Instance(c).uiAnimationDistanceValue; }

  // Setters for the settings editor: whatever asset they are called on, each changes the game's shared
  // instance, and only when the value differs.
  void SetMainMenuSceneName(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &GameSettings::mainMenuSceneName, id);
  }
  void SetLevelSelectionSceneName(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &GameSettings::levelSelectionSceneName, id);
  }
  void SetGarageSceneName(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &GameSettings::garageSceneName, id);
  }
  void SetLoadingSceneName(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &GameSettings::loadingSceneName, id);
  }
  void SetStartupLoadingSceneName(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &GameSettings::startupLoadingSceneName, id);
  }
  void SetGamePlaySceneName(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &GameSettings::gamePlaySceneName, id);
  }
  void SetGameCompleteSceneName(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &GameSettings::gameCompleteSceneName, id);
  }
  void SetResumedTimeScale(engine::Context& c, float timeScale) {
    setIfDifferent(c, &GameSettings::resumedTimeScale, timeScale);
  }
  void SetPausedTimeScale(engine::Context& c, float timeScale) {
    setIfDifferent(c, &GameSettings::pausedTimeScale, timeScale);
  }
  void SetButtonClickSound(engine::Context& c, const engine::AudioClipRef& buttonClickSound) {
    setIfDifferent(c, &GameSettings::buttonClickSound, buttonClickSound);
  }
  void SetCoinsCountingSound(engine::Context& c, const engine::AudioClipRef& coinsCountingSound) {
    setIfDifferent(c, &GameSettings::coinsCountingSound, coinsCountingSound);
  }
  void SetSuccessfulEventSound(engine::Context& c, const engine::AudioClipRef& eventSound) {
    setIfDifferent(c, &GameSettings::successfulEventSound, eventSound);
  }
  void SetUnSuccessfulEventSound(engine::Context& c, const engine::AudioClipRef& eventSound) {
    setIfDifferent(c, &GameSettings::unsuccessfulEventSound, eventSound);
  }
  void SetIsTestBuild(engine::Context& c, bool isTestBuild) {
    setIfDifferent(c, &GameSettings::isTestBuild, isTestBuild);
  }
  void SetIsShowUiAnimation(engine::Context& context, bool isShowAnimation) {
    if (showUIAnimation(context) != isShowAnimation) setShowUIAnimation(context, isShowAnimation);
  }
  void SetUiAnimationDistance(engine::Context& c, int uiAnimationDistance) {
    setIfDifferent(c, &GameSettings::uiAnimationDistanceValue, uiAnimationDistance);
  }
  void SetUiAnimationDuration(engine::Context& c, float uiAnimationDuration) {
    setIfDifferent(c, &GameSettings::uiAnimationDurationValue, uiAnimationDuration);
  }
  /// Marks the asset changed for the settings editor; nothing to do in a running game.
  void DirtyEditor() {}

  static void describe(engine::FieldTable<GameSettings>& t);

 private:
  template <class V>
  static void setIfDifferent(engine::Context& context, V GameSettings::*field, const V& value) {
    GameSettings& shared = Instance(context);
    if (!(shared.*field == value)) shared.*field = value;
  }
};

}  // namespace Vantrel
