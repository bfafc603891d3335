#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/register_types.h"
#include "game/settings/game_settings.h"

namespace fs = std::filesystem;

namespace {

fs::path dataDirectory(const Options& o) {
  if (!o.dataDir.empty()) return o.dataDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "tractor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/tractor";
  return fs::current_path() / "tractor-data";
}

fs::path contentDirectory(const Options& o) {
  return o.contentDir.empty() ? fs::path(TRACTOR_CONTENT_DIR) : fs::path(o.contentDir);
}

int validate(engine::ContentLibrary& library) {
  std::vector<engine::ContentError> errors = library.validate();
  for (const engine::ContentError& e : errors) std::printf("%s\n", e.format().c_str());
  if (errors.empty()) {
    std::printf("content in %s: no errors\n", library.root().string().c_str());
    return 0;
  }
  std::printf("%zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
  return 2;
}

}  // namespace

int runGame(const Options& options) {
  game::registerTypes();
  fs::path content = contentDirectory(options);
  if (!fs::is_directory(content)) {
    std::fprintf(stderr, "tractor: no content folder at %s\n", content.string().c_str());
    return 2;
  }
  engine::ContentLibrary library(content);
  engine::ContentLibrary::setCurrent(&library);
  if (options.validate) return validate(library);

  fs::path data = dataDirectory(options);
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) engine::Log::error("data: cannot make the data folder " + data.string() + ": " + ec.message());
  std::unique_ptr<engine::Store> store = engine::Store::open(data / "store.db");
  engine::Store::setCurrent(store.get());

  engine::Runtime runtime;
  runtime.setContentProvider(&library);
  std::string scene = options.scene.empty() ? Vantrel::GameSettings::getStartupLoadingSceneName() : options.scene;
  std::string error;
  if (!runtime.loadSceneNow(scene, &error)) {
    std::fprintf(stderr, "tractor: %s\n", error.c_str());
    engine::Store::setCurrent(nullptr);
    return 2;
  }

  const float dt = options.fixedDt > 0.f ? options.fixedDt : 1.f / 60.f;
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    runtime.tick(dt);
    if (runtime.quitRequested()) break;
  }
  engine::Store::setCurrent(nullptr);
  return 0;
}
