/*
 * Fills zeroed SDL events for keys, the left mouse button and pads, and passes them to push(),
 * which stamps and queues them. No state is kept between calls, so the caller must post the
 * release that matches a press. The name lookups give the button and axis values that the pad
 * calls take.
 */
#include "engine/input/synthetic_events.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace engine::synthetic {
namespace {

bool push(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  // SDL returns 1 for a queued event, 0 when an event filter dropped it and a negative number on
  // error, so a filtered event also counts as refused.
  return SDL_PushEvent(&e) == 1;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

bool postKey(Key key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  return push(e);
}

bool postMouseButton(glm::vec2 points, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(std::lround(points.x));
  e.button.y = static_cast<Sint32>(std::lround(points.y));
  return push(e);
}

bool postPadButton(GamepadButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return push(e);
}

bool postPadAxis(GamepadAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  // Clamping first keeps the product inside Sint16: 0.5 becomes 16383.5 and rounds to 16384, while
  // 1.2 is held at 32767.
  e.caxis.value = static_cast<Sint16>(std::lround(std::clamp(value, -1.f, 1.f) * 32767.f));
  return push(e);
}

GamepadButton padButtonFromName(std::string_view name) {
  // lower() also gives SDL a null-terminated string, which a string_view need not be.
  return SDL_GameControllerGetButtonFromString(lower(name).c_str());
}

GamepadAxis padAxisFromName(std::string_view name) {
  return SDL_GameControllerGetAxisFromString(lower(name).c_str());
}

}  // namespace engine::synthetic
