#pragma once
// Adapters that let UI buttons drive the parameters of the animator on their
// object by index into a list of parameter names set on the scene object.

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

/// The name of one boolean animator parameter.
struct AnimatorOptions {
  std::string nameOfParameter;
  static void describe(engine::FieldTable<AnimatorOptions>& t) {
    t.field("nameOfParameter", &AnimatorOptions::nameOfParameter);
  }
};

class MyAnimatorController : public engine::Behaviour {
 public:
  std::vector<AnimatorOptions> parametersList;
  engine::Ref<engine::Animator> animator;  // the object's animator, found on the first frame

  /// Flips the boolean parameter named by parametersList[index].
  void transitAnimations(int index);

  void onStart() override;
  static void describe(engine::FieldTable<MyAnimatorController>& t);
};

namespace Vantrel::Utilities {

class MyAnimatorController : public engine::Behaviour {
 public:
  std::vector<std::string> booleanParameters;
  std::vector<std::string> triggerParameters;
  engine::Ref<engine::Animator> animator;  // the object's animator, found on the first frame

  /// Flips booleanParameters[index].
  void toggleBoolean(int index);
  /// Sets booleanParameters[index] to true.
  void turnOnBoolean(int index);
  /// Sets booleanParameters[index] to false.
  void turnOffBoolean(int index);
  /// Sets the trigger triggerParameters[index].
  void setTrigger(int index);
  /// Clears the trigger triggerParameters[index].
  void ResetTrigger(int index);

  void onStart() override;
  static void describe(engine::FieldTable<MyAnimatorController>& t);

 private:
  engine::Animator* ready();
  const std::string* booleanAt(int index);
  const std::string* triggerAt(int index);
};

}  // namespace Vantrel::Utilities
