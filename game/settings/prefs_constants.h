#pragma once
// Names of the stored keys that hold the player's progress, and copies of the
// seven scene names taken from the game settings the first time any is used.

#include <string>

class PrefsConstants {
 public:
  // Scene names, copied once per run from the game settings.
  static const std::string& MAIN_MENU_SCENE_NAME() { return names().mainMenu; }
  static const std::string& LOADING_SCENE_NAME() { return names().loading; }
  static const std::string& START_UP_LOADING_SCENE_NAME() { return names().startUpLoading; }
  static const std::string& GAMEPLAY_SCENE_NAME() { return names().gameplay; }
  static const std::string& GAME_COMPLETE_SCENE_NAME() { return names().gameComplete; }
  static const std::string& LEVEL_SELECTION_SCENE_NAME() { return names().levelSelection; }
  static const std::string& GARAGE_SCENE_NAME() { return names().garage; }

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
  /// Drops the copied scene names so the next use copies them again (a new run, tests).
  static void forgetSceneNames();

  struct SceneNames {
    std::string mainMenu, loading, startUpLoading, gameplay, gameComplete, levelSelection, garage;
  };

 private:
  static const SceneNames& names();
};
