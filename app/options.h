#pragma once
// The command line of the tractor program. Every option is one row of the table in options.cpp: the
// parser, --help and the man page (made from --help at build time) all read that table.

#include <cstdint>
#include <optional>
#include <string>

struct Options {
  std::string dataDir;     // empty: $XDG_DATA_HOME/tractor or ~/.local/share/tractor
  std::string contentDir;  // empty: looked up (see content_lookup.h)
  std::string scene;       // empty: the game's first scene
  std::string screenshot;  // PNG written from the last frame on exit
  int frames = -1;         // quit after this many frames (-1: run until closed)
  float fixedDt = 0.f;     // > 0: every frame advances game and real time by exactly this
  int width = 1280;        // window size in screen points (--size WxH)
  int height = 720;
  bool sizeGiven = false;  // --size was given: it wins over the options file for this run
  std::optional<bool>
      fullscreen;  // --fullscreen / --windowed; the last one given wins; unset: the options file
  std::optional<std::uint32_t> seed;  // the seed of every random draw; unset: a fresh one each run
  std::string script;                 // input script played on top of the game (--script)
  std::string dumpScene;              // the live scene written here on exit (--dump-scene)
  bool offline = false;               // the platform reports no network (--offline)
  bool testBuild = false;             // the settings' isTestBuild for this run (--test-build)
  std::string checkScript;            // QA steps with checks and a virtual pad (app/script.h; --check-script)
  float renderScale = 0.f;            // 3D view's scale per side (0.25..1); 0: the options file's
  bool headless = false;
  bool autoplay = false;
  bool validate = false;
  bool verbose = false;  // the terminal shows every log line, not only warnings and errors
  bool help = false;
  bool version = false;
};

/// Parses argv (`--name value`, `--name=value`, `--` ends the options); on a usage error returns nullopt
/// and sets `error` to one line that names the option.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
/// The usage text printed by --help, made from the option table.
std::string usageText();
