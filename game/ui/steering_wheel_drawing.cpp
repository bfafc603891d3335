/*
 * Recomputes the position of each grip every frame from the wheel's current angle alone, so no
 * rounding error builds up between frames.
 */
#include "game/ui/steering_wheel_drawing.h"

#include <cmath>
#include <glm/trigonometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

void SteeringWheelDrawing::onFrame() {
  const engine::SteeringWheelControl* w = wheel.get();
  if (!w || grips.empty()) return;
  // The empty check above keeps this from dividing by zero; 4 grips give 90, putting the second at
  // (radius, 0).
  const float step = 360.f / static_cast<float>(grips.size());
  for (std::size_t i = 0; i < grips.size(); ++i) {
    engine::SceneObject* grip = grips[i].get();
    engine::RectTransform* rect = grip ? grip->rectTransform() : nullptr;
    // A missing grip keeps its slot, so the others stay where they are.
    if (!rect) continue;
    // Clockwise from the top: the wheel's angle is + clockwise, and UI y grows upwards.
    const float a = glm::radians(w->angle() + step * static_cast<float>(i));
    rect->anchoredPosition = {radius * std::sin(a), radius * std::cos(a)};
  }
}

void SteeringWheelDrawing::describe(engine::FieldTable<SteeringWheelDrawing>& t) {
  t.field("wheel", &SteeringWheelDrawing::wheel)
      .field("grips", &SteeringWheelDrawing::grips)
      .field("radius", &SteeringWheelDrawing::radius);
}
