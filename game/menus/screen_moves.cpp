#include "game/menus/screen_moves.h"

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/analytics/analytics_events_handler.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/sound_manager.h"

namespace Vantrel::Menus {

void moveThroughLoading(engine::Behaviour& screen, const std::string& target) {
  screen.context().store().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, target);
  screen.runtime().loadScene(PrefsConstants::LOADING_SCENE_NAME());
}

void click(const char* who) {
  if (SoundManager* sounds = SoundManager::Instance.get())
    sounds->playButtonClickSound();
  else
    engine::Log::error(std::string(who) + ": no SoundManager in the scene; the click is silent");
}

void post(GameEvent event) {
  if (AnalyticsEventsHandler* a = AnalyticsEventsHandler::Instance.get()) a->PostEvent(event);
}

void post(GameEvent event, int value, EventParameter parameter) {
  if (AnalyticsEventsHandler* a = AnalyticsEventsHandler::Instance.get())
    a->PostEvent(event, value, parameter);
}

void setActive(engine::SceneObject* object, bool on) {
  if (object) object->setActive(on);
}

}  // namespace Vantrel::Menus
