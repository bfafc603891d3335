#pragma once
// The mode and level selection: SelectionScreensManager switches between the
// mode panel and the level grid, keeps the free drive closed until enough
// levels are won and moves on; LevelManager lists the grid's buttons, locks
// the levels beyond the player's progress and stores the chosen level.

#include <array>
#include <vector>

#include "engine/content/registry.h"
#include "engine/ui/widgets.h"

namespace Vantrel {

/// The two panels of the selection screen.
enum class SELECTION_SCREENS_ENUM { LEVEL_SELECTION = 0, GAME_MODE = 1 };

/// The two layouts of the level grid.
enum class LevelSelectionType { SimpleButtons = 0, ScrollViewButtons = 1 };

}  // namespace Vantrel

template <>
struct engine::EnumNames<Vantrel::SELECTION_SCREENS_ENUM> {
  static constexpr std::array<const char*, 2> names = {"LEVEL_SELECTION", "GAME_MODE"};
};
template <>
struct engine::EnumNames<Vantrel::LevelSelectionType> {
  static constexpr std::array<const char*, 2> names = {"SimpleButtons", "ScrollViewButtons"};
};

namespace Vantrel {

class SelectionScreensManager : public engine::Behaviour {
 public:
  static inline engine::Ref<SelectionScreensManager> Instance;

  int levelToUnlockForFreeMode = 5;  // "UnlockedLevelsCount" from which the free drive is open, default 5
  engine::Ref<engine::SceneObject> noticeScreen;
  engine::Ref<engine::SceneObject> levelSelectionPanel;
  engine::Ref<engine::SceneObject> gameModePanel;
  engine::Ref<engine::SceneObject>
      freeModeLock;  // marker on the free-drive button, shown while it is closed (scene)

  void showLevelSelectionPanel();
  void showGameModePanel();
  void startFreeMode();
  void startGamePlay();
  void NoticeOkButton();
  void backToMainMenu();
  void backToGarage();

  /// Whether the free drive is open for the stored progress.
  bool freeModeOpen() const;

  void onCreate() override;
  void onStart() override;
  static void describe(engine::FieldTable<SelectionScreensManager>& t);
};

class LevelManager : public engine::Behaviour {
 public:
  LevelSelectionType levelSelectionType = LevelSelectionType::SimpleButtons;
  engine::Ref<engine::SceneObject> simpleButtonsParent;
  engine::Ref<engine::SceneObject> scrollViewButtonsParent;
  engine::Ref<engine::SceneObject> scrollView;
  std::vector<engine::Ref<engine::SceneObject>>
      levelsArray;  // level buttons in grid order: index i is level i

  /// Stores the chosen level and moves on to the garage.
  void selectLevel(int selectedLevel);
  /// Locks every button beyond the highest open level and shows its marker.
  void manageLockInStart();
  /// A press on a locked level's marker: the refusal sound, nothing else.
  void lockedLevelPressed();

  void onStart() override;
  static void describe(engine::FieldTable<LevelManager>& t);

 private:
  void listButtons();
  void clampToGameplayLevels();
};

}  // namespace Vantrel
