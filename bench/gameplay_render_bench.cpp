// The whole gameplay frame as the player gets it, rendering included, while the tractor drives:
// behaviours, physics, the scene render components, the renderer and the UI over it, headless on
// the offscreen driver (whose swap paces like a window's). Each resolution runs twice in one process:
// with the default settings (the automatic render scale) and with the 3D view at full size, so the
// saving of the render scale is a ratio measured side by side. Run it on two cores as the issue's
// figures are: taskset -c 0,1 env LP_NUM_THREADS=2 build/default/bench/gameplay_render_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/log/log.h"
#include "engine/physics/physics_system.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/timer.h"
#include "game/register_types.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Gameplay {
  std::unique_ptr<engine::Store> store;
  std::unique_ptr<engine::ContentLibrary> library;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::PhysicsSystem> physics;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::Context> context;
  std::unique_ptr<engine::Runtime> runtime;

  // Opens a window of that size and drives into the gameplay scene; an error string on failure.
  std::string open(int width, int height) {
    engine::Log::setEcho(false);
    game::registerTypes();
    store = engine::Store::openInMemory();
    library = std::make_unique<engine::ContentLibrary>(TRACTOR_CONTENT_DIR);
    // The game's behaviours still reach these two through the process-wide statics.
    engine::Store::setCurrent(store.get());
    engine::ContentLibrary::setCurrent(library.get());
    engine::WindowOptions o;
    o.headless = true;
    o.vsync = false;
    o.width = width;
    o.height = height;
    std::string error;
    window = engine::Window::create(o, &error);
    if (!window) return error;
    renderer = engine::Renderer::create(*window, &error);
    if (!renderer) return error;
    physics = std::make_unique<engine::PhysicsSystem>();
    render = std::make_unique<engine::RenderSystem>(renderer.get(), window.get());
    render->setPresent(false);
    engine::UiOptions uiOptions;
    uiOptions.contentRoot = library->root();
    uiOptions.present = true;
    ui = std::make_unique<engine::UiSystem>(renderer.get(), window.get(), uiOptions);
    context = std::make_unique<engine::Context>();
    context->setStore(store.get());
    context->setContent(library.get());
    context->setRegistry(&engine::Registry::instance());
    context->setPhysics(physics.get());
    context->setRender(render.get());
    context->setUi(ui.get());
    runtime = std::make_unique<engine::Runtime>(*context);
    runtime->setContentProvider(library.get());
    runtime->addSystem(physics.get());
    runtime->addSystem(render.get());
    runtime->addSystem(ui.get());
    if (!runtime->loadSceneNow("GamePlay", &error)) return error;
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
    engine::ContentLibrary::setCurrent(nullptr);
    engine::Store::setCurrent(nullptr);
  }
};

// Args: width, height. Alternates rounds of the default settings and of a full-size view, so a burst
// of load from elsewhere hits both alike; the counters carry the full-size figure and the ratio.
void BM_GameplayFrameRendered(benchmark::State& state) {
  Gameplay game;
  if (std::string error = game.open(int(state.range(0)), int(state.range(1))); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int kRound = 20;
  double scaled = 0, full = 0;
  int rounds = 0;
  for (auto _ : state) {
    game.renderer->setRenderScale(0.f);
    double s = game.time(kRound);
    game.renderer->setRenderScale(1.f);
    double f = game.time(kRound);
    // The reported time is one frame with the default settings.
    state.SetIterationTime(s / 1000.0);
    scaled += s;
    full += f;
    ++rounds;
  }
  game.renderer->setRenderScale(0.f);
  glm::ivec2 view = game.renderer->viewSize(game.window->drawableSize());
  state.counters["ms_default"] = scaled / rounds;
  state.counters["fps_default"] = 1000.0 / (scaled / rounds);
  state.counters["ms_full_view"] = full / rounds;
  state.counters["default_vs_full"] = scaled / full;
  state.counters["view_w"] = view.x;
  state.counters["view_h"] = view.y;
  state.counters["low_detail_meshes"] = game.render->lowDetailDrawn();
  state.counters["meshes"] = game.render->meshesDrawn();
}
BENCHMARK(BM_GameplayFrameRendered)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({2340, 1080})
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
