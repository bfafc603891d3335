/*
 * Each late frame finds the level's goal and sets the arrow, the beacon and the objective line
 * from one flattened tractor-to-goal vector, so the distance shown and the distance tested are the
 * same. When there is no tractor or goal, or the game is held, hide() puts all three away and the
 * frame ends there. The two static functions compute only from their arguments: one words the
 * line, the other turns the arrow.
 */
#include "game/ui/guidance_marker.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/level_goal.h"

namespace {

// An unset reference is skipped, and setActive runs only on a change, since this is called every
// frame.
void show(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (engine::SceneObject* p = o.get(); p && p->activeSelf() != on) p->setActive(on);
}

bool shown(const ObjectRef& o) { return o && o->activeInHierarchy(); }

}  // namespace

std::string GuidanceMarker::describeGoal(bool parking, int checkpoint, int checkpoints, float metres,
                                         const engine::Catalogue& words) {
  // Rounded to the nearest metre: 34.4 gives "34", 34.6 gives "35".
  const std::string distance = std::to_string(static_cast<int>(std::lround(metres)));
  if (parking) return engine::translated(words, "Parking zone - {metres} m", {{"metres", distance}});
  return engine::translated(
      words, "Checkpoint {number} / {count} - {metres} m",
      {{"number", std::to_string(checkpoint)}, {"count", std::to_string(checkpoints)}, {"metres", distance}});
}

void GuidanceMarker::hide() {
  show(arrow, false);
  show(beacon, false);
  if (engine::Text* line = objectiveLine.get()) line->text.clear();
}

glm::quat GuidanceMarker::arrowFacing(glm::vec3 toGoal, glm::vec3 cameraForward) {
  const glm::vec3 up(0.f, 1.f, 0.f);
  toGoal.y = 0.f;
  if (glm::length(toGoal) < 1e-4f) return glm::quat(1.f, 0.f, 0.f, 0.f);
  const glm::vec3 way = glm::normalize(toGoal);
  // Lying flat, turned about y: the way when there is no camera to face or it looks along the way.
  const glm::quat flat = glm::angleAxis(std::atan2(-way.x, -way.z), up);
  if (glm::length(cameraForward) < 1e-4f) return flat;
  const glm::vec3 face = -glm::normalize(cameraForward);
  // The way as the camera's picture shows it: on the plane square to its line of sight.
  const glm::vec3 along = way - glm::dot(way, face) * face;
  // The length is the sine of the angle between the way and the line of sight, so below about 6
  // degrees the projection is too short to give a steady direction.
  if (glm::length(along) < 0.1f) return flat;
  // Our forward is -z and the arrow's face +y.
  const glm::vec3 z = -glm::normalize(along);
  // The columns are the images of x, y and z; face cross z keeps the basis right-handed, as
  // quat_cast needs a pure rotation.
  return glm::quat_cast(glm::mat3(glm::cross(face, z), face, z));
}

void GuidanceMarker::onLateFrame() {
  GameController* gc = GameController::Instance.get();
  engine::SceneObject* tractor = gc ? gc->currentVehicle.get() : nullptr;
  LevelGoal goal;
  // Nothing to point at while a dialog holds the game or the cutscene has the camera.
  const bool held = gc && (shown(gc->objectiveScreen) || shown(gc->gameCompleteDialog) ||
                           shown(gc->gameFailedDialog) || (gc->vehicleCamera && !shown(gc->vehicleCamera)));
  // The tractor is reached only through gc, so past this return gc is non-null and used unchecked.
  if (!tractor || held || !findLevelGoal(runtime(), goal)) {
    hide();
    return;
  }
  const glm::vec3 from = tractor->transform().position();
  glm::vec3 to = goal.position - from;
  to.y = 0.f;
  const float metres = glm::length(to);
  if (engine::Text* line = objectiveLine.get())
    line->text = describeGoal(goal.stopThere, goal.checkpoint, goal.checkpoints, metres,
                              engine::Catalogue::of(context()));

  bool offScreen = false;
  if (engine::SceneObject* cam = gc->vehicleCamera.get()) {
    glm::vec3 look = cam->transform().forward();
    glm::vec3 seen = goal.position - cam->transform().position();
    // Flattened, so the camera's downward pitch does not count towards the angle.
    look.y = seen.y = 0.f;
    if (glm::length(look) > 1e-3f && glm::length(seen) > 1e-3f)
      offScreen =
          glm::dot(glm::normalize(look), glm::normalize(seen)) < std::cos(glm::radians(viewHalfAngle));
  }
  const bool near = metres < nearDistance;
  show(beacon, !near);
  if (engine::SceneObject* b = beacon.get()) b->transform().setPosition(goal.position);
  // With the default distances, a goal 30 m away gets the arrow even in view, one at 10 m only
  // when off screen, one at 4 m never.
  const bool pointing = !near && (offScreen || metres > farDistance);
  show(arrow, pointing);
  if (engine::SceneObject* a = arrow.get(); a && pointing) {
    const glm::vec3 at = from + glm::vec3(0.f, arrowHeight, 0.f);
    a->transform().setPosition(at);
    const engine::SceneObject* cam = gc->vehicleCamera.get();
    // Without a camera, a straight-down view makes the arrow lie flat, face up.
    a->transform().setRotation(arrowFacing(to, cam ? cam->transform().forward() : glm::vec3(0.f, -1.f, 0.f)));
  }
}

void GuidanceMarker::describe(engine::FieldTable<GuidanceMarker>& t) {
  t.field("arrow", &GuidanceMarker::arrow)
      .field("beacon", &GuidanceMarker::beacon)
      .field("objectiveLine", &GuidanceMarker::objectiveLine)
      .field("farDistance", &GuidanceMarker::farDistance)
      .field("nearDistance", &GuidanceMarker::nearDistance)
      .field("arrowHeight", &GuidanceMarker::arrowHeight)
      .field("viewHalfAngle", &GuidanceMarker::viewHalfAngle);
}
