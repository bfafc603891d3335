// Loading a 2,000-object scene against parsing the same file with nlohmann-json alone; and the real
// gameplay scene's build and the content check of every file against a bare parse of the files they
// read, each ratio measured in one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "game/register_types.h"

namespace {

class Marker : public engine::Behaviour {
 public:
  int value = 0;
  glm::vec4 colour{1.f};
  engine::Ref<engine::SceneObject> link;
  static void describe(engine::FieldTable<Marker>& t) {
    t.field("value", &Marker::value).field("colour", &Marker::colour).field("link", &Marker::link);
  }
};

const std::string& sceneText() {
  static const std::string text = [] {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) {
      nlohmann::json children = nlohmann::json::array();
      for (int k = 0; k < 9; ++k) {
        children.push_back({{"name", "Post " + std::to_string(k)},
                            {"transform", {{"position", {k, 0, i}}, {"rotation", {0, 45, 0}}}},
                            {"components",
                             {{{"type", "Marker"},
                               {"value", k},
                               {"colour", "#80FF40"},
                               {"link", "Fence " + std::to_string(i)}}}}});
      }
      objects.push_back({{"name", "Fence " + std::to_string(i)}, {"tag", "Scenery"}, {"children", children}});
    }
    return nlohmann::json{{"name", "Bench"}, {"objects", objects}}.dump(1);
  }();
  return text;
}

void BM_LoadScene(benchmark::State& state) {
  engine::Registry registry;
  registry.addBehaviour<Marker>("Marker");
  engine::ContentLibrary library("/nonexistent", registry);
  engine::Runtime rt;
  for (auto _ : state) {
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    std::vector<engine::ContentError> errors;
    library.buildSceneFromText(&rt, "bench.json", sceneText(), roots, errors);
    if (!errors.empty() || roots.size() != 200) state.SkipWithError("scene did not load");
    rt.adopt(roots);
    state.PauseTiming();
    for (auto& r : roots) rt.destroy(r.get());
    rt.tick(0.f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::json::parse(sceneText());
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads and parses each file once, as a loader that did nothing else would.
void parseFiles(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    benchmark::DoNotOptimize(json);
  }
}

std::vector<fs::path> jsonFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  return files;
}

// The gameplay scene built from the content folder by a fresh library each time (so every template is
// read once, as in a run), against reading and parsing the scene file and every template it uses.
void BM_BuildGameplayScene(benchmark::State& state) {
  engine::Registry registry = game::allTypes();
  const fs::path root = TRACTOR_CONTENT_DIR;
  std::vector<fs::path> files = jsonFilesIn(root / "templates");
  files.push_back(root / "scenes" / "GamePlay.json");
  engine::Runtime rt;
  double build = 0, parse = 0;
  int rounds = 0;
  for (auto _ : state) {
    engine::ContentLibrary library(root, registry);
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    std::string error;
    auto start = Clock::now();
    bool ok = library.buildScene(rt, "GamePlay", roots, error);
    double ms = msSince(start);
    if (!ok) {
      state.SkipWithError(error.c_str());
      break;
    }
    start = Clock::now();
    parseFiles(files);
    parse += msSince(start);
    build += ms;
    ++rounds;
    state.SetIterationTime(ms / 1000.0);
  }
  if (rounds == 0) return;
  state.counters["build_ms"] = build / rounds;
  state.counters["bare_parse_ms"] = parse / rounds;
  state.counters["build_vs_parse"] = build / parse;
}
BENCHMARK(BM_BuildGameplayScene)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The gameplay scene built from its text as the generators write it (compact) and as they wrote it
// before (one space of indentation a level), in alternating rounds with one library, so the templates
// are read once for both and the difference is the layout alone; medians of the rounds.
void BM_GameplaySceneLayout(benchmark::State& state) {
  engine::Registry registry = game::allTypes();
  const fs::path root = TRACTOR_CONTENT_DIR;
  std::ifstream file(root / "scenes" / "GamePlay.json");
  std::stringstream read;
  read << file.rdbuf();
  const std::string compact = nlohmann::json::parse(read.str()).dump();
  const std::string indented = nlohmann::json::parse(read.str()).dump(1);
  engine::ContentLibrary library(root, registry);
  auto build = [&](const std::string& text) {
    engine::Runtime rt;
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    std::vector<engine::ContentError> errors;
    auto start = Clock::now();
    const bool ok = library.buildSceneFromText(&rt, "GamePlay.json", text, roots, errors);
    const double ms = msSince(start);
    return ok ? ms : -1.0;
  };
  if (build(compact) < 0 || build(indented) < 0) {
    state.SkipWithError("the gameplay scene did not build");
    return;
  }
  std::vector<double> compactMs, indentedMs;
  for (auto _ : state) {
    const double c = build(compact);
    indentedMs.push_back(build(indented));
    compactMs.push_back(c);
    state.SetIterationTime(c / 1000.0);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["kb_compact"] = static_cast<double>(compact.size()) / 1024.0;
  state.counters["kb_indented"] = static_cast<double>(indented.size()) / 1024.0;
  state.counters["build_ms_compact"] = median(compactMs);
  state.counters["build_ms_indented"] = median(indentedMs);
  state.counters["compact_vs_indented"] = median(compactMs) / median(indentedMs);
}
BENCHMARK(BM_GameplaySceneLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);

// The content check of every scene, template and settings file, against a bare parse of them all.
void BM_ValidateContent(benchmark::State& state) {
  engine::Registry registry = game::allTypes();
  const fs::path root = TRACTOR_CONTENT_DIR;
  std::vector<fs::path> files;
  for (const char* folder : {"scenes", "templates", "settings"})
    for (const fs::path& f : jsonFilesIn(root / folder)) files.push_back(f);
  double check = 0, parse = 0;
  int rounds = 0;
  for (auto _ : state) {
    engine::ContentLibrary library(root, registry);
    auto start = Clock::now();
    std::vector<engine::ContentError> errors = library.validate();
    double ms = msSince(start);
    if (!errors.empty()) {
      state.SkipWithError(errors.front().format().c_str());
      break;
    }
    start = Clock::now();
    parseFiles(files);
    parse += msSince(start);
    check += ms;
    ++rounds;
    state.SetIterationTime(ms / 1000.0);
  }
  if (rounds == 0) return;
  state.counters["validate_ms"] = check / rounds;
  state.counters["bare_parse_ms"] = parse / rounds;
  state.counters["validate_vs_parse"] = check / parse;
}
BENCHMARK(BM_ValidateContent)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
