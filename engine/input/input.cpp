#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/context.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Key axes ramp toward their target at this rate, in units per second (default 3).
constexpr float kAxisSensitivity = 3.0f;
// Key axes fall back to 0 at this rate when no key is held, in units per second (default 3).
constexpr float kAxisGravity = 3.0f;
// "Mouse X" / "Mouse Y" per pixel of motion (default 0.1).
constexpr float kMouseAxisScale = 0.1f;
// Stick travel ignored around the centre, as a fraction of full travel (default 0.2).
constexpr float kStickDeadZone = 0.2f;
// Trigger travel ignored at rest, as a fraction of full travel (default 0.05).
constexpr float kTriggerDeadZone = 0.05f;
// Sideways tilt Q and E give without an accelerometer, in g (default 0.5).
constexpr float kEmulatedTilt = 0.5f;
// Longest key name we look up, in characters.
constexpr std::size_t kMaxKeyName = 31;

struct KeyAlias {
  std::string_view name;
  Key key;
};

// Names whose keycode is a character, or that games commonly spell their own way.
constexpr std::array<KeyAlias, 12> kKeyAliases{{
    {"space", SDLK_SPACE},
    {"escape", SDLK_ESCAPE},
    {"esc", SDLK_ESCAPE},
    {"return", SDLK_RETURN},
    {"enter", SDLK_RETURN},
    {"tab", SDLK_TAB},
    {"backspace", SDLK_BACKSPACE},
    {"delete", SDLK_DELETE},
    {"back", SDLK_AC_BACK},
    {"shift", SDLK_LSHIFT},
    {"ctrl", SDLK_LCTRL},
    {"alt", SDLK_LALT},
}};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool contains(const std::vector<Key>& keys, Key key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Removes the dead zone and rescales what is left to the full range.
float deadZone(float value, float zone) {
  const float magnitude = std::abs(value);
  if (magnitude <= zone) return 0.0f;
  return std::copysign((magnitude - zone) / (1.0f - zone), value);
}

float larger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

// Moves an axis toward its target the way players expect from keys.
float smoothToward(float current, float target, float dt) {
  if (target == 0.0f) {
    const float step = kAxisGravity * dt;
    return std::abs(current) <= step ? 0.0f : current - std::copysign(step, current);
  }
  // Reversing snaps through zero rather than drifting back across it.
  if (current * target < 0.0f) current = 0.0f;
  const float step = kAxisSensitivity * dt;
  return std::abs(target - current) <= step ? target : current + std::copysign(step, target - current);
}

}  // namespace

Input::Input() {
  held_.reserve(16);
  wentDown_.reserve(16);
  wentUp_.reserve(16);
  touches_.reserve(10);
}

