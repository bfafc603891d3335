// Frame time of the showcase scene at 1280x720, headless, through the whole
// engine frame (behaviours, scene render components, the renderer), with the
// draw calls of a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"

namespace {

// shadowMap is the side of each shadow cascade in texels; 0 keeps the renderer's default.
void showcaseFrame(benchmark::State& state, const char* scene, int msaa, int shadowMap = 0,
                   bool shadows = true) {
  engine::LogOutput::setEcho(false);
  engine::Registry registry;
  engine::registerRenderTypes(registry);
  engine::ContentLibrary library(TRACTOR_CONTENT_DIR, registry);
  engine::Context context;
  context.setContent(&library);
  engine::WindowOptions o;
  o.headless = true;
  o.vsync = false;
  o.msaaSamples = msaa;
  std::string error;
  auto window = engine::Window::create(o, &error);
  engine::RendererOptions ro;
  if (shadowMap > 0) ro.shadowMapSize = shadowMap;
  auto renderer = window ? engine::Renderer::create(*window, &error, ro) : nullptr;
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    engine::Runtime rt{context};
    engine::RenderSystem system(renderer.get(), window.get());
    rt.setContentProvider(&library);
    rt.addSystem(&system);
    if (!rt.loadSceneNow(scene, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (!shadows)
      for (auto* s : rt.findAll<engine::RenderSettings>()) {
        s->shadows = false;
        s->onCreate();
      }
    rt.tick(0.016f);
    for (auto _ : state) {
      // A frame as the game runs one: behaviours, the render components, the renderer, the swap.
      // The driver holds at most a frame or two in flight, so the loop keeps the pace of drawing.
      rt.tick(0.016f);
    }
    state.counters["draw_calls"] = renderer->drawCallsLastFrame();
    state.counters["msaa"] = window->msaaSamples();
    state.counters["meshes"] = system.meshesDrawn();
    rt.removeSystem(&system);
  }
}

// The argument is the multisampling the window asks for (the game asks for 4; 0 is the fallback).
// A software driver gets none either way: the "msaa" counter tells what the window got.
void BM_ShowcaseDay(benchmark::State& state) { showcaseFrame(state, "Showcase", int(state.range(0))); }
void BM_ShowcaseNight(benchmark::State& state) { showcaseFrame(state, "ShowcaseNight", int(state.range(0))); }
BENCHMARK(BM_ShowcaseDay)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ShowcaseNight)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// The argument is the side of each shadow cascade in texels; 0 turns shadows off. No multisampling.
void BM_ShowcaseDayShadowMap(benchmark::State& state) {
  int side = int(state.range(0));
  showcaseFrame(state, "Showcase", 0, side, side > 0);
}
BENCHMARK(BM_ShowcaseDayShadowMap)->Arg(512)->Arg(2048)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The showcase scene's text with its props (everything but the settings, the sun, the cameras and the
// ground) `copies` times over: the first where it stands, the others moved out in rings of 45 m steps
// around it, in view and out of it alike.
std::string showcaseTimes(int copies) {
  std::ifstream file(std::string(TRACTOR_CONTENT_DIR) + "/scenes/Showcase.json");
  nlohmann::json scene = nlohmann::json::parse(file, nullptr, false);
  if (scene.is_discarded()) return {};
  nlohmann::json objects = nlohmann::json::array();
  std::vector<nlohmann::json> props;
  for (const nlohmann::json& o : scene["objects"]) {
    const std::string name = o.value("name", "");
    const bool shared = name == "Render Settings" || name == "Sun" ||
                        name.find("Camera") != std::string::npos || name == "Ground";
    if (shared) {
      objects.push_back(o);
    } else {
      props.push_back(o);
    }
  }
  for (int copy = 0; copy < copies; ++copy) {
    const float angle = static_cast<float>(copy) * 2.39996f;  // the golden angle: copies spread evenly
    const float reach = copy == 0 ? 0.f : 45.f * std::sqrt(static_cast<float>(copy));
    for (nlohmann::json o : props) {
      nlohmann::json& position = o["transform"]["position"];
      if (!position.is_array()) position = {0, 0, 0};
      position[0] = position[0].get<float>() + reach * std::cos(angle);
      position[2] = position[2].get<float>() + reach * std::sin(angle);
      o["name"] = o.value("name", "") + " " + std::to_string(copy);
      objects.push_back(o);
    }
  }
  scene["objects"] = objects;
  return scene.dump();
}

// The showcase, `copies` times its props, with the cheap shadows and the split ground against the full
// shadow path, in alternating rounds of one process so a burst of load from elsewhere hits both alike.
// Args: copies, window width, height. The reported time is a frame the cheap way.
void BM_ShowcaseCheapShadows(benchmark::State& state) {
  engine::LogOutput::setEcho(false);
  engine::Registry registry;
  engine::registerRenderTypes(registry);
  engine::ContentLibrary library(TRACTOR_CONTENT_DIR, registry);
  engine::Context context;
  context.setContent(&library);
  context.setRegistry(&registry);
  engine::WindowOptions o;
  o.headless = true;
  o.vsync = false;
  o.msaaSamples = 0;
  o.width = int(state.range(1));
  o.height = int(state.range(2));
  std::string error;
  auto window = engine::Window::create(o, &error);
  auto renderer = window ? engine::Renderer::create(*window, &error) : nullptr;
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Runtime rt{context};
  engine::RenderSystem system(renderer.get(), window.get());
  rt.setContentProvider(&library);
  rt.addSystem(&system);
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  std::vector<engine::ContentError> errors;
  if (!library.buildSceneFromText(&rt, "Showcase", showcaseTimes(int(state.range(0))), roots, errors)) {
    state.SkipWithError(errors.empty() ? "the showcase did not build" : errors.front().format().c_str());
    return;
  }
  rt.adopt(roots);
  auto round = [&](bool cheap, int frames) {
    renderer->setCheapShadows(cheap);
    system.setSplitPlanes(cheap);
    rt.tick(0.016f);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) rt.tick(0.016f);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           frames;
  };
  round(true, 5);
  round(false, 5);
  constexpr int kRound = 10;
  std::vector<double> cheap, full;
  for (auto _ : state) {
    const double c = round(true, kRound);
    full.push_back(round(false, kRound));
    cheap.push_back(c);
    state.SetIterationTime(c / 1000.0);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["ms_cheap"] = median(cheap);
  state.counters["ms_full_shadows"] = median(full);
  state.counters["cheap_vs_full"] = median(cheap) / median(full);
  state.counters["meshes"] = system.meshesDrawn();
  rt.removeSystem(&system);
}
BENCHMARK(BM_ShowcaseCheapShadows)
    ->Args({1, 1280, 720})
    ->Args({8, 1280, 720})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
