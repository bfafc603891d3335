#pragma once
// The built-in driver behind --autoplay: it confirms an objective screen,
// reads the current level's goal (an unfinished parking zone, or the active
// checkpoint of a chain), drives the tractor there (backing into a zone close behind it) through the vehicle
// controller's driver input, and moves on from the stand-in result screens,
// level after level. It lives on an object kept across scenes.

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"

class GameController;
namespace engine {
class Transform;
class VehicleController;
}  // namespace engine

class AutoplayDriver : public engine::Behaviour {
 public:
  void onFrame() override;
  /// True once it has played as many levels as the result screen knows and reached that screen.
  bool finished() const { return finished_; }
  int outcomesSeen() const { return outcomes_; }

 private:
  void drive();
  void steerTowards(engine::VehicleController& controller, const engine::Transform& t, glm::vec3 target,
                    bool stopThere);
  void reportOutcome(const GameController& gc, bool won);
  void moveOnFromScreens();
  bool goal(glm::vec3& where, bool& stopThere) const;

  double screenSince_ = -1.0;
  double objectiveSince_ = -1.0;
  int outcomes_ = 0;
  bool sawOutcome_ = false;
  bool finished_ = false;
  bool reversing_ = false;  // backing into the current zone; kept until the level ends
};
