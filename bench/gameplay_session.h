#pragma once
// The real gameplay scene on a headless window, for the benchmarks that time it.

#include <time.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/timer.h"
#include "game/register_types.h"
#include "game/settings/player_options.h"

namespace bench {

using Clock = std::chrono::steady_clock;

/// The real gameplay scene on a headless window with every system the game runs.
struct Gameplay {
  std::unique_ptr<engine::Store> store;
  engine::Registry registry = game::allTypes();
  std::unique_ptr<engine::ContentLibrary> library;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::PhysicsSystem> physics;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::Context> context;
  std::unique_ptr<engine::Runtime> runtime;
  /// What open() spent on the window and its context, the renderer, and the scene (ms).
  double windowMs = 0, rendererMs = 0, sceneMs = 0;

  // Opens a window of that size and loads a scene (the gameplay one unless told); an error string on
  // failure. `headless` false opens a window as the game does, paced as a display would pace it.
  std::string open(int width, int height, const engine::RendererOptions& rendererOptions = {},
                   bool warmUp = true, const char* scene = "GamePlay", bool headless = true) {
    engine::LogOutput::setEcho(false);
    store = engine::Store::openInMemory();
    library = std::make_unique<engine::ContentLibrary>(TRACTOR_CONTENT_DIR, registry);
    engine::WindowOptions o;
    o.headless = headless;
    o.vsync = false;
    o.width = width;
    o.height = height;
    std::string error;
    auto begin = Clock::now();
    window = engine::Window::create(o, &error);
    if (!window) return error;
    auto windowDone = Clock::now();
    renderer = engine::Renderer::create(*window, &error, rendererOptions);
    if (!renderer) return error;
    auto rendererDone = Clock::now();
    physics = std::make_unique<engine::PhysicsSystem>();
    render = std::make_unique<engine::RenderSystem>(renderer.get(), window.get());
    render->setPresent(false);
    render->setWarmUp(warmUp);
    engine::UiOptions uiOptions;
    uiOptions.contentRoot = library->root();
    uiOptions.present = true;
    ui = std::make_unique<engine::UiSystem>(renderer.get(), window.get(), uiOptions);
    context = std::make_unique<engine::Context>();
    context->setStore(store.get());
    context->setContent(library.get());
    context->setRegistry(&registry);
    context->onClose(&game::forgetSingletons);
    context->setPhysics(physics.get());
    context->setRender(render.get());
    context->setUi(ui.get());
    runtime = std::make_unique<engine::Runtime>(*context);
    runtime->setContentProvider(library.get());
    runtime->addSystem(physics.get());
    runtime->addSystem(render.get());
    runtime->addSystem(ui.get());
    if (!runtime->loadSceneNow(scene, &error)) return error;
    windowMs = msBetween(begin, windowDone);
    rendererMs = msBetween(windowDone, rendererDone);
    sceneMs = msBetween(rendererDone, Clock::now());
    return {};
  }

  // Starts the level and drives off; an error string on failure.
  std::string drive() {
    runtime->tick(1.f / 60.f);
    GameController* gc = GameController::Instance.get();
    if (gc) gc->objectiveOkClickListener();
    // The countdown would end the level, and the scene, during a long run.
    if (Timer* timer = Timer::Instance.get()) timer->StopTimer();
    auto* car =
        gc && gc->currentVehicle ? gc->currentVehicle->getComponent<engine::VehicleController>() : nullptr;
    if (!car) return "no tractor to drive";
    car->setDriverInput(1.f, 0.f, 0.3f);
    for (int i = 0; i < 60; ++i) runtime->tick(1.f / 60.f);
    return {};
  }

  // Puts a graphics preset of the options in force, as the options screen does, the window keeping the
  // benchmark's size (as a --size run keeps its own). No preset: the one a first start gives this machine.
  // `asOnACard`: the preset as on a graphics card (the view drawn smaller and stretched) even where this
  // machine draws in software.
  void usePreset(std::optional<Vantrel::GraphicsPreset> preset = {}, bool asOnACard = false) {
    Vantrel::PlayerOptions& player = Vantrel::PlayerOptions::of(*context);
    const std::string& driver = window->rendererName();
    player.useRenderer(driver);
    if (asOnACard) player.options().graphics.softwareDriver = false;
    player.options().applyPreset(preset.value_or(Vantrel::GameOptions::presetForRenderer(driver)));
    Vantrel::RunOverrides run;
    run.windowWidth = window->size().x;
    run.windowHeight = window->size().y;
    run.headless = true;
    player.setOverrides(run);
    player.apply(*context);
  }

  // Mean milliseconds of this thread's processor time over `frames` frames.
  double threadTime(int frames) {
    auto cpu = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    double start = cpu();
    for (int i = 0; i < frames; ++i) runtime->tick(1.f / 60.f);
    return (cpu() - start) / frames;
  }

  static double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  }

  // Mean milliseconds of `frames` frames.
  double time(int frames) {
    auto start = Clock::now();
    for (int i = 0; i < frames; ++i) runtime->tick(1.f / 60.f);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
  }

  ~Gameplay() {
    runtime.reset();
    ui.reset();
    render.reset();
    physics.reset();
    context.reset();
    renderer.reset();
    window.reset();
  }
};

}  // namespace bench
