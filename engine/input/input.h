#pragma once
// What the player does this frame: keys, pointer (mouse button 1 or the first
// finger), touches, game controllers, tilt, and the game's named axes.
//
// Each frame, in this order:
//   input.beginFrame();                        // forget last frame's went-down/went-up
//   while (SDL_PollEvent(&e)) input.handleEvent(e);
//   input.update(realDt);                      // move the smoothed axes
//   ... behaviours query input ...
//
// Injected input (tests, the autoplay driver) goes through the same paths as
// SDL events, so every query answers the same for both.
//
// Driving keys are read by position (scancode), not by the letter the layout prints on them: W A S D
// and Q E sit where they sit on a US keyboard, so on AZERTY the same physical keys (Z Q S D, A E) drive.
// Named keys (keyDown("escape"), keyHeld(SDLK_SPACE)) keep meaning the key the layout names.
//
// Named axes, each -1..1 unless said otherwise (the driving two as bound by default, see Bindings):
//   "Horizontal"       D/Right minus A/Left (by position), or the left stick x
//   "Vertical"         W/Up minus S/Down (by position), or the left stick y (up positive), or
//                      right trigger minus left trigger
//   "Mouse X"/"Mouse Y" mouse motion this frame times 0.1 per pixel (y up positive)
//   "Mouse ScrollWheel" wheel notches this frame (away from the player positive)
// axis() smooths the key part toward its target (3 units/s, back to 0 at 3 units/s,
// snapping through 0 on reversal); axisRaw() gives the key part as -1, 0 or 1. Stick and
// triggers are analogue and never smoothed; where keys and pad disagree the larger wins. The
// driving axes then go through the player's response (sensitivity, invert); injected values do not.
// Axis names ignore case.
//
// Tilt: with an accelerometer (openAccelerometer()), tilt() is the direction gravity pulls
// in the device's axes, in g: x right, y top, z toward the viewer; lying face up reads
// (0, 0, -1). Without one, the Q and E positions tilt left and right by 0.5 g around that rest reading.
//
// Game controllers: startGamepads() starts SDL's game-controller subsystem; pads then open
// themselves on SDL_CONTROLLERDEVICEADDED and close on SDL_CONTROLLERDEVICEREMOVED, so they
// can be plugged in and out while the game runs. The first pad connected drives: the others
// are open but ignored until it is unplugged, when the next one takes over.
//
// Bindings: the driving axes and the named buttons answer to the keys (by position) and pad controls
// their Binding lists, so an options screen can rebind them. The defaults:
//   "Horizontal" + D, Right / leftx+              - A, Left / leftx-
//   "Vertical"   + W, Up / lefty-, righttrigger   - S, Down / lefty+, lefttrigger
//   "Submit"  Return, KP Enter, Space / a          "Cancel"  Escape, AC Back / b, back
//   "UI Up", "UI Down", "UI Left", "UI Right"  the arrows / dpup, dpdown, dpleft, dpright
//   "Pause"   P / start                            "Handbrake"  Space / x
// On an axis the i-th pad control of the positive side is paired with the i-th of the negative side
// (a stick's two halves, the two triggers); a pair reads positive minus negative, and of the pairs, as
// of keys and pad, the larger magnitude wins. A pad axis half counts as a button while it is pushed
// past half its travel (before dead zones). A key event without a position (made by hand) counts at
// the position a US keyboard has that key.
//
// Pause requests: losing the window's focus, minimising it, or the app going to the
// background (SDL's app lifecycle events, as a phone sends them) make pauseRequested()
// true for that frame; the game decides what pausing means.

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

/// A key, as an SDL keycode (SDLK_w, SDLK_SPACE...): what the layout prints on it.
using Key = SDL_Keycode;
/// A key by its position on the keyboard, as an SDL scancode (SDL_SCANCODE_W is the key right of Tab).
using Scancode = SDL_Scancode;
/// A game controller button, as SDL numbers them (SDL_CONTROLLER_BUTTON_B...).
using GamepadButton = SDL_GameControllerButton;
/// A game controller axis, as SDL numbers them (SDL_CONTROLLER_AXIS_TRIGGERRIGHT...).
using GamepadAxis = SDL_GameControllerAxis;

