#pragma once
// The runtime of one game run: the active scene and the objects kept across
// scene loads, the lifecycle of behaviours, destruction at the end of the
// frame, scene switching by name, lookups, and the clock with its timed calls
// and routines. Engine modules (physics, rendering, audio, input) plug in as
// systems and are called at fixed points of the frame.
//
// One frame (tick):
//   1. systems' beginFrame (input)
//   2. pending onStart calls
//   3. each fixed physics step due: onPhysicsStep, then systems' physicsStep
//      (the world step and the contacts, dispatched after the step)
//   4. timed calls due on game time
//   5. onFrame
//   6. routines whose wait is over
//   7. onLateFrame, systems' lateFrame (cameras, audio)
//   8. systems' render (the GUI pass calls onGui)
//   9. end of frame: destructions, then a requested scene switch, then systems' endFrame

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/context.h"
#include "engine/core/holds.h"
#include "engine/core/scene_object.h"
#include "engine/time/clock.h"
#include "engine/time/routine.h"
#include "engine/time/timed_calls.h"

namespace engine {

class Runtime;

/// An engine module called at fixed points of every frame. A system added to a
/// runtime publishes itself in that runtime's context (attached) and leaves it
/// when it is removed or destroyed, whichever of the two goes first.
class System {
 public:
  System() = default;
  /// Leaves the runtime it was added to. Systems that publish themselves call leaveRuntime() in their own
  /// destructor, so that detached() still reaches them.
  virtual ~System() { leaveRuntime(); }
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  /// Added to a runtime whose services are `context`.
  virtual void attached(Context&) {}
  /// Removed from that runtime.
  virtual void detached(Context&) {}
  /// Leaves the runtime this system was added to, if any.
  void leaveRuntime();

  virtual void beginFrame(Runtime&) {}
  virtual void physicsStep(Runtime&, float /*dt*/) {}
  virtual void lateFrame(Runtime&) {}
  virtual void render(Runtime&) {}
  virtual void endFrame(Runtime&) {}
  /// The active scene is about to be replaced.
  virtual void sceneUnloading(Runtime&) {}
  /// What the runtime's holds allow changed (and once when the system is added).
  virtual void holdsChanged(Runtime&, const Holds&) {}

 private:
  friend class Runtime;
  Runtime* runtime_ = nullptr;
};

/// Builds scenes and object templates from content (installed by the content module).
class ContentProvider {
 public:
  virtual ~ContentProvider() = default;
  /// Builds the named scene's root objects, not yet live; false with `error` on bad content.
  virtual bool buildScene(Runtime&, std::string_view name, std::vector<std::shared_ptr<SceneObject>>& roots,
                          std::string& error) = 0;
  /// Builds one copy of the named object template, not yet live; null with `error`.
  virtual std::shared_ptr<SceneObject> buildTemplate(Runtime&, std::string_view name, std::string& error) = 0;
};

class Runtime {
 public:
  /// A runtime on the services of `context`, which must outlive it.
  explicit Runtime(Context& context);
  /// A runtime with an empty context of its own (tests that need no services).
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The services of the game this runtime runs.
  Context& context() const { return *context_; }

  Clock& clock() { return clock_; }
  /// What holds the game: the time scale, the listener volume and the keys (see engine/core/holds.h).
  Holds& holds() { return holds_; }
  TimedCalls& timedCalls() { return timedCalls_; }
  RoutineScheduler& routines() { return routines_; }

  void setContentProvider(ContentProvider* provider) { content_ = provider; }
  ContentProvider* contentProvider() const { return content_; }
  /// Systems are called in the order added; the runtime does not own them. A system belongs to one runtime at
  /// a time.
  void addSystem(System* system);
  void removeSystem(System* system);

  // Objects

  /// Makes a live root object (or a child of `parent`), active at once.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  /// Makes an object that is not yet part of the world (for loaders; see adopt()).
  std::shared_ptr<SceneObject> newDetachedObject(std::string name);
  /// Puts built objects into the world under `parent` (null: roots of the active scene):
  /// every behaviour of the batch is created, then enabled; starts follow before the next frame.
  void adopt(const std::vector<std::shared_ptr<SceneObject>>& roots, SceneObject* parent = nullptr);
  /// A copy of the named object template, placed under `parent`; null (with an error line) on bad content.
  SceneObject* instantiate(std::string_view templateName, SceneObject* parent = nullptr);
  /// Asks for destruction at the end of this frame, or after `delay` game seconds.
  void destroy(SceneObject* object, float delay = 0.f);
  void destroy(Behaviour* behaviour, float delay = 0.f);
  /// Keeps a root object (and its children) alive across scene loads.
  void keepAcrossScenes(SceneObject* object);

