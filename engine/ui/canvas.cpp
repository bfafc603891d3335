#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The enabled canvases of one game.
struct CanvasList {
  std::vector<Canvas*> canvases;
};

}  // namespace

void Canvas::onEnable() { context().local<CanvasList>().canvases.push_back(this); }

void Canvas::onDisable() { std::erase(context().local<CanvasList>().canvases, this); }

const std::vector<Canvas*>& Canvas::enabledCanvases(Context& context) {
  return context.local<CanvasList>().canvases;
}

float CanvasScaler::scaleFor(glm::vec2 screen) const {
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
  if (screen.x <= 0.f || screen.y <= 0.f) return 1.f;
  if (shrinkToFit) return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // Blend in log space, so a half-way match is the geometric mean of the two scales.
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  return std::exp2(w + (h - w) * m);
}

void Slider::setValue(float v) {
  float clamped = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (clamped == value) return;
  value = clamped;
  onValueChanged.fire();
}

}  // namespace engine
