/*
 * Runs two kinds of timed level script. The camera intro schedules all its switches at once and
 * steps through them with currentCameraId, while the event list is a coroutine that waits and
 * fires entry by entry.
 */
#include "game/gameplay/level_sequencers.h"

#include "engine/log/log.h"

void LevelAnimationController::onStart() {
  for (const CameraWithProps& c : camerasManagement)
    if (c.cameraObj) c.cameraObj->setActive(false);
  if (camerasManagement.size() == 1)
    engine::Log::warning(
        "LevelAnimationController: " + object().path() +
        " has one camera entry; the driving camera would never come back, so the intro is skipped");
}

void LevelAnimationController::startAnimation() {
  // A single entry would switch the driving camera off for good: treat it as no intro.
  if (camerasManagement.size() < 2) return;
  // Each entry supplies just a time; which camera a call shows depends on currentCameraId.
  for (const CameraWithProps& c : camerasManagement)
    callLater("changeCamera", c.timeToActive, [this] { changeCamera(); });
}

void LevelAnimationController::finishAnimation() {
  cancelCalls("changeCamera");
  for (const CameraWithProps& c : camerasManagement)
    if (c.cameraObj) c.cameraObj->setActive(false);
  // The last index matches no branch of changeCamera, so a later call cannot switch the driving
  // camera off again.
  if (camerasManagement.size() >= 2) currentCameraId = static_cast<int>(camerasManagement.size()) - 1;
  if (vehicleCamera) vehicleCamera->setActive(true);
}

void LevelAnimationController::changeCamera() {
  const int n = static_cast<int>(camerasManagement.size());
  const int id = currentCameraId;
  auto show = [&](int i, bool on) {
    if (i >= 0 && i < n && camerasManagement[i].cameraObj) camerasManagement[i].cameraObj->setActive(on);
  };
  if (id == 0 && vehicleCamera) vehicleCamera->setActive(false);
  // With three entries, the first call shows camera 1, the second hides it and brings the driving
  // camera back, and the third repeats the second.
  if (id < n - 2) {
    currentCameraId = id + 1;
    show(id, false);
    show(id + 1, true);
  } else if (id < n - 1) {
    show(id, false);
    if (vehicleCamera) vehicleCamera->setActive(true);
  }
}

void LevelAnimationController::describe(engine::FieldTable<LevelAnimationController>& t) {
  t.field("camerasManagement", &LevelAnimationController::camerasManagement)
      .field("vehicleCamera", &LevelAnimationController::vehicleCamera)
      .field("currentCameraId", &LevelAnimationController::currentCameraId)
      .op("startAnimation", &LevelAnimationController::startAnimation)
      .op("finishAnimation", &LevelAnimationController::finishAnimation);
}

void TimedObjectHandler::onStart() { startRoutine(fireInTurn()); }

engine::Routine TimedObjectHandler::fireInTurn() {
  for (std::size_t i = 0; i < objectsWithTime.size(); ++i) {
    // The waits add up: times 2 and 3 fire at 2 and 5 seconds.
    co_await engine::waitGame(objectsWithTime[i].time);
    objectsWithTime[i].timedEvent.fire();
  }
}
