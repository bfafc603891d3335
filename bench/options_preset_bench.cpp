// The gameplay frame while the tractor drives, under each graphics preset of the options, put in force
// the way the options screen does it, as the game picks the presets for this machine's driver and as they
// stand on a graphics card. The presets take turns in rounds within one run, so a burst of load
// from elsewhere hits all alike; the counters carry each preset's milliseconds and frames a second, and
// each against high. Run it on two cores:
//   taskset -c 0,1 env LP_NUM_THREADS=2 build/default/bench/options_preset_bench

#include <benchmark/benchmark.h>

#include <array>

#include "bench/gameplay_session.h"

namespace {

using Vantrel::GraphicsPreset;

// Args: width, height.
void BM_GameplayFrameByPreset(benchmark::State& state) {
  bench::Gameplay game;
  std::string error = game.open(int(state.range(0)), int(state.range(1)));
  if (error.empty()) error = game.drive();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int kRound = 20;
  constexpr std::array<GraphicsPreset, 3> kPresets = {GraphicsPreset::Low, GraphicsPreset::Medium,
                                                      GraphicsPreset::High};
  std::array<double, 3> total{};
  // The presets as on a graphics card: what their smaller view saves, or costs, on this driver.
  std::array<double, 3> asOnACard{};
  int rounds = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPresets.size(); ++i) {
      game.usePreset(kPresets[i]);
      game.time(2);  // the first frames after a change rebuild what it changed
      total[i] += game.time(kRound);
      game.usePreset(kPresets[i], true);
      game.time(2);
      asOnACard[i] += game.time(kRound);
    }
    // The reported time is one frame under the low preset.
    state.SetIterationTime(total[0] / (rounds + 1) / 1000.0);
    ++rounds;
  }
  const char* names[] = {"low", "medium", "high"};
  for (std::size_t i = 0; i < kPresets.size(); ++i) {
    const double ms = total[i] / rounds;
    state.counters[std::string("ms_") + names[i]] = ms;
    state.counters[std::string("fps_") + names[i]] = 1000.0 / ms;
    state.counters[std::string(names[i]) + "_vs_high"] = total[i] / total[2];
    state.counters[std::string("ms_") + names[i] + "_as_on_a_card"] = asOnACard[i] / rounds;
  }
}

BENCHMARK(BM_GameplayFrameByPreset)
    ->Args({1280, 720})
    ->Args({2340, 1080})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