  // Scenes

  /// Switches to the named scene after the current frame.
  void loadScene(std::string name);
  /// Replaces the active scene now (start-up and tests); false with `error` on bad content.
  bool loadSceneNow(std::string_view name, std::string* error = nullptr);
  const std::string& activeSceneName() const { return sceneName_; }
  /// A scene switch was asked and not yet done.
  bool sceneSwitchPending() const { return !pendingScene_.empty(); }
  /// The last scene switch that failed, with its reason (empty if none).
  const std::string& lastSceneError() const { return lastSceneError_; }

  // Lookups

  /// The first active object with the tag, or null.
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  /// An object by its path from a root ("Canvas/HUD/TimerText"), active or not.
  SceneObject* findByPath(std::string_view path) const;
  /// Every live behaviour of type T (by default only those on active objects).
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const;
  /// The active scene's roots followed by the kept roots.
  std::vector<SceneObject*> roots() const;

  // The frame

  /// Runs one frame that took `realDt` seconds of real time.
  void tick(float realDt);
  /// Called by every behaviour hook list walk; exposed for the GUI pass.
  void callGui();
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Used by SceneObject and Behaviour.
  void setObjectActive(SceneObject& object, bool active);
  void setBehaviourEnabled(Behaviour& behaviour, bool enabled);
  void reparent(SceneObject& object, SceneObject* parent, bool keepWorldPose);
  void attachComponent(SceneObject& object, std::shared_ptr<Behaviour> behaviour);
  std::uint64_t nextId() { return ++lastId_; }
  std::uint64_t startRoutine(Behaviour& owner, Routine routine);

 private:
  enum List { kFrame = 0, kLate = 1, kPhysics = 2, kGui = 3 };
  struct HookList {
    std::vector<Behaviour*> items;
    bool dirty = false;
  };

  void activate(const std::vector<SceneObject*>& objects);
  // Runs `change` on the subtree of `root`, then deactivates what left the active hierarchy and activates
  // what joined it.
  void applyHierarchyChange(SceneObject& root, const std::function<void()>& change);
  template <class T>
  void requestDestroy(T* target, float delay, std::vector<Ref<T>>& queue);
  void deactivate(const std::vector<SceneObject*>& objects);
  void enableBehaviour(Behaviour& b);
  void disableBehaviour(Behaviour& b);
  void listAdd(Behaviour& b);
  void listRemove(Behaviour& b);
  void compactLists();
  void runHook(List list, void (Behaviour::*hook)());
  void runStarts();
  void processDestroys();
  void destroyNow(SceneObject& object);
  void destroyNow(Behaviour& behaviour);
  void unloadActiveScene();
  void applyHolds();
  std::vector<std::shared_ptr<SceneObject>>& rootListOf(SceneObject& root);
  void removeFromParent(SceneObject& object);

  std::unique_ptr<Context> ownContext_;  // only when made without one
  Context* context_ = nullptr;
  Clock clock_;
  Holds holds_;
  TimedCalls timedCalls_;
  RoutineScheduler routines_;
  ContentProvider* content_ = nullptr;
  std::vector<System*> systems_;
  std::string sceneName_;
  std::string pendingScene_;
  std::string lastSceneError_;
  std::vector<std::shared_ptr<SceneObject>> sceneRoots_;
  std::vector<std::shared_ptr<SceneObject>> keptRoots_;
  HookList lists_[4];
  std::vector<Ref<Behaviour>> startQueue_;
  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Behaviour>> destroyBehaviours_;
  std::uint64_t lastId_ = 0;
  bool quitRequested_ = false;
};

template <class T>
std::vector<T*> Runtime::findAll(bool includeInactive) const {
  std::vector<T*> out;
  for (SceneObject* root : roots()) {
    for (T* t : root->getComponentsInChildren<T>(includeInactive))
      if (!t->destroyed()) out.push_back(t);
  }
  return out;
}

}  // namespace engine
