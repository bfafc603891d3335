/*
 * Turns an index passed by a bound call into a change of one parameter on the animator beside the
 * adapter. Both controllers look the animator up in onStart and again on demand while the
 * reference is empty, then check the index with entryAt, and change nothing if either step fails.
 * The global class only flips booleans; the one in Vantrel::Utilities also sets them outright and
 * works triggers, with booleanAt and triggerAt as the gate to its two lists.
 */
#include "game/ui/animator_adapters.h"

#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace {

// The animator of the adapter's object, or an error line naming the object.
engine::Ref<engine::Animator> findAnimator(engine::Behaviour& adapter, const char* type) {
  engine::Animator* a = adapter.object().getComponent<engine::Animator>();
  if (!a)
    engine::Log::error(std::string("ui: ") + type + " on " + adapter.object().path() + " has no animator");
  return a;
}

// The list entry at `index`, or an error line: a button bound to a wrong index is a scene mistake.
template <class T>
const T* entryAt(const std::vector<T>& list, int index, const engine::Behaviour& adapter, const char* what) {
  // The sign is tested first, because a negative index cast to size_t would become huge. The
  // pointer refers into the list itself, so it holds only while the list is not changed.
  if (index >= 0 && index < static_cast<int>(list.size())) return &list[static_cast<std::size_t>(index)];
  engine::Log::error("ui: " + adapter.object().path() + ": " + what + " index " + std::to_string(index) +
                     " is outside its list of " + std::to_string(list.size()));
  return nullptr;
}

}  // namespace

void MyAnimatorController::onStart() { animator = findAnimator(*this, "MyAnimatorController"); }

void MyAnimatorController::transitAnimations(int index) {
  // A press before the first frame finds the animator itself.
  if (!animator) animator = findAnimator(*this, "MyAnimatorController");
  const AnimatorOptions* entry = entryAt(parametersList, index, *this, "parametersList");
  // Both lookups have run by now, so a missing animator and a wrong index each get their own error
  // line.
  if (!entry || !animator) return;
  // The new value comes from the animator's present one, not from a remembered state, so changes
  // made elsewhere are respected.
  animator->setBool(entry->nameOfParameter, !animator->getBool(entry->nameOfParameter));
}

void MyAnimatorController::describe(engine::FieldTable<MyAnimatorController>& t) {
  t.field("parametersList", &MyAnimatorController::parametersList)
      .op("transitAnimations", &MyAnimatorController::transitAnimations);
}

namespace Vantrel::Utilities {

void MyAnimatorController::onStart() {
  animator = findAnimator(*this, "Vantrel.Utilities.MyAnimatorController");
}

engine::Animator* MyAnimatorController::ready() {
  // A press before the first frame finds the animator itself.
  if (!animator) animator = findAnimator(*this, "Vantrel.Utilities.MyAnimatorController");
  return animator.get();
}

const std::string* MyAnimatorController::booleanAt(int index) {
  // The animator is checked first, so without one the index is not looked at. A non-null result
  // therefore also means that animator is set, which is why the callers use it without a test of
  // their own.
  return ready() ? entryAt(booleanParameters, index, *this, "booleanParameters") : nullptr;
}

const std::string* MyAnimatorController::triggerAt(int index) {
  return ready() ? entryAt(triggerParameters, index, *this, "triggerParameters") : nullptr;
}

void MyAnimatorController::toggleBoolean(int index) {
  if (const std::string* name = booleanAt(index)) animator->setBool(*name, !animator->getBool(*name));
}

void MyAnimatorController::turnOnBoolean(int index) {
  if (const std::string* name = booleanAt(index)) animator->setBool(*name, true);
}

void MyAnimatorController::turnOffBoolean(int index) {
  if (const std::string* name = booleanAt(index)) animator->setBool(*name, false);
}

void MyAnimatorController::setTrigger(int index) {
  if (const std::string* name = triggerAt(index)) animator->setTrigger(*name);
}

void MyAnimatorController::ResetTrigger(int index) {
  if (const std::string* name = triggerAt(index)) animator->resetTrigger(*name);
}

void MyAnimatorController::describe(engine::FieldTable<MyAnimatorController>& t) {
  t.field("booleanParameters", &MyAnimatorController::booleanParameters)
      .field("triggerParameters", &MyAnimatorController::triggerParameters)
      .op("toggleBoolean", &MyAnimatorController::toggleBoolean)
      .op("turnOnBoolean", &MyAnimatorController::turnOnBoolean)
      .op("turnOffBoolean", &MyAnimatorController::turnOffBoolean)
      .op("setTrigger", &MyAnimatorController::setTrigger)
      .op("ResetTrigger", &MyAnimatorController::ResetTrigger);
}

}  // namespace Vantrel::Utilities
