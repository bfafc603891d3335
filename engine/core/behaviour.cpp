/*
 * Forwards a behaviour's requests to the runtime reached through its scene object. Timed calls are
 * filed under the behaviour's id plus a name, and cancelling or asking about them uses the same
 * pair. Apart from setEnabled and isActiveAndEnabled, everything here needs an attached object.
 */
#include "engine/core/behaviour.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_directory.h"
#include "engine/log/log.h"

namespace engine {

Transform& Behaviour::transform() const { return object().transform(); }
Runtime& Behaviour::runtime() const { return object().runtime(); }
Context& Behaviour::context() const { return object().runtime().context(); }
const std::string& Behaviour::name() const { return object_->name(); }

void Behaviour::setEnabled(bool enabled) {
  // Without a live object only the flag changes, so a behaviour can be switched off before it is
  // attached.
  if (object_ && object_->live())
    runtime().setBehaviourEnabled(*this, enabled);
  else
    enabled_ = enabled;
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

std::uint64_t Behaviour::startRoutine(Routine routine) {
  return runtime().startRoutine(*this, std::move(routine));
}

// Keyed by object id, so routines started by sibling behaviours stop too.
void Behaviour::stopAllRoutines() { runtime().routines().stopAll(object_->id()); }

void Behaviour::callLater(std::string name, float delay, std::function<void()> fn) {
  Runtime& rt = runtime();
  // The interval of -1 marks a call that does not repeat.
  rt.timedCalls().schedule(id_, std::move(name), rt.clock().gameTime(), delay, -1.0, std::move(fn));
}

void Behaviour::callLater(std::string name, float delay) {
  Runtime& rt = runtime();
  // Copied first because `name` is moved into the schedule below.
  std::string op = name;
  rt.timedCalls().schedule(id_, std::move(name), rt.clock().gameTime(), delay, -1.0, [this, op] {
    // Looked up when the call fires, so an unknown operation is logged only after the delay.
    TypeDirectory::OperationCaller caller = TypeDirectory::operationCaller();
    if (!caller || !caller(*this, op))
      Log::error("core: timed call: " + object_->path() + " has no operation '" + op + "'");
  });
}

void Behaviour::callRepeating(std::string name, float delay, float interval, std::function<void()> fn) {
  Runtime& rt = runtime();
  // Zero is refused as well as negatives, which would read as a single call.
  if (interval <= 0.f) {
    Log::error("core: timed call: '" + name + "' on " + object_->path() + " needs an interval above zero");
    return;
  }
  rt.timedCalls().schedule(id_, std::move(name), rt.clock().gameTime(), delay, interval, std::move(fn));
}

void Behaviour::cancelCalls(std::string_view name) { runtime().timedCalls().cancel(id_, name); }
void Behaviour::cancelAllCalls() { runtime().timedCalls().cancelAll(id_); }
bool Behaviour::isCallPending(std::string_view name) const {
  return runtime().timedCalls().pending(id_, name);
}

}  // namespace engine
