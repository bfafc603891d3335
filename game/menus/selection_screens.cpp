/*
 * Runs the mode panel and the level grid, passing the player's choice on through the store. When
 * the mode panel's scene starts, level and mode go back to their defaults. The grid gathers its
 * buttons, trims them to the levels that exist and locks those not yet reached. Picking a level or
 * starting free mode stores the choice and then asks for the garage scene through the loading
 * scene. The grid reaches the mode panel through its static Instance, so both must be in the scene
 * for a pick to move on.
 */
#include "game/menus/selection_screens.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "game/menus/gameplay_counts.h"
#include "game/menus/screen_moves.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_stars.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/sound_manager.h"
#include "game/ui/child_listing.h"

namespace Vantrel {

using Menus::click;
using Menus::setActive;

// ---- mode panel -----------------------------------------------------------

void SelectionScreensManager::onCreate() { Instance = this; }

void SelectionScreensManager::onStart() {
  // Every visit starts in level mode with the first level chosen.
  engine::Store::Batch reset(context().store());
  context().store().setInt(PrefsConstants::SELECTED_LEVEL, 0);
  context().store().setInt(PrefsConstants::FREE_MODE, 0);
  // The lock marker is the inverse of the check startFreeMode makes, so what is shown and what is
  // allowed agree at scene start.
  setActive(freeModeLock.get(), !freeModeOpen());
}

void SelectionScreensManager::showLevelSelectionPanel() {
  click("SelectionScreensManager");
  setActive(gameModePanel.get(), false);
  setActive(levelSelectionPanel.get(), true);
}

void SelectionScreensManager::showGameModePanel() {
  click("SelectionScreensManager");
  setActive(gameModePanel.get(), true);
  setActive(levelSelectionPanel.get(), false);
}

// Free mode opens once the stored count reaches the threshold: with a threshold of 5, a count of 4
// is refused and 5 is let in. A missing count reads as 0.
bool SelectionScreensManager::freeModeOpen() const {
  return context().store().getInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 0) >= levelToUnlockForFreeMode;
}

void SelectionScreensManager::startFreeMode() {
  click("SelectionScreensManager");
  // A refused press shows the notice and returns before anything is stored, so the mode flag stays
  // as it was.
  if (!freeModeOpen()) {
    setActive(noticeScreen.get(), true);
    return;
  }
  // The flag must be set after the check and before the move. It holds until this panel starts
  // again, when onStart sets it back to 0.
  context().store().setInt(PrefsConstants::FREE_MODE, 1);
  Menus::post(GameEvent::ModeSelect, 1, EventParameter::Select);
  backToGarage();
}

void SelectionScreensManager::NoticeOkButton() {
  click("SelectionScreensManager");
  setActive(noticeScreen.get(), false);
}

void SelectionScreensManager::startGamePlay() {
  click("SelectionScreensManager");
  Menus::moveThroughLoading(*this, PrefsConstants::GAMEPLAY_SCENE_NAME(context()));
}

void SelectionScreensManager::backToMainMenu() {
  // The move takes effect only after this frame, so the click that follows still finds this
  // scene's sound manager.
  Menus::moveThroughLoading(*this, PrefsConstants::MAIN_MENU_SCENE_NAME(context()));
  click("SelectionScreensManager");
}

void SelectionScreensManager::backToGarage() {
  Menus::moveThroughLoading(*this, PrefsConstants::GARAGE_SCENE_NAME(context()));
  click("SelectionScreensManager");
}

void SelectionScreensManager::describe(engine::FieldTable<SelectionScreensManager>& t) {
  t.field("levelToUnlockForFreeMode", &SelectionScreensManager::levelToUnlockForFreeMode)
      .field("noticeScreen", &SelectionScreensManager::noticeScreen)
      .field("levelSelectionPanel", &SelectionScreensManager::levelSelectionPanel)
      .field("gameModePanel", &SelectionScreensManager::gameModePanel)
      .field("freeModeLock", &SelectionScreensManager::freeModeLock)
      .op("showLevelSelectionPanel", &SelectionScreensManager::showLevelSelectionPanel)
      .op("showGameModePanel", &SelectionScreensManager::showGameModePanel)
      .op("startFreeMode", &SelectionScreensManager::startFreeMode)
      .op("startGamePlay", &SelectionScreensManager::startGamePlay)
      .op("NoticeOkButton", &SelectionScreensManager::NoticeOkButton)
      .op("backToMainMenu", &SelectionScreensManager::backToMainMenu)
      .op("backToGarage", &SelectionScreensManager::backToGarage);
}

// ---- level grid -----------------------------------------------------------

