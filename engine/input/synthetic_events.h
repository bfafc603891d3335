#pragma once
// Input made up by the game itself (input scripts, demos), posted to SDL's
// event queue so that it reaches the game exactly as a device's would: the
// window polls it next frame and hands it to Input::handleEvent and the GUI.
// Each call needs SDL's event subsystem running and returns false if the
// queue refused the event.

#include <glm/vec2.hpp>
#include <string_view>

#include "engine/input/input.h"

namespace engine::synthetic {

/// A key going down or up (no repeat).
bool postKey(Key key, bool down);
/// Mouse button 1 going down or up at `points` (window points from the top-left corner).
bool postMouseButton(glm::vec2 points, bool down);
/// A game controller button going down or up (every pad feeds one shared state).
bool postPadButton(GamepadButton button, bool down);
/// A game controller axis moving to `value` (sticks -1..1, triggers 0..1).
bool postPadAxis(GamepadAxis axis, float value);

/// A pad button by SDL's name ("a", "b", "start", "dpup"; case ignored), or SDL_CONTROLLER_BUTTON_INVALID.
GamepadButton padButtonFromName(std::string_view name);
/// A pad axis by SDL's name ("leftx", "righty", "lefttrigger"; case ignored), or SDL_CONTROLLER_AXIS_INVALID.
GamepadAxis padAxisFromName(std::string_view name);

}  // namespace engine::synthetic
