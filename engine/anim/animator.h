#pragma once
// The animator: a small state machine on a scene object. Each state plays a
// simple clip (keys over time for the local position, Euler angles, scale or
// active flag of the object or of objects below it), once or looping; the
// animator moves between states when its named boolean and trigger
// parameters meet a transition's conditions, optionally only once the clip
// has ended. Behaviours listed on a state hear when it is entered and left.
// It advances on game time, in onFrame.
//
// Content ("Animator" component):
//   "parameters": [ { "name": "open", "type": "Trigger" }, { "name": "move", "type": "Bool", "value": false }
//   ], "defaultState": "Closed",                       (empty: the first state) "states": [ {
//     "name": "Opening", "loop": false, "length": 0.5,  (length 0: the last key's time)
//     "tracks": [ { "target": "Door", "property": "localEulerAngles",
//                   "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.5, "value": [0, 90, 0] } ] },
//                 { "target": "Door/Light", "property": "active", "keys": [ { "time": 0.2, "value": true } ]
//                 } ],
//     "transitions": [ { "to": "Open", "afterClipEnds": true },
//                      { "to": "Closed", "conditions": [ { "parameter": "move", "value": false } ] } ],
//     "behaviours": [ "AnimatorStateHandler", { "object": "Door", "component": "DoorSounds", "index": 0 } ] }
//     ]
//
// The states and transitions are read at the animator's first frame (or first play()); the animator
// keeps its state and parameters while its object is inactive and goes on from there.
// Track targets and behaviour objects are paths below the animator's object ("" is the object itself).
// A condition on a trigger holds while the trigger is set; the transition that fires clears the
// triggers it used. Vector keys blend linearly (holding the first and last values outside them);
// active keys switch the flag at their times and leave it alone before the first key.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

namespace engine {

class Animator;

/// Implemented by a behaviour that wants to hear when an animator state it is listed on is entered and left.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  /// The animator has just entered a state that lists this behaviour.
  virtual void onStateEnter(Animator& animator) { (void)animator; }
  /// The animator is about to leave a state that lists this behaviour.
  virtual void onStateExit(Animator& animator) { (void)animator; }
};

/// Kinds of animator parameter.
enum class AnimParameterType { Bool, Trigger };
/// What an animation track drives.
enum class AnimProperty { localPosition, localEulerAngles, localScale, active };

template <>
struct EnumNames<AnimParameterType> {
  static constexpr std::array<const char*, 2> names = {"Bool", "Trigger"};
};
template <>
struct EnumNames<AnimProperty> {
  static constexpr std::array<const char*, 4> names = {"localPosition", "localEulerAngles", "localScale",
                                                       "active"};
};

/// A named parameter; `value` is the default in content and the current value while running.
struct AnimParameter {
  std::string name;
  AnimParameterType type = AnimParameterType::Bool;
  bool value = false;
  static void describe(FieldTable<AnimParameter>& t);
};

/// One key: a vector, or for the active flag a boolean (stored as x = 1 or 0).
struct AnimKey {
  float time = 0.f;  // seconds from the start of the clip
  glm::vec3 value{0.f};
};

/// Keys for one property of one object.
struct AnimTrack {
  std::string target;  // path below the animator's object; empty: the object itself
  AnimProperty property = AnimProperty::localPosition;
  std::vector<AnimKey> keys;
  static void describe(FieldTable<AnimTrack>& t);
};

/// Holds when the parameter equals `value` (a boolean) or is set (a trigger; `value` is ignored).
struct AnimCondition {
  std::string parameter;
  bool value = true;
  static void describe(FieldTable<AnimCondition>& t);
};

/// A way out of a state: every condition must hold, and the clip must have ended if asked.
struct AnimTransition {
  std::string to;
  std::vector<AnimCondition> conditions;
  bool afterClipEnds = false;  // once clips: at or past the end; looping clips: at the end of a cycle
  static void describe(FieldTable<AnimTransition>& t);
};

/// Behaviours a state notifies: on the object at `object`, of type `component` (empty: every state
/// behaviour).
struct StateListener {
  std::string object;     // path below the animator's object; empty: the object itself
  std::string component;  // registered type name
  int index = 0;          // which one, when the object carries several of that type
};

/// One state: its clip and its ways out.
struct AnimState {
  std::string name;
  bool loop = false;
  float length = 0.f;  // seconds; 0: the time of the last key
  std::vector<AnimTrack> tracks;
  std::vector<AnimTransition> transitions;
  std::vector<StateListener> behaviours;
  /// The clip's length in seconds.
  float clipLength() const;
  static void describe(FieldTable<AnimState>& t);
};

class Animator : public Behaviour {
 public:
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  std::string defaultState;

  /// Sets a boolean parameter (an error line for an unknown name or a trigger).
  void setBool(std::string_view name, bool value);
  /// A boolean parameter's value; false (with an error line) for an unknown name.
  bool getBool(std::string_view name) const;
  /// Sets a trigger; it stays set until a transition uses it or resetTrigger clears it.
  void setTrigger(std::string_view name);
  /// Clears a trigger.
  void resetTrigger(std::string_view name);
  /// True while the trigger is set.
  bool isTriggerSet(std::string_view name) const;
  /// True if a parameter of that name exists.
  bool hasParameter(std::string_view name) const;

  /// Jumps to a state now: the old state's behaviours hear the exit, the new one's the entry.
  void play(std::string_view stateName);
  /// The current state's name; empty before the animator's first frame.
  std::string_view currentStateName() const;
  /// True if the current state has that name.
  bool isInState(std::string_view stateName) const { return currentStateName() == stateName; }
  /// Seconds spent in the current state (game time).
  float stateTime() const { return time_; }

  void onStart() override;
  void onFrame() override;
  static void describe(FieldTable<Animator>& t);

 private:
  struct Condition {
    int parameter = -1;
    bool value = true;
  };
  struct Transition {
    int to = -1;
    bool afterClipEnds = false;
    std::vector<Condition> conditions;
  };
  struct Track {
    Ref<SceneObject> target;
    AnimProperty property = AnimProperty::localPosition;
    std::vector<AnimKey> keys;
  };
  struct Compiled {
    float length = 0.f;
    bool loop = false;
    std::vector<Transition> transitions;
    std::vector<Track> tracks;
    std::vector<Ref<Behaviour>> listeners;
  };

  int parameterIndex(std::string_view name) const;
  AnimParameter* parameterOf(std::string_view name, AnimParameterType type, const char* what);
  const AnimParameter* parameterOf(std::string_view name, AnimParameterType type, const char* what) const;
  int stateIndex(std::string_view name) const;
  void compile();
  void compileState(const AnimState& source, Compiled& out);
  bool ready(const Transition& t, float before, float now) const;
  void enter(int state);
  void notify(int state, bool entering);
  void sample(int state, float time);
  void opSetTrigger(const std::string& name) { setTrigger(name); }
  void opResetTrigger(const std::string& name) { resetTrigger(name); }
  void opPlay(const std::string& name) { play(name); }

  std::vector<Compiled> compiled_;
  bool isCompiled_ = false;
  int current_ = -1;
  int pending_ = -1;  // a play() asked for while the behaviours hear a change
  bool notifying_ = false;
  bool endSampled_ = false;  // a once clip has been shown at its end; nothing moves until the state changes
  float time_ = 0.f;
};

/// Registers the "Animator" component with the registry; safe to call twice.
void registerAnimTypes(Registry& r);

}  // namespace engine
