// Processor time the main menu takes while nobody touches it: the menu in a window on SDL's offscreen
// driver, paced at the display's 60 frames a second as the game's loop paces it, in alternating rounds
// that leave still frames undrawn (as the game does) and that draw and present every frame (as it
// did before). The counters are the share of one core each way, over every thread of the process (the
// software driver's too), and their ratio. Figures on two cores:
//   taskset -c 0,1 env LP_NUM_THREADS=2 build/default/bench/idle_menu_bench

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>

#include "bench/gameplay_session.h"

namespace {

using bench::Gameplay;

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Share of one core that `frames` frames of the game's loop take, and their wall time (s).
struct Round {
  double cores = 0;
  double seconds = 0;
  int drawn = 0;
};

Round idleRound(Gameplay& game, int frames) {
  const double cpu = processCpuSeconds();
  const auto start = bench::Clock::now();
  Round round;
  for (int i = 0; i < frames; ++i) {
    game.window->pollEvents();
    game.runtime->tick(1.f / 60.f);
    round.drawn += game.renderer->frameDrawn() ? 1 : 0;
  }
  round.seconds = std::chrono::duration<double>(bench::Clock::now() - start).count();
  round.cores = (processCpuSeconds() - cpu) / round.seconds;
  return round;
}

void BM_IdleMainMenu(benchmark::State& state) {
  // A window as the game opens one; without a display, on the offscreen driver.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  Gameplay game;
  engine::RendererOptions options;
  options.skipStillFrames = true;
  std::string error = game.open(1280, 720, options, true, "MainMenu", false);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The menu's entrance and the warm-up are over well within two seconds.
  idleRound(game, 120);
  constexpr int kRound = 90;
  double still = 0, every = 0;
  int rounds = 0, drawn = 0;
  // Half a second after each switch is not counted: the driver is still drawing frames queued before it.
  constexpr int kSettle = 30;
  for (auto _ : state) {
    game.renderer->setSkipStillFrames(true);
    idleRound(game, kSettle);
    const Round skipping = idleRound(game, kRound);
    game.renderer->setSkipStillFrames(false);
    idleRound(game, kSettle);
    every += idleRound(game, kRound).cores;
    still += skipping.cores;
    drawn += skipping.drawn;
    state.SetIterationTime(skipping.seconds);
    ++rounds;
  }
  state.counters["core_share_still_skipped"] = still / rounds;
  state.counters["core_share_every_frame"] = every / rounds;
  state.counters["skipped_vs_every"] = still / every;
  state.counters["frames_drawn_of_100_still"] = 100.0 * drawn / (rounds * kRound);
}
BENCHMARK(BM_IdleMainMenu)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
