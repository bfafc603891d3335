#pragma once
// VehicleCamera: a chase camera. It sits behind and above its target, follows it smoothly and
// looks at it. It moves its own object only; put it on the object that carries the Camera.
// Without a target it asks the provider the game installed, every frame until it gets one.

#include <functional>
#include <glm/glm.hpp>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

namespace engine {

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

  void onLateFrame() override;
  /// Jumps to the place behind the target at once (a new target, or a teleport).
  void snap();

  /// Installs where the cameras of the game `context` runs get a target when they have none (null clears it).
  static void setTargetProvider(Context& context, TargetProvider provider);

  static void describe(FieldTable<VehicleCamera>& t);

 private:
  bool acquireTarget();
  glm::vec3 wantedPosition(const SceneObject& t);
  void lookAt(const SceneObject& t);

  // The last flat direction the target faced, kept when it points straight up or down.
  glm::vec3 heading_{0.0f, 0.0f, -1.0f};
  // The target last followed; compared only, never used to reach it.
  const SceneObject* followed_ = nullptr;
};

}  // namespace engine