Input::~Input() {
  for (const Gamepad& pad : gamepads_) SDL_GameControllerClose(pad.controller);
  if (ownsGamepadSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sensor_ != nullptr) SDL_SensorClose(sensor_);
  if (ownsSensorSubsystem_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// ---- the frame ----

void Input::beginFrame() {
  wentDown_.clear();
  wentUp_.clear();
  padWentDown_.reset();
  padWentUp_.reset();
  pointerWentDown_ = false;
  pointerWentUp_ = false;
  pauseRequested_ = false;
  mouseDelta_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = glm::vec2(0.0f);
  }
}

void Input::setCursorLocked(bool locked) {
  if (locked == cursorLocked_) return;
  cursorLocked_ = locked;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

void Input::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat == 0) {
        keyEvent(e.key.keysym.sym, e.type == SDL_KEYDOWN);
        positionEvent(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
      }
      break;
    case SDL_MOUSEMOTION:
      // Touches arrive as finger events too; their mouse copies would count twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      pointerPosition_ =
          glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) * pointScale_;
      mouseDelta_ += glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      pointerPosition_ =
          glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * pointScale_;
      pointerButton(e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      fingerEvent(e.tfinger, e.type);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      addGamepad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      removeGamepad(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (drives(e.caxis.which) && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
        padAxes_[e.caxis.axis] = e.caxis.value / 32767.0f;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (drives(e.cbutton.which)) padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_SENSORUPDATE:
      if (sensor_ != nullptr && e.sensor.which == sensorId_) {
        accelerometer_ =
            -glm::vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) / SDL_STANDARD_GRAVITY;
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        releaseAll();
        pauseRequested_ = true;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      releaseAll();
      pauseRequested_ = true;
      break;
    default:
      break;
  }
}

void Input::update(float dt) {
  if (!(dt > 0.0f)) return;
  for (AxisId id : {AxisId::Horizontal, AxisId::Vertical}) {
    float& value = smoothed_[static_cast<std::size_t>(id)];
    value = smoothToward(value, keyAxis(id), dt);
  }
}

void Input::setScreenSize(int width, int height) {
  screenSize_ = glm::vec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
}

void Input::releaseAll() {
  while (!held_.empty()) keyEvent(held_.back(), false);
  heldPositions_.clear();
  if (mouseHeld_) pointerButton(false);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    if (padHeld_[static_cast<std::size_t>(b)]) padButton(b, false);
  }
}

// ---- keys ----

Key Input::keyFromName(std::string_view name) {
  if (name.empty() || name.size() > kMaxKeyName) return SDLK_UNKNOWN;
  std::array<char, kMaxKeyName + 1> lower{};
  std::transform(name.begin(), name.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  const std::string_view lowered(lower.data(), name.size());
  // A single character names its own key ("w", "1", ",").
  if (lowered.size() == 1)
    return static_cast<unsigned char>(lowered[0]) < 0x80 ? Key{lowered[0]} : SDLK_UNKNOWN;
  for (const KeyAlias& alias : kKeyAliases) {
    if (alias.name == lowered) return alias.key;
  }
  // Keys without a character ("f11", "left", "left shift") are numbered after their scancode;
  // the scancode name table needs no SDL initialisation, unlike SDL_GetKeyFromName().
  const SDL_Scancode scancode = SDL_GetScancodeFromName(lower.data());
  return scancode == SDL_SCANCODE_UNKNOWN ? SDLK_UNKNOWN : SDL_SCANCODE_TO_KEYCODE(scancode);
}

Scancode Input::scancodeFromName(std::string_view name) {
  if (name.empty() || name.size() > kMaxKeyName) return SDL_SCANCODE_UNKNOWN;
  // The aliases name keys by what they do; their keycodes say where those keys sit.
  std::array<char, kMaxKeyName + 1> lower{};
  std::transform(name.begin(), name.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  const std::string_view lowered(lower.data(), name.size());
  for (const KeyAlias& alias : kKeyAliases) {
    if (alias.name == lowered) return SDL_GetScancodeFromName(SDL_GetKeyName(alias.key));
  }
  // SDL's scancode names are the US labels ("W", "Left", "Space"), compared without case.
  return SDL_GetScancodeFromName(lower.data());
}

bool Input::scancodeHeld(Scancode scancode) const {
  return std::find(heldPositions_.begin(), heldPositions_.end(), scancode) != heldPositions_.end();
}

bool Input::keyDown(Key key) const { return contains(wentDown_, key); }
bool Input::keyUp(Key key) const { return contains(wentUp_, key); }
bool Input::keyHeld(Key key) const { return contains(held_, key); }
bool Input::keyDown(std::string_view name) const { return keyDown(namedKey(name)); }
bool Input::keyUp(std::string_view name) const { return keyUp(namedKey(name)); }
bool Input::keyHeld(std::string_view name) const { return keyHeld(namedKey(name)); }

Key Input::namedKey(std::string_view name) const {
  const Key key = keyFromName(name);
  if (key == SDLK_UNKNOWN &&
      std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
    warnedNames_.emplace_back(name);
    Log::warning("input: unknown key name '" + std::string(name) + "'");
  }
  return key;
}

void Input::keyEvent(Key key, bool down) {
  if (key == SDLK_UNKNOWN) return;
  const bool wasHeld = contains(held_, key);
  if (down && !wasHeld) {
    held_.push_back(key);
    wentDown_.push_back(key);
  } else if (!down && wasHeld) {
    std::erase(held_, key);
    wentUp_.push_back(key);
  }
}

void Input::positionEvent(Scancode scancode, bool down) {
  if (scancode == SDL_SCANCODE_UNKNOWN) return;
  const bool wasHeld = scancodeHeld(scancode);
  if (down && !wasHeld) heldPositions_.push_back(scancode);
  if (!down && wasHeld) std::erase(heldPositions_, scancode);
}

// ---- axes ----

std::optional<Input::AxisId> Input::axisId(std::string_view name) const {
  static constexpr std::array<std::string_view, kAxisCount> kNames{"Horizontal", "Vertical", "Mouse X",
                                                                   "Mouse Y", "Mouse ScrollWheel"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (equalsIgnoreCase(kNames[i], name)) return static_cast<AxisId>(i);
  }
  if (std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
    warnedNames_.emplace_back(name);
    Log::warning("input: unknown axis '" + std::string(name) + "'");
  }
  return std::nullopt;
}

float Input::keyAxis(AxisId id) const {
  const auto pair = [this](Scancode plus, Scancode plusAlt, Scancode minus, Scancode minusAlt) {
    const bool up = scancodeHeld(plus) || scancodeHeld(plusAlt);
    const bool down = scancodeHeld(minus) || scancodeHeld(minusAlt);
    return static_cast<float>(up) - static_cast<float>(down);
  };
  if (id == AxisId::Horizontal)
    return pair(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_SCANCODE_A, SDL_SCANCODE_LEFT);
  if (id == AxisId::Vertical) return pair(SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_SCANCODE_S, SDL_SCANCODE_DOWN);
  return 0.0f;
}

float Input::padAxis(AxisId id) const {
  if (id == AxisId::Horizontal) return gamepadAxis(SDL_CONTROLLER_AXIS_LEFTX);
  if (id == AxisId::Vertical) {
    const float stick = -gamepadAxis(SDL_CONTROLLER_AXIS_LEFTY);
    const float triggers =
        gamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - gamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    return larger(stick, triggers);
  }
  return 0.0f;
}

float Input::pointerAxis(AxisId id) const {
  if (id == AxisId::MouseX) return mouseDelta_.x * kMouseAxisScale;
  if (id == AxisId::MouseY) return -mouseDelta_.y * kMouseAxisScale;
  if (id == AxisId::MouseScrollWheel) return wheel_;
  return 0.0f;
}

float Input::axisValue(std::string_view name, bool smoothed) const {
  const std::optional<AxisId> id = axisId(name);
  if (!id) return 0.0f;
  const std::size_t i = static_cast<std::size_t>(*id);
  if (injectedAxis_[i]) return *injectedAxis_[i];
  switch (*id) {
    case AxisId::Horizontal:
    case AxisId::Vertical:
      return larger(smoothed ? smoothed_[i] : keyAxis(*id), padAxis(*id));
    default:
      return pointerAxis(*id);
  }
}

float Input::axis(std::string_view name) const { return axisValue(name, true); }
float Input::axisRaw(std::string_view name) const { return axisValue(name, false); }

bool Input::backPressed() const {
  return keyDown(SDLK_ESCAPE) || keyDown(SDLK_AC_BACK) || gamepadButtonDown(SDL_CONTROLLER_BUTTON_B) ||
         gamepadButtonDown(SDL_CONTROLLER_BUTTON_BACK);
}

// ---- pointer and touch ----

void Input::pointerButton(bool down) {
  const bool wasHeld = pointerHeld();
  mouseHeld_ = down;
  const bool isHeld = pointerHeld();
  pointerWentDown_ = pointerWentDown_ || (!wasHeld && isHeld);
  pointerWentUp_ = pointerWentUp_ || (wasHeld && !isHeld);
}

void Input::fingerEvent(const SDL_TouchFingerEvent& finger, Uint32 type) {
  // Mouse clicks copied into touches are already handled as the mouse.
  if (finger.touchId == SDL_MOUSE_TOUCHID) return;
  const glm::vec2 position = glm::vec2(finger.x, finger.y) * screenSize_;
  auto touch =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == finger.fingerId; });
  if (type == SDL_FINGERDOWN) {
    if (touch == touches_.end())
      touch = touches_.insert(touches_.end(), Touch{finger.fingerId, position, {}, {}});
    touch->phase = TouchPhase::Began;
    touch->position = position;
  } else {
    if (touch == touches_.end()) return;
    touch->delta += position - touch->position;
    touch->position = position;
    if (type == SDL_FINGERUP) {
      touch->phase = TouchPhase::Ended;
    } else if (touch->phase != TouchPhase::Began) {
      touch->phase = TouchPhase::Moved;
    }
  }

  const bool wasHeld = pointerHeld();
  if (type == SDL_FINGERDOWN && !primaryFinger_) primaryFinger_ = finger.fingerId;
  if (primaryFinger_ != finger.fingerId) return;
  pointerPosition_ = position;
  if (type == SDL_FINGERUP) primaryFinger_.reset();
  const bool isHeld = pointerHeld();
  pointerWentDown_ = pointerWentDown_ || (!wasHeld && isHeld);
  pointerWentUp_ = pointerWentUp_ || (wasHeld && !isHeld);
}

// ---- tilt ----

bool Input::openAccelerometer() {
  if (sensor_ != nullptr) return true;
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
      Log::info(std::string("input: no sensors, tilt from Q/E keys (") + SDL_GetError() + ")");
      return false;
    }
    ownsSensorSubsystem_ = true;
  }
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    sensor_ = SDL_SensorOpen(i);
    if (sensor_ == nullptr) continue;
    sensorId_ = SDL_SensorGetInstanceID(sensor_);
    Log::info(std::string("input: accelerometer '") + SDL_SensorGetName(sensor_) + "' open");
    return true;
  }
  Log::info("input: no accelerometer, tilt from Q/E keys");
  return false;
}

