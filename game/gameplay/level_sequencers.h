#pragma once
// Scripted moments of a level: an intro that switches through cameras and
// hands the view back to the driving camera, and a list of bound events fired
// one after another, each after its own wait.

#include <vector>

#include "game/gameplay/level_records.h"

struct CameraWithProps {
  ObjectRef cameraObj;
  float timeToActive = 0.f;  // game seconds after startAnimation
  static void describe(engine::FieldTable<CameraWithProps>& t) {
    t.field("cameraObj", &CameraWithProps::cameraObj).field("timeToActive", &CameraWithProps::timeToActive);
  }
};

class LevelAnimationController : public engine::Behaviour {
 public:
  std::vector<CameraWithProps> camerasManagement;
  ObjectRef vehicleCamera;
  int currentCameraId = 0;

  void onStart() override;
  void startAnimation();
  /// Ends the intro now: no intro camera stays on, the driving camera is back and the switches
  /// still to come are dropped. A cutscene calls it in the same event that hides its models and
  /// shows the HUD, so that all three change in one frame.
  void finishAnimation();
  static void describe(engine::FieldTable<LevelAnimationController>& t);

 private:
  void changeCamera();
};

struct ObjectsWithTime {
  float time = 0.f;  // game seconds to wait before firing
  engine::BoundEvent timedEvent;
  static void describe(engine::FieldTable<ObjectsWithTime>& t) {
    t.field("time", &ObjectsWithTime::time).field("timedEvent", &ObjectsWithTime::timedEvent);
  }
};

class TimedObjectHandler : public engine::Behaviour {
 public:
  std::vector<ObjectsWithTime> objectsWithTime;
  void onStart() override;
  static void describe(engine::FieldTable<TimedObjectHandler>& t) {
    t.field("objectsWithTime", &TimedObjectHandler::objectsWithTime);
  }

 private:
  engine::Routine fireInTurn();
};