/// One control on a game controller: a button, or one direction of an axis (a stick half or a trigger).
struct PadControl {
  enum class Kind { None, Button, AxisPositive, AxisNegative };
  Kind kind = Kind::None;
  /// SDL_GameControllerButton for a button, SDL_GameControllerAxis for an axis direction.
  int index = -1;
  /// From SDL's names: a button ("a", "start", "dpup"), a stick axis with a sign ("leftx-", "lefty+"),
  /// a trigger by its bare name ("lefttrigger", "righttrigger"; positive). Case ignored; empty for junk.
  static std::optional<PadControl> fromName(std::string_view name);
  /// The name fromName() reads back; empty for None or an index SDL does not name.
  std::string name() const;
  /// A button or a stick half or trigger that SDL names (a trigger only positive).
  bool valid() const;
  bool operator==(const PadControl&) const = default;
};

/// What a named button or one side of an axis answers to.
struct Binding {
  /// Keys by position, as the driving keys are read.
  std::vector<SDL_Scancode> keys;
  std::vector<PadControl> pad;
  bool operator==(const Binding&) const = default;
};

/// Where a touch is in its life this frame.
enum class TouchPhase { Began, Moved, Stationary, Ended };

/// One finger on the screen; an ended touch stays listed for the frame it ended.
struct Touch {
  std::int64_t id = 0;
  /// Pixels from the top-left corner of the screen.
  glm::vec2 position{0.0f};
  /// Pixels moved this frame.
  glm::vec2 delta{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  Input();
  /// Closes the game controllers and the accelerometer this object opened.
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // ---- the frame ----

  /// Starts a frame: clears went-down/went-up keys, buttons, pointer, wheel and mouse motion.
  void beginFrame();
  /// Feeds one SDL event (keys, mouse, fingers, controllers, sensor, focus loss).
  void handleEvent(const SDL_Event& event);
  /// Moves the smoothed axes toward their targets over `dt` seconds (real time).
  void update(float dt);
  /// The window's size in pixels; touch positions are scaled to it (default 1x1).
  void setScreenSize(int width, int height);
  /// Drawable pixels per window point (above 1 on high-DPI screens): mouse positions arrive in points
  /// and are scaled by it, so the pointer and the UI layout share one pixel grid (default 1).
  void setPointScale(glm::vec2 scale) { pointScale_ = scale; }
  /// Locks the mouse to the window and hides it (relative motion only), or frees it; the system is
  /// asked only when the wish changes, and only once SDL's video is up.
  void setCursorLocked(bool locked);
  bool cursorLocked() const { return cursorLocked_; }
  /// Drawable pixels per window point, as set by setPointScale().
  glm::vec2 pointScale() const { return pointScale_; }
  /// Releases every held key, mouse button and pad button, as on losing focus.
  void releaseAll();
  /// True in a frame in which the window lost focus or was minimised, or the app went to the background.
  bool pauseRequested() const { return pauseRequested_; }

  // ---- keys ----

  /// The keycode for a name ("w", "space", "escape", "f11", "left", "left shift"; case ignored);
  /// SDLK_UNKNOWN for an unknown name. Does not need SDL initialised.
  static Key keyFromName(std::string_view name);
  /// True if the key went down this frame (key repeat does not count).
  bool keyDown(Key key) const;
  /// True if the key went up this frame.
  bool keyUp(Key key) const;
  /// True while the key is held.
  bool keyHeld(Key key) const;
  /// keyDown() by name; an unknown name reads false and logs one warning the first time.
  bool keyDown(std::string_view name) const;
  /// keyUp() by name.
  bool keyUp(std::string_view name) const;
  /// keyHeld() by name.
  bool keyHeld(std::string_view name) const;
  /// The position of the key a US keyboard labels with the name ("w", "left", "space"; case ignored);
  /// SDL_SCANCODE_UNKNOWN for an unknown name. Does not need SDL initialised.
  static Scancode scancodeFromName(std::string_view name);
  /// True while the key at this position is held, whatever the layout prints on it.
  bool scancodeHeld(Scancode scancode) const;

  // ---- axes ----

  /// A named axis, smoothed (see the top of this file); an injected value wins.
  float axis(std::string_view name) const;
  /// A named axis with the key part unsmoothed; an injected value wins.
  float axisRaw(std::string_view name) const;

  /// buttonDown("Cancel"): by default Escape, the system back key, or pad B or Back went down this frame.
  bool backPressed() const;

  // ---- bindings ----

  using PadControl = engine::PadControl;
  using Binding = engine::Binding;

  /// Stick dead zone before setStickDeadZone(), as a fraction of full travel (default 0.2).
  static constexpr float kDefaultStickDeadZone = 0.2f;
  /// Largest stick dead zone a player may set, as a fraction of full travel (0.9).
  static constexpr float kMaxStickDeadZone = 0.9f;

  /// Binds a named button (case ignored), making the name if it is new. Unknown keys and pad controls
  /// in `binding` are dropped with one warning line.
  void setButtonBinding(std::string_view name, Binding binding);
  /// The binding of a named button, or null for an unknown name; valid until the next setButtonBinding().
  const Binding* buttonBinding(std::string_view name) const;
  /// True if any key or pad control of the named button went down this frame; an unknown name reads
  /// false and logs one warning the first time.
  bool buttonDown(std::string_view name) const;
  /// True while any key or pad control of the named button is held.
  bool buttonHeld(std::string_view name) const;
  /// Rebinds the two sides of "Horizontal" or "Vertical" (case ignored); another name logs one warning.
  void setAxisBinding(std::string_view axis, Binding positive, Binding negative);
  /// The positive (or negative) side of "Horizontal" or "Vertical"; null for another name.
  const Binding* axisBinding(std::string_view axis, bool positive) const;
  /// Stick travel ignored around the centre, 0..kMaxStickDeadZone of full travel (out-of-range values
  /// are clamped with one warning line); the triggers keep their own (0.05).
  void setStickDeadZone(float fraction);
  float stickDeadZone() const { return stickDeadZone_; }
  /// "Horizontal" or "Vertical" from keys and pad times `sensitivity` (0 or more, default 1), clamped to
  /// -1..1, negated if `inverted` (default false). Injected values are not affected. A negative or
  /// non-finite sensitivity, or another axis name, logs one warning and changes nothing.
  void setAxisResponse(std::string_view axis, float sensitivity, bool inverted);
  /// Sensitivity and invert of "Horizontal" or "Vertical", as set by setAxisResponse() (1, false for others).
  float axisSensitivity(std::string_view axis) const;
  bool axisInverted(std::string_view axis) const;
  /// Every binding, the dead zone and the axis responses back to the defaults.
  void resetBindings();

  /// For rebinding screens: the first key that went down this frame (by position), if any.
  std::optional<Scancode> firstKeyDown() const;
  /// The first pad control that went down this frame: a button, or an axis half crossing half its travel.
  std::optional<PadControl> firstPadControlDown() const;
  /// True if the pad control went down this frame (for an axis half: crossed half its travel).
  bool padControlDown(PadControl control) const;
  /// True while the pad button is held or the axis half is past half its travel.
  bool padControlHeld(PadControl control) const;
  /// SDL's name for a key position ("W", "Return", "Left"); empty for an unknown one.
  static std::string scancodeName(Scancode scancode);

  /// Reads pad mappings in SDL's game-controller database format (one "GUID,name,mapping" line per pad;
  /// '#' comments; lines for another platform skipped). Returns the number of mappings added or
  /// replaced; a missing file is 0 and silent; an unreadable file, or one with no valid mapping line, is
  /// -1 and one warning line naming the file (some bad lines among good ones: one warning, the good ones
  /// count). Works before or after startGamepads(): pads already plugged in that the file maps are
  /// announced with SDL_CONTROLLERDEVICEADDED and open on the next poll; pads plugged in later get their
  /// mapping as they arrive. Only a regular file of at most kMaxMappingBytes is read, in time linear in
  /// its lines.
  int loadControllerMappings(const std::filesystem::path& file);
  /// Largest pad database read, in bytes (default 4 MiB; the community database is a tenth of that).
  static constexpr std::size_t kMaxMappingBytes = 4 * 1024 * 1024;

  // ---- pointer and touch ----

  /// Pointer position in pixels from the top-left corner (mouse, or the first finger).
  glm::vec2 pointerPosition() const { return pointerPosition_; }
  /// True if the pointer went down this frame.
  bool pointerDown() const { return pointerWentDown_; }
  /// True if the pointer went up this frame.
  bool pointerUp() const { return pointerWentUp_; }
  /// True while mouse button 1 or the first finger is down.
  bool pointerHeld() const { return mouseHeld_ || primaryFinger_.has_value(); }
  /// Every finger on the screen, plus those that lifted this frame.
  const std::vector<Touch>& touches() const { return touches_; }
  /// The finger that moves the pointer (the first one down), while it is down.
  std::optional<std::int64_t> pointerFinger() const { return primaryFinger_; }

  // ---- tilt ----

  /// Opens the first accelerometer SDL knows of; false (and one info line) if there is none.
  bool openAccelerometer();
  /// True once an accelerometer is open.
  bool hasAccelerometer() const { return sensor_ != nullptr; }
  /// The tilt in g (see the top of this file); an injected tilt wins.
  glm::vec3 tilt() const;

  // ---- game controllers ----

  /// A controller axis after the dead zone: sticks -1..1 (y down positive, as SDL), triggers 0..1.
  float gamepadAxis(GamepadAxis axis) const;
  /// True if the pad button went down this frame.
  bool gamepadButtonDown(GamepadButton button) const;
  /// True if the pad button went up this frame.
  bool gamepadButtonUp(GamepadButton button) const;
  /// True while the pad button is held.
  bool gamepadButtonHeld(GamepadButton button) const;
  /// Number of game controllers open.
  int gamepadCount() const { return static_cast<int>(gamepads_.size()); }
  /// Starts SDL's game-controller subsystem (once); false, with one warning line, if SDL refuses.
  bool startGamepads();
  /// The SDL instance id of the pad that drives, or -1 with none connected.
  SDL_JoystickID drivingGamepad() const { return gamepads_.empty() ? -1 : gamepads_.front().id; }

  // ---- injection (tests and the autoplay driver) ----

  /// Presses a key by name, as a key-down event would; an unknown name logs one warning.
  void injectKeyDown(std::string_view name);
  /// Releases a key by name, as a key-up event would.
  void injectKeyUp(std::string_view name);
  /// Moves the pointer to (x, y) pixels and sets mouse button 1 down or up (no mouse motion).
  void injectPointer(float x, float y, bool down);
  /// Holds a named axis at `value` (clamped to -1..1) in axis() and axisRaw() until cleared.
  void injectAxis(std::string_view name, float value);
  /// Gives a named axis back to the real devices.
  void clearInjectedAxis(std::string_view name);
  /// Holds tilt() at `reading` (in g) until cleared.
  void injectTilt(glm::vec3 reading);
  /// Gives tilt() back to the accelerometer or the keys.
  void clearInjectedTilt();

 private:
  enum class AxisId { Horizontal, Vertical, MouseX, MouseY, MouseScrollWheel, Count };
  static constexpr std::size_t kAxisCount = static_cast<std::size_t>(AxisId::Count);

  struct Gamepad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
  };

