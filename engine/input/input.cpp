/*
 * Turns SDL events into the input state the game reads each frame: keys, named buttons, axes,
 * pointer, touches, tilt and game controllers. beginFrame() has to run before the frame's events,
 * because it wipes what went down or up while keeping what is still held; handleEvent() then
 * records the events, and update() eases the key axes before the game asks. A key is stored twice,
 * by keycode for the named key queries and by position for the bindings, so bindings stay in place
 * on other keyboard layouts. Controllers are opened as SDL announces them, and the first open one
 * drives. Injected keys and pointer presses go through the same recording functions as real ones,
 * while an injected axis or tilt overrides the live reading until it is cleared.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "engine/core/assert.h"
#include "engine/core/context.h"
#include "engine/log/log.h"
#include "engine/platform/data_folder.h"

namespace engine {
namespace {

// Key axes ramp toward their target at this rate, in units per second (default 3).
constexpr float kAxisSensitivity = 3.0f;
// Key axes fall back to 0 at this rate when no key is held, in units per second (default 3).
constexpr float kAxisGravity = 3.0f;
// "Mouse X" / "Mouse Y" per pixel of motion (default 0.1).
constexpr float kMouseAxisScale = 0.1f;
// A pad axis half counts as a pressed button past this fraction of its travel (default 0.5).
constexpr float kAxisPressTravel = 0.5f;
// Trigger travel ignored at rest, as a fraction of full travel (default 0.05).
constexpr float kTriggerDeadZone = 0.05f;
// Sideways tilt Q and E give without an accelerometer, in g (default 0.5).
constexpr float kEmulatedTilt = 0.5f;
// Longest key name we look up, in characters.
constexpr std::size_t kMaxKeyName = 31;

// Names must be written in lower case: both lookups lower the requested name first and then
// compare exactly, so an entry with a capital would not match.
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

// The size test comes first because this form of std::equal reads as many characters from b as a
// has. The casts matter too: std::tolower is undefined for a negative char.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A linear search suits these lists, which hold the few keys down at one time.
bool contains(const std::vector<Key>& keys, Key key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Removes the dead zone and rescales what is left to the full range.
float deadZone(float value, float zone) {
  const float magnitude = std::abs(value);
  if (magnitude <= zone) return 0.0f;
  // Subtracting the zone makes the output start from 0 at its edge instead of jumping, and the
  // division brings full travel back to 1. With a zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5. The zone
  // must stay below 1.
  return std::copysign((magnitude - zone) / (1.0f - zone), value);
}

// Picks by magnitude and keeps the sign: -0.8 against 0.5 gives -0.8. On a tie the first argument
// wins, so the order of arguments decides between full left and full right.
float larger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

bool isTrigger(int axis) {
  return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// `held` may be any list of positions: buttonDown() passes those pressed this frame, buttonHeld()
// those still down. A binding with no keys gives false.
bool anyHeld(const std::vector<Scancode>& keys, const std::vector<Scancode>& held) {
  return std::any_of(keys.begin(), keys.end(),
                     [&held](Scancode k) { return std::find(held.begin(), held.end(), k) != held.end(); });
}

// The position a US keyboard gives a keycode, for key events made without one.
Scancode usPosition(Key key) {
  // SDL builds the keycode of a key without a character from its scancode plus this mask bit, so
  // clearing the bit gives the position back: SDLK_LEFT is 0x40000050, which leaves 0x50,
  // SDL_SCANCODE_LEFT.
  if ((key & SDLK_SCANCODE_MASK) != 0) return static_cast<Scancode>(key & ~SDLK_SCANCODE_MASK);
  // SDL names a character key by its character and the rest by their scancode names, both without
  // needing SDL initialised.
  return SDL_GetScancodeFromName(SDL_GetKeyName(key));
}

PadControl buttonControl(SDL_GameControllerButton b) { return PadControl{PadControl::Kind::Button, b}; }
PadControl halfControl(SDL_GameControllerAxis a, bool positive) {
  return PadControl{positive ? PadControl::Kind::AxisPositive : PadControl::Kind::AxisNegative, a};
}

Binding keysAndPad(std::initializer_list<Scancode> keys, std::initializer_list<PadControl> pad) {
  return Binding{std::vector<Scancode>(keys), std::vector<PadControl>(pad)};
}

// The named buttons as the game has always read them.
std::vector<std::pair<std::string_view, Binding>> defaultButtons() {
  // Space sits under both Submit and Handbrake, so one press answers to both names. The names are
  // views of string literals and stay valid after the list is gone; resetBindings() copies them
  // into strings.
  return {
      {"Submit", keysAndPad({SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_SPACE},
                            {buttonControl(SDL_CONTROLLER_BUTTON_A)})},
      {"Cancel",
       keysAndPad({SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK},
                  {buttonControl(SDL_CONTROLLER_BUTTON_B), buttonControl(SDL_CONTROLLER_BUTTON_BACK)})},
      {"UI Up", keysAndPad({SDL_SCANCODE_UP}, {buttonControl(SDL_CONTROLLER_BUTTON_DPAD_UP)})},
      {"UI Down", keysAndPad({SDL_SCANCODE_DOWN}, {buttonControl(SDL_CONTROLLER_BUTTON_DPAD_DOWN)})},
      {"UI Left", keysAndPad({SDL_SCANCODE_LEFT}, {buttonControl(SDL_CONTROLLER_BUTTON_DPAD_LEFT)})},
      {"UI Right", keysAndPad({SDL_SCANCODE_RIGHT}, {buttonControl(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)})},
      {"Pause", keysAndPad({SDL_SCANCODE_P}, {buttonControl(SDL_CONTROLLER_BUTTON_START)})},
      {"Handbrake", keysAndPad({SDL_SCANCODE_SPACE}, {buttonControl(SDL_CONTROLLER_BUTTON_X)})},
  };
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  // The carriage return is included so that lines from a file with Windows line ends lose it
  // before they are checked.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A mapping line SDL would take: 32 hex digits of GUID (or "xinput"), a name, and at least one
// "control:source" pair. SDL itself accepts some junk lines as mappings for a made-up GUID.
bool looksLikeMapping(std::string_view line) {
  const std::size_t guidEnd = line.find(',');
  if (guidEnd == std::string_view::npos) return false;
  const std::string_view guid = line.substr(0, guidEnd);
  // The length is tested before the digits, so a shorter or longer run of hex digits is refused as
  // well.
  const bool hexGuid = guid.size() == 32 && std::all_of(guid.begin(), guid.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                       });
  if (!hexGuid && guid != "xinput") return false;
  const std::size_t nameEnd = line.find(',', guidEnd + 1);
  // The second test refuses an empty name, where the two commas stand side by side.
  if (nameEnd == std::string_view::npos || nameEnd == guidEnd + 1) return false;
  const std::string_view pairs = line.substr(nameEnd + 1);
  const std::size_t colon = pairs.find(':');
  // The first colon needs text on both sides. In "xinput,Pad,a:b0" the pairs are "a:b0", the colon
  // is at 1 and 2 < 4, so the line passes; ":b0" and "a:" do not.
  return colon != std::string_view::npos && colon > 0 && colon + 1 < pairs.size();
}

// The platform a mapping line is for ("Linux"), or empty for every platform.
std::string_view mappingPlatform(std::string_view line) {
  constexpr std::string_view kField = "platform:";
  const std::size_t at = line.find(kField);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = line.substr(at + kField.size());
  // When the field ends the line there is no comma, find() gives npos and substr() takes all that
  // is left.
  return rest.substr(0, rest.find(','));
}

bool forThisPlatform(std::string_view line) {
  const std::string_view platform = mappingPlatform(line);
  // Both sides are lowered, so "linux" in a file matches the "Linux" SDL reports.
  return platform.empty() || lowerCase(platform) == lowerCase(SDL_GetPlatform());
}

// Moves an axis toward its target the way players expect from keys.
float smoothToward(float current, float target, float dt) {
  if (target == 0.0f) {
    // Released keys ease back without crossing zero: at dt 0.1 the step is 0.3, so 1.0 becomes
    // 0.7, while 0.2 is within one step and lands exactly on 0.
    const float step = kAxisGravity * dt;
    return std::abs(current) <= step ? 0.0f : current - std::copysign(step, current);
  }
  // Reversing snaps through zero rather than drifting back across it.
  if (current * target < 0.0f) current = 0.0f;
  // Ending on the target itself stops the value from overshooting and then jittering around it. At
  // dt 0.1 a held key goes 0.3, 0.6, 0.9 and then 1.0, since the last gap is smaller than a step.
  const float step = kAxisSensitivity * dt;
  return std::abs(target - current) <= step ? target : current + std::copysign(step, target - current);
}

}  // namespace

Input::Input() {
  // These sizes set aside room so that ordinary play need not allocate during a frame; they are
  // not limits, and the lists grow past them if needed.
  held_.reserve(16);
  wentDown_.reserve(16);
  wentUp_.reserve(16);
  touches_.reserve(10);
  positionsWentDown_.reserve(16);
  resetBindings();
}

// Devices are closed before the SDL subsystem they belong to is shut down, and a subsystem is shut
// down here only if this object started it, so one the host program runs stays up.
Input::~Input() {
  for (const Gamepad& pad : gamepads_) SDL_GameControllerClose(pad.controller);
  if (ownsGamepadSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sensor_ != nullptr) SDL_SensorClose(sensor_);
  if (ownsSensorSubsystem_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// ---- the frame ----

void Input::beginFrame() {
  // Clears the edges and per-frame sums but leaves the held lists alone. Called after the frame's
  // events instead of before them, it would erase presses the game has not yet seen.
  wentDown_.clear();
  wentUp_.clear();
  padWentDown_.reset();
  padWentUp_.reset();
  positionsWentDown_.clear();
  axisHalfWentDown_.reset();
  firstPadDown_.reset();
  pointerWentDown_ = false;
  pointerWentUp_ = false;
  pauseRequested_ = false;
  mouseDelta_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  // A lifted finger stays in the list as Ended for the rest of its frame so the game can see the
  // lift, and is dropped here at the start of the next.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  // A finger that sends no event this frame is resting, so Stationary with no movement is the
  // starting point; fingerEvent() raises it to Moved when motion arrives.
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = glm::vec2(0.0f);
  }
}

void Input::setCursorLocked(bool locked) {
  if (locked == cursorLocked_) return;
  cursorLocked_ = locked;
  // Without SDL video there is no mouse to capture, so only the flag changes and cursor code can
  // run without a window.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

void Input::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat events of a held key are skipped: they are not new presses.
      if (e.key.repeat == 0) {
        keyEvent(e.key.keysym.sym, e.type == SDL_KEYDOWN);
        // The position decides which bindings react, so an event carrying only a keycode is given
        // the place that key has on a US keyboard.
        const Scancode position = e.key.keysym.scancode != SDL_SCANCODE_UNKNOWN
                                      ? e.key.keysym.scancode
                                      : usPosition(e.key.keysym.sym);
        positionEvent(position, e.type == SDL_KEYDOWN);
      }
      break;
    case SDL_MOUSEMOTION:
      // Touches arrive as finger events too; their mouse copies would count twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // The position is scaled by pointScale_, while the motion added below stays in the units SDL
      // reports.
      pointerPosition_ =
          glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) * pointScale_;
      // Several motion events can arrive in one frame, so the movement is summed; assigning it
      // would keep just the last piece.
      mouseDelta_ += glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The pointer follows the left button alone; other mouse buttons and mouse copies of touches
      // are ignored, without moving the pointer either.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      pointerPosition_ =
          glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * pointScale_;
      pointerButton(e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // With a flipped ("natural") wheel SDL reports the opposite sign; negating it gives the game
      // one meaning for a turn of the wheel. Turns within a frame add up.
      wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      fingerEvent(e.tfinger, e.type);
      break;
    case SDL_JOYDEVICEADDED:
      // In both "added" events `which` is a device index, while in the removed, axis and button
      // events it is an instance id. Mixing the two would address the wrong pad.
      joystickAdded(e.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      addGamepad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      removeGamepad(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // Axis values run from -32768 to 32767, so the negative end comes out slightly below -1; the
      // readers clamp it.
      if (drives(e.caxis.which)) padAxisEvent(e.caxis.axis, e.caxis.value / 32767.0f);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (drives(e.cbutton.which)) padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_SENSORUPDATE:
      if (sensor_ != nullptr && e.sensor.which == sensorId_) {
        // SDL gives the sensor in m/s² and at rest it points away from the ground. Dividing turns
        // it into g and the minus makes it point down, so a device lying face up reads about (0,
        // 0, -1), like the key emulation in tilt().
        accelerometer_ =
            -glm::vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) / SDL_STANDARD_GRAVITY;
      }
      break;
    case SDL_WINDOWEVENT:
      // Hidden: a browser tab put away (the page's visibilitychange) or a window hidden by the desktop.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
          e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        // Key releases that happen while another window has the focus do not arrive here, so
        // without this the held keys would stay stuck down.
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
  // Written as a negated test so that NaN is refused along with zero and negative times; one NaN
  // step would spoil the smoothed value for good.
  if (!(dt > 0.0f)) return;
  for (AxisId id : {AxisId::Horizontal, AxisId::Vertical}) {
    float& value = smoothed_[static_cast<std::size_t>(id)];
    // The target is -1, 0 or 1 from the keys. Pad axes are not eased: axisValue() reads them
    // directly.
    value = smoothToward(value, keyAxis(id), dt);
  }
}

void Input::setScreenSize(int width, int height) {
  // A size below 1 counts as 1. SDL gives finger positions as fractions of the window, and
  // fingerEvent() multiplies them by this size.
  screenSize_ = glm::vec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
}

// Releases go through the normal event functions, so the game sees keys, pointer and pad buttons
// go up this frame. The key loop ends because each call removes the key it was given. Positions
// have no "went up" list and are simply cleared.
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
  // The length limit keeps the name inside the fixed buffer below, which has one character more,
  // left zero, so SDL can read it as a C string.
  if (name.empty() || name.size() > kMaxKeyName) return SDLK_UNKNOWN;
  std::array<char, kMaxKeyName + 1> lower{};
  std::transform(name.begin(), name.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  const std::string_view lowered(lower.data(), name.size());
  // A single character names its own key ("w", "1", ",").
  if (lowered.size() == 1)
    return static_cast<unsigned char>(lowered[0]) < 0x80 ? Key{lowered[0]} : SDLK_UNKNOWN;
  // Aliases must be tried before the scancode route. "space" is the character code 32, while the
  // route below would give 0x4000002C, a keycode no key event carries; "shift" and "ctrl" are not
  // SDL scancode names at all.
  for (const KeyAlias& alias : kKeyAliases) {
    if (alias.name == lowered) return alias.key;
  }
  // Keys without a character ("f11", "left", "left shift") are numbered after their scancode;
  // the scancode name table needs no SDL initialisation, unlike SDL_GetKeyFromName().
  const SDL_Scancode scancode = SDL_GetScancodeFromName(lower.data());
  // Example: "left" is scancode 80, which becomes 0x40000050, the same number as SDLK_LEFT in a
  // key event.
  return scancode == SDL_SCANCODE_UNKNOWN ? SDLK_UNKNOWN : SDL_SCANCODE_TO_KEYCODE(scancode);
}

Scancode Input::scancodeFromName(std::string_view name) {
  // Unlike keyFromName(), single characters need no special case: SDL's scancode table knows "w"
  // and "1" by those names.
  if (name.empty() || name.size() > kMaxKeyName) return SDL_SCANCODE_UNKNOWN;
  // The aliases name keys by what they do; their keycodes say where those keys sit.
  std::array<char, kMaxKeyName + 1> lower{};
  std::transform(name.begin(), name.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  const std::string_view lowered(lower.data(), name.size());
  for (const KeyAlias& alias : kKeyAliases) {
    // Goes from alias to keycode to SDL's own name to position: "shift" gives SDLK_LSHIFT, then
    // "Left Shift", then SDL_SCANCODE_LSHIFT.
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
// An unknown name turns into SDLK_UNKNOWN, which keyEvent() refuses to store, so the three name
// queries answer false for it.
bool Input::keyDown(std::string_view name) const { return keyDown(namedKey(name)); }
bool Input::keyUp(std::string_view name) const { return keyUp(namedKey(name)); }
bool Input::keyHeld(std::string_view name) const { return keyHeld(namedKey(name)); }

Key Input::namedKey(std::string_view name) const {
  const Key key = keyFromName(name);
  // The game may ask for the same name every frame, so each spelling is logged once. The list is
  // shared with the axis and button lookups.
  if (key == SDLK_UNKNOWN &&
      std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
    warnedNames_.emplace_back(name);
    Log::warning("input: unknown key name '" + std::string(name) + "'");
  }
  return key;
}

void Input::keyEvent(Key key, bool down) {
  if (key == SDLK_UNKNOWN) return;
  // An edge is recorded when the state really changes, so a second "down" without an "up" between
  // adds nothing. A press and release inside one frame leaves the key in both edge lists and out
  // of held_, so a quick tap is not lost.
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
  if (down && !wasHeld) {
    heldPositions_.push_back(scancode);
    // Presses are appended in order of arrival; firstKeyDown() relies on this to return the
    // earliest.
    positionsWentDown_.push_back(scancode);
  }
  if (!down && wasHeld) std::erase(heldPositions_, scancode);
}

// ---- axes ----

std::optional<Input::AxisId> Input::axisId(std::string_view name) const {
  // The order must match the AxisId values, because the index found below is cast straight to
  // AxisId.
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
  const std::size_t i = static_cast<std::size_t>(id);
  // The bound axes take the lowest AxisId values, so this one test keeps the pointer axes from
  // indexing past the bindings.
  if (i >= kBoundAxisCount) return 0.0f;
  const AxisBinding& b = axisBindings_[i];
  // Each side counts once however many of its keys are down, and opposite sides cancel: D and
  // Right together give 1, and adding A gives 0.
  return static_cast<float>(anyHeld(b.positive.keys, heldPositions_)) -
         static_cast<float>(anyHeld(b.negative.keys, heldPositions_));
}

float Input::padAxis(AxisId id) const {
  const std::size_t i = static_cast<std::size_t>(id);
  if (i >= kBoundAxisCount) return 0.0f;
  const std::vector<PadControl>& plus = axisBindings_[i].positive.pad;
  const std::vector<PadControl>& minus = axisBindings_[i].negative.pad;
  float value = 0.0f;
  // Controls are matched by their place in the two lists, and the pair pushed furthest wins. With
  // the default Vertical, right trigger 0.8 against left trigger 0.3 gives 0.5; a stick pair at
  // 0.2 loses to it. A control without a partner works against 0.
  for (std::size_t k = 0; k < std::max(plus.size(), minus.size()); ++k) {
    const float up = k < plus.size() ? padControlValue(plus[k]) : 0.0f;
    const float down = k < minus.size() ? padControlValue(minus[k]) : 0.0f;
    value = larger(value, up - down);
  }
  return value;
}

float Input::pointerAxis(AxisId id) const {
  if (id == AxisId::MouseX) return mouseDelta_.x * kMouseAxisScale;
  // Window y grows downward, so the sign is turned to make upward motion positive. Ten pixels up
  // give 1.0; pointer axes are not clamped.
  if (id == AxisId::MouseY) return -mouseDelta_.y * kMouseAxisScale;
  if (id == AxisId::MouseScrollWheel) return wheel_;
  return 0.0f;
}

float Input::axisValue(std::string_view name, bool smoothed) const {
  const std::optional<AxisId> id = axisId(name);
  if (!id) return 0.0f;
  const std::size_t i = static_cast<std::size_t>(*id);
  // An injected value is returned as it is, before sensitivity and inversion, and hides keys, pads
  // and mouse alike.
  if (injectedAxis_[i]) return *injectedAxis_[i];
  switch (*id) {
    case AxisId::Horizontal:
    case AxisId::Vertical: {
      const AxisResponse& response = responses_[i];
      // Keys and pad do not add up; the stronger one is taken, and the keys win when both are
      // equal.
      const float value = larger(smoothed ? smoothed_[i] : keyAxis(*id), padAxis(*id));
      // Sensitivity cannot push the result past full: 0.6 at sensitivity 2 is 1.2 and becomes 1,
      // so full travel is reached with half the push.
      const float scaled = std::clamp(value * response.sensitivity, -1.0f, 1.0f);
      return response.inverted ? -scaled : scaled;
    }
    default:
      return pointerAxis(*id);
  }
}

float Input::axis(std::string_view name) const { return axisValue(name, true); }
float Input::axisRaw(std::string_view name) const { return axisValue(name, false); }

// Follows whatever "Cancel" is bound to at the moment, including a binding the player changed.
bool Input::backPressed() const { return buttonDown("Cancel"); }

// ---- bindings ----

std::optional<PadControl> PadControl::fromName(std::string_view name) {
  if (name.empty() || name.size() > kMaxKeyName) return std::nullopt;
  const std::string lower = lowerCase(name);
  // Buttons are tried before axes, so a name is read as an axis only once SDL knows no button by
  // it.
  const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(lower.c_str());
  if (b != SDL_CONTROLLER_BUTTON_INVALID) return buttonControl(b);
  // Triggers go one way only and are named bare; stick axes need a sign.
  const SDL_GameControllerAxis whole = SDL_GameControllerGetAxisFromString(lower.c_str());
  if (whole != SDL_CONTROLLER_AXIS_INVALID) {
    // "lefttrigger" is complete by itself, while a bare "leftx" is refused because it does not say
    // which way.
    return isTrigger(whole) ? std::optional<PadControl>(halfControl(whole, true)) : std::nullopt;
  }
  const char sign = lower.back();
  if (sign != '+' && sign != '-') return std::nullopt;
  // "leftx+" splits into "leftx" and the positive half. A trigger with a sign is refused below,
  // which leaves each control a single spelling, the one name() writes.
  const std::string stick = lower.substr(0, lower.size() - 1);
  const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(stick.c_str());
  if (a == SDL_CONTROLLER_AXIS_INVALID || isTrigger(a)) return std::nullopt;
  return halfControl(a, sign == '+');
}

bool PadControl::valid() const {
  switch (kind) {
    case Kind::Button:
      return index >= 0 && index < SDL_CONTROLLER_BUTTON_MAX;
    case Kind::AxisPositive:
      return index >= 0 && index < SDL_CONTROLLER_AXIS_MAX;
    case Kind::AxisNegative:
      // A trigger rests at 0 and moves one way, so it has no negative half to bind.
      return index >= 0 && index < SDL_CONTROLLER_AXIS_MAX && !isTrigger(index);
    default:
      return false;
  }
}

// Gives text that fromName() can read back, such as "a", "lefttrigger" or "leftx-"; an invalid
// control gives an empty string.
std::string PadControl::name() const {
  if (!valid()) return {};
  if (kind == Kind::Button) {
    const char* text = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(index));
    return text != nullptr ? std::string(text) : std::string();
  }
  const char* text = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(index));
  if (text == nullptr) return {};
  std::string out(text);
  if (!isTrigger(index)) out += kind == Kind::AxisPositive ? '+' : '-';
  return out;
}

void Input::resetBindings() {
  // Buttons added under new names go too, not just changes to the default ones. Pointers obtained
  // earlier from buttonBinding() no longer hold after this.
  buttons_.clear();
  for (auto& [name, binding] : defaultButtons()) buttons_.push_back(NamedButton{std::string(name), binding});
  const std::size_t h = static_cast<std::size_t>(AxisId::Horizontal);
  const std::size_t v = static_cast<std::size_t>(AxisId::Vertical);
  axisBindings_[h] = AxisBinding{
      keysAndPad({SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, {halfControl(SDL_CONTROLLER_AXIS_LEFTX, true)}),
      keysAndPad({SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, {halfControl(SDL_CONTROLLER_AXIS_LEFTX, false)})};
  // Stick up reads negative in SDL; the triggers pair up as throttle against reverse.
  axisBindings_[v] = AxisBinding{
      keysAndPad({SDL_SCANCODE_W, SDL_SCANCODE_UP}, {halfControl(SDL_CONTROLLER_AXIS_LEFTY, false),
                                                     halfControl(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true)}),
      keysAndPad({SDL_SCANCODE_S, SDL_SCANCODE_DOWN}, {halfControl(SDL_CONTROLLER_AXIS_LEFTY, true),
                                                       halfControl(SDL_CONTROLLER_AXIS_TRIGGERLEFT, true)})};
  responses_.fill(AxisResponse{});
  stickDeadZone_ = kDefaultStickDeadZone;
}

// The result points into the button list, so it must not be kept across setButtonBinding() or
// resetBindings(), which may move or drop the entries.
const Input::NamedButton* Input::findButton(std::string_view name) const {
  const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                               [name](const NamedButton& b) { return equalsIgnoreCase(b.name, name); });
  return it == buttons_.end() ? nullptr : &*it;
}

const Binding* Input::buttonBinding(std::string_view name) const {
  const NamedButton* b = findButton(name);
  return b != nullptr ? &b->binding : nullptr;
}

// The lookup the game's queries use: it logs an unknown name once, while buttonBinding() stays
// quiet.
const Binding* Input::namedButton(std::string_view name) const {
  const Binding* binding = buttonBinding(name);
  if (binding == nullptr && std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
    warnedNames_.emplace_back(name);
    Log::warning("input: unknown button '" + std::string(name) + "'");
  }
  return binding;
}

Binding Input::checkedBinding(std::string_view name, Binding binding) const {
  // Counting before and after gives the number dropped: 3 keys and 1 pad control with 2 keys left
  // give 4 - 2 - 0 = 2.
  const std::size_t before = binding.keys.size() + binding.pad.size();
  std::erase_if(binding.keys, [](Scancode k) { return k <= SDL_SCANCODE_UNKNOWN || k >= SDL_NUM_SCANCODES; });
  std::erase_if(binding.pad, [](const PadControl& c) { return !c.valid(); });
  const std::size_t dropped = before - binding.keys.size() - binding.pad.size();
  if (dropped > 0) {
    std::string line = "input: '";
    line += name;
    line += "' ignores ";
    line += std::to_string(dropped);
    line += " unknown key or pad control(s)";
    Log::warning(line);
  }
  return binding;
}

void Input::setButtonBinding(std::string_view name, Binding binding) {
  ENGINE_ASSERT(!name.empty(), "Input::setButtonBinding needs a button name");
  // The binding is stored without its invalid entries. Should nothing remain, the button still
  // exists and merely reads as not pressed, with no unknown-name warning.
  Binding checked = checkedBinding(name, std::move(binding));
  const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                               [name](const NamedButton& b) { return equalsIgnoreCase(b.name, name); });
  if (it != buttons_.end()) {
    it->binding = std::move(checked);
  } else {
    buttons_.push_back(NamedButton{std::string(name), std::move(checked)});
  }
}

bool Input::buttonDown(std::string_view name) const {
  const Binding* b = namedButton(name);
  if (b == nullptr) return false;
  // Any of the controls going down counts, even with another already held: pressing Space while
  // Enter is down reports "Submit" again.
  return anyHeld(b->keys, positionsWentDown_) ||
         std::any_of(b->pad.begin(), b->pad.end(), [this](PadControl c) { return padControlDown(c); });
}

bool Input::buttonHeld(std::string_view name) const {
  const Binding* b = namedButton(name);
  if (b == nullptr) return false;
  return anyHeld(b->keys, heldPositions_) ||
         std::any_of(b->pad.begin(), b->pad.end(), [this](PadControl c) { return padControlHeld(c); });
}

// Returns an index valid for both axisBindings_ and responses_. Pointer axes are known names to
// axisId() but are refused here, and this warning is logged on every call.
std::optional<std::size_t> Input::boundAxis(std::string_view name) const {
  for (AxisId id : {AxisId::Horizontal, AxisId::Vertical}) {
    if (equalsIgnoreCase(name, id == AxisId::Horizontal ? "Horizontal" : "Vertical"))
      return static_cast<std::size_t>(id);
  }
  Log::warning("input: axis '" + std::string(name) + "' has no bindings (only Horizontal and Vertical)");
  return std::nullopt;
}

void Input::setAxisBinding(std::string_view axis, Binding positive, Binding negative) {
  const std::optional<std::size_t> i = boundAxis(axis);
  if (!i) return;
  // The two sides are checked separately, so each can log its own dropped entries. padAxis() pairs
  // pad controls by list position, so the order in both lists matters.
  axisBindings_[*i] =
      AxisBinding{checkedBinding(axis, std::move(positive)), checkedBinding(axis, std::move(negative))};
}

const Binding* Input::axisBinding(std::string_view axis, bool positive) const {
  const std::optional<std::size_t> i = boundAxis(axis);
  if (!i) return nullptr;
  return positive ? &axisBindings_[*i].positive : &axisBindings_[*i].negative;
}

void Input::setStickDeadZone(float fraction) {
  // NaN has to be caught first, since std::clamp would hand it back unchanged and it would then
  // spoil each stick reading.
  if (std::isnan(fraction)) {
    std::string line = "input: stick dead zone is not a number; kept at ";
    line += std::to_string(stickDeadZone_);
    Log::warning(line);
    return;
  }
  // The upper bound keeps the zone below 1, where deadZone() would divide by zero.
  const float clamped = std::clamp(fraction, 0.0f, kMaxStickDeadZone);
  if (clamped != fraction) {
    std::string line = "input: stick dead zone ";
    line += std::to_string(fraction);
    line += " is outside 0..0.9; using ";
    line += std::to_string(clamped);
    Log::warning(line);
  }
  stickDeadZone_ = clamped;
}

void Input::setAxisResponse(std::string_view axis, float sensitivity, bool inverted) {
  const std::optional<std::size_t> i = boundAxis(axis);
  if (!i) return;
  // A refused sensitivity leaves the inversion as it was too. Zero is accepted and silences the
  // axis.
  if (!std::isfinite(sensitivity) || sensitivity < 0.0f) {
    std::string line = "input: sensitivity ";
    line += std::to_string(sensitivity);
    line += " for '";
    line += axis;
    line += "' is not 0 or more; unchanged";
    Log::warning(line);
    return;
  }
  responses_[*i] = AxisResponse{sensitivity, inverted};
}

float Input::axisSensitivity(std::string_view axis) const {
  const std::optional<std::size_t> i = boundAxis(axis);
  return i ? responses_[*i].sensitivity : 1.0f;
}

bool Input::axisInverted(std::string_view axis) const {
  const std::optional<std::size_t> i = boundAxis(axis);
  return i && responses_[*i].inverted;
}

std::optional<Scancode> Input::firstKeyDown() const {
  if (positionsWentDown_.empty()) return std::nullopt;
  return positionsWentDown_.front();
}

std::optional<PadControl> Input::firstPadControlDown() const { return firstPadDown_; }

std::string Input::scancodeName(Scancode scancode) {
  // Out-of-range numbers give an empty name without asking SDL.
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return {};
  return SDL_GetScancodeName(scancode);
}

bool Input::padControlDown(PadControl c) const {
  if (!c.valid()) return false;
  if (c.kind == PadControl::Kind::Button) return gamepadButtonDown(static_cast<GamepadButton>(c.index));
  // Each axis owns two neighbouring bits, positive at 2 * index and negative right after it: left
  // stick up is axis 1, negative, so bit 3. padAxisEvent() writes with the same numbering.
  const std::size_t half = 2 * static_cast<std::size_t>(c.index) + (c.kind == PadControl::Kind::AxisNegative);
  return axisHalfWentDown_[half];
}

bool Input::padControlHeld(PadControl c) const {
  if (!c.valid()) return false;
  if (c.kind == PadControl::Kind::Button) return gamepadButtonHeld(static_cast<GamepadButton>(c.index));
  const std::size_t half = 2 * static_cast<std::size_t>(c.index) + (c.kind == PadControl::Kind::AxisNegative);
  return axisHalfHeld_[half];
}

// How far a control is pushed, 0..1: a button is 0 or 1; an axis half after its dead zone.
float Input::padControlValue(PadControl c) const {
  if (!c.valid()) return 0.0f;
  if (c.kind == PadControl::Kind::Button) return padControlHeld(c) ? 1.0f : 0.0f;
  const float value = gamepadAxis(static_cast<GamepadAxis>(c.index));
  // Only movement toward the bound half counts: a stick at -0.7 after its dead zone is 0 for the
  // positive half and 0.7 for the negative.
  return c.kind == PadControl::Kind::AxisPositive ? std::max(value, 0.0f) : std::max(-value, 0.0f);
}

void Input::padAxisEvent(int axis, float value) {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
  const std::size_t a = static_cast<std::size_t>(axis);
  // The value is stored as it came and the dead zone is applied on reading, so a new dead zone
  // takes effect without waiting for the stick to move.
  padAxes_[a] = value;
  const float travel = isTrigger(axis) ? std::clamp(value, 0.0f, 1.0f) : std::clamp(value, -1.0f, 1.0f);
  // Both halves are updated by each event, so a stick flung from right to left releases one half
  // and presses the other even if no event came in the middle.
  padAxisHalf(2 * a, travel > kAxisPressTravel);
  padAxisHalf(2 * a + 1, travel < -kAxisPressTravel);
}

void Input::padAxisHalf(std::size_t half, bool pushed) {
  // Holding the stick past the threshold sends more events; just the crossing counts as a press.
  if (pushed && !axisHalfHeld_[half]) {
    axisHalfWentDown_[half] = true;
    // Undoes the numbering above: half 3 is axis 1 with remainder 1, the negative side.
    const int axis = static_cast<int>(half / 2);
    notePadDown(halfControl(static_cast<SDL_GameControllerAxis>(axis), half % 2 == 0));
  }
  axisHalfHeld_[half] = pushed;
}

void Input::notePadDown(PadControl control) {
  // Later presses in the same frame do not replace the first; beginFrame() empties it again.
  if (!firstPadDown_) firstPadDown_ = control;
}

// ---- controller mappings ----

namespace {

// The GUID a mapping line starts with, in lower case.
std::string mappingGuid(std::string_view line) { return lowerCase(line.substr(0, line.find(','))); }

std::string deviceGuid(int device) {
  // A GUID is 32 hex digits and the terminator. It is lowered like the keys of padMappings_,
  // otherwise the lookup could miss.
  char text[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), text, sizeof(text));
  return lowerCase(text);
}

}  // namespace

// Returns the number of lines taken, 0 for a file that is not there, and -1 when the file cannot
// be read or holds bad lines and no good one.
int Input::loadControllerMappings(const std::filesystem::path& file) {
  const OutsideFile read = readOutsideFile(file, kMaxMappingBytes);
  if (read.status == OutsideFile::Status::Missing) return 0;
  if (read.status == OutsideFile::Status::Refused) {
    Log::warning("input: cannot read controller mappings '" + file.string() + "' (" + read.why + ")");
    return -1;
  }

  int added = 0;
  int bad = 0;
  std::string_view rest(read.text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    // A last line without a line break has no end position; the rest is then emptied so the loop
    // stops.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Blank lines, comments and lines for other platforms are passed over and do not count as bad.
    if (line.empty() || line.front() == '#' || !forThisPlatform(line)) continue;
    if (!looksLikeMapping(line)) {
      ++bad;
      continue;
    }
    // A later line for the same pad replaces an earlier one, as SDL would.
    padMappings_[mappingGuid(line)] = std::string(line);
    // Counts lines, not pads: two lines for one GUID add 2 although the second replaced the first.
    ++added;
  }

  // The pads already plugged in get theirs now; the rest as they arrive (SDL_JOYDEVICEADDED).
  std::vector<SDL_JoystickID> before;
  const bool started = SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
  for (int i = 0; started && i < SDL_NumJoysticks(); ++i) {
    // This list has to be made before any mapping is handed to SDL, or the pads that become
    // controllers below could not be told apart. Instance ids are kept since device indices can
    // shift.
    if (SDL_IsGameController(i)) before.push_back(SDL_JoystickGetDeviceInstanceID(i));
  }
  for (int i = 0; started && i < SDL_NumJoysticks(); ++i) {
    const auto mapping = padMappings_.find(deviceGuid(i));
    if (mapping != padMappings_.end()) SDL_GameControllerAddMapping(mapping->second.c_str());
  }
  // "xinput" stands where a GUID would, and no device's hex GUID equals it, so the loop above
  // cannot find it and it is handed over directly.
  if (padMappings_.contains("xinput")) SDL_GameControllerAddMapping(padMappings_["xinput"].c_str());
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) announceNewControllers(before);

  if (bad > 0) {
    std::string line = "input: controller mappings '";
    line += file.string();
    line += added == 0 ? "' hold no mapping SDL can read (" : "' skip ";
    line += std::to_string(bad);
    line += added == 0 ? " bad lines)" : " bad lines";
    Log::warning(line);
    if (added == 0) return -1;
  }
  return added;
}

// A joystick SDL has no mapping for, plugged in after the database was read: its mapping is handed over
// now and the pad announced, so it opens on the next poll like any other.
void Input::joystickAdded(int device) {
  // A device SDL can already map is announced by SDL itself.
  if (padMappings_.empty() || SDL_IsGameController(device)) return;
  const auto mapping = padMappings_.find(deviceGuid(device));
  // A negative result means SDL refused the mapping; announcing the pad then would lead to a
  // failed open.
  if (mapping == padMappings_.end() || SDL_GameControllerAddMapping(mapping->second.c_str()) < 0) return;
  if (!SDL_IsGameController(device)) return;
  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  added.cdevice.which = device;
  // The event comes back through handleEvent() to addGamepad(), which ignores a pad that is
  // already open.
  SDL_PushEvent(&added);
}

// SDL announces a pad it maps when the pad is plugged in, not when a mapping later turns a plugged-in
// joystick into a game controller: those are announced here, so they open on the next poll like any.
void Input::announceNewControllers(const std::vector<SDL_JoystickID>& before) const {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (!SDL_IsGameController(i) || std::find(before.begin(), before.end(), id) != before.end()) continue;
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = i;
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error, so anything but 1 means the pad will not open this way.
    if (SDL_PushEvent(&added) != 1) {
      std::string line = "input: cannot announce game controller ";
      line += std::to_string(i);
      line += ": ";
      line += SDL_GetError();
      Log::warning(line);
    }
  }
}

// ---- pointer and touch ----

void Input::pointerButton(bool down) {
  // The state is compared before and after the change, and the result is merged with what the
  // frame already has, so a click and its release within one frame set both flags.
  const bool wasHeld = pointerHeld();
  mouseHeld_ = down;
  const bool isHeld = pointerHeld();
  pointerWentDown_ = pointerWentDown_ || (!wasHeld && isHeld);
  pointerWentUp_ = pointerWentUp_ || (wasHeld && !isHeld);
}

void Input::fingerEvent(const SDL_TouchFingerEvent& finger, Uint32 type) {
  // Mouse clicks copied into touches are already handled as the mouse.
  if (finger.touchId == SDL_MOUSE_TOUCHID) return;
  // SDL's finger coordinates are fractions: (0.5, 0.25) on an 800 by 600 screen is (400, 150).
  const glm::vec2 position = glm::vec2(finger.x, finger.y) * screenSize_;
  auto touch =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == finger.fingerId; });
  if (type == SDL_FINGERDOWN) {
    if (touch == touches_.end())
      touch = touches_.insert(touches_.end(), Touch{finger.fingerId, position, {}, {}});
    touch->phase = TouchPhase::Began;
    touch->position = position;
  } else {
    // Motion or a lift from a finger whose press was not seen is ignored.
    if (touch == touches_.end()) return;
    // The step is measured from the previous position, so it must be taken before that is
    // overwritten; several moves in a frame add up.
    touch->delta += position - touch->position;
    touch->position = position;
    if (type == SDL_FINGERUP) {
      touch->phase = TouchPhase::Ended;
    } else if (touch->phase != TouchPhase::Began) {
      touch->phase = TouchPhase::Moved;
    }
  }

  const bool wasHeld = pointerHeld();
  // The first finger down acts as the pointer. Others are still listed as touches but do not move
  // it, and when the first lifts, a finger already down does not take over; that needs a new
  // press.
  if (type == SDL_FINGERDOWN && !primaryFinger_) primaryFinger_ = finger.fingerId;
  if (primaryFinger_ != finger.fingerId) return;
  // The position is set before the finger is let go, so the release is reported where the finger
  // left the screen.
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
    // Noted so that the destructor shuts the subsystem down again, even when no accelerometer
    // turns up below.
    ownsSensorSubsystem_ = true;
  }
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    sensor_ = SDL_SensorOpen(i);
    // A sensor that will not open is passed over, and the next accelerometer is tried.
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
  // The z part keeps the vector at length 1, like gravity on a resting device: E gives (0.5, 0,
  // -0.866). Neither key or both together give (0, 0, -1).
  return glm::vec3(x, 0.0f, -std::sqrt(1.0f - x * x));
}

// ---- game controllers ----

float Input::gamepadAxis(GamepadAxis axis) const {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return 0.0f;
  const float value = padAxes_[static_cast<std::size_t>(axis)];
  // Triggers have their own small fixed zone and are cut at 0; sticks use the adjustable one. A
  // trigger at 0.525 gives 0.475 / 0.95 = 0.5.
  return isTrigger(axis) ? deadZone(std::clamp(value, 0.0f, 1.0f), kTriggerDeadZone)
                         : deadZone(std::clamp(value, -1.0f, 1.0f), stickDeadZone_);
}

bool Input::gamepadButtonDown(GamepadButton b) const {
  // The range is checked before indexing, so SDL's invalid button, -1, reads as not pressed.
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
  // Edges depend on the old state, so padHeld_ is written last.
  if (down && !padHeld_[b]) {
    padWentDown_[b] = true;
    notePadDown(PadControl{PadControl::Kind::Button, button});
  }
  if (!down && padHeld_[b]) padWentUp_[b] = true;
  padHeld_[b] = down;
}

void Input::addGamepad(int deviceIndex) {
  // The device index changes as pads come and go, so the lasting instance id is what identifies a
  // pad in the list.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  const bool open =
      std::any_of(gamepads_.begin(), gamepads_.end(), [id](const Gamepad& p) { return p.id == id; });
  // The same pad can be announced twice, by SDL and by this class; opening it again would list it
  // twice. A negative id means SDL does not know the device, so it proves no duplicate and the
  // open below reports the failure.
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
  // Read before the erase, which makes the iterator invalid. The name is logged before closing for
  // a like reason: it belongs to the open controller.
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
  // Sent as ordinary events so that axis halves are released along with the values and held
  // buttons show up as gone up this frame.
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) padAxisEvent(a, 0.0f);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    if (padHeld_[static_cast<std::size_t>(b)]) padButton(b, false);
  }
}

bool Input::startGamepads() {
  // A subsystem someone else started is used but not owned, so the destructor leaves it running.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::warning(std::string("input: no game controllers (") + SDL_GetError() + ")");
    return false;
  }
  ownsGamepadSubsystem_ = true;
  // Pads already plugged in announce themselves with SDL_CONTROLLERDEVICEADDED on the next poll, mapped
  // by SDL's own mappings and any loaded before.
  return true;
}

// ---- injection ----

// An injected key is the key a US keyboard labels so, at that key's position.
void Input::injectKeyDown(std::string_view name) {
  // Both records are written, as for a real key, so named key queries and bindings agree. An
  // unknown name changes neither.
  keyEvent(namedKey(name), true);
  positionEvent(scancodeFromName(name), true);
}
void Input::injectKeyUp(std::string_view name) {
  keyEvent(namedKey(name), false);
  positionEvent(scancodeFromName(name), false);
}

void Input::injectPointer(float x, float y, bool down) {
  // Taken as given, without the scaling applied to mouse events.
  pointerPosition_ = glm::vec2(x, y);
  pointerButton(down);
}

void Input::injectAxis(std::string_view name, float value) {
  // The value holds over frames until clearInjectedAxis(), since beginFrame() does not reset it.
  // It is limited to -1..1 for the pointer axes too, and NaN, which the clamp would let through,
  // counts as 0.
  const std::optional<AxisId> id = axisId(name);
  if (id)
    injectedAxis_[static_cast<std::size_t>(*id)] = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

void Input::clearInjectedAxis(std::string_view name) {
  const std::optional<AxisId> id = axisId(name);
  if (id) injectedAxis_[static_cast<std::size_t>(*id)].reset();
}

// Takes precedence over the sensor and the Q and E keys, and is returned unchanged, without
// scaling to length 1.
void Input::injectTilt(glm::vec3 reading) { injectedTilt_ = reading; }
void Input::clearInjectedTilt() { injectedTilt_.reset(); }

Input& Context::input() {
  // A game with no window reads a quiet input: nothing pressed, no pointer, no tilt.
  if (!input_) input_ = &local<Input>();
  // Once the fallback has been made, later calls return the same object, so state put into it is
  // kept.
  return *input_;
}

}  // namespace engine
