#include "engine/ui/widgets.h"

#include "engine/ui/canvas.h"

namespace engine {

void Text::describe(FieldTable<Text>& t) {
  t.field("text", &Text::text)
      .field("color", &Text::color)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("richText", &Text::richText);
}

void Image::describe(FieldTable<Image>& t) {
  t.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("type", &Image::type)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount_)
      .check([](const Image& i) -> std::optional<std::string> {
        if (i.fillAmount_ < 0.f || i.fillAmount_ > 1.f) return "fillAmount must lie within 0 and 1";
        return std::nullopt;
      });
}

void registerUiTypes(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
  r.addBehaviour<Text>("Text");
  r.addBehaviour<Image>("Image");
  r.addBehaviour<Canvas>("Canvas");
  r.addBehaviour<CanvasScaler>("CanvasScaler");
  r.addBehaviour<Button>("Button");
  r.addBehaviour<Slider>("Slider");
}

}  // namespace engine

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace engine {

float CanvasScaler::scaleFor(glm::vec2 screen) const {
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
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
