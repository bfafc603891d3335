#pragma once
// The command line of the tractor program.

#include <optional>
#include <string>

struct Options {
  std::string dataDir;     // empty: $XDG_DATA_HOME/tractor or ~/.local/share/tractor
  std::string contentDir;  // empty: the content folder of the build
  std::string scene;       // empty: the game's first scene
  std::string screenshot;  // PNG written from the last frame on exit
  int frames = -1;         // quit after this many frames (-1: run until closed)
  float fixedDt = 0.f;     // > 0: every frame advances game and real time by exactly this
  long long seed = -1;     // >= 0: every random draw of the game starts from this seed
  bool headless = false;
  bool autoplay = false;
  bool validate = false;
  bool help = false;
  bool version = false;
};

/// Parses argv; on a usage error returns nullopt and sets `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
/// The usage text printed by --help.
const char* usageText();
