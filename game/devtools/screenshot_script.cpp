/*
 * Splits the work between two callbacks. The physics step turns the recording keys into
 * TakingScreenShots, and the frame callback acts on that flag, moves the camera and toggles the
 * pause. Single pictures and sequence frames alike go through TakeScreenShot, which advances the
 * stored number and hands a file path to the renderer. The clock's time scale is shared by the
 * pause and the sequence.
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

// The string "TakeScreenShot" registered here is also the one passed to callLater and cancelCalls,
// so a rename has to change them together.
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

// With the default prefix, n = 7 gives "Image 7.png". The number is not padded, so a listing by
// name puts "Image 10.png" before "Image 2.png".
std::filesystem::path ScreenShotScript::fileFor(int n) const {
  return folder() / (ImagePrefix + std::to_string(n) + ".png");
}

// Replaces any imageName set in the scene. TakeScreenShot adds one before it writes, so the
// fallback of 0 makes the first picture number 1.
void ScreenShotScript::onStart() { imageName = context().store().getInt(kImageNameKey, 0); }

void ScreenShotScript::onDisable() {
  // Uses the lookup that can come back null, so switching off works even when the context has no
  // input.
  if (engine::Input* input = context().findInput()) input->setCursorLocked(false);
}

void ScreenShotScript::onPhysicsStep() {
  engine::Input& input = context().input();
  input.setCursorLocked(LockCurser);
  if (input.keyUp("f")) TakeScreenShot();
  if (input.keyUp("i")) StartRecording = true;
  if (input.keyUp("o")) {
    StartRecording = false;
    // A sequence picture queued by onFrame may still be waiting; clearing the flag alone would let
    // it be taken after the stop.
    cancelCalls("TakeScreenShot");
  }
  // TakingScreenShots is rewritten from StartRecording on each step, so to start or stop a
  // sequence from elsewhere, set StartRecording.
  if (StartRecording) {
    TakingScreenShots = true;
  } else {
    TakingScreenShots = false;
    runtime().clock().setTimeScale(1.f);
  }
}

void ScreenShotScript::onFrame() {
  engine::Input& input = context().input();
  engine::Clock& clock = runtime().clock();
  if (AllowMovement) MoveCamera();
  if (input.keyUp("f")) TakeScreenShot();
  if (input.keyUp("p")) {
    if (paused) {
      paused = false;
      clock.setTimeScale(1.f);
      engine::Log::info("Resume");
    } else {
      engine::Log::info("Pause");
      paused = true;
      clock.setTimeScale(0.f);
    }
  }
  if (TakingScreenShots) {
    CurrentTime += clock.deltaTime();
    engine::Log::info("Current time" + std::to_string(CurrentTime));
    // At 12 pictures per second the interval is about 0.083 s. With frames of 0.02 s, four add up
    // to 0.08 and the fifth reaches 0.10, which triggers the picture; the surplus is dropped by
    // the reset to 0.
    if (1.0 / static_cast<double>(VideoRecordingFPS) < static_cast<double>(CurrentTime)) {
      CurrentTime = 0.f;
      clock.setTimeScale(0.f);
      callLater("TakeScreenShot", 0.f);
    }
  }
  // A picture taken by the key check above sets and clears the flag within this one call; one
  // taken from the physics step leaves it set until the next frame gets here.
  if (inScreenShot) {
    engine::Log::info("Out of Screen Shot");
    inScreenShot = false;
  }
}

void ScreenShotScript::TakeScreenShot() {
  inScreenShot = true;
  engine::Log::info("Taking Screen Shot");
  // The number is advanced and stored before the capture, so a missing renderer still uses it up:
  // the numbering may have a gap, but it does not hand out the same number twice.
  ++imageName;
  context().store().setInt(kImageNameKey, imageName);
  engine::Log::info("Capturing Screen Shot");
  if (engine::RenderSystem* render = context().findRender()) {
    std::error_code ec;
    // An existing folder is not an error here, and the error_code form reports a failure without
    // throwing. The picture is requested even after a failure.
    std::filesystem::create_directories(folder(), ec);
    if (ec) engine::Log::error("ScreenShotScript: cannot make " + folder().string() + ": " + ec.message());
    render->requestScreenshot(fileFor(imageName).string(), std::clamp(resolutionX, 1, 8));
  } else {
    engine::Log::error("ScreenShotScript on '" + object().name() + "': no renderer to capture the screen");
  }
  engine::Log::info("Done Screen Shot Capture");
}

void ScreenShotScript::MoveCamera() {
  engine::Input& input = context().input();
  engine::Transform& t = transform();
  // At MoveSpeed 20 and a 0.02 s frame the step is 0.4 m. Held keys add up, so "w" with "s"
  // cancels out. Mouse look and scrolling below use no time step.
  const float step = MoveSpeed * runtime().clock().deltaTime();
  // The camera looks along -z: "w" flies forward along it, "a" and "d" along its own x.
  if (input.keyHeld("w")) t.translate({0.f, 0.f, -step});
  if (input.keyHeld("s")) t.translate({0.f, 0.f, step});
  if (input.keyHeld("a")) t.translate({-step, 0.f, 0.f});
  if (input.keyHeld("d")) t.translate({step, 0.f, 0.f});

  const float mouseX = input.axis("Mouse X"), mouseY = input.axis("Mouse Y");
  // This mode turns relative to the present rotation and ignores rotationY; the other two rebuild
  // the angles from rotationY and the yaw, with roll forced to 0.
  if (axes == RotationAxes::MouseX) {
    t.rotate({0.f, mouseX * sensitivityX, 0.f});
  } else {
    float yaw = t.localEulerAngles().y;
    if (axes == RotationAxes::MouseXAndY) yaw += mouseX * sensitivityX;
    // The angle is accumulated in a field so that it can be clamped: 50 plus a mouse move of 1 at
    // sensitivity 15 gives 65, held to 60 and applied as -60 about x. The camera's own pitch is
    // not read, so the first call replaces it. minimumY must not exceed maximumY.
    rotationY = std::clamp(rotationY + mouseY * sensitivityY, minimumY, maximumY);
    t.setLocalEulerAngles({-rotationY, yaw, 0.f});
  }

  engine::Log::info("Zoom Value " + std::to_string(input.axis("Mouse ScrollWheel")));
  const float scroll = input.axis("Mouse ScrollWheel");
  if (scroll == 0.f) return;
  ZoomAmount = std::clamp(ZoomAmount + scroll, -MaxZoom, MaxZoom);
  // The room left is measured after the scroll is added. With MaxZoom 10 and ZoomAmount 7, a
  // scroll of 2 gives 9, leaving room for 1, so the camera moves 1 * ZoomSpeed. The clamp above
  // keeps this from going negative.
  const float zoomStep = std::min(std::fabs(scroll), MaxZoom - std::fabs(ZoomAmount));
  const float sign = scroll > 0.f ? 1.f : -1.f;
  t.translate({0.f, 0.f, -sign * zoomStep * ZoomSpeed});
}

}  // namespace Vantrel::Utilities
