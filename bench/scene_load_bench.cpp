// Loading a 2,000-object scene against parsing the same file with nlohmann-json alone.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/content_library.h"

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
                            {"components", {{{"type", "Marker"}, {"value", k}, {"colour", "#80FF40"},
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

}  // namespace

BENCHMARK_MAIN();
