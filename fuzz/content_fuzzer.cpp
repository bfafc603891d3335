// Content as the content checker sees it: each input is written as a scene, a template and a
// settings file beside the real templates and settings, and the whole folder is checked.
// Anything but error lines (a crash, a sanitizer report, a hang, a runaway allocation) is a finding.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "fuzz/json_mutator.h"
#include "game/register_types.h"

namespace fs = std::filesystem;

namespace {

fs::path folder() {
  static const fs::path root = [] {
    const fs::path dir = fs::temp_directory_path() / ("content-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    for (const char* sub : {"templates", "settings", "sounds"})
      fs::copy(fs::path(TRACTOR_CONTENT_DIR) / sub, dir / sub,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
  }();
  return root;
}

void write(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The types content may name, made once for the whole run.
engine::Registry& types() {
  static engine::Registry* registry = [] { return new engine::Registry(game::allTypes()); }();
  return *registry;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::LogOutput::setEcho(false);
  types();
  folder();
  // The copied folder goes with the run, however many inputs it took.
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(folder(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path root = folder();
  write(root / "scenes" / "Fuzz.json", data, size);
  write(root / "templates" / "Fuzz.json", data, size);
  write(root / "settings" / "Fuzz.json", data, size);
  engine::ContentLibrary library(root, types());
  std::vector<engine::ContentError> errors = library.validate();
  // Every error line stays short, whatever the input held.
  for (const engine::ContentError& e : errors)
    if (e.format().size() > 2000) __builtin_trap();
  return 0;
}
