// Frame time of the showcase scene at 1280x720, headless, through the whole
// engine frame (behaviours, scene render components, the renderer), with the
// draw calls of a frame.

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
