#pragma once
// Canvases and the controls on them. A canvas is drawn over the 3D view; its
// scaler maps the reference resolution the layout was made for onto the screen.

#include <glm/glm.hpp>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/ui/widgets.h"

namespace engine {

/// The root of a UI tree; canvases draw in ascending sort order (higher on top). Its rectangle is the
/// whole screen in canvas units. A canvas below another canvas is laid out as part of the outer one.
class Canvas : public Behaviour {
 public:
  int sortOrder = 0;
  void onEnable() override;
  void onDisable() override;
  /// Every enabled canvas of every runtime, in the order they were enabled.
  /// The enabled canvases of the game `context` runs, in the order they were enabled.
  static const std::vector<Canvas*>& enabledCanvases(Context& context);
  static void describe(FieldTable<Canvas>& t) { t.field("sortOrder", &Canvas::sortOrder); }
};

/// Scales a canvas from its reference resolution: 0 matches the width, 1 the height, between blends.
class CanvasScaler : public Behaviour {
 public:
  glm::vec2 referenceResolution{1920.f, 1080.f};
  float matchWidthOrHeight = 0.5f;
  /// The whole reference area fits on every screen: the smaller of the width's and the height's scale,
  /// whatever matchWidthOrHeight says (default false). For a card that must never be cut, 4:3 to 21:9.
  bool shrinkToFit = false;
  /// Canvas units per screen pixel's inverse: screen pixels per canvas unit for a screen size.
  float scaleFor(glm::vec2 screen) const;
  static void describe(FieldTable<CanvasScaler>& t) {
    t.field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .field("shrinkToFit", &CanvasScaler::shrinkToFit);
  }
};

/// A clickable control: fires `onClick` when pressed and released on it while interactable.
/// It tints its object's Image: normal, pressed and disabled colours multiply the image colour.
class Button : public Behaviour {
 public:
  bool interactable = true;
  /// The keys and the pad may put the focus on it (default true). Off for what only a pointer should
  /// press, such as an ad: Enter must never click an ad the player did not aim at.
  bool focusable = true;
  BoundEvent onClick;
  glm::vec4 normalColor{1.f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  bool pressed = false;  // held down with the pointer over it right now (set by the UI pass)

  /// Fires the click as a pointer would (does nothing when not interactable).
  void Click() {
    if (interactable && isActiveAndEnabled()) onClick.fire();
  }
  void setInteractable(bool on) { interactable = on; }
  static void describe(FieldTable<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("focusable", &Button::focusable)
        .field("onClick", &Button::onClick)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .op("Click", &Button::Click)
        .op("setInteractable", &Button::setInteractable);
  }
};

/// A horizontal slider with a value between minValue and maxValue; pressing or dragging across its
/// rectangle sets it. The UI pass keeps `fillImage`'s fill amount and `handle`'s horizontal anchors at
/// the value's place in the range.
class Slider : public Behaviour {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  float value = 0.f;
  bool interactable = true;
  BoundEvent onValueChanged;
  Ref<Image> fillImage;     // optional: a filled image showing the value
  Ref<SceneObject> handle;  // optional: an element whose anchors follow the value
  void setValue(float v);
  /// The value as a fraction of the range (0 to 1).
  float normalizedValue() const {
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.f;
  }
  static void describe(FieldTable<Slider>& t) {
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("fillImage", &Slider::fillImage)
        .field("handle", &Slider::handle)
        .op("setValue", &Slider::setValue);
  }
};

}  // namespace engine
