// tractor: the game's program. Parses the command line, opens the stored
// settings and the content, and runs the game in a window or headless.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/options.h"
#include "app/run.h"

namespace {

// A page's program does not exit: the page learns the status of a run that ended before its frames
// began (bad options, missing content), as it does of one that ran (app/run.cpp).
int ended(int status) {
#if defined(__EMSCRIPTEN__)
  EM_ASM(
      {
        if (Module.onRunEnded) Module.onRunEnded($0);
      },
      status);
#endif
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<Options> options = parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "tractor: %s\nTry 'tractor --help' for the options.\n", error.c_str());
    return ended(2);
  }
  if (options->help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("tractor %s\n", TRACTOR_VERSION);
    return 0;
  }
  int status = ended(runGame(*options));
#if defined(__SANITIZE_ADDRESS__)
  // Sanitizer builds end the ordinary way, so the leak check at exit runs.
  return status;
#else
  // Everything the game keeps is written and closed by now; the system takes the rest back at once,
  // without the library destructors and the graphics driver's exit handlers (milliseconds on a
  // software driver, which first waits for its drawing threads).
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}
