#include "options.h"

#include <charconv>
#include <string_view>

namespace {

bool toInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool toFloat(const std::string& s, float& out) {
  try {
    std::size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

const char* usageText() {
  return "usage: tractor [--data-dir DIR] [--content DIR] [--headless] [--scene NAME]\n"
         "               [--frames N] [--fixed-dt SECONDS] [--seed N] [--screenshot FILE.png]\n"
         "               [--autoplay] [--validate] [--help] [--version]\n"
         "\n"
         "  --data-dir DIR      where the stored settings, the event log and screenshots live\n"
         "                      (default: $XDG_DATA_HOME/tractor or ~/.local/share/tractor)\n"
         "  --content DIR       the content folder (scenes, templates, settings, sounds)\n"
         "  --headless          no window and no sound device; the game still renders\n"
         "  --scene NAME        start in this scene instead of the first one\n"
         "  --frames N          quit after at most N frames\n"
         "  --fixed-dt SECONDS  every frame advances game and real time by exactly SECONDS\n"
         "  --seed N            fix every random draw (environment, lighting), so a run repeats\n"
         "  --screenshot FILE   write the last frame to FILE (PNG) on exit\n"
         "  --autoplay          a built-in driver plays the levels\n"
         "  --validate          check all content; exit 2 on any error\n"
         "\n"
         "exit status: 0 success, 1 run-time failure, 2 bad usage or content\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--autoplay")
      o.autoplay = true;
    else if (a == "--validate")
      o.validate = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--data-dir" || a == "--content" || a == "--scene" || a == "--screenshot") {
      auto v = value(a == "--scene" ? "a scene name" : a == "--screenshot" ? "a file name" : "a folder");
      if (!v) return std::nullopt;
      if (a == "--data-dir")
        o.dataDir = *v;
      else if (a == "--content")
        o.contentDir = *v;
      else if (a == "--scene")
        o.scene = *v;
      else
        o.screenshot = *v;
    } else if (a == "--frames") {
      auto v = value("a number of frames");
      if (!v) return std::nullopt;
      if (!toInt(*v, o.frames) || o.frames < 0) {
        error = "--frames needs a whole number of frames, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      auto v = value("a seed");
      if (!v) return std::nullopt;
      int seed = -1;
      if (!toInt(*v, seed) || seed < 0) {
        error = "--seed needs a whole number of 0 or more, not '" + *v + "'";
        return std::nullopt;
      }
      o.seed = seed;
    } else if (a == "--fixed-dt") {
      auto v = value("a number of seconds");
      if (!v) return std::nullopt;
      if (!toFloat(*v, o.fixedDt) || !(o.fixedDt > 0.f) || o.fixedDt > 1.f) {
        error = "--fixed-dt needs seconds above 0 and at most 1, not '" + *v + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}
