// The whole gameplay frame as the player gets it, rendering included, while the tractor drives:
// behaviours, physics, the scene render components, the renderer and the UI over it, headless on
// the offscreen driver (whose swap paces like a window's). Each resolution runs twice in one process:
// with the default settings (the automatic render scale) and with the 3D view at full size, so the
// saving of the render scale is a ratio measured side by side. Run it on two cores as the issue's
// figures are: taskset -c 0,1 env LP_NUM_THREADS=2 build/default/bench/gameplay_render_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/gameplay_session.h"

namespace {

using bench::Gameplay;

// Args: width, height. Alternates rounds of the default settings, of the 3D view at 0.64 per side
// (where a phone screen's automatic scale lands) and of a full-size view, so a burst of load from
// elsewhere hits all alike; the counters carry each figure and the ratios.
void BM_GameplayFrameRendered(benchmark::State& state) {
  Gameplay game;
  std::string error = game.open(int(state.range(0)), int(state.range(1)));
  if (error.empty()) error = game.drive();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int kRound = 20;
  constexpr float kPhoneScale = 0.64f;
  double byDefault = 0, scaled = 0, full = 0;
  int rounds = 0;
  for (auto _ : state) {
    game.renderer->setRenderScale(0.f);
    double d = game.time(kRound);
    game.renderer->setRenderScale(kPhoneScale);
    scaled += game.time(kRound);
    game.renderer->setRenderScale(1.f);
    full += game.time(kRound);
    // The reported time is one frame with the default settings.
    state.SetIterationTime(d / 1000.0);
    byDefault += d;
    ++rounds;
  }
  game.renderer->setRenderScale(0.f);
  glm::ivec2 view = game.renderer->viewSize(game.window->drawableSize());
  state.counters["ms_default"] = byDefault / rounds;
  state.counters["fps_default"] = 1000.0 / (byDefault / rounds);
  state.counters["ms_scale_0_64"] = scaled / rounds;
  state.counters["ms_full_view"] = full / rounds;
  state.counters["scale_0_64_vs_full"] = scaled / full;
  state.counters["default_view_w"] = view.x;
  state.counters["default_view_h"] = view.y;
  state.counters["low_detail_meshes"] = game.render->lowDetailDrawn();
  state.counters["meshes"] = game.render->meshesDrawn();
}
// Processor time of the main thread per frame, where a software driver also runs the vertex work, with
// and without the simpler round meshes for things small on screen; default settings otherwise, 1280x720.
void BM_GameplayMainThreadLowDetail(benchmark::State& state) {
  Gameplay game;
  std::string error = game.open(1280, 720);
  if (error.empty()) error = game.drive();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int kRound = 30;
  double on = 0, off = 0;
  int rounds = 0;
  for (auto _ : state) {
    game.render->setLowDetail(true);
    double a = game.threadTime(kRound);
    game.render->setLowDetail(false);
    off += game.threadTime(kRound);
    state.SetIterationTime(a / 1000.0);
    on += a;
    ++rounds;
  }
  game.render->setLowDetail(true);
  state.counters["main_ms_low_detail"] = on / rounds;
  state.counters["main_ms_full_detail"] = off / rounds;
  state.counters["low_vs_full"] = on / off;
}
BENCHMARK(BM_GameplayMainThreadLowDetail)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// The gameplay frame at a phone's 2340x1080 on the High preset, with the cheap shadows and the split
// ground against the full shadow path, in alternating rounds; medians of the rounds.
void BM_GameplayHighCheapShadows(benchmark::State& state) {
  Gameplay game;
  std::string error = game.open(int(state.range(0)), int(state.range(1)));
  if (error.empty()) error = game.drive();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  game.usePreset(Vantrel::GraphicsPreset::High);
  auto round = [&](bool cheap) {
    game.renderer->setCheapShadows(cheap);
    game.render->setSplitPlanes(cheap);
    game.time(2);
    return game.time(15);
  };
  std::vector<double> cheap, full;
  for (auto _ : state) {
    const double c = round(true);
    full.push_back(round(false));
    cheap.push_back(c);
    state.SetIterationTime(c / 1000.0);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  game.renderer->setCheapShadows(true);
  game.render->setSplitPlanes(true);
  state.counters["ms_cheap"] = median(cheap);
  state.counters["fps_cheap"] = 1000.0 / median(cheap);
  state.counters["ms_full_shadows"] = median(full);
  state.counters["cheap_vs_full"] = median(cheap) / median(full);
}
BENCHMARK(BM_GameplayHighCheapShadows)
    ->Args({2340, 1080})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GameplayFrameRendered)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({2340, 1080})
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
