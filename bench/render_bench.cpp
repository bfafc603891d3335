// The renderer's cost for one frame of the farm: a ground, a hundred trees
// (trunk and crown), a few crates, at 1280 x 720 headless, with and without
// the sun's shadows. The draw call count shows the batching at work.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace {

using namespace engine;

struct Placed {
  MeshHandle mesh;
  Material material;
  glm::mat4 world;
};

class FarmScene {
 public:
  bool open(std::string* error) {
    WindowOptions options;
    options.headless = true;
    options.vsync = false;
    window_ = Window::create(options, error);
    if (!window_) return false;
    renderer_ = Renderer::create(*window_, error);
    if (!renderer_) return false;
    build();
    return true;
  }

  void frame(bool shadows) {
    settings_.shadowsEnabled = shadows;
    renderer_->beginFrame(settings_);
    for (const Placed& p : placed_) renderer_->draw(p.mesh, p.material, p.world);
    renderer_->endFrame();
    // Waits for the frame to be finished, so the figure is the whole frame and not just its queueing;
    // the rendering runs on driver threads, hence real time rather than this thread's CPU time.
    glFinish();
  }

  int drawCalls() const { return renderer_->drawCallsLastFrame(); }

 private:
  void build() {
    MeshHandle ground = renderer_->createMesh(makePlane());
    MeshHandle box = renderer_->createMesh(makeBox());
    MeshHandle trunk = renderer_->createMesh(makeCylinder(12));
    MeshHandle crown = renderer_->createMesh(makeCone(16));
    const Material grass{glm::vec4(0.45f, 0.62f, 0.3f, 1)}, bark{glm::vec4(0.4f, 0.27f, 0.16f, 1)},
        leaves{glm::vec4(0.16f, 0.42f, 0.2f, 1)}, crate{glm::vec4(0.8f, 0.65f, 0.35f, 1)};
    auto at = [](glm::vec3 p, glm::vec3 s) { return glm::scale(glm::translate(glm::mat4(1.f), p), s); };
    placed_.push_back({ground, grass, at({0, 0, 0}, {600, 1, 600})});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-60.f, 60.f);
    for (int i = 0; i < 100; ++i) {
      glm::vec3 base{spread(random), 0.f, spread(random) - 30.f};
      placed_.push_back({trunk, bark, at(base + glm::vec3(0, 0.75f, 0), {0.35f, 1.5f, 0.35f})});
      placed_.push_back({crown, leaves, at(base + glm::vec3(0, 3.f, 0), {2.4f, 3.8f, 2.4f})});
    }
    for (int i = 0; i < 5; ++i)
      placed_.push_back({box, crate, at({4.f + 1.2f * i, 0.4f, 1.5f}, glm::vec3(0.8f))});

    glm::vec3 eye{9.f, 4.5f, 14.f};
    glm::ivec2 size = window_->drawableSize();
    settings_.cameraPosition = eye;
    settings_.view = glm::lookAt(eye, glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
    settings_.projection = glm::perspective(glm::radians(55.f), float(size.x) / float(size.y), 0.1f, 800.f);
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<Placed> placed_;
  FrameSettings settings_;
};

void farmFrame(benchmark::State& state, bool shadows) {
  FarmScene scene;
  std::string error;
  if (!scene.open(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene.frame(shadows);
  for (auto _ : state) scene.frame(shadows);
  state.counters["draw_calls"] = scene.drawCalls();
}

void BM_FarmFrame(benchmark::State& state) { farmFrame(state, true); }
BENCHMARK(BM_FarmFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FarmFrameWithoutShadows(benchmark::State& state) { farmFrame(state, false); }
BENCHMARK(BM_FarmFrameWithoutShadows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
