#include "engine/ui/ui_geometry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Radial fills are drawn in strips about this wide (pixels, default 2), within these counts.
constexpr float kRadialStripWidth = 2.f;
constexpr int kRadialStripsMin = 8;
constexpr int kRadialStripsMax = 256;

void pushQuad(const UiRect& part, const UiRect& whole, const glm::vec4& color, TextureHandle texture,
              std::vector<OverlayQuad>& out) {
  if (part.max.x <= part.min.x || part.max.y <= part.min.y) return;
  const glm::vec2 size = whole.size();
  OverlayQuad q;
  q.min = part.min;
  q.max = part.max;
  // The picture's top-left sits at the rectangle's top-left; a part shows its share of it.
  q.uvMin = size.x > 0.f && size.y > 0.f ? (part.min - whole.min) / size : glm::vec2(0.f);
  q.uvMax = size.x > 0.f && size.y > 0.f ? (part.max - whole.min) / size : glm::vec2(1.f);
  q.color = color;
  q.texture = texture;
  out.push_back(q);
}

// Turns a point of the fill's own frame (fill starting straight up) a quarter turn clockwise per step.
glm::vec2 turnClockwise(glm::vec2 p, int quarterTurns) {
  for (int i = 0; i < quarterTurns; ++i) p = {-p.y, p.x};
  return p;
}

// A clockwise radial fill from `origin` (0 top, 1 right, 2 bottom, 3 left). In the fill's own frame it
// starts straight up; there, every vertical strip right of the centre shows one stretch from its top
// and every strip left of it one stretch from its bottom, bounded by the ray at the fill angle.
void appendRadial(const UiRect& rect, float fill, int origin, const glm::vec4& color, TextureHandle texture,
                  std::vector<OverlayQuad>& out) {
  const int turns = ((origin % 4) + 4) % 4;
  const glm::vec2 half = rect.size() * 0.5f;
  const glm::vec2 frameHalf = turns % 2 == 0 ? half : glm::vec2(half.y, half.x);
  const float angle = glm::two_pi<float>() * fill;
  const float cosA = std::cos(angle), sinA = std::sin(angle);
  int strips = static_cast<int>(std::ceil(2.f * frameHalf.x / kRadialStripWidth));
  strips = std::clamp(strips + (strips & 1), kRadialStripsMin, kRadialStripsMax);
  const float width = 2.f * frameHalf.x / static_cast<float>(strips);
  const float b = frameHalf.y;
  for (int i = 0; i < strips; ++i) {
    const float u0 = -frameHalf.x + width * static_cast<float>(i);
    const float u = u0 + width * 0.5f;
    float v0 = -b, v1 = b;
    if (fill < 1.f) {
      const bool right = u > 0.f;
      // Right of the centre fills during the first half turn, left of it during the second.
      if (!right && angle <= glm::pi<float>()) continue;
      if (!right || angle < glm::pi<float>()) {
        // Where the ray at the fill angle crosses this strip; near 0 and 2 pi it runs off the end.
        const float safeSin = std::abs(sinA) < 1e-6f ? std::copysign(1e-6f, sinA) : sinA;
        const float boundary = -u * cosA / safeSin;
        if (right)
          v1 = std::min(b, boundary);
        else
          v0 = std::max(-b, boundary);
      }
    }
    if (v1 <= v0) continue;
    const glm::vec2 c = rect.center();
    const glm::vec2 a = c + turnClockwise({u0, v0}, turns);
    const glm::vec2 d = c + turnClockwise({u0 + width, v1}, turns);
    pushQuad({glm::min(a, d), glm::max(a, d)}, rect, color, texture, out);
  }
}

}  // namespace

UiRect placeRect(const RectTransform& rect, const UiRect& parent) {
  const glm::vec2 anchorMin = parent.min + rect.anchorMin * parent.size();
  const glm::vec2 anchorMax = parent.min + rect.anchorMax * parent.size();
  const glm::vec2 size = glm::max(anchorMax - anchorMin + rect.sizeDelta, glm::vec2(0.f));
  const glm::vec2 pivot = anchorMin + (anchorMax - anchorMin) * rect.pivot + rect.anchoredPosition;
  const glm::vec2 min = pivot - size * rect.pivot;
  return {min, min + size};
}

glm::vec2 pivotPoint(const RectTransform& rect, const UiRect& placed) {
  return placed.min + placed.size() * rect.pivot;
}

UiRect UiMapping::apply(const UiRect& r) const {
  const glm::vec2 a = apply(r.min), b = apply(r.max);
  return {glm::min(a, b), glm::max(a, b)};
}

UiMapping UiMapping::scaledAbout(glm::vec2 pivot, glm::vec2 s) const {
  return {scale * s, scale * (pivot - pivot * s) + offset};
}

UiMapping canvasToScreen(glm::vec2 screen, float pixelsPerUnit) {
  return {{pixelsPerUnit, -pixelsPerUnit}, {0.f, screen.y}};
}

void appendImageQuads(const Image& image, const UiRect& rect, const glm::vec4& color, TextureHandle texture,
                      std::vector<OverlayQuad>& out) {
  if (image.type == ImageType::Simple) return pushQuad(rect, rect, color, texture, out);
  const float fill = image.fillAmount();
  if (fill <= 0.f) return;
  const glm::vec2 size = rect.size();
  UiRect part = rect;
  switch (image.fillMethod) {
    case FillMethod::Horizontal:
      if (image.fillOrigin == 1)
        part.min.x = rect.max.x - size.x * fill;
      else
        part.max.x = rect.min.x + size.x * fill;
      break;
    case FillMethod::Vertical:
      // Screen y points down: filling from the bottom keeps the lower part.
      if (image.fillOrigin == 1)
        part.max.y = rect.min.y + size.y * fill;
      else
        part.min.y = rect.max.y - size.y * fill;
      break;
    case FillMethod::Radial360:
      if (fill >= 1.f) break;
      return appendRadial(rect, fill, image.fillOrigin, color, texture, out);
  }
  pushQuad(part, rect, color, texture, out);
}

}  // namespace engine
