/*
 * Drives the screenshot camera once per frame from polled keys and mouse axes. Each frame first
 * brings the hold on the game's keys in line with AllowMovement, then moves the camera, then
 * handles the picture, sequence and pause keys, and last lets a running sequence take its picture.
 * Single and sequence pictures both go through TakeScreenShot(), so they share one stored running
 * number. Holds are kept as ids in which 0 means none, and onDisable() gives them back.
 */
#include "game/devtools/screenshot_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/render/scene_render.h"
#include "engine/store/store.h"

namespace Vantrel::Utilities {

// The two hold ids are left out, since they mean something only to the running Holds.
void ScreenShotScript::describe(engine::FieldTable<ScreenShotScript>& t) {
  using S = ScreenShotScript;
  t.field("ImagePrefix", &S::ImagePrefix)
      .field("imageName", &S::imageName)
      .field("resolutionX", &S::resolutionX)
      .field("CurrentTime", &S::CurrentTime)
      .field("TakingScreenShots", &S::TakingScreenShots)
      .field("VideoRecordingFPS", &S::VideoRecordingFPS)
      .field("StartRecording", &S::StartRecording)
      .field("inScreenShot", &S::inScreenShot)
      .field("paused", &S::paused)
      .field("AllowMovement", &S::AllowMovement)
      .field("axes", &S::axes)
      .field("sensitivityX", &S::sensitivityX)
      .field("sensitivityY", &S::sensitivityY)
      .field("minimumX", &S::minimumX)
      .field("maximumX", &S::maximumX)
      .field("minimumY", &S::minimumY)
      .field("maximumY", &S::maximumY)
      .field("rotationY", &S::rotationY)
      .field("MoveSpeed", &S::MoveSpeed)
      .field("ZoomAmount", &S::ZoomAmount)
      .field("MaxZoom", &S::MaxZoom)
      .field("ZoomSpeed", &S::ZoomSpeed)
      .field("LockCurser", &S::LockCurser)
      .op("TakeScreenShot", &S::TakeScreenShot)
      .op("MoveCamera", &S::MoveCamera);
}

std::filesystem::path ScreenShotScript::folder() const {
  return context().platform().dataDirectory() / "screenshots";
}

// Numbers are not padded: with the default prefix, 7 gives "Image 7.png", and "Image 10.png" sorts
// before "Image 2.png" by name.
std::filesystem::path ScreenShotScript::fileFor(int n) const {
  return folder() / (ImagePrefix + std::to_string(n) + ".png");
}

// Replaces any imageName set in the scene. With nothing stored it starts at 0, so the first
// picture is number 1.
void ScreenShotScript::onStart() { imageName = context().store().getInt(kImageNameKey, 0); }

void ScreenShotScript::onDisable() {
  if (engine::Input* input = context().findInput()) input->setCursorLocked(false);
  // Switched off, the tool holds nothing: the game's keys and time are the game's again.
  runtime().holds().release(flyHold_);
  runtime().holds().release(pauseHold_);
  flyHold_ = pauseHold_ = 0;
  // Must be cleared along with the hold, or the next P would count as a resume and take no hold.
  // AllowMovement stays as it was, so holdWhileFlying() takes a new hold if the tool runs again.
  paused = false;
}

// AllowMovement is a plain field that can change at any time, so it is compared with the hold
// every frame; a hold is taken or released only when the two disagree.
void ScreenShotScript::holdWhileFlying() {
  engine::Holds& holds = runtime().holds();
  if (AllowMovement && !holds.held(flyHold_)) {
    // W A S D fly the camera and P is the tool's: the tractor and the pause screen leave them alone.
    flyHold_ = holds.take({.what = "screenshot camera", .modal = true}, this);
  } else if (!AllowMovement && holds.held(flyHold_)) {
    holds.release(flyHold_);
    flyHold_ = 0;
  }
}

void ScreenShotScript::togglePause() {
  paused = !paused;
  if (paused) {
    pauseHold_ = runtime().holds().take({.what = "screenshot pause", .timeScale = 0.f}, this);
  } else {
    runtime().holds().release(pauseHold_);
    pauseHold_ = 0;
  }
  engine::Log::info(paused ? "Pause" : "Resume");
}

void ScreenShotScript::recordSequence() {
  // A rate of zero or less gives period 0, which turns sequences off and avoids dividing by zero.
  const float period = VideoRecordingFPS > 0.f ? 1.f / VideoRecordingFPS : 0.f;
  if (!TakingScreenShots || period <= 0.f) return;
  CurrentTime += runtime().clock().frameDeltaTime();
  if (CurrentTime < period) return;
  TakeScreenShot();
  // One picture per frame at most: a long frame does not queue a burst of copies of one picture.
  CurrentTime = std::min(CurrentTime - period, period);
}

void ScreenShotScript::onFrame() {
  engine::Input& input = context().input();
  input.setCursorLocked(LockCurser);
  holdWhileFlying();
  if (AllowMovement) MoveCamera();
  // Keys are read once per frame (never per physics step, which may run twice or not at all).
  if (input.keyUp("f")) TakeScreenShot();
  if (input.keyUp("i") && !StartRecording) {
    StartRecording = true;
    // The first picture of a sequence is the frame I was released on.
    CurrentTime = VideoRecordingFPS > 0.f ? 1.f / VideoRecordingFPS : 0.f;
  }
  // Tested after I, so releasing both keys in one frame leaves the sequence off.
  if (input.keyUp("o")) StartRecording = false;
  TakingScreenShots = StartRecording;
  if (input.keyUp("p")) togglePause();
  inScreenShot = false;
  recordSequence();
}

void ScreenShotScript::TakeScreenShot() {
  inScreenShot = true;
  ++imageName;
  // Stored before the capture is requested, so a picture that fails leaves a gap in the numbers
  // and its number is not used again.
  context().store().setInt(kImageNameKey, imageName);
  if (engine::RenderSystem* render = context().findRender()) {
    std::error_code ec;
    std::filesystem::create_directories(folder(), ec);
    if (ec) engine::Log::error("ScreenShotScript: cannot make " + folder().string() + ": " + ec.message());
    render->requestScreenshot(fileFor(imageName).string(), std::clamp(resolutionX, 1, 8));
  } else {
    engine::Log::error("ScreenShotScript on '" + object().name() + "': no renderer to capture the screen");
  }
  engine::Log::info("ScreenShotScript: picture " + fileFor(imageName).filename().string());
}

void ScreenShotScript::MoveCamera() {
  engine::Input& input = context().input();
  engine::Transform& t = transform();
  const float step = MoveSpeed * runtime().clock().deltaTime();
  // The camera looks along -z: "w" flies forward along it, "a" and "d" along its own x.
  if (input.keyHeld("w")) t.translate({0.f, 0.f, -step});
  if (input.keyHeld("s")) t.translate({0.f, 0.f, step});
  if (input.keyHeld("a")) t.translate({-step, 0.f, 0.f});
  if (input.keyHeld("d")) t.translate({step, 0.f, 0.f});

  const float mouseX = input.axis("Mouse X"), mouseY = input.axis("Mouse Y");
  if (axes == RotationAxes::MouseX) {
    t.rotate({0.f, mouseX * sensitivityX, 0.f});
  } else {
    // The vertical angle is clamped as a running total, not read back from the transform: at
    // rotationY 50, a mouse move of 1 at sensitivity 15 gives 65, held to 60, and the camera is
    // set to -60 about x. MouseY mode writes the yaw back unchanged.
    float yaw = t.localEulerAngles().y;
    if (axes == RotationAxes::MouseXAndY) yaw += mouseX * sensitivityX;
    rotationY = std::clamp(rotationY + mouseY * sensitivityY, minimumY, maximumY);
    t.setLocalEulerAngles({-rotationY, yaw, 0.f});
  }

  const float scroll = input.axis("Mouse ScrollWheel");
  if (scroll == 0.f) return;
  ZoomAmount = std::clamp(ZoomAmount + scroll, -MaxZoom, MaxZoom);
  // The step shrinks to the room left before MaxZoom and is zero once ZoomAmount reaches it. With
  // the defaults, a scroll of 1 from 0 moves the camera 10 m forward.
  const float zoomStep = std::min(std::fabs(scroll), MaxZoom - std::fabs(ZoomAmount));
  const float sign = scroll > 0.f ? 1.f : -1.f;
  t.translate({0.f, 0.f, -sign * zoomStep * ZoomSpeed});
}

}  // namespace Vantrel::Utilities
