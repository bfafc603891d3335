/*
 * Shows the last outcome on a title and leaves for gameplay through the loading scene. The button
 * and the optional timer both end in Continue, where done_ lets only the first of them act. On a
 * "result" screen a win moves the stored level on by one before the scene change is asked for.
 */
#include "game/menus/placeholder_screen.h"

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/gameplay/game_controller.h"
#include "game/settings/prefs_constants.h"

void PlaceholderScreen::onStart() {
  if (engine::Text* t = title.get()) {
    if (role == "result")
      t->text = GameController::levelCompleteStatus == LevelCompleteStatus::Successful
                    ? "<color=green>Level complete!</color>"
                    : "<color=red>Level failed</color>";
  }
  // A delay of 0 still starts the routine; a negative one leaves the screen waiting for the
  // button.
  if (autoContinueAfter >= 0.f) startRoutine(continueLater(autoContinueAfter));
}

engine::Routine PlaceholderScreen::continueLater(float seconds) {
  co_await engine::waitReal(seconds);
  Continue();
}

void PlaceholderScreen::Continue() {
  if (done_) return;
  done_ = true;
  engine::Store& store = context().store();
  if (role == "result" && GameController::levelCompleteStatus == LevelCompleteStatus::Successful) {
    // Wide enough that a stored largest int steps past the last level instead of overflowing.
    const long long next = static_cast<long long>(store.getInt(PrefsConstants::SELECTED_LEVEL, 0)) + 1;
    // With levelCount 3, a stored 1 becomes 2, while a stored 2 gives 3, which is out of range and
    // wraps to 0.
    store.setInt(PrefsConstants::SELECTED_LEVEL, next >= 0 && next < levelCount ? static_cast<int>(next) : 0);
  }
  // The target goes into the store because the scene loaded next is the loading scene, not
  // gameplay itself.
  store.setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, PrefsConstants::GAMEPLAY_SCENE_NAME(context()));
  runtime().loadScene(PrefsConstants::LOADING_SCENE_NAME(context()));
}

void PlaceholderScreen::describe(engine::FieldTable<PlaceholderScreen>& t) {
  t.field("role", &PlaceholderScreen::role)
      .field("title", &PlaceholderScreen::title)
      .field("levelCount", &PlaceholderScreen::levelCount)
      .field("autoContinueAfter", &PlaceholderScreen::autoContinueAfter)
      .op("Continue", &PlaceholderScreen::Continue)
      .check([](const PlaceholderScreen& s) -> std::optional<std::string> {
        if (s.role != "menu" && s.role != "result") return "role must be \"menu\" or \"result\"";
        if (s.levelCount < 1) return "levelCount must be at least 1";
        return std::nullopt;
      });
}
