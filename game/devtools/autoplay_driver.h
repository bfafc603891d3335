#pragma once
// The built-in driver behind --autoplay: it confirms an objective screen,
// reads the current level's goal (an unfinished parking zone, or the active
// checkpoint of a chain), drives the tractor there through the vehicle
// controller's driver input, and moves on from the stand-in result screens,
// level after level. It closes what the ads put in front of the game first,
// as a player would. It lives on an object kept across scenes.

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"

class AutoplayDriver : public engine::Behaviour {
 public:
  void onFrame() override;
  /// True once it has played as many levels as the result screen knows and reached that screen.
  bool finished() const { return finished_; }
  int outcomesSeen() const { return outcomes_; }
  /// Full-screen ads it closed, by their close control and by the back key.
  int adsClosedByButton() const { return adsClosedByButton_; }
  int adsClosedByBack() const { return adsClosedByBack_; }

 private:
  bool closeAds();
  void drive();
  void moveOnFromScreens();
  bool goal(glm::vec3& where, bool& stopThere) const;

  double screenSince_ = -1.0;
  double objectiveSince_ = -1.0;
  int outcomes_ = 0;
  int adsClosedByButton_ = 0;
  int adsClosedByBack_ = 0;
  bool backHeld_ = false;
  bool sawOutcome_ = false;
  bool finished_ = false;
};
