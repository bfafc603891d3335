#include "game/menus/screen_moves.h"

#include "engine/audio/audio.h"
#include "engine/store/store.h"
#include "game/analytics/analytics_events_handler.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/sound_manager.h"

namespace Vantrel::screen {

void playClick() {
  if (SoundManager* sounds = SoundManager::Instance.get()) sounds->playButtonClickSound();
}

void postLevelEvent(engine::Runtime& rt, GameEvent event, EventParameter parameter) {
  AnalyticsEventsHandler* analytics = AnalyticsEventsHandler::Instance.get();
  if (!analytics) return;
  const int level = rt.context().store().getInt(PrefsConstants::SELECTED_LEVEL, 0) + 1;
  analytics->PostEvent(event, level, parameter);
}

void moveThroughLoading(engine::Runtime& rt, const std::string& scene) {
  rt.context().store().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, scene);
  rt.loadScene(PrefsConstants::LOADING_SCENE_NAME(rt.context()));
}

void setListenerVolume(engine::Runtime& rt, float volume) {
  if (engine::AudioDevice* audio = rt.context().findAudio()) audio->setListenerVolume(volume);
}

void resumeTime(engine::Runtime& rt) { rt.clock().setTimeScale(GameSettings::getResumedTimeScale(rt.context())); }

}  // namespace Vantrel::screen