glm::vec3 Input::tilt() const {
  if (injectedTilt_) return *injectedTilt_;
  if (sensor_ != nullptr) return accelerometer_;
  const float x = kEmulatedTilt * (static_cast<float>(scancodeHeld(SDL_SCANCODE_E)) -
                                   static_cast<float>(scancodeHeld(SDL_SCANCODE_Q)));
  return glm::vec3(x, 0.0f, -std::sqrt(1.0f - x * x));
}

// ---- game controllers ----

float Input::gamepadAxis(GamepadAxis axis) const {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return 0.0f;
  const float value = padAxes_[static_cast<std::size_t>(axis)];
  const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  return trigger ? deadZone(std::clamp(value, 0.0f, 1.0f), kTriggerDeadZone)
                 : deadZone(std::clamp(value, -1.0f, 1.0f), kStickDeadZone);
}

bool Input::gamepadButtonDown(GamepadButton b) const {
  return b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX && padWentDown_[static_cast<std::size_t>(b)];
}

bool Input::gamepadButtonUp(GamepadButton b) const {
  return b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX && padWentUp_[static_cast<std::size_t>(b)];
}

bool Input::gamepadButtonHeld(GamepadButton b) const {
  return b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX && padHeld_[static_cast<std::size_t>(b)];
}

