/*
 * Gives the menu screens one route for click sounds, analytics events, scene changes, listener
 * volume and time scale. The sound manager and the analytics handler are looked up through their
 * Instance references on each call, so nothing is cached across scenes. Where one is absent the
 * call does nothing, except that click also logs an error. Both moveThroughLoading functions end
 * in the same store write and scene load.
 */
#include "game/menus/screen_moves.h"

#include "engine/audio/audio.h"
#include "engine/log/log.h"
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
  // The stored level counts from 0 and the reported one from 1, so a stored 0 is posted as level
  // 1.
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

void resumeTime(engine::Runtime& rt) {
  // The scale is read from the settings on each call, so whoever stopped time need not remember
  // the earlier value.
  rt.clock().setTimeScale(GameSettings::getResumedTimeScale(rt.context()));
}

}  // namespace Vantrel::screen

namespace Vantrel::Menus {

void moveThroughLoading(engine::Behaviour& screen, const std::string& target) {
  screen::moveThroughLoading(screen.runtime(), target);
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
