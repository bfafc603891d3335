/*
 * Spins an object, plays a button's press and fits canvases to wide screens, as independent
 * components. The spinner advances on each frame. A click starts the routine press, which grows
 * the object, fires onClick and shrinks it back, while running keeps a second press from starting.
 * The canvas adjuster works once at start, so a canvas created later keeps its own match until
 * setMultiResolutionScreens is called again.
 */
#include "game/ui/screen_components.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"

namespace Vantrel::Utilities {

void RotationHandler::onFrame() {
  // With the default axis and speed, a 0.02 s frame turns the object by 0.16 degrees.
  transform().rotate(rotationAxis * speed * runtime().clock().frameDeltaTime());
}

void RotationHandler::describe(engine::FieldTable<RotationHandler>& t) {
  t.field("rotationAxis", &RotationHandler::rotationAxis).field("speed", &RotationHandler::speed);
}

// Resets what an unfinished press would leave behind: a running flag still set would swallow later
// clicks, and the scale would stay enlarged.
void OnClickCanvasButton::onEnable() {
  running = false;
  transform().setLocalScale(glm::vec3(1.f));
}

void OnClickCanvasButton::onPointerClick() {
  engine::Log::info("on pointer click");
  // Clicks during a press are dropped, not queued.
  if (!running) startRoutine(press());
}

engine::Routine OnClickCanvasButton::press() {
  const engine::Clock& clock = runtime().clock();
  engine::Log::info("Button Click");
  running = true;
  // Each blend is taken before the timer moves on, so a phase stops just short of its end value.
  float timer = 0.f;
  // With 0.05 s and frames of 0.02 s the blends are 0, 0.4 and 0.8, so the default scale reaches
  // 1.16. A time of zero skips the loop and with it the division.
  while (timer < timeZoomOut) {
    transform().setLocalScale(glm::mix(glm::vec3(1.f), scaleZoom, std::clamp(timer / timeZoomOut, 0.f, 1.f)));
    timer += clock.realDeltaTime();
    co_await engine::nextFrame();
  }
  onClick.fire();
  timer = 0.f;
  while (timer < timeZoomIn) {
    transform().setLocalScale(glm::mix(scaleZoom, glm::vec3(1.f), std::clamp(timer / timeZoomIn, 0.f, 1.f)));
    timer += clock.realDeltaTime();
    co_await engine::nextFrame();
  }
  running = false;
}

void OnClickCanvasButton::describe(engine::FieldTable<OnClickCanvasButton>& t) {
  t.field("onClick", &OnClickCanvasButton::onClick)
      .field("scaleZoom", &OnClickCanvasButton::scaleZoom)
      .field("timeZoomOut", &OnClickCanvasButton::timeZoomOut)
      .field("timeZoomIn", &OnClickCanvasButton::timeZoomIn);
}

}  // namespace Vantrel::Utilities

namespace {
// Screen ratios (width over height) above which the canvases lean on the screen's height.
constexpr float kVeryWideRatio = 2.0f;
constexpr float kWideRatio = 1.7f;
// Width-or-height match for very wide and for wide screens.
constexpr float kVeryWideMatch = 1.0f;
constexpr float kWideMatch = 0.8f;
}  // namespace

void ScreenResolutionHandler::onStart() { setMultiResolutionScreens(); }

void ScreenResolutionHandler::setMultiResolutionScreens() {
  const glm::ivec2 screen = context().platform().screenSize();
  if (screen.x <= 0 || screen.y <= 0) {
    engine::Log::error("ui: ScreenResolutionHandler on " + object().path() + ": no screen size yet (" +
                       std::to_string(screen.x) + "x" + std::to_string(screen.y) +
                       "); canvases left as designed");
    return;
  }
  const float ratio = static_cast<float>(screen.x) / static_cast<float>(screen.y);
  // 16:10 (1.6) is left alone, 16:9 (about 1.78) gets 0.8 and 20:9 (about 2.22) gets 1. A ratio of
  // exactly 2 still gets 0.8.
  if (ratio <= kWideRatio) return;
  const float match = ratio > kVeryWideRatio ? kVeryWideMatch : kWideMatch;
  for (engine::Canvas* canvas : runtime().findAll<engine::Canvas>(true))
    if (auto* scaler = canvas->object().getComponent<engine::CanvasScaler>())
      scaler->matchWidthOrHeight = match;
}

void ScreenResolutionHandler::describe(engine::FieldTable<ScreenResolutionHandler>& t) {
  t.op("setMultiResolutionScreens", &ScreenResolutionHandler::setMultiResolutionScreens);
}
