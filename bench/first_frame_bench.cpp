// Time to the first frame of the gameplay scene, from opening the window to the frame drawn: window,
// renderer and shaders, the scene build, the warm-up and the first frame, headless on two cores.
// Five starts side by side in one run, each measured afresh every iteration:
//   today cold:  the driver's own shader cache off, no program cache, no warm-up (shaders as before);
//   ours cold:   the driver's cache off, our program cache empty, warm-up on (it waits for the scene's
//                second frame, so the first frame holds none of it);
//   today warm:  the driver's cache filled by an earlier start, no program cache, no warm-up;
//   ours warm:   the driver's cache and our program cache filled by an earlier start, warm-up on;
//   ours cold on this machine's preset: as ours cold, with the graphics options a first start gives this
//                machine (the low preset on a software driver) in force, as the game starts.
// The counters carry each median and the ratios ours/today, and for ours cold the median of each piece
// of it (window and context, renderer, scene, first tick with the warm-up) and the programs it compiled.
// Run it as
//   taskset -c 0,1 env LP_NUM_THREADS=2 build/default/bench/first_frame_bench
// The driver's cache is Mesa's, steered by MESA_SHADER_CACHE_DISABLE and MESA_SHADER_CACHE_DIR, which
// it reads each time a window's display is opened.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/gameplay_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Start {
  bool driverCache = false;
  bool programCache = false;
  bool warmUp = false;
  // The graphics options a first start gives this machine (the low preset where the driver draws in
  // software), put in force before the first frame as the game does; otherwise every quality on.
  bool machinePreset = false;
};

// Where the time of one start went (ms), and the programs it compiled.
struct Pieces {
  double window = 0, renderer = 0, scene = 0, firstTick = 0;
  int compiled = 0;
};

// One start in milliseconds, or a negative number with the error in *error.
double firstFrame(const Start& start, const fs::path& programFolder, const fs::path& driverFolder,
                  std::string* error, Pieces* pieces = nullptr) {
  if (start.driverCache) {
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    setenv("MESA_SHADER_CACHE_DIR", driverFolder.c_str(), 1);
  } else {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  }
  engine::RendererOptions options;
  if (start.programCache) options.programCacheFolder = programFolder.string();
  auto begin = Clock::now();
  bench::Gameplay game;
  *error = game.open(1280, 720, options, start.warmUp);
  if (!error->empty()) return -1.0;
  if (start.machinePreset) game.usePreset();
  auto loaded = Clock::now();
  game.runtime->tick(1.f / 60.f);
  glFinish();
  auto end = Clock::now();
  if (pieces != nullptr) {
    *pieces = {game.windowMs, game.rendererMs, game.sceneMs, bench::Gameplay::msBetween(loaded, end),
               game.renderer->programCacheReport().compiled};
  }
  return bench::Gameplay::msBetween(begin, end);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_FirstFrame(benchmark::State& state) {
  fs::path root = fs::temp_directory_path() / ("tractor-first-frame-" + std::to_string(::getpid()));
  const fs::path warmDriver = root / "driver-warm", warmPrograms = root / "programs-warm";
  std::string error;
  // Fill the warm caches once before timing.
  firstFrame({true, true, true}, warmPrograms, warmDriver, &error);
  firstFrame({true, false, false}, warmPrograms, warmDriver, &error);
  const Start starts[5] = {{false, false, false},
                           {false, true, true},
                           {true, false, false},
                           {true, true, true},
                           {false, true, true, true}};
  std::vector<double> times[5];
  std::vector<double> window, renderer, scene, firstTick;
  int compiled = 0;
  int round = 0;
  for (auto _ : state) {
    double ours = 0;
    for (int i = 0; i < 5; ++i) {
      // Cold starts get empty folders of their own.
      fs::path programs = warmPrograms;
      if (i == 1 || i == 4)
        programs = root / ("programs-cold-" + std::to_string(i) + "-" + std::to_string(round));
      Pieces pieces;
      double ms = firstFrame(starts[i], programs, warmDriver, &error, &pieces);
      if (ms < 0) {
        state.SkipWithError(error.c_str());
        break;
      }
      times[i].push_back(ms);
      if (i == 1) {
        ours = ms;
        window.push_back(pieces.window);
        renderer.push_back(pieces.renderer);
        scene.push_back(pieces.scene);
        firstTick.push_back(pieces.firstTick);
        compiled = pieces.compiled;
      }
    }
    state.SetIterationTime(ours / 1000.0);
    ++round;
  }
  unsetenv("MESA_SHADER_CACHE_DISABLE");
  unsetenv("MESA_SHADER_CACHE_DIR");
  std::error_code ec;
  fs::remove_all(root, ec);
  state.counters["today_cold_ms"] = median(times[0]);
  state.counters["ours_cold_ms"] = median(times[1]);
  state.counters["today_warm_ms"] = median(times[2]);
  state.counters["ours_warm_ms"] = median(times[3]);
  state.counters["ours_cold_machine_preset_ms"] = median(times[4]);
  state.counters["cold_window_ms"] = median(window);
  state.counters["cold_renderer_ms"] = median(renderer);
  state.counters["cold_scene_ms"] = median(scene);
  state.counters["cold_first_tick_ms"] = median(firstTick);
  state.counters["cold_programs_compiled"] = compiled;
  state.counters["cold_ours_vs_today"] = median(times[1]) / median(times[0]);
  state.counters["warm_ours_vs_today"] = median(times[3]) / median(times[2]);
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
