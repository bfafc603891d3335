#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <SDL2/SDL.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source_component.h"
#include "engine/content/content_library.h"
#include "engine/content/registry.h"
#include "engine/vehicle/vehicle_components.h"
#include "engine/input/input.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/sdk/analytics/analytics_sdk.h"
#include "engine/ui/ui_system.h"
#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "engine/store/store_system.h"
#include "game/devtools/autoplay_driver.h"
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

// The frame loop: events, input and audio on real time, then one runtime frame.
int runFrames(const Options& options, engine::Runtime& runtime, engine::Window& window, engine::Input& input,
              const AutoplayDriver* driver) {
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    input.beginFrame();
    if (!window.pollEvents()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    float measured = static_cast<float>((now - last) / ticksPerSecond);
    last = now;
    float dt = options.fixedDt > 0.f ? options.fixedDt : measured;
    glm::ivec2 size = window.drawableSize();
    input.setScreenSize(size.x, size.y);
    glm::ivec2 points = window.size();
    if (points.x > 0 && points.y > 0) input.setPointScale(glm::vec2(size) / glm::vec2(points));
    engine::Platform::setScreenSize(size);
    input.update(dt);
    runtime.tick(dt);
    if (runtime.quitRequested() || (driver && driver->finished())) break;
  }
  return 0;
}

int runGame(const Options& options) {
  int status = 0;
  game::registerTypes();
  fs::path content = contentDirectory(options);
  std::error_code contentEc;
  if (!fs::is_directory(content, contentEc)) {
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
  // Two games on one folder would write over each other's progress: the second is refused.
  std::string lockProblem;
  bool heldByAnother = false;
  std::unique_ptr<engine::DataFolderLock> lock =
      engine::DataFolderLock::acquire(data, lockProblem, heldByAnother);
  if (heldByAnother) {
    std::fprintf(stderr,
                 "tractor: the data folder %s is in use by another game; only one may use it at a time\n",
                 data.string().c_str());
    return 1;
  }
  if (!lock)
    engine::Log::warning("data: cannot lock the data folder " + data.string() + " (" + lockProblem + ")");
  std::unique_ptr<engine::Store> store = engine::Store::open(data / "store.db");
  engine::Store::setCurrent(store.get());

  engine::Platform::setDataDirectory(data);
  engine::AnalyticsSdk analytics;
  analytics.setLogFile(data / "analytics-events.jsonl");
  engine::AnalyticsSdk::setCurrent(&analytics);
  // Made after the services it names, so it unsets them before they go, on every way out.
  struct ServicesUnset {
    ~ServicesUnset() {
      engine::AnalyticsSdk::setCurrent(nullptr);
      engine::Store::setCurrent(nullptr);
    }
  } servicesUnset;
  std::string error;

  // The window comes first: without a GL context there is nothing to run.
  engine::WindowOptions windowOptions;
  windowOptions.headless = options.headless;
  // Headless frames are never shown; screenshots render again with their own multisampling.
  if (options.headless) windowOptions.msaaSamples = 0;
  windowOptions.title = "Tractor";
  std::unique_ptr<engine::Window> window = engine::Window::create(windowOptions, &error);
  if (!window) {
    std::fprintf(stderr, "tractor: cannot open a window with OpenGL ES 3: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<engine::Renderer> renderer = engine::Renderer::create(*window, &error);
  if (!renderer) {
    std::fprintf(stderr, "tractor: cannot start the renderer: %s\n", error.c_str());
    return 1;
  }
  engine::Platform::setScreenSize(window->drawableSize());

  engine::Input input;
  engine::Input::setCurrent(&input);
  input.setScreenSize(window->drawableSize().x, window->drawableSize().y);
  window->addEventHook([&](const SDL_Event& e) {
    input.handleEvent(e);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window->toggleFullscreen();
  });
  engine::AudioDevice::instance().open(options.headless);

  {
    // Systems are made before the runtime so that they outlive the objects it tears down.
    // The UI draws over the 3D frame and presents it, after its immediate-mode GUI pass.
    engine::PhysicsSystem physicsSystem;
    engine::RenderSystem renderSystem(renderer.get(), window.get());
    renderSystem.setPresent(false);
    engine::UiOptions uiOptions;
    uiOptions.contentRoot = library.root();
    uiOptions.present = true;
    engine::UiSystem uiSystem(renderer.get(), window.get(), uiOptions);
    engine::AudioUpdateSystem audioSystem;
    engine::StoreSystem storeSystem;
    engine::Context context;
    context.setStore(store.get());
    context.setContent(&library);
    context.setRegistry(&engine::Registry::instance());
    context.setInput(&input);
    context.setAudio(&engine::AudioDevice::instance());
    context.setPhysics(&physicsSystem);
    context.setRender(&renderSystem);
    context.setUi(&uiSystem);
    context.setAnalytics(&analytics);
    context.setVehicleSettings(&engine::VehicleSettings::shared());
    engine::Runtime runtime(context);
    runtime.setContentProvider(&library);
    engine::Platform::onQuit([&runtime] { runtime.requestQuit(); });
    runtime.addSystem(&physicsSystem);
    runtime.addSystem(&renderSystem);
    runtime.addSystem(&uiSystem);
    runtime.addSystem(&audioSystem);
    runtime.addSystem(&storeSystem);

    std::string scene = options.scene.empty() ? Vantrel::GameSettings::getStartupLoadingSceneName() : options.scene;
    if (!runtime.loadSceneNow(scene, &error)) {
      std::fprintf(stderr, "tractor: %s\n", error.c_str());
      status = 2;
    } else {
      AutoplayDriver* driver = nullptr;
      if (options.autoplay) {
        engine::SceneObject& holder = runtime.createObject("Autoplay");
        runtime.keepAcrossScenes(&holder);
        driver = &holder.addComponent<AutoplayDriver>();
      }
      status = runFrames(options, runtime, *window, input, driver);
      // Whatever the store still holds gets one last try before the game goes.
      if (!store->flush())
        std::fprintf(stderr, "tractor: progress could not be saved to %s: %s\n",
                     store->file().string().c_str(), store->writeProblem().c_str());
      if (!options.screenshot.empty() && !renderer->saveScreenshot(options.screenshot, 1)) {
        std::fprintf(stderr, "tractor: could not write the screenshot %s\n", options.screenshot.c_str());
        status = 1;
      }
    }
    engine::Platform::onQuit({});
  }
  engine::Input::setCurrent(nullptr);
  engine::AudioDevice::instance().close();
  renderer.reset();
  window.reset();
  return status;
}
