// Stored settings: the cost of one committed write (and one read) on a store
// file, as the game pays it when the player changes a setting.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/log/log_output.h"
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

// A store of 10,000 settings, folded into its file, as the open check and the salvage meet it.
constexpr int kManyKeys = 10000;
std::filesystem::path writeManyKeys(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "many.db";
  auto store = engine::Store::open(file);
  engine::Store::Batch all(*store);
  for (int i = 0; i < kManyKeys; ++i) store->setInt("Setting" + std::to_string(100000 + i), i);
  return file;
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The check every start makes on a healthy store.
void BM_OpenTenThousandKeys(benchmark::State& state) {
  engine::LogOutput::setEcho(false);
  BenchStore bench;
  const std::filesystem::path file = writeManyKeys(bench.store().file().parent_path());
  for (auto _ : state) {
    auto store = engine::Store::open(file);
    benchmark::DoNotOptimize(store->getInt("Setting100000"));
  }
}
BENCHMARK(BM_OpenTenThousandKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A start on the same store with its root page scrambled: the check, the move aside, the salvage of
// every readable row and their writing into the fresh store.
void BM_OpenDamagedTenThousandKeys(benchmark::State& state) {
  engine::LogOutput::setEcho(false);
  BenchStore bench;
  const std::filesystem::path folder = bench.store().file().parent_path();
  const std::filesystem::path file = writeManyKeys(folder);
  std::string damaged = readAll(file);
  constexpr std::size_t kPage = 4096;
  for (std::size_t i = kPage; i < 2 * kPage; ++i) damaged[i] = static_cast<char>(i * 131);
  std::size_t carried = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().starts_with("many.db")) std::filesystem::remove(e.path());
    std::ofstream(file, std::ios::binary) << damaged;
    state.ResumeTiming();
    auto store = engine::Store::open(file);
    carried = store->hasKey("Setting105000") ? 1 : 0;
    benchmark::DoNotOptimize(carried);
  }
  if (carried == 0) state.SkipWithError("the salvage lost a row on an undamaged page");
}
BENCHMARK(BM_OpenDamagedTenThousandKeys)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
