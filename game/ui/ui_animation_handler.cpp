#include "game/ui/ui_animation_handler.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "game/settings/game_settings.h"
#include "game/settings/player_options.h"

namespace Vantrel::Utilities {
namespace {

// Below this time scale the game counts as paused and the glide runs on real time.
constexpr float kPausedBelow = 0.5f;
// The glide's step and real-time wait while paused, in seconds.
constexpr float kPausedStep = 0.02f;

// Start offsets of the styles 1 to 8, in units of the distance (y points up).
constexpr std::array<glm::vec2, 9> kOffsets = {
    glm::vec2(0, 0),  glm::vec2(-1, 0), glm::vec2(1, 0),   glm::vec2(0, 1),  glm::vec2(0, -1),
    glm::vec2(-1, 1), glm::vec2(1, 1),  glm::vec2(-1, -1), glm::vec2(1, -1),
};

bool paused(engine::Runtime& rt) { return rt.clock().timeScale() < kPausedBelow; }

}  // namespace

float EffectControl::getElapsedTime(engine::Runtime& rt) {
  if (paused(rt)) return kPausedStep;
  return rt.clock().frameDeltaTime();
}

engine::Routine EffectControl::MoveAnchor(engine::Runtime& rt, engine::RectTransform& rect, glm::vec3 to,
                                          float duration) {
  float elapsed = 0.f;
  const glm::vec2 from = rect.anchoredPosition;
  const glm::vec2 target(to.x, to.y);
  // The pass in which elapsed reaches the duration lands exactly on the target.
  while (!(elapsed > duration)) {
    elapsed += getElapsedTime(rt);
    const float t = duration > 0.f ? std::clamp(elapsed / duration, 0.f, 1.f) : 1.f;
    rect.anchoredPosition = from + (target - from) * t;
    // One suspension point with the wait chosen before it: clang 14's coroutine splitting (the web
    // build's compiler) crashes on a co_await in each branch of this loop.
    co_await (paused(rt) ? engine::waitReal(kPausedStep) : engine::nextFrame());
  }
}

void UiAnimationHandler::onCreate() {
  rectTransform = object().rectTransform();
  if (!rectTransform) {
    engine::Log::error("ui: UiAnimationHandler on " + object().path() +
                       " needs a UI element; it stays still");
    return;
  }
  requiredPosition = glm::vec3(rectTransform->anchoredPosition, 0.f);
  animationDuration = GameSettings::getUIAnimationDuration(context());
  animationDistance = GameSettings::getUiAnimationDistance(context());
}

void UiAnimationHandler::onEnable() {
  if (!rectTransform || !GameSettings::getIsShowUiAnimation(context())) return;
  const bool calm = PlayerOptions::of(context()).options().general.reduceMotion;
  setStartPositionAt(calm ? kCalmDistance : 1.f);
  startRoutine(EffectControl::MoveAnchor(runtime(), *rectTransform, requiredPosition,
                                         animationDuration * (calm ? kCalmDuration : 1.f)));
}

void UiAnimationHandler::setStartPosition() { setStartPositionAt(1.f); }

void UiAnimationHandler::setStartPositionAt(float share) {
  if (!rectTransform) return;
  int style = static_cast<int>(animationStyle);
  // The draw's upper bound is the number of styles, exclusive, so Random itself never comes up.
  if (animationStyle == AnimationStyle::Random)
    style = 1 + context().random().range(static_cast<int>(kOffsets.size()) - 1);
  if (style < 1 || style >= static_cast<int>(kOffsets.size())) return;
  rectTransform->anchoredPosition += kOffsets[style] * static_cast<float>(animationDistance) * share;
}

void UiAnimationHandler::describe(engine::FieldTable<UiAnimationHandler>& t) {
  t.field("animationStyle", &UiAnimationHandler::animationStyle)
      .op("setStartPosition", &UiAnimationHandler::setStartPosition);
}

}  // namespace Vantrel::Utilities
