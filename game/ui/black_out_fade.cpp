#include "game/ui/black_out_fade.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace {
// Seconds of game time of each half of the fade.
constexpr float kFadeSeconds = 2.f;
// Seconds from the start of fadeIn to fadeOut: the fade to black and 0.1 s held.
constexpr float kFadeOutAfter = 2.1f;
}  // namespace

void BlackOutFadeInOut::onCreate() { Instance = this; }

void BlackOutFadeInOut::onStart() {
  if (!blackScreenImage) {
    engine::Log::error("ui: BlackOutFadeInOut on " + object().path() + " has no blackScreenImage");
    return;
  }
  blackScreenImage->object().setActive(true);
  crossFadeAlpha(0.f, kFadeSeconds);
  // The screen is clear at once; the fade only settles the opacity for the next fadeIn.
  blackScreenImage->enabledDrawing = false;
}

void BlackOutFadeInOut::fadeIn() {
  if (!blackScreenImage) {
    engine::Log::error("ui: BlackOutFadeInOut on " + object().path() + " has no blackScreenImage to fade");
    return;
  }
  blackScreenImage->enabledDrawing = true;
  crossFadeAlpha(1.f, kFadeSeconds);
  callLater("fadeOut", kFadeOutAfter);
}

void BlackOutFadeInOut::fadeOut() {
  callLater("blackScreenImageToggle", kFadeSeconds);
  crossFadeAlpha(0.f, kFadeSeconds);
}

void BlackOutFadeInOut::blackScreenImageToggle() {
  if (blackScreenImage) blackScreenImage->enabledDrawing = !blackScreenImage->enabledDrawing;
}

void BlackOutFadeInOut::crossFadeAlpha(float alpha, float seconds) {
  if (!blackScreenImage) return;
  fade_ = CrossFade{blackScreenImage->color.a, alpha, seconds, 0.f, true};
}

void BlackOutFadeInOut::onFrame() {
  if (!fade_.running) return;
  engine::Image* image = blackScreenImage.get();
  if (!image) {
    fade_.running = false;
    return;
  }
  fade_.elapsed += runtime().clock().frameDeltaTime();
  const float t = fade_.seconds > 0.f ? std::min(fade_.elapsed / fade_.seconds, 1.f) : 1.f;
  image->color.a = fade_.from + (fade_.to - fade_.from) * t;
  fade_.running = t < 1.f;
}

void BlackOutFadeInOut::describe(engine::FieldTable<BlackOutFadeInOut>& t) {
  t.field("blackScreenImage", &BlackOutFadeInOut::blackScreenImage)
      .op("fadeIn", &BlackOutFadeInOut::fadeIn)
      .op("fadeOut", &BlackOutFadeInOut::fadeOut)
      .op("blackScreenImageToggle", &BlackOutFadeInOut::blackScreenImageToggle);
}
