// The frame hook of 10,000 behaviours against a plain loop of the same virtual calls.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/runtime.h"

namespace {

class Spinner : public engine::Behaviour {
 public:
  float angle = 0.f;
  void onFrame() override { angle += 0.5f; }
};

// A behaviour with no frame hook: must cost the frame nothing.
class Idle : public engine::Behaviour {};

constexpr int kCount = 10000;

void BM_RuntimeFrameHook(benchmark::State& state) {
  engine::Runtime rt;
  for (int i = 0; i < kCount; ++i) {
    auto& o = rt.createObject("o");
    o.addComponent<Spinner>();
    o.addComponent<Idle>();
  }
  rt.tick(0.f);                  // run the starts
  rt.clock().setTimeScale(0.f);  // no physics steps: the frame hooks alone
  for (auto _ : state) rt.tick(0.f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RuntimeFrameHook);

// The same behaviours, made the same way, called from a bare vector: what the hook walk costs on top.
void BM_PlainVirtualLoop(benchmark::State& state) {
  engine::Runtime rt;
  std::vector<engine::Behaviour*> items;
  for (int i = 0; i < kCount; ++i) {
    auto& o = rt.createObject("o");
    items.push_back(&o.addComponent<Spinner>());
    o.addComponent<Idle>();
  }
  for (auto _ : state) {
    for (engine::Behaviour* b : items) b->onFrame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop);

}  // namespace

BENCHMARK_MAIN();
