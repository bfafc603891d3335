#include "engine/ui/focus.h"

#include <cmath>
#include <limits>

#include "engine/input/input.h"

namespace engine {
namespace {

// Stick travel that moves the focus once, and the travel it must fall back under before it
// moves it again (fractions of full travel after the dead zone; defaults 0.5 and 0.25).
constexpr float kStickPush = 0.5f;
constexpr float kStickRelease = 0.25f;
// How much more sideways offset counts than distance ahead when choosing the next control (default 2).
constexpr float kSidewaysWeight = 2.f;
// Ring colours: near-white inside, near-black outside (21:1 against each other).
constexpr glm::vec4 kRingLight{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kRingDark{0.05f, 0.05f, 0.05f, 1.f};

glm::vec2 keyDirection(const Input& input) {
  if (input.buttonDown("UI Up")) return {0.f, -1.f};
  if (input.buttonDown("UI Down")) return {0.f, 1.f};
  if (input.buttonDown("UI Left")) return {-1.f, 0.f};
  if (input.buttonDown("UI Right")) return {1.f, 0.f};
  return glm::vec2(0.f);
}

void pushBand(const UiRect& r, const glm::vec4& color, std::vector<OverlayQuad>& out) {
  OverlayQuad q;
  q.min = r.min;
  q.max = r.max;
  q.color = color;
  out.push_back(q);
}

// Four strips that frame `inner` from outside, `width` pixels wide.
void pushFrame(const UiRect& inner, float width, const glm::vec4& color, std::vector<OverlayQuad>& out) {
  const glm::vec2 a = inner.min - glm::vec2(width);
  const glm::vec2 b = inner.max + glm::vec2(width);
  pushBand({a, {b.x, inner.min.y}}, color, out);
  pushBand({{a.x, inner.max.y}, b}, color, out);
  pushBand({{a.x, inner.min.y}, {inner.min.x, inner.max.y}}, color, out);
  pushBand({{inner.max.x, inner.min.y}, {b.x, inner.max.y}}, color, out);
}

}  // namespace

glm::vec2 focusDirection(const Input& input, bool& stickLatched) {
  const glm::vec2 keys = keyDirection(input);
  const glm::vec2 stick(input.gamepadAxis(SDL_CONTROLLER_AXIS_LEFTX),
                        input.gamepadAxis(SDL_CONTROLLER_AXIS_LEFTY));
  const float travel = std::max(std::abs(stick.x), std::abs(stick.y));
  if (travel < kStickRelease) stickLatched = false;
  if (keys != glm::vec2(0.f)) return keys;
  if (stickLatched || travel < kStickPush) return glm::vec2(0.f);
  // A stick held over stays latched: one push, one step.
  stickLatched = true;
  if (std::abs(stick.x) >= std::abs(stick.y)) return {stick.x > 0.f ? 1.f : -1.f, 0.f};
  return {0.f, stick.y > 0.f ? 1.f : -1.f};
}

bool focusConfirmPressed(const Input& input) { return input.buttonDown("Submit"); }

std::optional<std::size_t> nearestInDirection(std::span<const UiRect> rects, std::size_t from,
                                              glm::vec2 direction) {
  if (from >= rects.size() || direction == glm::vec2(0.f)) return std::nullopt;
  const glm::vec2 d = glm::normalize(direction);
  const glm::vec2 origin = rects[from].center();
  std::optional<std::size_t> best;
  float bestScore = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (i == from) continue;
    const glm::vec2 delta = rects[i].center() - origin;
    const float ahead = glm::dot(delta, d);
    // Only controls that lie ahead count: at least as far ahead as they are off to the side, so
    // "right" never jumps to a control that is mostly below.
    const float sideways = std::abs(delta.x * d.y - delta.y * d.x);
    if (ahead <= 0.f || sideways > ahead * 1.5f + 1.f) continue;
    const float score = ahead + kSidewaysWeight * sideways;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

void appendFocusRing(const UiRect& rect, float width, std::vector<OverlayQuad>& out) {
  pushFrame(rect, width, kRingLight, out);
  pushFrame({rect.min - glm::vec2(width), rect.max + glm::vec2(width)}, width, kRingDark, out);
}

}  // namespace engine