void Input::padButton(int button, bool down) {
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
  const std::size_t b = static_cast<std::size_t>(button);
  if (down && !padHeld_[b]) padWentDown_[b] = true;
  if (!down && padHeld_[b]) padWentUp_[b] = true;
  padHeld_[b] = down;
}

void Input::addGamepad(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  const bool open =
      std::any_of(gamepads_.begin(), gamepads_.end(), [id](const Gamepad& p) { return p.id == id; });
  if (id >= 0 && open) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) {
    Log::warning("input: cannot open game controller " + std::to_string(deviceIndex) + ": " + SDL_GetError());
    return;
  }
  gamepads_.push_back(Gamepad{controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))});
  Log::info(std::string("input: game controller '") + SDL_GameControllerName(controller) + "' connected");
}

void Input::removeGamepad(SDL_JoystickID id) {
  const auto pad =
      std::find_if(gamepads_.begin(), gamepads_.end(), [id](const Gamepad& p) { return p.id == id; });
  if (pad == gamepads_.end()) return;
  const bool wasDriving = pad == gamepads_.begin();
  Log::info(std::string("input: game controller '") + SDL_GameControllerName(pad->controller) +
            "' disconnected");
  SDL_GameControllerClose(pad->controller);
  gamepads_.erase(pad);
  if (!wasDriving) return;
  // The pad that drove is gone: nothing it held stays pushed, and the next pad starts from rest.
  clearGamepadState();
  if (!gamepads_.empty()) {
    Log::info(std::string("input: game controller '") + SDL_GameControllerName(gamepads_.front().controller) +
              "' drives now");
  }
}

bool Input::drives(SDL_JoystickID id) const {
  // Events from a pad this layer did not open (fed by hand, before the device event) count as the
  // driver's while no pad is open.
  return gamepads_.empty() || gamepads_.front().id == id;
}

void Input::clearGamepadState() {
  padAxes_.fill(0.0f);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    if (padHeld_[static_cast<std::size_t>(b)]) padButton(b, false);
  }
}

bool Input::startGamepads() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::warning(std::string("input: no game controllers (") + SDL_GetError() + ")");
    return false;
  }
  ownsGamepadSubsystem_ = true;
  // Pads already plugged in announce themselves with SDL_CONTROLLERDEVICEADDED on the next poll.
  return true;
}

// ---- injection ----

// An injected key is the key a US keyboard labels so, at that key's position.
void Input::injectKeyDown(std::string_view name) {
  keyEvent(namedKey(name), true);
  positionEvent(scancodeFromName(name), true);
}
void Input::injectKeyUp(std::string_view name) {
  keyEvent(namedKey(name), false);
  positionEvent(scancodeFromName(name), false);
}

void Input::injectPointer(float x, float y, bool down) {
  pointerPosition_ = glm::vec2(x, y);
  pointerButton(down);
}

void Input::injectAxis(std::string_view name, float value) {
  const std::optional<AxisId> id = axisId(name);
  if (id)
    injectedAxis_[static_cast<std::size_t>(*id)] = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

void Input::clearInjectedAxis(std::string_view name) {
  const std::optional<AxisId> id = axisId(name);
  if (id) injectedAxis_[static_cast<std::size_t>(*id)].reset();
}

void Input::injectTilt(glm::vec3 reading) { injectedTilt_ = reading; }
void Input::clearInjectedTilt() { injectedTilt_.reset(); }

Input& Context::input() {
  // A game with no window reads a quiet input: nothing pressed, no pointer, no tilt.
  if (!input_) input_ = &local<Input>();
  return *input_;
}

}  // namespace engine
