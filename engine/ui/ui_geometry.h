#pragma once
// The arithmetic of UI layout and image drawing, free of scene objects and
// of the GPU: where a rectangle transform puts an element inside its parent,
// how a scale about the pivot moves it on screen, and which quads draw a
// plain or partly filled image.

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"

namespace engine {

/// An axis-aligned rectangle by its two corners (min <= max on both axes).
struct UiRect {
  glm::vec2 min{0.f};
  glm::vec2 max{0.f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  bool operator==(const UiRect&) const = default;
};

/// Where a rectangle transform places its element inside `parent`; both in canvas units, y up.
UiRect placeRect(const RectTransform& rect, const UiRect& parent);
/// The pivot point of a placed rectangle (the point scaling keeps still).
glm::vec2 pivotPoint(const RectTransform& rect, const UiRect& placed);

/// A scale followed by an offset, per axis: how canvas units become screen pixels.
struct UiMapping {
  glm::vec2 scale{1.f};
  glm::vec2 offset{0.f};
  glm::vec2 apply(glm::vec2 p) const { return p * scale + offset; }
  /// The rectangle through this mapping, corners sorted (a mirrored axis swaps them).
  UiRect apply(const UiRect& r) const;
  /// This mapping after scaling by `s` about the point `pivot` (in the units this mapping takes).
  UiMapping scaledAbout(glm::vec2 pivot, glm::vec2 s) const;
};

/// Canvas units to screen pixels for a screen of `screen` pixels at `pixelsPerUnit`: y flips to point down.
UiMapping canvasToScreen(glm::vec2 screen, float pixelsPerUnit);

/// Appends the quads that draw `image` over `rect` (screen pixels, y down) in `color` with `texture`:
/// the whole rectangle for a simple image, the shown part for a filled one. Radial fills are drawn as
/// thin strips along the axis the fill starts from.
void appendImageQuads(const Image& image, const UiRect& rect, const glm::vec4& color, TextureHandle texture,
                      std::vector<OverlayQuad>& out);

}  // namespace engine
