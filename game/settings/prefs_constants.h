#pragma once
// Names of the stored keys that hold the player's progress, and the seven
// scene names of the game settings.

#include <string>

#include "game/settings/game_settings.h"

class PrefsConstants {
 public:
  // Scene names, as the game settings of `c` give them.
  using Context = engine::Context;
  static const std::string& MAIN_MENU_SCENE_NAME(Context& c) { return settings(c).mainMenuSceneName; }
  static const std::string& LOADING_SCENE_NAME(Context& c) { return settings(c).loadingSceneName; }
  static const std::string& START_UP_LOADING_SCENE_NAME(Context& c) {
    return settings(c).startupLoadingSceneName;
  }
  static const std::string& GAMEPLAY_SCENE_NAME(Context& c) { return settings(c).gamePlaySceneName; }
  static const std::string& GAME_COMPLETE_SCENE_NAME(Context& c) { return settings(c).gameCompleteSceneName; }
  static const std::string& LEVEL_SELECTION_SCENE_NAME(Context& c) {
    return settings(c).levelSelectionSceneName;
  }
  static const std::string& GARAGE_SCENE_NAME(Context& c) { return settings(c).garageSceneName; }

  // Stored keys.
  static constexpr const char* UNLOCKED_LEVELS_COUNT = "UnlockedLevelsCount";
  static constexpr const char* SELECTED_LEVEL = "SelectedLevel";
  static constexpr const char* TOTAL_LEVELS = "TotalLevels";
  static constexpr const char* FREE_MODE = "FreeMode";
  static constexpr const char* SELECTED_VEHICLE = "SelectedVehicle";
  static constexpr const char* UNLOCKED_VEHICLE = "UnlockedVehicle";  // prefix: followed by the tractor index
  static constexpr const char* VEHICLE_COLOR_PREF = "VehicleColorPref";
  static constexpr const char* AFTER_LOADING_SCENE_NAME = "SceneToLoad";
  static constexpr const char* TOTAL_COINS = "TotalCoins";
  static constexpr const char* RATE_US_DIALOG_COUNT = "RateUsDialogCount";
  static constexpr const char* CONSENT_FORM = "ConsentForm";
  static constexpr const char* ADS_REMOVED = "AdsRemoved";
  static constexpr const char* UNLOCKED_ALL_LEVELS = "UnlockAllLevels";
  static constexpr const char* UNLOCKED_ALL_VEHICLES = "UnlockedAllVehicles";
  static constexpr const char* WELCOME_BONUS_CLAIMED = "WelcomeBonusClaimed";

  /// The key that marks tractor `index` as bought ("UnlockedVehicle3").
  static std::string unlockedVehicleKey(int index) { return UNLOCKED_VEHICLE + std::to_string(index); }

 private:
  static Vantrel::GameSettings& settings(Context& c) { return Vantrel::GameSettings::Instance(c); }
};
