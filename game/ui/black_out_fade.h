#pragma once
// A full-screen black image that fades the screen to black and back.

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/ui/widgets.h"

class BlackOutFadeInOut : public engine::Behaviour {
 public:
  /// The last fader created.
  static inline engine::Ref<BlackOutFadeInOut> Instance;

  engine::Ref<engine::Image> blackScreenImage;  // the full-screen image, set on the scene object

  /// Fades to black over 2 s, holds 0.1 s and fades back (through a timed call of fadeOut).
  void fadeIn();
  /// Fades back to clear over 2 s and switches the image's drawing off at the end.
  void fadeOut();
  /// Switches the black image's drawing on if it is off, off if it is on.
  void blackScreenImageToggle();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  static void describe(engine::FieldTable<BlackOutFadeInOut>& t);

 private:
  /// Starts a cross-fade of the image's opacity to `alpha` over `seconds` of game time, replacing one under
  /// way.
  void crossFadeAlpha(float alpha, float seconds);

  struct CrossFade {
    float from = 0.f;
    float to = 0.f;
    float seconds = 0.f;
    float elapsed = 0.f;
    bool running = false;
  };
  CrossFade fade_;
};