void LevelManager::listButtons() {
  // Stays null when the chosen container is unset, which the check after the switch catches.
  engine::SceneObject* parent = nullptr;
  switch (levelSelectionType) {
    case LevelSelectionType::SimpleButtons:
      parent = simpleButtonsParent.get();
      setActive(parent, true);
      setActive(scrollView.get(), false);
      break;
    case LevelSelectionType::ScrollViewButtons:
      parent = scrollViewButtonsParent.get();
      setActive(scrollView.get(), true);
      setActive(simpleButtonsParent.get(), false);
      break;
  }
  if (!parent) {
    engine::Log::error("LevelManager: the grid's button container is not set; the scene's levelsArray stays");
    return;
  }
  // Cleared only once a container is known, so a failed lookup keeps the list the scene supplied.
  // The order of the children becomes the level index used everywhere below.
  levelsArray.clear();
  for (const auto& child : Utilities::HelperFunctions::GetAllChildObjects(parent, false))
    if (child) levelsArray.push_back(child);
}

void LevelManager::clampToGameplayLevels() {
  const auto counts = Menus::gameplayCounts(context());
  // Leaves the grid alone when the level count is unknown or not positive, or when there are no
  // more buttons than levels.
  if (!counts || counts->levels <= 0 || static_cast<int>(levelsArray.size()) <= counts->levels) return;
  engine::Log::error("LevelManager: the grid has " + std::to_string(levelsArray.size()) +
                     " buttons but the gameplay scene has " + std::to_string(counts->levels) +
                     " levels; the extra buttons are hidden");
  // With 12 buttons and 10 levels, indexes 10 and 11 are hidden and the list shrinks to 10. Hiding
  // comes first because resize drops the references to them.
  for (std::size_t i = counts->levels; i < levelsArray.size(); ++i) setActive(levelsArray[i].get(), false);
  levelsArray.resize(counts->levels);
}

// The order matters: the total is stored after trimming, so it counts only levels that can be
// played, and locks are set on the final list.
void LevelManager::onStart() {
  listButtons();
  clampToGameplayLevels();
  context().store().setInt(PrefsConstants::TOTAL_LEVELS, static_cast<int>(levelsArray.size()));
  manageLockInStart();
}

void LevelManager::manageLockInStart() {
  // An edited, negative count reads as no level won: the first level is always open.
  const int unlocked = std::max(0, context().store().getInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 0));
  for (std::size_t i = 0; i < levelsArray.size(); ++i) {
    engine::SceneObject* button = levelsArray[i].get();
    if (!button) continue;
    // The lock is found by its position among the button's children, while the stars are found by
    // name, so reordering the children changes which object is toggled.
    engine::SceneObject* lock = button->child(1);
    if (!lock)
      engine::Log::error("LevelManager: level button '" + button->path() + "' has no lock marker (child 1)");
    // The count is also the index of the next level to play: with 3 unlocked, indexes 0 to 3 are
    // open and 4 onward are locked.
    const bool locked = static_cast<int>(i) > unlocked;
    if (locked) {
      if (auto* b = button->getComponent<engine::Button>())
        b->interactable = false;
      else
        engine::Log::error("LevelManager: level button '" + button->path() + "' has no Button");
    }
    setActive(lock, locked);
    // The best stars a won level has earned, under its number.
    for (const auto& c : button->children())
      if (c && c->name() == "Stars")
        if (auto* t = c->getComponent<engine::Text>())
          t->text = LevelStars::label(LevelStars::best(context().store(), static_cast<int>(i)));
  }
}

void LevelManager::lockedLevelPressed() {
  if (SoundManager* sounds = SoundManager::Instance.get())
    sounds->PlayClip(GameSettings::getUnSuccessfulEventSound(context()));
  else
    engine::Log::error("LevelManager: no SoundManager in the scene; the refusal is silent");
}

// The level is counted from 0 in the store and from 1 in analytics: picking index 4 stores 4 and
// posts 5.
void LevelManager::selectLevel(int selectedLevel) {
  context().store().setInt(PrefsConstants::SELECTED_LEVEL, selectedLevel);
  click("LevelManager");
  Menus::post(GameEvent::LevelSelect, selectedLevel + 1, EventParameter::Level);
  if (SelectionScreensManager* screens = SelectionScreensManager::Instance.get())
    screens->backToGarage();
  else
    engine::Log::error("LevelManager: no SelectionScreensManager in the scene; staying on the grid");
}

void LevelManager::describe(engine::FieldTable<LevelManager>& t) {
  t.field("levelSelectionType", &LevelManager::levelSelectionType)
      .field("simpleButtonsParent", &LevelManager::simpleButtonsParent)
      .field("scrollViewButtonsParent", &LevelManager::scrollViewButtonsParent)
      .field("scrollView", &LevelManager::scrollView)
      .field("levelsArray", &LevelManager::levelsArray)
      .op("selectLevel", &LevelManager::selectLevel)
      .op("manageLockInStart", &LevelManager::manageLockInStart)
      .op("lockedLevelPressed", &LevelManager::lockedLevelPressed);
}

}  // namespace Vantrel
