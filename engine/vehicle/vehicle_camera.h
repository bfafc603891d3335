#pragma once
// VehicleCamera: a chase camera. It sits behind and above its target, follows it smoothly and
// looks at it. It moves its own object only; put it on the object that carries the Camera.
// Without a target it asks the provider the game installed, every frame until it gets one.
//
// Where it goes, each frame: the point it follows trails the target's position (`damping`);
// the direction it looks from swings after the target's heading on its own, quicker rate
// (`swingRate`), a little ahead of it while the target turns (`turnLead`), so a turn is followed
// round the arc instead of across it and not late; once the target has backed up for
// `reverseDelay` it swings round to look the way the target goes; a load the target tows
// (followLoad) stands it higher and farther; in a portrait window it stands farther off so the
// tractor keeps the same share of the narrower width. Then it keeps the target in sight: a ball
// swept from the looked-at point to that place finds any solid in the way (a wall, a barn, a
// tree); it first climbs up to `rise` to look over it, and where that is not enough it is pulled
// in front of it, so it never looks through scene geometry at the target.

#include <algorithm>
#include <cstdint>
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
  // How much higher it may climb to see the target over a solid in the way, m. Default 5.
  float rise = 5.0f;
  // How far a full-strength jolt shakes it at first, m; it dies away in `joltTime`. Default 0.2.
  float joltSize = 0.2f;
  // How long a jolt lasts, s. Default 0.35.
  float joltTime = 0.35f;
  // Radius of the ball swept for solids in the way: the view's own width near the lens, m. Default 0.35.
  float probeRadius = 0.35f;
  // How long the target must back up before the view turns round to look the way it goes, s. Default 0.6.
  float reverseDelay = 0.6f;
  // Backing up faster than this counts as reversing, m/s. Default 1.
  float reverseSpeed = 1.0f;
  // How far ahead along a turn the view leads, in seconds of the target's turn rate. Default 0.12.
  float turnLead = 0.12f;
  // The window shape the distance and height are tuned for (width / height). Default 16/9.
  float tunedAspect = 16.0f / 9.0f;
  // Farthest a narrow (portrait) window may push it back, as a factor. Default 1.9.
  float maxPortraitFactor = 1.9f;

  void onLateFrame() override;
  /// Jumps to the place behind the target at once (a new target, or a teleport).
  void snap();
  /// While the target tows a load, stand at least `distance` m behind it and `height` m above it,
  /// whatever the scene or the player set; 0 and 0 when the load is gone.
  void followLoad(float distance, float height);
  /// How far behind and above the target it stands now, m: the framing, or more for a load.
  float standingDistance() const { return std::max(distance, loadDistance_); }
  float standingHeight() const { return std::max(height, loadHeight_); }
  /// How hard it shakes from a knock now, 0..1 (0: still).
  float shaking() const { return joltStrength_ * lastFade_; }
  /// True while the view looks the way a reversing target goes.
  bool lookingBack() const { return reversing_; }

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
  /// Gives every chase camera of the game `context` runs a short shake, as a knock does to the cab;
  /// `strength` 0..1 scales it (a stronger knock during one replaces a weaker one).
  static void jolt(Context& context, float strength);

  static void describe(FieldTable<VehicleCamera>& t);

 private:
  bool acquireTarget();
  float targetYaw(const SceneObject& t);
  glm::vec3 offsetFor(float yaw) const;
  void watchMotion(const SceneObject& t, float dt);
  float clearRise(glm::vec3 look, glm::vec3 wanted) const;
  glm::vec3 unblocked(glm::vec3 look, glm::vec3 wanted) const;
  glm::vec3 lookPoint(const SceneObject& t) const;
  void lookAt(const SceneObject& t);
  void takeJolt(double now);
  float shakeFade(double now) const;
  glm::vec3 shake(double now) const;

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
  // The least distance and height a towed load asks for, m (0: no load).
  float loadDistance_ = 0.0f;
  float loadHeight_ = 0.0f;
  // How far it stands raised now to see over a solid, m; eases towards what the sweeps ask.
  float risen_ = 0.0f;
  // The target's position last frame and its smoothed velocity, m/s, for telling reversing.
  glm::vec3 lastAt_{0.0f};
  glm::vec3 velocity_{0.0f};
  // The target's smoothed turn rate about +y, rad/s, and its heading last frame.
  float yawRate_ = 0.0f;
  float lastYaw_ = 0.0f;
  // How long it has backed up, s; and how long a reversing target has stood still, s.
  float backing_ = 0.0f;
  float stopped_ = 0.0f;
  bool reversing_ = false;
  // The knocks taken so far, and the one it shakes with: since when (game time, s) and how hard.
  std::uint64_t joltsSeen_ = 0;
  double joltAt_ = -1e9;
  float joltStrength_ = 0.0f;
  float lastFade_ = 0.0f;
};

}  // namespace engine
