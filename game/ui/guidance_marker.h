#pragma once
// Shows the way to the level's current goal (the active checkpoint or the parking zone still to
// fill): an arrow floating over the tractor that points at the goal while the goal is far or out
// of the driving camera's view, its face turned to that camera so it reads from the chase view, a beacon
// standing on the goal, and the HUD's objective line
// ("Checkpoint 2 / 5 - 34 m"). Hidden while a dialog holds the game, during a cutscene and once
// the level has nothing left to reach.

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/content/catalogue.h"
#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/ui/widgets.h"

class GuidanceMarker : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> arrow;   // 3D arrow; its forward (-z) is turned to the goal
  engine::Ref<engine::SceneObject> beacon;  // 3D marker placed on the goal
  engine::Ref<engine::Text> objectiveLine;  // HUD line naming the goal and its distance
  // Farther than this the arrow shows even with the goal in view, m. Default 25.
  float farDistance = 25.f;
  // Nearer than this the arrow and the beacon hide: the goal is plain to see, m. Default 5.
  float nearDistance = 5.f;
  // Height of the arrow over the tractor's origin, m. Default 4.5.
  float arrowHeight = 4.5f;
  // A goal more than this far off the camera's line of sight counts as off screen, degrees. Default 28.
  float viewHalfAngle = 28.f;

  void onLateFrame() override;
  /// How the arrow turns to point along `toGoal` (flat) with its face square to a camera looking
  /// along `cameraForward`: seen through it, it points where the goal lies on screen, never edge-on.
  static glm::quat arrowFacing(glm::vec3 toGoal, glm::vec3 cameraForward);
  /// The objective line for a goal (tests): what it is and how far.
  static std::string describeGoal(bool parking, int checkpoint, int checkpoints, float metres,
                                  const engine::Catalogue& words = engine::Catalogue::english());

  static void describe(engine::FieldTable<GuidanceMarker>& t);

 private:
  void hide();
};
