#include "game/gameplay/animator_state_handler.h"

void AnimatorStateHandler::onStateEnter(engine::Animator& animator) {
  if (currentLoopCount < pairCount()) animatorEvents[currentLoopCount].onStateEnterEvents.fire();
  // Entries after the last pair keep asking to move on, in case the animator came back.
  if (currentLoopCount >= pairCount() - 1) animator.setBool(moveParameter, true);
}

void AnimatorStateHandler::onStateExit(engine::Animator& animator) {
  (void)animator;
  if (currentLoopCount >= pairCount()) return;
  animatorEvents[currentLoopCount].onStateExitEvents.fire();
  ++currentLoopCount;
}

void AnimatorStateHandler::describe(engine::FieldTable<AnimatorStateHandler>& t) {
  t.field("moveParameter", &AnimatorStateHandler::moveParameter)
      .field("currentLoopCount", &AnimatorStateHandler::currentLoopCount)
      .field("animatorEvents", &AnimatorStateHandler::animatorEvents);
}
