#pragma once
// Behaviour: the base of every component. The engine calls, for each
// behaviour of an object that is active in the hierarchy:
//   1. onCreate   when the object is made or first activated; objects loaded
//                 together are all created before any of them starts;
//   2. onEnable   after onCreate and at every later (re)activation or enabling;
//   3. onStart    once, before its first frame;
//   4. onFrame every frame, onPhysicsStep every fixed step, the contact
//      callbacks, and onGui in the immediate-mode GUI pass;
//   5. onDisable  on deactivation, disabling or destruction; onDestroy at the
//      end of the frame in which destruction was asked (or after its delay).
// Frame, physics-step and GUI hooks cost nothing for behaviours that do not
// override them: the engine only lists those that do.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/assert.h"
#include "engine/core/context.h"
#include "engine/core/ref.h"
#include "engine/time/routine.h"

namespace engine {

class Behaviour;
class SceneObject;
class Transform;
class Runtime;
struct TypeInfo;

/// What a contact callback receives: the other collider's object and tag.
struct Contact {
  SceneObject* other = nullptr;        // the other collider's scene object
  Behaviour* otherCollider = nullptr;  // the other collider component
  std::string_view otherTag;
  Behaviour* selfCollider = nullptr;  // this object's collider involved
};

enum Hook : std::uint32_t {
  kHookFrame = 1u << 0,
  kHookPhysicsStep = 1u << 1,
  kHookGui = 1u << 2,
  kHookLateFrame = 1u << 3,
};

class Behaviour : public std::enable_shared_from_this<Behaviour> {
 public:
  Behaviour() = default;
  virtual ~Behaviour() = default;
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  // Lifecycle, called by the engine only.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onGui() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(const Contact&) {}
  virtual void onTriggerStay(const Contact&) {}
  virtual void onTriggerExit(const Contact&) {}
  virtual void onCollisionEnter(const Contact&) {}
  /// A pointer (mouse or touch) pressed and released on this object's UI element.
  virtual void onPointerClick() {}

  /// The scene object that carries this behaviour.
  SceneObject& object() const {
    ENGINE_ASSERT(object_ != nullptr,
                  "Behaviour::object() called before the behaviour was attached to an object");
    return *object_;
  }
  /// True once the behaviour sits on an object.
  bool attached() const { return object_ != nullptr; }
  Transform& transform() const;
  Runtime& runtime() const;
  /// The services of the game this behaviour runs in (through its runtime).
  Context& context() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables this behaviour alone.
  void setEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }
  bool created() const { return created_; }

  /// The registered type name ("GameController"), or empty for unregistered types.
  std::string_view typeName() const { return typeName_; }
  const TypeInfo* typeInfo() const { return type_; }
  void setTypeInfo(const TypeInfo* t, std::string_view name) {
    type_ = t;
    typeName_ = name;
  }

  /// Starts a routine on this behaviour's object; it stops when the object is deactivated or destroyed,
  /// or when this behaviour is destroyed.
  std::uint64_t startRoutine(Routine routine);
  /// Stops every routine of this behaviour's object.
  void stopAllRoutines();
  /// Calls `fn` once after `delay` game seconds, under `name`.
  void callLater(std::string name, float delay, std::function<void()> fn);
  /// Calls the registered operation `name` once after `delay` game seconds.
  void callLater(std::string name, float delay);
  /// Calls `fn` first after `delay` and then every `interval` game seconds, under `name`.
  void callRepeating(std::string name, float delay, float interval, std::function<void()> fn);
  /// Cancels every pending timed call of this behaviour under `name`.
  void cancelCalls(std::string_view name);
  /// Cancels every pending timed call of this behaviour.
  void cancelAllCalls();
  /// True if a timed call under `name` is pending.
  bool isCallPending(std::string_view name) const;

  std::uint32_t hooks() const { return hooks_; }
  void setHooks(std::uint32_t h) { hooks_ = h; }
  std::uint64_t id() const { return id_; }
  std::shared_ptr<Behaviour> sharedFromThis() { return shared_from_this(); }

 private:
  friend class Runtime;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::string_view typeName_;
  std::uint64_t id_ = 0;
  int slots_[4] = {-1, -1, -1, -1};  // positions in the runtime's hook lists
  std::uint32_t hooks_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool live_ = false;  // enable was delivered and disable not yet
  bool destroyed_ = false;
  bool destroyRequested_ = false;
};

/// Which per-frame hooks T overrides (decided at compile time).
template <class T>
constexpr std::uint32_t hooksOf() {
  std::uint32_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Behaviour::*)()>) h |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::onLateFrame), void (Behaviour::*)()>) h |= kHookLateFrame;
  if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Behaviour::*)()>) h |= kHookPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::onGui), void (Behaviour::*)()>) h |= kHookGui;
  return h;
}

}  // namespace engine
