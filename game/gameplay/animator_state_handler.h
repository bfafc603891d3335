#pragma once
// Listed on one state of an animator: each pass through the state fires the
// next pair of bound events, one when the state is entered and one when it is
// left. From the last pair on, every entry sets a boolean animator parameter
// so that the animator can move on.

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

/// The bound events of one pass through the state.
struct AnimatorEvents {
  engine::BoundEvent onStateEnterEvents;
  engine::BoundEvent onStateExitEvents;
  static void describe(engine::FieldTable<AnimatorEvents>& t) {
    t.field("onStateEnterEvents", &AnimatorEvents::onStateEnterEvents)
        .field("onStateExitEvents", &AnimatorEvents::onStateExitEvents);
  }
};

class AnimatorStateHandler : public engine::Behaviour, public engine::StateBehaviour {
 public:
  std::string moveParameter = "move";          // boolean parameter set to true from the last pair on
  int currentLoopCount = 0;                    // passes through the state completed so far
  std::vector<AnimatorEvents> animatorEvents;  // one pair per pass, in order

  /// Fires the current pair's entry events; from the last pair on, sets `moveParameter`.
  void onStateEnter(engine::Animator& animator) override;
  /// Fires the current pair's exit events and counts the pass; nothing beyond the last pair.
  void onStateExit(engine::Animator& animator) override;
  static void describe(engine::FieldTable<AnimatorStateHandler>& t);

 private:
  int pairCount() const { return static_cast<int>(animatorEvents.size()); }
};