  struct NamedButton {
    std::string name;
    Binding binding;
  };
  struct AxisBinding {
    Binding positive;
    Binding negative;
  };
  struct AxisResponse {
    float sensitivity = 1.0f;
    bool inverted = false;
  };
  // Only the two driving axes are bound from keys and pad.
  static constexpr std::size_t kBoundAxisCount = 2;
  // One bit per axis half: 2 * axis for positive, 2 * axis + 1 for negative.
  static constexpr std::size_t kAxisHalfCount = 2 * SDL_CONTROLLER_AXIS_MAX;

  std::optional<AxisId> axisId(std::string_view name) const;
  std::optional<std::size_t> boundAxis(std::string_view name) const;
  const NamedButton* findButton(std::string_view name) const;
  const Binding* namedButton(std::string_view name) const;
  Binding checkedBinding(std::string_view name, Binding binding) const;
  float padControlValue(PadControl control) const;
  void padAxisEvent(int axis, float value);
  void padAxisHalf(std::size_t half, bool pushed);
  void notePadDown(PadControl control);
  void announceNewControllers(const std::vector<SDL_JoystickID>& before) const;
  void joystickAdded(int device);
  Key namedKey(std::string_view name) const;
  float axisValue(std::string_view name, bool smoothed) const;
  float keyAxis(AxisId id) const;
  float padAxis(AxisId id) const;
  float pointerAxis(AxisId id) const;

