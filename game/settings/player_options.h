#pragma once
// The options of the running game: read from the options file at start,
// put in force on the engine (sound, graphics, window, controls, camera),
// and written back whenever the player changes one. One per game, reached
// as PlayerOptions::of(context).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/config/config_file.h"
#include "game/settings/game_options.h"

namespace engine {
class Context;
class Input;
class Window;
}  // namespace engine

namespace Vantrel {

/// What the command line set for one run; it wins over the file and is never written to it.
struct RunOverrides {
  std::optional<int> windowWidth, windowHeight;
  std::optional<bool> fullscreen;
  std::optional<float> renderScale;
  /// Headless runs draw offscreen: no multisampling, no vsync, no frame cap.
  bool headless = false;
};

/// What the window is asked for: the options' size, mode, vsync and frame cap, or the run's own.
struct WindowChoice {
  int width = 0, height = 0;
  bool fullscreen = false;
  bool vsync = true;
  int frameCap = 0;
  static WindowChoice of(const GameOptions::Graphics& graphics, const RunOverrides& run);
};

class PlayerOptions {
 public:
  static PlayerOptions& of(engine::Context& context);

  /// Reads the options file at `file`: what it lacks or gets wrong keeps its default (with a warning).
  /// With no file yet (a first start) every option is its default.
  void load(const std::filesystem::path& file);
  /// Tells the options which renderer the driver reports. On a first start that picks the graphics preset
  /// (low where the driver draws in software), and the file is written at once so the choice sticks.
  void useRenderer(std::string_view rendererName);
  /// True once load() ran; without it the options are the defaults and save() writes nothing.
  bool loaded() const { return !file_.empty(); }
  /// Why the options file could not be read ("" if it was, or was not there): changes then last until the
  /// game closes and the file is left as it is.
  const std::string& unreadable() const { return document_.unreadable(); }

  GameOptions& options() { return options_; }
  const GameOptions& options() const { return options_; }

  void setOverrides(const RunOverrides& overrides) { overrides_ = overrides; }
  const RunOverrides& overrides() const { return overrides_; }

  /// Puts every option in force on the game `context` runs. The window gets only what changed since the
  /// last call, so a size or mode the player gave it by hand stays until they change that option.
  void apply(engine::Context& context);
  /// Writes the options to the file through a temporary file and a rename; keys this version does not
  /// know stay. False, with an error line, if it cannot.
  bool save();

 private:
  GameOptions options_;
  engine::ConfigFile document_;
  std::filesystem::path file_;
  bool firstStart_ = false;
  RunOverrides overrides_;
  std::optional<WindowChoice> windowApplied_;

  void applyWindow(engine::Window& window);
};

/// The key and pad bindings, dead zone and steering response of `controls`, on the input layer.
void applyControls(const GameOptions::Controls& controls, engine::Input& input);

}  // namespace Vantrel
