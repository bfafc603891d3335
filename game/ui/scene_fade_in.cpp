/*
 * Clears an image from opaque by real time, using the image's own drawing flag as the running
 * state: onStart sets it, onFrame drops it at the end.
 */
#include "game/ui/scene_fade_in.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/log/log.h"

void SceneFadeIn::onStart() {
  engine::Image* black = image.get();
  if (!black) {
    engine::Log::error("ui: SceneFadeIn on " + object().path() + " has no image to fade");
    return;
  }
  elapsed_ = 0.f;
  black->enabledDrawing = true;
  black->color.a = 1.f;
}

void SceneFadeIn::onFrame() {
  engine::Image* black = image.get();
  if (!black || !black->enabledDrawing) return;
  elapsed_ += runtime().clock().realDeltaTime();
  // After 0.1 s of 0.5 the opacity is 0.8; a span of zero clears on the first frame.
  const float left = seconds > 0.f ? 1.f - std::min(elapsed_ / seconds, 1.f) : 0.f;
  black->color.a = left;
  if (left <= 0.f) black->enabledDrawing = false;
}

void SceneFadeIn::describe(engine::FieldTable<SceneFadeIn>& t) {
  t.field("image", &SceneFadeIn::image).field("seconds", &SceneFadeIn::seconds);
}
