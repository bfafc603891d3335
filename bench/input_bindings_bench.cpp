// What reading the rebindable controls costs a frame: a key and a stick move go through the input
// layer, then the game reads both driving axes and every named button, as the menus, the pause and
// the tractor do. With the default bindings and with longer rebound lists.
// Goal: no allocation in a steady frame (the allocs_per_frame counter stays 0), and reading the
// bindings and the frame together under a microsecond.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/input/input.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Every allocation is counted; GCC takes the replaced pair for a mismatched one once both are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr const char* kButtons[] = {"Submit",  "Cancel",   "UI Up", "UI Down",
                                    "UI Left", "UI Right", "Pause", "Handbrake"};

SDL_Event keyEvent(bool down, SDL_Scancode position, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = position;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event stickEvent(float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = static_cast<Sint16>(value * 32767.f);
  return e;
}

void runFrames(benchmark::State& state, engine::Input& input) {
  bool pressed = false;
  float sink = 0.f;
  // One warm-up frame: the first queries may grow the layer's small lists once.
  input.beginFrame();
  input.update(1.f / 60.f);
  const long before = allocations.load();
  for (auto _ : state) {
    input.beginFrame();
    pressed = !pressed;
    input.handleEvent(keyEvent(pressed, SDL_SCANCODE_W, SDLK_w));
    input.handleEvent(stickEvent(pressed ? 0.8f : 0.1f));
    input.update(1.f / 60.f);
    sink += input.axis("Horizontal") + input.axisRaw("Vertical");
    for (const char* name : kButtons) sink += input.buttonDown(name) + input.buttonHeld(name);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                          benchmark::Counter::kAvgIterations);
}

void BM_InputFrameDefaultBindings(benchmark::State& state) {
  engine::Input input;
  runFrames(state, input);
}
BENCHMARK(BM_InputFrameDefaultBindings);

void BM_InputFrameReboundLongLists(benchmark::State& state) {
  engine::Input input;
  const auto control = [](const char* name) { return engine::PadControl::fromName(name).value(); };
  engine::Binding many{{SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_U, SDL_SCANCODE_I},
                       {control("y"), control("rightx+"), control("dpleft"), control("leftshoulder")}};
  for (const char* name : kButtons) input.setButtonBinding(name, many);
  input.setAxisBinding("Horizontal", many, many);
  input.setAxisResponse("Horizontal", 1.5f, true);
  input.setStickDeadZone(0.3f);
  runFrames(state, input);
}
BENCHMARK(BM_InputFrameReboundLongLists);

}  // namespace

BENCHMARK_MAIN();
