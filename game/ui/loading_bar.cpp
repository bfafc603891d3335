/*
 * Advances a slider by elapsed game time, starting over on each enable and staying at its maximum
 * once full.
 */
#include "game/ui/loading_bar.h"

#include <algorithm>

#include "engine/core/runtime.h"

void LoadingBar::onEnable() {
  elapsed_ = 0.f;
  if (engine::Slider* s = slider.get()) s->setValue(s->minValue);
}

void LoadingBar::onFrame() {
  engine::Slider* s = slider.get();
  if (!s) return;
  elapsed_ += runtime().clock().deltaTime();
  // One second of 2.5 gives 0.4; a span of zero fills at once.
  const float done = seconds > 0.f ? std::min(elapsed_ / seconds, 1.f) : 1.f;
  s->setValue(s->minValue + (s->maxValue - s->minValue) * done);
}

void LoadingBar::describe(engine::FieldTable<LoadingBar>& t) {
  t.field("slider", &LoadingBar::slider).field("seconds", &LoadingBar::seconds);
}
