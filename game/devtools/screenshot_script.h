#pragma once
// The screenshot camera: a keyboard-and-mouse developer tool on a camera. It
// flies the camera (W A S D, mouse look, scroll along the view axis; the
// game's own keys are off meanwhile), pauses the game (P), and writes numbered
// PNG pictures: one per F press, or a sequence between I and O at
// VideoRecordingFPS pictures per second of game time. The running number is kept under "ImageName",
// so numbering goes on across runs; pictures go to the data folder's
// screenshots/ folder.

#include <filesystem>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/holds.h"

namespace Vantrel::Utilities {

class ScreenShotScript : public engine::Behaviour {
 public:
  enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

  /// The stored key of the last picture's number.
  static constexpr const char* kImageNameKey = "ImageName";

  std::string ImagePrefix = "Image ";  // start of every file name
  int imageName = 0;                   // number of the last picture written (stored "ImageName")
  int resolutionX = 4;                 // picture size multiplier per side (1..8; default 4)
  float CurrentTime = 0.f;             // game seconds gathered towards the next sequence picture
  bool TakingScreenShots = false;      // a sequence is running
  float VideoRecordingFPS = 12.f;      // sequence frames per second of game time (default 12)
  bool StartRecording = false;         // set by I, cleared by O
  bool inScreenShot = false;           // a picture was asked for this frame
  bool paused = false;                 // the tool's own pause (P)
  bool AllowMovement = false;          // the camera controls are on
  RotationAxes axes = RotationAxes::MouseXAndY;
  float sensitivityX = 15.f;    // degrees per unit of "Mouse X" (default 15)
  float sensitivityY = 15.f;    // degrees per unit of "Mouse Y" (default 15)
  float minimumX = -360.f;      // degrees; held for the scene, not applied
  float maximumX = 360.f;       // degrees; held for the scene, not applied
  float minimumY = -60.f;       // degrees, lowest vertical angle (default -60)
  float maximumY = 60.f;        // degrees, highest vertical angle (default 60)
  float rotationY = 0.f;        // accumulated vertical angle, degrees
  float MoveSpeed = 20.f;       // flying speed, m per game second (default 20)
  float ZoomAmount = 0.f;       // accumulated scroll, within ±MaxZoom
  float MaxZoom = 100000000.f;  // bound on ZoomAmount
  float ZoomSpeed = 10.f;       // m moved per unit of scroll (default 10)
  bool LockCurser = false;      // whether the mouse cursor is locked to the window

  /// Writes one picture, numbered one above the last.
  void TakeScreenShot();
  /// One frame of camera control.
  void MoveCamera();

  /// Where pictures are written: the data folder's screenshots/ folder.
  std::filesystem::path folder() const;
  /// The file of picture number `n`: folder() / (ImagePrefix + n + ".png").
  std::filesystem::path fileFor(int n) const;

  void onStart() override;
  /// Gives the cursor back when the tool is switched off.
  void onDisable() override;
  void onFrame() override;

  static void describe(engine::FieldTable<ScreenShotScript>& t);

 private:
  void holdWhileFlying();
  void togglePause();
  void recordSequence();

  engine::Holds::Id flyHold_ = 0;    // the game's keys, while the camera flies
  engine::Holds::Id pauseHold_ = 0;  // the game stopped, while the tool's pause is on
};

}  // namespace Vantrel::Utilities

template <>
struct engine::EnumNames<Vantrel::Utilities::ScreenShotScript::RotationAxes> {
  static constexpr std::array<const char*, 3> names = {"MouseXAndY", "MouseX", "MouseY"};
};
