#pragma once
// Draws the on-screen steering wheel turning with the drag: the grips on its rim (UI objects
// anchored at the wheel's centre) go round the centre by the wheel's angle, so the player sees
// how far it is turned and watches it come back when let go.

#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/vehicle/vehicle_components.h"

class SteeringWheelDrawing : public engine::Behaviour {
 public:
  engine::Ref<engine::SteeringWheelControl> wheel;
  std::vector<engine::Ref<engine::SceneObject>> grips;  // spread evenly round the rim, the first at the top
  // Distance of the grips from the centre, UI units. Default 110.
  float radius = 110.f;

  void onFrame() override;
  static void describe(engine::FieldTable<SteeringWheelDrawing>& t);
};
