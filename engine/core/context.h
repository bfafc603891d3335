#pragma once
// The services of one game: store, content, registry, input, audio, physics,
// rendering, UI, platform, the SDKs and the shared vehicle settings. The app
// (or a test) owns the services and hands them to a Context; the runtime holds
// it, and systems and behaviours reach it through their runtime:
//
//   context().store().getInt("TotalCoins", 0);   // in a behaviour
//   runtime.context().input();                   // in a system
//
// Nothing in the engine is process-wide, so two games can run in one process,
// each with its own context. A service asked of a context that has none is a
// programmer error (ENGINE_ASSERT); the `find` forms return null instead, for
// code that works without it (physics in a menu, rendering in a test).
//
// The game keeps its own singletons (class-level `Instance` members, caches of
// settings assets) through onClose, which clears them when the game ends, and
// through local<T>(), one value of T per context.

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/random.h"

namespace engine {

class Store;
class ContentLibrary;
class Registry;
class Input;
class AudioDevice;
class PhysicsSystem;
class RenderSystem;
class UiSystem;
class AnalyticsSdk;
class AdsSdk;
class Platform;

class Context {
 public:
  Context() = default;
  /// Runs the onClose handlers, last registered first.
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

// For each service: `store()`, `findStore()` (null if not set), `setStore()`. The owner sets the services;
// `store()` of a context without one asserts, except for the services below with a default.
#define ENGINE_CONTEXT_SERVICE(Type, name, finder, setter)                            \
  Type& name() const {                                                                \
    ENGINE_ASSERT(name##_ != nullptr, "this context has no " #name "; set it first"); \
    return *name##_;                                                                  \
  }                                                                                   \
  Type* finder() const { return name##_; }                                            \
  void setter(Type* service) { name##_ = service; }

  ENGINE_CONTEXT_SERVICE(ContentLibrary, content, findContent, setContent)
  ENGINE_CONTEXT_SERVICE(Registry, registry, findRegistry, setRegistry)
  ENGINE_CONTEXT_SERVICE(PhysicsSystem, physics, findPhysics, setPhysics)
  ENGINE_CONTEXT_SERVICE(RenderSystem, render, findRender, setRender)
  ENGINE_CONTEXT_SERVICE(UiSystem, ui, findUi, setUi)
  ENGINE_CONTEXT_SERVICE(AdsSdk, ads, findAds, setAds)
#undef ENGINE_CONTEXT_SERVICE

// Services with a default: a context whose owner set none makes one of its own on first use (each
// accessor is defined in its module): an in-memory store, an input with nothing pressed, an analytics
// service that keeps events in memory, the machine's platform, and the process's sound device.
#define ENGINE_CONTEXT_DEFAULTED(Type, name, finder, setter) \
  Type& name();                                              \
  Type* finder() const { return name##_; }                   \
  void setter(Type* service) { name##_ = service; }

  ENGINE_CONTEXT_DEFAULTED(Store, store, findStore, setStore)
  ENGINE_CONTEXT_DEFAULTED(Input, input, findInput, setInput)
  ENGINE_CONTEXT_DEFAULTED(AnalyticsSdk, analytics, findAnalytics, setAnalytics)
  ENGINE_CONTEXT_DEFAULTED(Platform, platform, findPlatform, setPlatform)
  ENGINE_CONTEXT_DEFAULTED(AudioDevice, audio, findAudio, setAudio)
#undef ENGINE_CONTEXT_DEFAULTED

  /// The game's random draws (seeded by the app; `--seed`).
  Random& random() { return random_; }

  /// Calls `handler` when this context closes (the game's singletons forget themselves there).
  void onClose(std::function<void()> handler) { closeHandlers_.push_back(std::move(handler)); }

  /// One T for this context, made on first use and destroyed with it.
  template <class T>
  T& local() {
    std::shared_ptr<void>& slot = locals_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  Store* store_ = nullptr;
  ContentLibrary* content_ = nullptr;
  Registry* registry_ = nullptr;
  Input* input_ = nullptr;
  AudioDevice* audio_ = nullptr;
  PhysicsSystem* physics_ = nullptr;
  RenderSystem* render_ = nullptr;
  UiSystem* ui_ = nullptr;
  AnalyticsSdk* analytics_ = nullptr;
  AdsSdk* ads_ = nullptr;
  Platform* platform_ = nullptr;
  Random random_;
  std::vector<std::function<void()>> closeHandlers_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> locals_;
};

}  // namespace engine
