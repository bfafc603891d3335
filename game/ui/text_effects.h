#pragma once
// Two text label effects: AnimateText floats a short string upwards while it
// fades out and then hides itself (the wallet's "-500"); Typer types a label's
// text out one character at a time.

#include <glm/glm.hpp>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/time/routine.h"
#include "engine/ui/widgets.h"

namespace Vantrel {

class AnimateText : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> txt;  // the label on this object, found at the first showing
  float moveSpeed = 100.f;        // world units per second of frame time, default 100
  float alphaValue = 1.f;         // the running opacity, default 1
  float oldAlphaValue = 0.f;      // opacity restored on hiding, recorded at the first showing
  glm::vec3 oldPosition{0.f};     // world position restored on hiding, recorded at the first showing

  /// Shows the string on the label and starts it floating and fading.
  void showAnimatedText(std::string animatedString);
  /// The float-and-fade: one step every 0.02 s of game time until the label is transparent.
  engine::Routine animatedTextRoutine();

  void onDisable() override;
  static void describe(engine::FieldTable<AnimateText>& t);
};

class Typer : public engine::Behaviour {
 public:
  float characterTimeGap = 0.04f;  // seconds of game time after each character, default 0.04
  std::string words;               // the text last given to type

  /// Types `words` into the label (beside any typing already going on).
  void showObjective(std::string words);
  /// Types `words` one character at a time.
  engine::Routine WriteText(std::string words);

  void onStart() override;
  static void describe(engine::FieldTable<Typer>& t);
};

}  // namespace Vantrel
