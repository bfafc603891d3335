#pragma once
// The settings shared by every screen: scene names, the paused and resumed
// time scales, the UI feedback sounds, the test-build flag and the UI entrance
// animation parameters. Loaded once from the "Game Settings" asset; when the
// asset is missing the defaults below stand in for it.

#include <memory>
#include <string>

#include "engine/content/asset_ref.h"
#include "engine/content/registry.h"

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
  static bool showUIAnimation();
  static void setShowUIAnimation(bool on);

  static std::string getMainMenuSceneName() { return Instance()->mainMenuSceneName; }
  static std::string getLevelSelectionSceneName() { return Instance()->levelSelectionSceneName; }
  static std::string getGarageSceneName() { return Instance()->garageSceneName; }
  static std::string getLoadingSceneName() { return Instance()->loadingSceneName; }
  static std::string getStartupLoadingSceneName() { return Instance()->startupLoadingSceneName; }
  static std::string getGamePlaySceneName() { return Instance()->gamePlaySceneName; }
  static std::string getGameCompleteSceneName() { return Instance()->gameCompleteSceneName; }
  static float getResumedTimeScale() { return Instance()->resumedTimeScale; }
  static float getPausedTimeScale() { return Instance()->pausedTimeScale; }
  static float getUIAnimationDuration() { return Instance()->uiAnimationDurationValue; }
  static engine::AudioClipRef getButtonClickSound() { return Instance()->buttonClickSound; }
  static engine::AudioClipRef getCoinsCountingSound() { return Instance()->coinsCountingSound; }
  static engine::AudioClipRef getSuccessfulEventSound() { return Instance()->successfulEventSound; }
  static engine::AudioClipRef getUnSuccessfulEventSound() { return Instance()->unsuccessfulEventSound; }
  static bool getIsTestBuild() { return Instance()->isTestBuild; }
  static bool getIsShowUiAnimation() { return showUIAnimation(); }
  static int getUiAnimationDistance() { return Instance()->uiAnimationDistanceValue; }

  // Setters for the settings editor: each changes the shared instance, and only when the value differs.
  void SetMainMenuSceneName(const std::string& id) { setIfDifferent(&GameSettings::mainMenuSceneName, id); }
  void SetLevelSelectionSceneName(const std::string& id) {
    setIfDifferent(&GameSettings::levelSelectionSceneName, id);
  }
  void SetGarageSceneName(const std::string& id) { setIfDifferent(&GameSettings::garageSceneName, id); }
  void SetLoadingSceneName(const std::string& id) { setIfDifferent(&GameSettings::loadingSceneName, id); }
  void SetStartupLoadingSceneName(const std::string& id) {
    setIfDifferent(&GameSettings::startupLoadingSceneName, id);
  }
  void SetGamePlaySceneName(const std::string& id) { setIfDifferent(&GameSettings::gamePlaySceneName, id); }
  void SetGameCompleteSceneName(const std::string& id) {
    setIfDifferent(&GameSettings::gameCompleteSceneName, id);
  }
  void SetResumedTimeScale(float timeScale) { setIfDifferent(&GameSettings::resumedTimeScale, timeScale); }
  void SetPausedTimeScale(float timeScale) { setIfDifferent(&GameSettings::pausedTimeScale, timeScale); }
  void SetButtonClickSound(const engine::AudioClipRef& buttonClickSound) {
    setIfDifferent(&GameSettings::buttonClickSound, buttonClickSound);
  }
  void SetCoinsCountingSound(const engine::AudioClipRef& coinsCountingSound) {
    setIfDifferent(&GameSettings::coinsCountingSound, coinsCountingSound);
  }
  void SetSuccessfulEventSound(const engine::AudioClipRef& eventSound) {
    setIfDifferent(&GameSettings::successfulEventSound, eventSound);
  }
  void SetUnSuccessfulEventSound(const engine::AudioClipRef& eventSound) {
    setIfDifferent(&GameSettings::unsuccessfulEventSound, eventSound);
  }
  void SetIsTestBuild(bool isTestBuild) { setIfDifferent(&GameSettings::isTestBuild, isTestBuild); }
  void SetIsShowUiAnimation(bool isShowAnimation) {
    if (showUIAnimation() != isShowAnimation) setShowUIAnimation(isShowAnimation);
  }
  void SetUiAnimationDistance(int uiAnimationDistance) {
    setIfDifferent(&GameSettings::uiAnimationDistanceValue, uiAnimationDistance);
  }
  void SetUiAnimationDuration(float uiAnimationDuration) {
    setIfDifferent(&GameSettings::uiAnimationDurationValue, uiAnimationDuration);
  }
  /// Marks the asset changed for the settings editor; nothing to do in a running game.
  void DirtyEditor() {}

  /// Forgets the cached instance, so the next access loads the asset again (a new run, tests).
  static void forgetInstance();
  static void describe(engine::FieldTable<GameSettings>& t);

 private:
  static std::shared_ptr<GameSettings> Instance();
  template <class V>
  static void setIfDifferent(V GameSettings::*field, const V& value) {
    auto shared = Instance();
    if (!(shared.get()->*field == value)) shared.get()->*field = value;
  }
};

}  // namespace Vantrel
