#pragma once
// UI entrance animations: an element that carries UiAnimationHandler jumps a
// fixed distance away each time it is shown and glides back to where it was
// laid out. The glide keeps going on a game held by a near-zero time scale, so
// dialogs over a paused game still slide in.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/time/routine.h"

namespace Vantrel::Utilities {

/// The side an element enters from; Random draws one of the eight others at every showing.
enum class AnimationStyle {
  Random = 0,
  FromLeft = 1,
  FromRight = 2,
  FromTop = 3,
  FromBottom = 4,
  FromTopLeft = 5,
  FromTopRight = 6,
  FromBottomLeft = 7,
  FromBottomRight = 8,
};

/// Holds the glide shared by the UI effects.
class EffectControl : public engine::Behaviour {
 public:
  /// Glides `rect` from where it is now to `to` (x and y) over `duration` seconds; start it on the element's
  /// object.
  static engine::Routine MoveAnchor(engine::Runtime& rt, engine::RectTransform& rect, glm::vec3 to,
                                    float duration);
  /// One pass's time step: 0.02 s while the time scale is below 0.5, else the frame's game time.
  static float getElapsedTime(engine::Runtime& rt);
};

class UiAnimationHandler : public engine::Behaviour {
 public:
  AnimationStyle animationStyle = AnimationStyle::Random;
  float animationDuration = 0.2f;  // seconds, default 0.2; taken from the settings at creation
  int animationDistance = 0;       // canvas units; taken from the settings at creation
  engine::RectTransform* rectTransform = nullptr;
  glm::vec3 requiredPosition{0.f};  // the laid-out anchored position (z = 0)

  /// Moves the element to its start offset for this showing.
  void setStartPosition();
  /// The same, `share` of the way (reduced motion starts nearer).
  void setStartPositionAt(float share);
  /// With reduced motion on, glides start this share of the distance away (default 0.25) and take this
  /// share of the time (default 0.5).
  static constexpr float kCalmDistance = 0.25f;
  static constexpr float kCalmDuration = 0.5f;

  void onCreate() override;
  void onEnable() override;
  static void describe(engine::FieldTable<UiAnimationHandler>& t);
};

}  // namespace Vantrel::Utilities

template <>
struct engine::EnumNames<Vantrel::Utilities::AnimationStyle> {
  static constexpr std::array<const char*, 9> names = {"Random",       "FromLeft",       "FromRight",
                                                       "FromTop",      "FromBottom",     "FromTopLeft",
                                                       "FromTopRight", "FromBottomLeft", "FromBottomRight"};
};
