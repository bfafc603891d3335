#pragma once
// VehicleCamera: a chase camera. It sits behind and above its target, follows it smoothly and
// looks at it. It moves its own object only; put it on the object that carries the Camera.
// Without a target it asks the provider the game installed, every frame until it gets one.
//
// Where it goes, each frame: the point it follows trails the target's position (`damping`);
// the direction it looks from swings after the target's heading on its own, quicker rate
// (`swingRate`), so a turn is followed round the arc instead of across it; in a portrait window
// it stands farther off so the tractor keeps the same share of the narrower width; and a
// sweep from the target to that place pulls it in front of any solid in the way (a wall, a
// barn), so it never looks through scene geometry.

#include <functional>
#include <glm/glm.hpp>
#include <optional>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

namespace engine {

/// Where a player wants the chase cameras of a game to stand, over what each scene sets.
struct ChaseFraming {
  float distance = 8.0f;   // m behind the target
  float height = 3.5f;     // m above it
  float swingRate = 7.0f;  // per second
};

class VehicleCamera : public Behaviour {
 public:
  using TargetProvider = std::function<SceneObject*()>;

  // The object followed; empty: asked of the provider each frame.
  Ref<SceneObject> target;
  // Behind the target, along the ground, m. Default 8.
  float distance = 8.0f;
  // Above the target's origin, m. Default 3.5.
  float height = 3.5f;
  // How quickly the camera catches up, per second (higher is stiffer; 0 never moves). Default 4.
  float damping = 4.0f;
  // The point looked at, above the target's origin, m. Default 1.5.
  float lookHeight = 1.5f;
  // How quickly the view swings round after the target's heading, per second. Default 7: nine
  // tenths of a turn is followed within a third of a second, all of it within half a second.
  float swingRate = 7.0f;
  // Gap kept between the camera and a solid it is pulled in front of, m. Default 0.4.
  float wallMargin = 0.4f;
  // Nearest the sweep may pull it to the looked-at point, m. Default 2.
  float minDistance = 2.0f;
  // The window shape the distance and height are tuned for (width / height). Default 16/9.
  float tunedAspect = 16.0f / 9.0f;
  // Farthest a narrow (portrait) window may push it back, as a factor. Default 1.9.
  float maxPortraitFactor = 1.9f;

  void onLateFrame() override;
  /// Jumps to the place behind the target at once (a new target, or a teleport).
  void snap();

  /// How much farther and higher it stands in a window of `aspect` (width / height): 1 for the
  /// tuned shape and wider, more for narrower windows, so the target keeps its share of the width.
  float framingFactor(float aspect) const;
  /// The nearest solid between `from` and `to`, as a distance from `from`, or -1 (tests).
  float sweep(glm::vec3 from, glm::vec3 to) const;

  /// Installs where the cameras of the game `context` runs get a target when they have none (null clears it).
  static void setTargetProvider(Context& context, TargetProvider provider);
  /// Makes every chase camera of the game `context` runs, now and in scenes still to come, stand where the
  /// player chose instead of where its scene put it; none gives the scenes theirs back.
  static void setPlayerFraming(Context& context, std::optional<ChaseFraming> framing);

  static void describe(FieldTable<VehicleCamera>& t);

 private:
  bool acquireTarget();
  float targetYaw(const SceneObject& t);
  glm::vec3 offsetFor(float yaw) const;
  glm::vec3 unblocked(const SceneObject& t, glm::vec3 wanted) const;
  void lookAt(const SceneObject& t);

  // The last heading the target had about +y, radians, kept when it points straight up or down.
  float targetYaw_ = 0.0f;
  // The heading the view is taken from now, radians; swings after targetYaw_.
  float yaw_ = 0.0f;
  // The point followed (the target's position, trailed by `damping`).
  glm::vec3 base_{0.0f};
  // The target last followed; compared only, never used to reach it.
  const SceneObject* followed_ = nullptr;
  // The scene's own framing, kept while the player's stands in for it.
  std::optional<ChaseFraming> sceneFraming_;
};

}  // namespace engine
