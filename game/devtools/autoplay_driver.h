#pragma once
// The built-in driver behind --autoplay. It walks the game's chain of screens
// the way a player would, by pressing the screens' real buttons (it finds each
// button by the operation its click is bound to): it claims the welcome bonus,
// presses play, picks the highest open level, buys the next tractor in the
// garage when the balance covers its price, plays the level (confirming the
// objective and driving the tractor to the current goal through the vehicle
// controller's driver input, backing into a zone close behind it) and moves on from the result screen. Once
// the free drive is open it drives it for a while and leaves it through the pause screen, when the game has
// one. It closes what the ads put in front of the game first, as a player would. It lives on an object kept
// across scenes. It logs each scene it finds itself on and each full-screen ad, with the real time, so that a
// run's log tells when they came.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"

class GameController;
namespace engine {
class Button;
class Transform;
class VehicleController;
}  // namespace engine

class GarageManager;

class AutoplayDriver : public engine::Behaviour {
 public:
  void onFrame() override;
  /// True once it has played every level of the grid and reached the result screen after the last.
  bool finished() const { return finished_; }
  int outcomesSeen() const { return outcomes_; }
  /// Full-screen ads it closed, by their close control and by the back key.
  int adsClosedByButton() const { return adsClosedByButton_; }
  int adsClosedByBack() const { return adsClosedByBack_; }

  /// The active, interactable button whose click calls `component`.`op` (any argument), or null.
  engine::Button* findButton(std::string_view component, std::string_view op) const;

 private:
  bool closeAds();
  void drive();
  void driveFree();
  void steerTowards(engine::VehicleController& controller, const engine::Transform& t, glm::vec3 target,
                    bool stopThere);
  void reportOutcome(const GameController& gc, bool won);
  void moveOnFromScreens();
  bool mainMenu();
  bool levelSelection();
  bool garage();
  bool resultScreen();
  bool goal(glm::vec3& where, bool& stopThere) const;
  /// Presses `button` after the screen has been shown for a moment; true if pressed now.
  bool pressSoon(engine::Button* button, const char* what);
  /// The open level button with the highest level, or null.
  engine::Button* highestOpenLevel(int& level) const;
  /// The first tractor not yet owned, or -1.
  int nextTractorToBuy(const GarageManager& garage) const;
  bool freeDriveHasWayOut() const;

  double waitingSince_ = -1.0;
  double objectiveSince_ = -1.0;
  double freeDriveSince_ = -1.0;
  int outcomes_ = 0;
  int adsClosedByButton_ = 0;
  int adsClosedByBack_ = 0;
  bool backHeld_ = false;
  bool adOnScreen_ = false;  // a full-screen ad was open on the last frame
  std::string sceneSeen_;    // the scene of the last frame
  bool sawOutcome_ = false;
  bool finished_ = false;
  bool reversing_ = false;  // backing into the current zone; kept until the level ends
  bool freeDriveDone_ = false;
  bool pausedFreeDrive_ = false;
  std::vector<int> tractorPrices_;  // remembered from the garage: decides whether to go back to buy
};
