#pragma once
// Moves a slider from empty to full over the loading screen's wait, so the bar shows how much
// of it is left instead of standing still.

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/ui/canvas.h"

class LoadingBar : public engine::Behaviour {
 public:
  engine::Ref<engine::Slider> slider;
  // The wait the bar spans, game seconds. Default 2.5: the loading screen's 1 s and 1.5 s.
  float seconds = 2.5f;

  void onEnable() override;
  void onFrame() override;
  static void describe(engine::FieldTable<LoadingBar>& t);

 private:
  float elapsed_ = 0.f;
};
