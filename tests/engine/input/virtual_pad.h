#pragma once
// SDL's virtual joysticks for the game-controller tests: plugged in and out while the input layer
// runs, so everything they do reaches it as SDL events from SDL's own queue.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/log/log_output.h"

namespace engine::testing_pads {

// A virtual joystick. By default a pad with the standard layout: its buttons and axes are numbered as
// SDL's game controller numbers them, so SDL maps it one to one.
struct VirtualPad {
  SDL_JoystickID id = -1;
  SDL_Joystick* joystick = nullptr;
  VirtualPad() {
    open(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                   SDL_CONTROLLER_BUTTON_MAX, 0));
    push(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.f);
    push(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.f);
  }
  // A plain joystick that SDL knows no game-controller mapping for, told apart by its ids and name.
  VirtualPad(const char* name, Uint16 vendor, Uint16 product, int axes, int buttons) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    open(SDL_JoystickAttachVirtualEx(&desc));
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void open(int device) {
    if (device >= 0) joystick = SDL_JoystickOpen(device);
    if (joystick) id = SDL_JoystickInstanceID(joystick);
  }
  // Device numbers shift as pads come and go: the pad is found again by its instance id.
  int device() const {
    for (int i = 0; id >= 0 && i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
  }
  // SDL's GUID string for the joystick, as a controller database line starts.
  std::string guid() const {
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), text, sizeof text);
    return text;
  }
  void unplug() {
    const int i = device();
    if (joystick) SDL_JoystickClose(joystick);
    if (i >= 0) SDL_JoystickDetachVirtual(i);
    joystick = nullptr;
    id = -1;
  }
  void press(int b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  // Sticks take -1..1; triggers 0..1 over the joystick's whole range, as pads report them.
  void push(SDL_GameControllerAxis a, float v) {
    const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    const float raw = trigger ? -32768.f + v * 65535.f : v * 32767.f;
    SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(std::lround(raw)));
  }
};

// An input layer with SDL's game-controller subsystem started, fed one frame at a time from SDL's queue.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogOutput::setEcho(false);
    ASSERT_TRUE(input_.startGamepads());
    frame();
  }
  void TearDown() override { LogOutput::setEcho(true); }

  // One frame: whatever SDL has queued goes through the input layer.
  void frame() {
    input_.beginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) input_.handleEvent(e);
  }

  Input input_;
  LogCapture logs_;
};

}  // namespace engine::testing_pads
