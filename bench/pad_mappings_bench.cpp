// The player's pad database read at start: the time to take N mapping lines, which should grow in
// step with N (a community database has a few thousand; a hostile one, tens of thousands).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/input/input.h"
#include "engine/log/log_output.h"

namespace {

// A database of `lines` mappings for distinct made-up pads, in a fresh temp folder.
std::filesystem::path writeDatabase(long lines) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pad_bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path file = std::filesystem::path(pattern) / "gamecontrollerdb.txt";
  std::ofstream out(file);
  char guid[40];
  for (long i = 0; i < lines; ++i) {
    std::snprintf(guid, sizeof(guid), "0300%08lx0000%016lx", i & 0xffffffffL, i);
    out << guid << ",Pad " << i << ",a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:" << SDL_GetPlatform()
        << ",\n";
  }
  return file;
}

void BM_LoadControllerMappings(benchmark::State& state) {
  engine::LogOutput::setEcho(false);
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  const std::filesystem::path file = writeDatabase(state.range(0));
  for (auto _ : state) {
    engine::Input input;
    benchmark::DoNotOptimize(input.loadControllerMappings(file));
  }
  state.SetComplexityN(state.range(0));
  std::error_code ignored;
  std::filesystem::remove_all(file.parent_path(), ignored);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
BENCHMARK(BM_LoadControllerMappings)
    ->RangeMultiplier(4)
    ->Range(625, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
