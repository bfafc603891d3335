#pragma once
// The towing cutscene's pieces: the model of the player's tractor shown in a
// level, its chain, and the hand-back to the drivable tractor; and the toggle
// that hides the gameplay UI while the cutscene runs.

#include <vector>

#include "game/gameplay/level_records.h"

class MultipleVehiclesHandler : public engine::Behaviour {
 public:
  std::vector<engine::Ref<VehiclesDefiner>> vehiclesDefiners;
  ObjectRef currentModelVehicle;

  void onStart() override;
  void turnOnSelectedTractorModel();
  void turnOnChain();
  void turnOffTractor();
  static void describe(engine::FieldTable<MultipleVehiclesHandler>& t);
};

class UIToggleHandler : public engine::Behaviour {
 public:
  static inline engine::Ref<UIToggleHandler> Instance;
  std::vector<ObjectRef> objectsToDisable;

  void onCreate() override { Instance = engine::Ref<UIToggleHandler>(this); }
  void disableUI();
  void enableUI();
  static void describe(engine::FieldTable<UIToggleHandler>& t);
};
