#pragma once
// Small components the screens share: a constant spinner, the wide-screen
// canvas adjuster, a button that pops when pressed before it acts, and the
// scene editor's free-text note.

#include <glm/glm.hpp>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/time/routine.h"

namespace Vantrel::Utilities {

/// Turns its object about its own axes at a constant rate of game time.
class RotationHandler : public engine::Behaviour {
 public:
  glm::vec3 rotationAxis{0.f, 1.f, 0.f};  // Euler direction of the turn, default (0, 1, 0)
  float speed = 8.f;                      // degrees per second per unit of axis, default 8

  void onFrame() override;
  static void describe(engine::FieldTable<RotationHandler>& t);
};

/// A button that grows and shrinks back when clicked, firing its actions at the top of the press.
/// It runs on real time, so it works on a paused game.
class OnClickCanvasButton : public engine::Behaviour {
 public:
  engine::BoundEvent onClick;
  glm::vec3 scaleZoom{1.2f, 1.2f, 1.2f};  // scale at the top of the press, default 1.2
  float timeZoomOut = 0.05f;              // seconds of real time to grow, default 0.05
  float timeZoomIn = 0.1f;                // seconds of real time to shrink back, default 0.1
  bool running = false;                   // a press is being played

  void onEnable() override;
  void onPointerClick() override;
  static void describe(engine::FieldTable<OnClickCanvasButton>& t);

 private:
  engine::Routine press();
};

/// A note for the scene editor; the running game never reads it.
class Comment : public engine::Behaviour {
 public:
  std::string text;
  static void describe(engine::FieldTable<Comment>& t) { t.field("text", &Comment::text); }
};

}  // namespace Vantrel::Utilities

/// Matches every canvas scaler to wide screens when the screen starts.
class ScreenResolutionHandler : public engine::Behaviour {
 public:
  /// Sets each canvas scaler's match: height only above a width-to-height ratio of 2, 0.8 above 1.7, else as
  /// designed.
  void setMultiResolutionScreens();

  void onStart() override;
  static void describe(engine::FieldTable<ScreenResolutionHandler>& t);
};
