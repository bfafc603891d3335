#pragma once
// A behaviour that records every lifecycle call into a shared journal.

#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/runtime.h"

namespace test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public engine::Behaviour {
 public:
  std::string label = "probe";
  int frames = 0;
  int steps = 0;
  void onCreate() override { journal().push_back(label + ":create"); }
  void onEnable() override { journal().push_back(label + ":enable"); }
  void onStart() override { journal().push_back(label + ":start"); }
  void onFrame() override {
    if (frames++ == 0) journal().push_back(label + ":first-frame");
  }
  void onPhysicsStep() override { ++steps; }
  void onDisable() override { journal().push_back(label + ":disable"); }
  void onDestroy() override { journal().push_back(label + ":destroy"); }

  int hits = 0;
  float lastArg = 0.f;
  void Hit() { ++hits; }
  void HitWith(float v) {
    ++hits;
    lastArg = v;
  }
  void Named(std::string s) { label = s; }

  static void describe(engine::FieldTable<Probe>& t) {
    t.field("label", &Probe::label)
        .op("Hit", &Probe::Hit)
        .op("HitWith", &Probe::HitWith)
        .op("Named", &Probe::Named);
  }
};

// A button-like holder of a bound event, fired by its Click operation.
class Relay : public engine::Behaviour {
 public:
  engine::BoundEvent onClick;
  void Click() { onClick.fire(); }
  static void describe(engine::FieldTable<Relay>& t) {
    t.field("onClick", &Relay::onClick).op("Click", &Relay::Click);
  }
};

/// Registers the probe and the relay that the fixture content names.
inline void registerProbe(engine::Registry& registry) {
  registry.addBehaviour<Probe>("Probe");
  registry.addBehaviour<Relay>("Relay");
}

// Index of an entry in the journal, or -1.
inline int at(const std::string& entry) {
  auto& j = journal();
  for (std::size_t i = 0; i < j.size(); ++i)
    if (j[i] == entry) return static_cast<int>(i);
  return -1;
}

}  // namespace test
