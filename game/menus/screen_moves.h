#pragma once
// What every menu screen does the same way: move on through the loading
// scene, play the button click, and post an analytics event when the
// analytics gateway is there.

#include <string>

#include "engine/core/behaviour.h"
#include "game/analytics/game_event.h"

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
