#pragma once
// Position, rotation and scale of a scene object relative to its parent.
// Axes: +Y up, +X right, forward is -Z. Euler angles are in degrees, applied
// in the order Z, X, Y (roll, then pitch, then yaw), as game content is authored.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}

  const glm::vec3& localPosition() const { return position_; }
  const glm::quat& localRotation() const { return rotation_; }
  const glm::vec3& localScale() const { return scale_; }
  void setLocalPosition(const glm::vec3& p);
  void setLocalRotation(const glm::quat& q);
  void setLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& degrees);

  /// World-space position, rotation and Euler angles.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerAngles() const;
  void setPosition(const glm::vec3& world);
  void setRotation(const glm::quat& world);
  void setEulerAngles(const glm::vec3& worldDegrees);

  /// World-space axes of the object.
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, -1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

  /// Moves by `delta` in the object's own axes (selfSpace) or in world axes.
  void translate(const glm::vec3& delta, bool selfSpace = true);
  /// Turns by Euler angles (degrees) about the object's own axes.
  void rotate(const glm::vec3& eulerDegrees);

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;

  /// Grows whenever this transform (not its parents) is set; physics uses it to notice teleports.
  std::uint64_t version() const { return version_; }

  static glm::quat fromEuler(const glm::vec3& degrees);
  static glm::vec3 toEuler(const glm::quat& q);

 private:
  const Transform* parentTransform() const;
  SceneObject* owner_;
  glm::vec3 position_{0.f};
  glm::quat rotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale_{1.f};
  std::uint64_t version_ = 0;
};

/// Layout of a UI element inside its parent's rectangle (y points up).
struct RectTransform {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.f};
  glm::vec2 sizeDelta{100.f};
};

}  // namespace engine
