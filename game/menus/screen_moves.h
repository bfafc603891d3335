#pragma once
// What every button of the screens around play does besides its own job:
// the click sound, an analytics event (tagged with the level number in play),
// the move to another screen through the loading scene, and the time scale and
// listener volume that a held or muted game must get back.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/runtime.h"
#include "game/analytics/game_event.h"

namespace Vantrel::screen {

/// The click sound of the scene's sound manager; nothing when the scene has none.
void playClick();
/// Posts `event` with the level number (stored "SelectedLevel" plus 1) under `parameter`, if analytics runs.
void postLevelEvent(engine::Runtime& rt, GameEvent event, EventParameter parameter = EventParameter::Click);
/// Stores `scene` under "SceneToLoad" and switches to the loading scene after this frame.
void moveThroughLoading(engine::Runtime& rt, const std::string& scene);
/// Sets the global listener volume (0 mutes the game), if the game has sound.
void setListenerVolume(engine::Runtime& rt, float volume);
/// The settings' time scale of normal play.
void resumeTime(engine::Runtime& rt);

}  // namespace Vantrel::screen

namespace Vantrel::Menus {

/// Stores `target` under "SceneToLoad" and asks for the loading scene (after this frame).
void moveThroughLoading(engine::Behaviour& screen, const std::string& target);
/// The button click on the scene's sound manager; one error line when the scene has none.
void click(const char* who);
/// Posts `event` without parameters if the analytics gateway exists.
void post(GameEvent event);
/// Posts `event` with one parameter if the analytics gateway exists.
void post(GameEvent event, int value, EventParameter parameter);
/// Shows or hides an object that the scene may have left unset.
void setActive(engine::SceneObject* object, bool on);

}  // namespace Vantrel::Menus
