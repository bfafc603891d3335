#pragma once
// The stand-in for the result screen until the real one is built: it shows
// the last outcome and moves on through the loading scene when its button is
// pressed (or, for demos, by itself after a while).

#include <string>

#include "engine/content/registry.h"
#include "engine/ui/widgets.h"

class PlaceholderScreen : public engine::Behaviour {
 public:
  /// "menu": moves on to gameplay. "result": shows the last outcome and plays the next level
  /// (after a win) or the same one again (after a loss).
  std::string role = "menu";
  engine::Ref<engine::Text> title;
  int levelCount = 3;              // levels of the gameplay scene; the demo starts over after the last
  float autoContinueAfter = -1.f;  // real seconds before moving on by itself; below 0: wait for the button

  void onStart() override;
  /// Moves on (bound to the screen's button).
  void Continue();
  static void describe(engine::FieldTable<PlaceholderScreen>& t);

 private:
  engine::Routine continueLater(float seconds);
  bool done_ = false;
};
