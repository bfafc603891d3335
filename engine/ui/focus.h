#pragma once
// Keyboard and game-controller focus for the UI, as console and desktop games
// have it: one control is focused and drawn with a ring; a direction moves the
// focus to the nearest control that way; confirm presses it.
//
// Which controls take part: the topmost element that covers the whole screen
// and blocks the pointer (a dialog's dimmed backdrop, a menu's background) opens
// a focus layer, and the buttons drawn above it are the ones focus moves among.
// With no such layer (play, where the HUD lies over the 3D view) nothing is
// focused and the arrow keys and the stick belong to the game.

#include <glm/glm.hpp>
#include <optional>
#include <span>

#include "engine/ui/ui_geometry.h"

namespace engine {

class Input;

/// One of the four directions focus moves in, as a screen vector (y down); zero for none.
glm::vec2 focusDirection(const Input& input, bool& stickLatched);

/// True if the player pressed the focused control this frame: Enter, keypad Enter, Space or pad A.
bool focusConfirmPressed(const Input& input);

/// The index of the rectangle nearest to `from` in the screen direction `direction`, or none if no
/// rectangle lies that way. Nearness weighs sideways offset more than distance along the direction,
/// so the control straight ahead wins over a closer one off to the side.
std::optional<std::size_t> nearestInDirection(std::span<const UiRect> rects, std::size_t from,
                                              glm::vec2 direction);

/// The quads of a focus ring around `rect`: a light band inside a dark one, so it shows on any
/// background. `width` is the width of each band in pixels.
void appendFocusRing(const UiRect& rect, float width, std::vector<OverlayQuad>& out);

}  // namespace engine
