/*
 * Plays keyed animation on scene objects through a state machine whose states, transitions and
 * parameters come from content or from code. Content is read by the codecs and checked by
 * problemOf(); compile() then turns the names into indices and object references, which the
 * per-frame code uses. Each frame advances the current state's time, poses its tracks and then
 * takes the first transition that is ready. State changes go through enter(), which tells the
 * listeners and holds back changes they request from inside a callback. Compilation has to come
 * before the first enter(), so both onStart() and play() see to it.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"

namespace engine {

// ---- reading content -----------------------------------------------------

/// A key: { "time": seconds, "value": [x, y, z] or true/false }.
template <>
struct Codec<AnimKey> {
  static const char* kind() { return "a key"; }
  // Reading goes on after a bad field, so one pass reports every fault of the key. A field that is
  // absent raises no error and leaves the member as it was.
  static bool read(const Json& j, AnimKey& v, LoadContext& ctx) {
    if (!j.is_object()) return typeError(ctx, kind(), j), false;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      FieldScope scope(ctx, it.key());
      if (it.key() == "time") {
        // The read stands before "&& ok" so that an earlier failure does not short-circuit it
        // away.
        ok = Codec<float>::read(it.value(), v.time, ctx) && ok;
      } else if (it.key() == "value") {
        // A flag is stored as 1 or 0 in all three components, so both kinds of key share one value
        // type; step() turns it back by testing x against 0.5.
        if (it.value().is_boolean())
          v.value = glm::vec3(it.value().get<bool>() ? 1.f : 0.f);
        else
          ok = Codec<glm::vec3>::read(it.value(), v.value, ctx) && ok;
      } else {
        ctx.error("unknown field");
        ok = false;
      }
    }
    return ok;
  }
};

/// A state's listener: a component type name, or { "object", "component", "index" }.
template <>
struct Codec<StateListener> {
  static const char* kind() { return "a component type name or an object"; }
  static bool read(const Json& j, StateListener& v, LoadContext& ctx) {
    // The short form sets the component name alone; object and index keep the values v came with.
    if (j.is_string()) return v.component = j.get<std::string>(), true;
    if (!j.is_object()) return typeError(ctx, kind(), j), false;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      FieldScope scope(ctx, it.key());
      if (it.key() == "object")
        ok = Codec<std::string>::read(it.value(), v.object, ctx) && ok;
      else if (it.key() == "component")
        ok = Codec<std::string>::read(it.value(), v.component, ctx) && ok;
      else if (it.key() == "index")
        ok = Codec<int>::read(it.value(), v.index, ctx) && ok;
      else
        ok = (ctx.error("unknown field"), false);
    }
    return ok;
  }
};

void AnimParameter::describe(FieldTable<AnimParameter>& t) {
  t.field("name", &AnimParameter::name)
      .field("type", &AnimParameter::type)
      .field("value", &AnimParameter::value);
}

void AnimTrack::describe(FieldTable<AnimTrack>& t) {
  t.field("target", &AnimTrack::target)
      .field("property", &AnimTrack::property)
      .field("keys", &AnimTrack::keys);
}

void AnimCondition::describe(FieldTable<AnimCondition>& t) {
  t.field("parameter", &AnimCondition::parameter).field("value", &AnimCondition::value);
}

void AnimTransition::describe(FieldTable<AnimTransition>& t) {
  t.field("to", &AnimTransition::to)
      .field("conditions", &AnimTransition::conditions)
      .field("afterClipEnds", &AnimTransition::afterClipEnds);
}

void AnimState::describe(FieldTable<AnimState>& t) {
  t.field("name", &AnimState::name)
      .field("loop", &AnimState::loop)
      .field("length", &AnimState::length)
      .field("tracks", &AnimState::tracks)
      .field("transitions", &AnimState::transitions)
      .field("behaviours", &AnimState::behaviours);
}

// An explicit length above zero wins; otherwise the clip lasts until the latest final key. Tracks
// ending at 0.5 s and 1.25 s give 1.25 s, and a state without keys gives 0. Looking at just the
// last key of each track relies on the keys being in time order.
float AnimState::clipLength() const {
  if (length > 0.f) return length;
  float last = 0.f;
  for (const AnimTrack& track : tracks)
    if (!track.keys.empty()) last = std::max(last, track.keys.back().time);
  return last;
}

namespace {

bool hasName(const std::vector<AnimParameter>& ps, const std::string& n) {
  return std::any_of(ps.begin(), ps.end(), [&](const AnimParameter& p) { return p.name == n; });
}
bool hasName(const std::vector<AnimState>& ss, const std::string& n) {
  return std::any_of(ss.begin(), ss.end(), [&](const AnimState& s) { return s.name == n; });
}

// Gives the first fault found, or nothing for a usable track. Used both by the load check and by
// compileState(), since blend() needs at least one key and both blend() and step() need them
// sorted.
std::optional<std::string> trackProblem(const AnimTrack& track) {
  if (track.keys.empty()) return "a track of '" + track.target + "' has no keys";
  for (std::size_t i = 0; i < track.keys.size(); ++i) {
    if (track.keys[i].time < 0.f) return "a key time of '" + track.target + "' is below zero";
    // Equal times are allowed: two keys at the same moment make a jump.
    if (i > 0 && track.keys[i].time < track.keys[i - 1].time)
      return "the keys of '" + track.target + "' are not in time order";
  }
  return std::nullopt;
}

std::optional<std::string> stateProblem(const AnimState& s, const Animator& a) {
  if (s.length < 0.f) return "its length is below zero";
  for (const AnimTrack& track : s.tracks)
    if (auto p = trackProblem(track)) return p;
  for (const AnimTransition& t : s.transitions) {
    if (!hasName(a.states, t.to)) return "a transition goes to '" + t.to + "', which is not a state";
    // With neither a condition nor a wait, ready() would hold on every frame and the state would
    // be left as soon as it was entered.
    if (t.conditions.empty() && !t.afterClipEnds)
      return "the transition to '" + t.to + "' has no condition and does not wait for the clip's end";
    for (const AnimCondition& c : t.conditions)
      if (!hasName(a.parameters, c.parameter))
        return "the transition to '" + t.to + "' tests '" + c.parameter + "', which is not a parameter";
  }
  for (const StateListener& l : s.behaviours)
    if (l.index < 0) return "a behaviour index is below zero";
  return std::nullopt;
}

// Everything a content author can get wrong, so a broken animator is reported at load.
std::optional<std::string> problemOf(const Animator& a) {
  // Names must be unique because the lookups return the first match, so a second entry of the same
  // name could not be reached.
  std::unordered_set<std::string> seen;
  for (const AnimParameter& p : a.parameters) {
    if (p.name.empty()) return std::string("a parameter has no name");
    if (!seen.insert(p.name).second) return "two parameters are named '" + p.name + "'";
  }
  seen.clear();
  for (const AnimState& s : a.states) {
    if (s.name.empty()) return std::string("a state has no name");
    if (!seen.insert(s.name).second) return "two states are named '" + s.name + "'";
  }
  if (!a.defaultState.empty() && !hasName(a.states, a.defaultState))
    return "the default state '" + a.defaultState + "' is not a state";
  for (const AnimState& s : a.states)
    if (auto p = stateProblem(s, a)) return "state '" + s.name + "': " + *p;
  return std::nullopt;
}

// Linear interpolation between the two keys around t, holding the first value before them and the
// last value after them. With keys 0 at 0.2 s and 10 at 0.6 s, t = 0.3 gives (0.3 - 0.2) / 0.4 =
// 0.25, so 2.5. Where two keys share a time, that exact moment still yields the earlier one. The
// list must not be empty.
glm::vec3 blend(const std::vector<AnimKey>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const AnimKey& b = keys[i];
    if (t > b.time) continue;
    const AnimKey& a = keys[i - 1];
    const float span = b.time - a.time;
    return span > 0.f ? glm::mix(a.value, b.value, (t - a.time) / span) : b.value;
  }
  return keys.back().value;
}

// The flag of the last key at or before t; none before the first key, so a lone "on at 0.25 s"
// leaves the object as it was until then.
std::optional<bool> step(const std::vector<AnimKey>& keys, float t) {
  std::optional<bool> on;
  for (const AnimKey& k : keys) {
    if (k.time > t) break;
    // Later keys overwrite earlier ones until the break, which is correct only for sorted keys.
    on = k.value.x > 0.5f;
  }
  return on;
}

// Most state changes one change may chain through behaviours calling play() from their callbacks.
constexpr int kMaxChainedChanges = 16;

}  // namespace

void Animator::describe(FieldTable<Animator>& t) {
  t.field("parameters", &Animator::parameters)
      .field("states", &Animator::states)
      .field("defaultState", &Animator::defaultState)
      .op("setTrigger", &Animator::opSetTrigger)
      .op("resetTrigger", &Animator::opResetTrigger)
      .op("play", &Animator::opPlay)
      .check(problemOf);
}

// ---- parameters ------------------------------------------------------------

int Animator::parameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Shared lookup behind the typed accessors: a missing name or a parameter of another type is
// logged with the accessor's name and gives null. Setters then do nothing and getters return
// false.
const AnimParameter* Animator::parameterOf(std::string_view name, AnimParameterType type,
                                           const char* what) const {
  const int i = parameterIndex(name);
  if (i < 0) {
    Log::error("anim: " + object().path() + ": " + what + ": no parameter '" + std::string(name) + "'");
    return nullptr;
  }
  if (parameters[i].type != type) {
    Log::error("anim: " + object().path() + ": " + what + ": '" + std::string(name) + "' is a " +
               enumName(parameters[i].type) + " parameter");
    return nullptr;
  }
  return &parameters[i];
}

AnimParameter* Animator::parameterOf(std::string_view name, AnimParameterType type, const char* what) {
  // The cast only takes off the const that as_const put on, so the lookup and its messages exist
  // once.
  return const_cast<AnimParameter*>(std::as_const(*this).parameterOf(name, type, what));
}

void Animator::setBool(std::string_view name, bool value) {
  if (AnimParameter* p = parameterOf(name, AnimParameterType::Bool, "setBool")) p->value = value;
}

bool Animator::getBool(std::string_view name) const {
  const AnimParameter* p = parameterOf(name, AnimParameterType::Bool, "getBool");
  return p && p->value;
}

// The trigger stays set across frames until a transition that tests it fires or resetTrigger()
// clears it.
void Animator::setTrigger(std::string_view name) {
  if (AnimParameter* p = parameterOf(name, AnimParameterType::Trigger, "setTrigger")) p->value = true;
}

void Animator::resetTrigger(std::string_view name) {
  if (AnimParameter* p = parameterOf(name, AnimParameterType::Trigger, "resetTrigger")) p->value = false;
}

bool Animator::isTriggerSet(std::string_view name) const {
  const AnimParameter* p = parameterOf(name, AnimParameterType::Trigger, "isTriggerSet");
  return p && p->value;
}

bool Animator::hasParameter(std::string_view name) const { return parameterIndex(name) >= 0; }

// ---- states ------------------------------------------------------------------

int Animator::stateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The view points into the name held in states, so it lasts only as long as that entry is left
// alone. It is empty until a state has been entered.
std::string_view Animator::currentStateName() const {
  return current_ >= 0 ? std::string_view(states[current_].name) : std::string_view();
}

// Entry i of compiled_ belongs to entry i of states, and conditions hold indices into parameters.
// Reordering or removing entries of either list afterwards would make these indices point at the
// wrong thing; edits to tracks or transitions are not picked up until this runs again.
void Animator::compile() {
  compiled_.assign(states.size(), Compiled{});
  for (std::size_t i = 0; i < states.size(); ++i) compileState(states[i], compiled_[i]);
  isCompiled_ = true;
}

// Resolves one state's names against the object's current hierarchy. Faulty parts are logged and
// left out, so the rest of the state still works and the per-frame code needs no checks for bad
// indices or empty tracks.
void Animator::compileState(const AnimState& source, Compiled& out) {
  const std::string where = "anim: " + object().path() + ": state '" + source.name + "': ";
  out.length = source.clipLength();
  out.loop = source.loop;
  // Content is checked at load; animators built in code get the same faults reported here.
  for (const AnimTransition& t : source.transitions) {
    Transition compiled{stateIndex(t.to), t.afterClipEnds, {}};
    bool usable = compiled.to >= 0 && (t.afterClipEnds || !t.conditions.empty());
    for (const AnimCondition& c : t.conditions) {
      // A missing parameter gives index -1 here, which marks the whole transition unusable on the
      // next line. Dropping just the condition would let the transition fire too easily.
      compiled.conditions.push_back({parameterIndex(c.parameter), c.value});
      usable = usable && compiled.conditions.back().parameter >= 0;
    }
    if (usable)
      out.transitions.push_back(std::move(compiled));
    else
      Log::error(where + "the transition to '" + t.to +
                 "' names a missing state or parameter; it never fires");
  }
  for (const AnimTrack& track : source.tracks) {
    // An empty target means the animator's own object. The lookup happens once, so an object
    // created later under this name is not animated.
    SceneObject* target = track.target.empty() ? &object() : object().find(track.target);
    if (!target)
      Log::error(where + "no object '" + track.target + "' to animate");
    else if (!trackProblem(track))
      out.tracks.push_back({Ref<SceneObject>(target), track.property, track.keys});
    else
      Log::error(where + *trackProblem(track));
  }
  // With no component name, every live state behaviour on the object listens. With a name, exactly
  // one component is considered: the one at the given index among the live components of that
  // type.
  for (const StateListener& l : source.behaviours) {
    SceneObject* on = l.object.empty() ? &object() : object().find(l.object);
    if (!on) {
      Log::error(where + "no object '" + l.object + "' for its behaviours");
      continue;
    }
    std::size_t before = out.listeners.size();
    int seen = 0;
    for (const auto& c : on->components()) {
      if (c->destroyed() || (!l.component.empty() && c->typeName() != l.component)) continue;
      // The counter moves only for components of the named type. For index 1 the first match
      // compares 0 with 1 and is skipped, and the second compares 1 with 1 and is taken.
      if (!l.component.empty() && seen++ != l.index) continue;
      // Only components that pass this cast are stored, which is why notify() can use its own cast
      // without a null check.
      if (dynamic_cast<StateBehaviour*>(c.get())) out.listeners.push_back(Ref<Behaviour>(c));
      if (!l.component.empty()) break;
    }
    // Comparing sizes catches an index past the last match as well as a component that is not a
    // state behaviour.
    if (out.listeners.size() == before)
      Log::error(where + "lists '" + (l.component.empty() ? "any" : l.component) + "' on '" + on->path() +
                 "', which carries no such state behaviour");
  }
}

void Animator::onStart() {
  if (!isCompiled_) compile();
  // A play() before the first frame has already chosen the state.
  if (current_ >= 0 || states.empty()) return;
  int first = defaultState.empty() ? 0 : stateIndex(defaultState);
  if (first < 0) {
    Log::error("anim: " + object().path() + ": no default state '" + defaultState + "'; starting in '" +
               states.front().name + "'");
    first = 0;
  }
  enter(first);
}

// Naming the current state restarts it, with its exit and enter callbacks. Called from such a
// callback, the change is put off until the callbacks of that notification are done.
void Animator::play(std::string_view stateName) {
  const int next = stateIndex(stateName);
  if (next < 0) {
    Log::error("anim: " + object().path() + ": play: no state '" + std::string(stateName) + "'");
    return;
  }
  // This can run before onStart(), which then keeps both the compiled data and the chosen state.
  if (!isCompiled_) compile();
  enter(next);
}

void Animator::onFrame() {
  if (current_ < 0) return;
  const float before = time_;
  time_ += runtime().clock().frameDeltaTime();
  // The pose comes before the transitions, so a once clip reaches its final pose on the frame that
  // leaves it.
  sample(current_, time_);
  // The order of transitions in content is their priority: the first ready one is taken, and the
  // others wait at least until the next frame.
  for (const Transition& t : compiled_[current_].transitions) {
    if (!ready(t, before, time_)) continue;
    // Only the triggers this transition tested are used up. They are cleared before enter(), so a
    // trigger set again by a listener during the change is kept.
    for (const Condition& c : t.conditions)
      if (parameters[c.parameter].type == AnimParameterType::Trigger) parameters[c.parameter].value = false;
    enter(t.to);
    return;
  }
}

// All conditions must hold at the same time, and a transition without any depends on the clip's
// end alone. For a trigger only its being set counts; the value written in the condition is
// ignored.
bool Animator::ready(const Transition& t, float before, float now) const {
  for (const Condition& c : t.conditions) {
    const AnimParameter& p = parameters[c.parameter];
    const bool holds = p.type == AnimParameterType::Trigger ? p.value : p.value == c.value;
    if (!holds) return false;
  }
  if (!t.afterClipEnds) return true;
  const Compiled& s = compiled_[current_];
  // A looping clip lets go only at the end of a cycle, so it is never cut off half-way.
  if (!s.loop || s.length <= 0.f) return now >= s.length;
  // Compares the number of whole cycles before and after this frame. With a length of 2 s, going
  // from 1.9 to 2.1 gives 0 < 1 and fires; going on to 2.2 gives 1 < 1 and does not. The
  // conditions must therefore hold on the very frame that crosses the end.
  return std::floor(before / s.length) < std::floor(now / s.length);
}

// Changes the state and then works off the changes its listeners ask for, in a loop rather than by
// recursion, so each exit and enter round finishes before the next begins.
void Animator::enter(int next) {
  if (notifying_) {
    // Only one request is kept, so the last play() made during a round of callbacks wins.
    pending_ = next;
    return;
  }
  for (int hop = 0; next >= 0; ++hop) {
    // Sixteen changes go through and the seventeenth is refused, which stops two states whose
    // listeners keep sending the animator to each other.
    if (hop == kMaxChainedChanges) {
      Log::error("anim: " + object().path() + ": state behaviours keep changing the state; stopped in '" +
                 states[current_].name + "'");
      break;
    }
    // The very first state has no predecessor to notify. A play() made by an exit listener does
    // not cancel the change under way: the new state is still entered, and then left for the
    // requested one.
    if (current_ >= 0) notify(current_, false);
    current_ = next;
    time_ = 0.f;
    endSampled_ = false;
    notify(current_, true);
    next = std::exchange(pending_, -1);
  }
  pending_ = -1;
  // Only the state the chain ends in is posed; those passed through on the way never touch the
  // objects.
  sample(current_, 0.f);
}

void Animator::notify(int state, bool entering) {
  // While this is set, enter() only records the request, so current_ does not change under the
  // listeners still to be called.
  notifying_ = true;
  for (const Ref<Behaviour>& listener : compiled_[state].listeners) {
    Behaviour* b = listener.get();
    // Listeners that are gone, inactive or disabled are passed over at the moment of the call, so
    // one may hear an enter without the matching exit.
    if (!b || !b->isActiveAndEnabled()) continue;
    auto* hears = dynamic_cast<StateBehaviour*>(b);
    if (entering)
      hears->onStateEnter(*this);
    else
      hears->onStateExit(*this);
  }
  notifying_ = false;
}

void Animator::sample(int state, float time) {
  const Compiled& s = compiled_[state];
  if (s.tracks.empty()) return;
  float t = time;
  if (s.loop && s.length > 0.f) {
    // Wraps the time into the cycle: 3.2 s in a clip of 1.5 s is posed at 0.2 s. Exactly at the
    // end it wraps to 0, the start of the next cycle.
    t = std::fmod(time, s.length);
  } else if (time >= s.length) {
    // A finished once clip holds its last pose without touching the transforms again.
    if (endSampled_) return;
    endSampled_ = true;
    // Clamping to the length gives the exact end pose however far the frame overshot. A length
    // shorter than the keys stops between them: length 1 with keys at 0 and 2 holds the halfway
    // value.
    t = s.length;
  }
  for (const Track& track : s.tracks) {
    SceneObject* o = track.target.get();
    if (!o) continue;
    switch (track.property) {
      case AnimProperty::localPosition:
        o->transform().setLocalPosition(blend(track.keys, t));
        break;
      case AnimProperty::localEulerAngles:
        o->transform().setLocalEulerAngles(blend(track.keys, t));
        break;
      case AnimProperty::localScale:
        o->transform().setLocalScale(blend(track.keys, t));
        break;
      case AnimProperty::active: {
        const std::optional<bool> on = step(track.keys, t);
        // Nothing is done before the first key or when the object already has the wanted flag, so
        // setActive() is called only for a real change.
        if (on && o->activeSelf() != *on) o->setActive(*on);
        break;
      }
    }
  }
}

void registerAnimTypes(Registry& r) {
  // A repeated call finds the type already there and leaves the registry unchanged.
  if (r.find("Animator")) return;
  r.addBehaviour<Animator>("Animator");
}

}  // namespace engine
