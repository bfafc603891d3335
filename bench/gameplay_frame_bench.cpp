// One frame of the real gameplay scene without rendering: behaviours, timed
// calls, routines, the physics step with the tractor and contacts, and the UI
// layout and pointer pass. The tractor drives so the physics has work.

#include <benchmark/benchmark.h>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/timer.h"
#include "game/register_types.h"

namespace {

void gameplayFrame(benchmark::State& state, bool withUi) {
  engine::LogOutput::setEcho(false);
  engine::Registry registry = game::allTypes();
  auto store = engine::Store::openInMemory();
  engine::Context context;
  context.setStore(store.get());
  engine::ContentLibrary library(TRACTOR_CONTENT_DIR, registry);
  context.setContent(&library);
  {
    engine::PhysicsSystem physics;
    engine::Runtime rt{context};
    engine::UiSystem ui(nullptr, nullptr, {});
    rt.setContentProvider(&library);
    rt.addSystem(&physics);
    if (withUi) rt.addSystem(&ui);
    std::string error;
    if (!rt.loadSceneNow("GamePlay", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    rt.tick(1.f / 60.f);
    GameController* gc = GameController::Instance.get();
    if (gc) gc->objectiveOkClickListener();
    // The countdown would end the level (and the scene) during a long run.
    if (Timer* timer = Timer::Instance.get()) timer->StopTimer();
    auto* car =
        gc && gc->currentVehicle ? gc->currentVehicle->getComponent<engine::VehicleController>() : nullptr;
    if (car) car->setDriverInput(1.f, 0.f, 0.3f);
    for (int i = 0; i < 120; ++i) rt.tick(1.f / 60.f);  // settle into driving
    for (auto _ : state) rt.tick(1.f / 60.f);
    if (rt.activeSceneName() != "GamePlay") state.SkipWithError("the gameplay scene ended during the run");
    if (withUi) rt.removeSystem(&ui);
  }
}

void BM_GameplayFrame(benchmark::State& state) { gameplayFrame(state, false); }
void BM_GameplayFrameWithUiPass(benchmark::State& state) { gameplayFrame(state, true); }
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameplayFrameWithUiPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
