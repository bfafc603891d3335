#include "game/gameplay/check_point_collector_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "game/settings/sound_manager.h"
#include "game/ui/child_listing.h"

namespace Vantrel::Utilities {

void CheckPointCollectorManager::describe(engine::FieldTable<CheckPointCollectorManager>& t) {
  t.field("checkpoints", &CheckPointCollectorManager::checkpoints)
      .field("checkPointCountTextTag", &CheckPointCollectorManager::checkPointCountTextTag)
      .field("lastCheckPointCompletionEvent", &CheckPointCollectorManager::lastCheckPointCompletionEvent)
      .field("checkPointCountText", &CheckPointCollectorManager::checkPointCountText)
      .field("currentCheckPoint", &CheckPointCollectorManager::currentCheckPoint)
      .field("passedSound", &CheckPointCollectorManager::passedSound)
      .op("CheckpointCovered", &CheckPointCollectorManager::CheckpointCovered);
}

void CheckPointCollectorManager::onStart() {
  checkpoints = HelperFunctions::GetAllChildObjects(&object(), true);
  // An empty list is logged but does not stop the start: showOnly then has nothing to switch, and
  // the counter is still looked up and written.
  if (checkpoints.empty()) {
    engine::Log::error("gameplay (check_point_collector_manager.cpp): '" + object().path() +
                       "' has no checkpoints under it");
  } else if (currentCheckPoint < 0 || currentCheckPoint >= count()) {
    engine::Log::error("gameplay (check_point_collector_manager.cpp): '" + object().path() +
                       "' starts at checkpoint " + std::to_string(currentCheckPoint) + " of " +
                       std::to_string(count()) + "; starting at the nearest one");
    // With 5 checkpoints, a start index of 7 becomes 4 and -2 becomes 0. The empty case has to be
    // tested first, because an upper bound of -1 would lie below the lower one, which std::clamp
    // does not allow.
    currentCheckPoint = std::clamp(currentCheckPoint, 0, count() - 1);
  }
  showOnly(currentCheckPoint);
  findCounterText();
  showCounter();
}

void CheckPointCollectorManager::CheckpointCovered() {
  if (checkpoints.empty()) {
    engine::Log::error("gameplay (check_point_collector_manager.cpp): '" + object().path() +
                       "' has no checkpoint to cover");
    return;
  }
  // Only a call before the first frame can find the index out of range (a list set in the scene).
  currentCheckPoint = std::clamp(currentCheckPoint, 0, count() - 1);
  if (engine::SceneObject* active = checkpoints[currentCheckPoint].get()) active->setActive(false);
  if (currentCheckPoint < count() - 1) {
    ++currentCheckPoint;
    if (engine::SceneObject* next = checkpoints[currentCheckPoint].get()) next->setActive(true);
    // The last one's win jingle says it instead.
    if (Vantrel::SoundManager* sounds = Vantrel::SoundManager::Instance.get()) sounds->PlayClip(passedSound);
  } else {
    chainComplete_ = true;
    // The counter reads "5 / 5" before the completion event ends the level.
    showCounter();
    lastCheckPointCompletionEvent.fire();
    return;
  }
  showCounter();
}

// Hides the whole list before showing one, so it does not matter which checkpoints the scene left
// active. An index out of range leaves all of them hidden.
void CheckPointCollectorManager::showOnly(int index) {
  for (const auto& checkpoint : checkpoints)
    if (checkpoint) checkpoint->setActive(false);
  if (index >= 0 && index < count() && checkpoints[index]) checkpoints[index]->setActive(true);
}

// The tagged counter wins; a text set directly in the scene stands in when no object carries the tag.
void CheckPointCollectorManager::findCounterText() {
  engine::SceneObject* tagged =
      checkPointCountTextTag.empty() ? nullptr : runtime().findWithTag(checkPointCountTextTag);
  // A tagged object without a Text component does not clear a text that the scene has set.
  if (engine::Text* text = tagged ? tagged->getComponent<engine::Text>() : nullptr)
    checkPointCountText = text;
  // A towing cutscene hides the HUD on the first frame; the counter is still the HUD's.
  if (!checkPointCountText && !checkPointCountTextTag.empty())
    for (engine::Text* text : runtime().findAll<engine::Text>(true))
      if (text->object().tag() == checkPointCountTextTag) {
        // Reached only when neither the tag lookup nor the scene gave a text; the first match is
        // kept.
        checkPointCountText = text;
        break;
      }
  if (!checkPointCountText)
    engine::Log::error("gameplay (check_point_collector_manager.cpp): no UI text tagged '" +
                       checkPointCountTextTag + "' for the checkpoint counter of '" + object().path() + "'");
}

// Without a text this does nothing, so the chain works with no counter on screen.
void CheckPointCollectorManager::showCounter() {
  if (engine::Text* text = checkPointCountText.get())
    text->text = std::to_string(covered()) + " / " + std::to_string(count());
}

}  // namespace Vantrel::Utilities
