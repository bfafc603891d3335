// Stored settings: the cost of one committed write (and one read) on a store
// file, as the game pays it when the player changes a setting.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/log/log.h"
#include "engine/store/store.h"

namespace {

// A store file in a fresh temp folder, removed afterwards.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "store_bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    store_ = engine::Store::open(folder_ / "settings.db");
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  engine::Store& store() { return *store_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<engine::Store> store_;
};

void BM_SetIntCommitted(benchmark::State& state) {
  BenchStore bench;
  if (bench.store().inMemory()) state.SkipWithError("the store fell back to memory");
  int value = 0;
  for (auto _ : state) {
    bool ok = bench.store().setInt("Level", ++value);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_SetIntCommitted)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_GetInt(benchmark::State& state) {
  BenchStore bench;
  bench.store().setInt("Level", 7);
  for (auto _ : state) {
    int value = bench.store().getInt("Level");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
