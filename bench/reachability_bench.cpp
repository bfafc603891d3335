// The network reachability as the connectivity watch asks it, once every frame:
// through the game's context, answered from the cache for up to a second.
// Goal: under 1 microsecond amortised. The uncached interface scan is measured
// beside it for the ratio.

#include <benchmark/benchmark.h>

#include "engine/core/context.h"
#include "engine/platform/network_status.h"

static void BM_ReachabilityAsTheWatchAsks(benchmark::State& state) {
  engine::Context context;
  for (auto _ : state) {
    engine::Reachability r = context.local<engine::NetworkStatus>().reachability();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReachabilityAsTheWatchAsks);

static void BM_InterfaceScanUncached(benchmark::State& state) {
  for (auto _ : state) {
    engine::Reachability r = engine::NetworkStatus::scanInterfaces();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InterfaceScanUncached);

BENCHMARK_MAIN();