  void keyEvent(Key key, bool down);
  void positionEvent(Scancode scancode, bool down);
  void pointerButton(bool down);
  void padButton(int button, bool down);
  void addGamepad(int deviceIndex);
  void removeGamepad(SDL_JoystickID id);
  void clearGamepadState();
  bool drives(SDL_JoystickID id) const;
  void fingerEvent(const SDL_TouchFingerEvent& finger, Uint32 type);

  // Keys held now, and those that went down or up this frame (a handful; no allocation per frame).
  std::vector<Key> held_;
  std::vector<Key> wentDown_;
  std::vector<Key> wentUp_;
  // The same keys by position, for the driving keys and the bindings.
  std::vector<Scancode> heldPositions_;
  std::vector<Scancode> positionsWentDown_;

  std::vector<NamedButton> buttons_;
  std::array<AxisBinding, kBoundAxisCount> axisBindings_{};
  std::array<AxisResponse, kBoundAxisCount> responses_{};
  float stickDeadZone_ = kDefaultStickDeadZone;

  std::array<float, kAxisCount> smoothed_{};
  std::array<std::optional<float>, kAxisCount> injectedAxis_{};

  glm::vec2 screenSize_{1.0f};
  glm::vec2 pointerPosition_{0.0f};
  glm::vec2 pointScale_{1.0f};
  bool cursorLocked_ = false;
  glm::vec2 mouseDelta_{0.0f};
  float wheel_ = 0.0f;
  bool mouseHeld_ = false;
  bool pointerWentDown_ = false;
  bool pointerWentUp_ = false;
  std::optional<std::int64_t> primaryFinger_;
  std::vector<Touch> touches_;

