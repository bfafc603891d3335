// tractor: the game's program. Parses the command line, opens the stored
// settings and the content, and runs the game in a window or headless.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::string error;
  std::optional<Options> options = parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "tractor: %s\nTry 'tractor --help' for the options.\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("tractor %s\n", TRACTOR_VERSION);
    return 0;
  }
  return runGame(*options);
}
