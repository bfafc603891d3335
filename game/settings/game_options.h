#pragma once
// The player's options: sound, graphics, controls, camera, language and access. They live in a
// text file a person can read and edit (options.toml in the config folder),
// apart from the progress kept in the store. Every value has a default and a
// range; a value out of range or of the wrong type is one warning and its
// default, and keys this version does not know are kept when the file is
// written back.

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ConfigFile;
}

namespace Vantrel {

enum class GraphicsPreset { Low, Medium, High, Custom };
enum class ShadowQuality { Off, Low, High };
enum class ControlScheme { Buttons, Wheel, Tilt };

/// The actions a player can bind, for driving and for the menus.
enum class InputAction {
  Throttle,
  Brake,
  SteerLeft,
  SteerRight,
  Handbrake,
  Pause,
  MenuUp,
  MenuDown,
  MenuLeft,
  MenuRight,
  Confirm,
  Back,
};
inline constexpr std::size_t kInputActionCount = 12;

struct GameOptions {
  struct Sound {
    float master = 1.f;   // 0..1, default 1
    float effects = 1.f;  // 0..1, default 1: clicks, coins, outcomes
    float engine = 0.8f;  // 0..1, default 0.8: tractor engines
    float music = 0.7f;   // 0..1, default 0.7: the menus' and the drive's music
    bool mute = false;
  } sound;

  struct Graphics {
    GraphicsPreset preset = GraphicsPreset::High;
    float renderScale = 1.f;  // 0.5..1 of the window's pixels for the 3D view, default 1
    ShadowQuality shadows = ShadowQuality::High;
    int msaa = 4;  // 0, 2 or 4 samples, default 4
    bool fog = true;
    bool snow = true;  // falling snow particles in winter
    bool fullscreen = false;
    int windowWidth = 1280;  // 320..7680 pixels, default 1280
    int windowHeight = 720;  // 240..4320 pixels, default 720
    bool vsync = true;
    int frameCap = 60;  // 0 (none) or 20..360 frames a second, default 60
    // This run's driver draws on the processor (a fact of the machine, never stored). The presets keep the
    // 3D view at full size there: stretching a smaller view to the window costs such a driver more than
    // the smaller view saves.
    bool softwareDriver = false;
  } graphics;

  struct Controls {
    ControlScheme scheme = ControlScheme::Buttons;
    float steeringSensitivity = 1.f;  // 0.25..2, default 1
    float deadZone = 0.2f;            // 0..0.5 of a stick's travel, default 0.2
    bool invertSteering = false;
    // One key (an SDL key name, "W") and one pad control ("a", "leftx-") per action.
    std::array<std::string, kInputActionCount> keys = defaultKeys();
    std::array<std::string, kInputActionCount> pad = defaultPad();

    static std::array<std::string, kInputActionCount> defaultKeys();
    static std::array<std::string, kInputActionCount> defaultPad();
  } controls;

  struct Camera {
    float distance = 9.f;  // 4..16 m behind the tractor, default 9
    float height = 4.f;    // 1.5..8 m above it, default 4
    float swing = 7.f;     // 1..10 per second: how fast it swings round behind the tractor, default 7
  } camera;

  struct General {
    // The language of the texts: "" follows the system's locale, else a language the game ships ("en", "de").
    std::string language;
    float textScale = 1.f;      // 1..1.5 of every label's size, default 1
    bool captions = false;      // words on screen for the sounds that tell something
    bool reduceMotion = false;  // no shaking, shorter and shorter-travelled glides
  } general;

  /// The options of a preset; the sound, controls and camera stay as they are.
  void applyPreset(GraphicsPreset preset);
  /// The preset a machine gets at first start: low where the driver draws on the processor.
  static GraphicsPreset presetForRenderer(std::string_view rendererName);

  /// Reads every option from `file`; missing ones keep their defaults, bad ones warn and keep them.
  void readFrom(const engine::ConfigFile& file);
  /// Writes every option into `file`, leaving its other keys alone.
  void writeTo(engine::ConfigFile& file) const;

  /// Binds `key` to `action` for the keyboard. An action live at the same time (both while driving, or both
  /// in the menus) that had that key gets this action's old key, so no key does two things at once; returns
  /// that other action, if any.
  std::optional<InputAction> bindKey(InputAction action, const std::string& key);
  /// The same for a pad control.
  std::optional<InputAction> bindPad(InputAction action, const std::string& control);
  /// Puts every key and pad binding back to its default.
  void resetBindings();
  /// Pairs of actions live at the same time and bound to the same key (a hand-edited file can hold them).
  std::vector<std::pair<InputAction, InputAction>> keyConflicts() const;
  /// The same for pad controls.
  std::vector<std::pair<InputAction, InputAction>> padConflicts() const;
};

/// The name an action has in the file ("throttle", "menu_up").
std::string_view actionName(InputAction action);
/// The name the options screen shows for it ("Throttle", "Menu up").
std::string_view actionLabel(InputAction action);
/// True for the actions used while driving (pause and back too), false for the menu-only ones.
bool drivingAction(InputAction action);
/// True if the two actions can be asked for at the same moment, so they must not share a key.
bool liveTogether(InputAction a, InputAction b);
std::string_view presetName(GraphicsPreset preset);
/// A language the game speaks: its code as po/LINGUAS and the options file name it, and its name in its own
/// words (as language menus show them, so a player lost in a foreign language still finds theirs).
struct LanguageChoice {
  std::string_view code;  // "de"; "" for the system's language
  std::string_view name;  // "Deutsch"; empty for the system's language, which the screen words itself
};
/// The languages the Language row offers, in its order: the system's, then English and every shipped one.
std::span<const LanguageChoice> languageChoices();

/// Where the options file lives: $XDG_CONFIG_HOME/tractor/options.toml, else ~/.config/tractor/options.toml.
std::filesystem::path optionsFilePath();

}  // namespace Vantrel