  std::vector<Gamepad> gamepads_;
  std::array<float, SDL_CONTROLLER_AXIS_MAX> padAxes_{};
  std::bitset<SDL_CONTROLLER_BUTTON_MAX> padHeld_;
  std::bitset<SDL_CONTROLLER_BUTTON_MAX> padWentDown_;
  std::bitset<SDL_CONTROLLER_BUTTON_MAX> padWentUp_;
  std::bitset<kAxisHalfCount> axisHalfHeld_;
  std::bitset<kAxisHalfCount> axisHalfWentDown_;
  std::optional<PadControl> firstPadDown_;
  // Mappings read from the player's database, by lower-case GUID. SDL is handed a pad's mapping only
  // when that pad is plugged in: it looks through all it knows on every addition, so handing it a whole
  // database of thousands of lines would take time growing with their square.
  std::unordered_map<std::string, std::string> padMappings_;
  bool ownsGamepadSubsystem_ = false;
  bool pauseRequested_ = false;

  SDL_Sensor* sensor_ = nullptr;
  SDL_SensorID sensorId_ = -1;
  bool ownsSensorSubsystem_ = false;
  glm::vec3 accelerometer_{0.0f, 0.0f, -1.0f};
  std::optional<glm::vec3> injectedTilt_;

  // Unknown key and axis names already warned about, so a query in a loop logs once.
  mutable std::vector<std::string> warnedNames_;
};

}  // namespace engine
