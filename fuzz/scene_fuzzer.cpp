// A scene built from each input and run for a few frames, headless, with the real game's
// components, physics and UI layout: what the game does with content the checker let through.

#include <cstdint>
#include <string>

#include "engine/audio/audio.h"
#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/sdk/analytics/analytics_sdk.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/vehicle/vehicle_components.h"
#include "fuzz/json_mutator.h"
#include "game/register_types.h"

namespace {

constexpr int kFrames = 5;
constexpr float kFrameSeconds = 0.0166f;

// The input is the scene "Fuzz"; every other scene and every template comes from the real content.
class FuzzContent : public engine::ContentProvider {
 public:
  FuzzContent(engine::ContentLibrary& library, std::string text)
      : library_(library), text_(std::move(text)) {}
  bool buildScene(engine::Runtime& rt, std::string_view name,
                  std::vector<std::shared_ptr<engine::SceneObject>>& roots, std::string& error) override {
    if (name != "Fuzz") return library_.buildScene(rt, name, roots, error);
    std::vector<engine::ContentError> errors;
    const bool ok = library_.buildSceneFromText(&rt, "scenes/Fuzz.json", text_, roots, errors);
    for (const auto& e : errors) error += e.format() + "\n";
    if (!ok) roots.clear();
    return ok;
  }
  std::shared_ptr<engine::SceneObject> buildTemplate(engine::Runtime& rt, std::string_view name,
                                                     std::string& error) override {
    return library_.buildTemplate(rt, name, error);
  }

 private:
  engine::ContentLibrary& library_;
  std::string text_;
};

}  // namespace

// The types content may name, made once for the whole run.
engine::Registry& types() {
  static engine::Registry* registry = [] { return new engine::Registry(game::allTypes()); }();
  return *registry;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::LogOutput::setEcho(false);
  types();
  engine::AudioDevice::instance().open(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::ContentLibrary library(TRACTOR_CONTENT_DIR, types());
  FuzzContent content(library, std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::AnalyticsSdk analytics;
  {
    engine::PhysicsSystem physics;
    engine::UiSystem ui;
    engine::Context context;
    context.setStore(store.get());
    context.setContent(&library);
    context.setRegistry(&types());
    context.setAudio(&engine::AudioDevice::instance());
    context.setPhysics(&physics);
    context.setUi(&ui);
    context.setAnalytics(&analytics);
    context.onClose(&game::forgetSingletons);
    engine::Runtime runtime(context);
    runtime.setContentProvider(&content);
    runtime.addSystem(&physics);
    runtime.addSystem(&ui);
    std::string error;
    if (runtime.loadSceneNow("Fuzz", &error))
      for (int frame = 0; frame < kFrames && !runtime.quitRequested(); ++frame) runtime.tick(kFrameSeconds);
  }
  return 0;
}
