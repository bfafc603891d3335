#pragma once
// A game with the local ad SDK and nothing else: its own context, an in-memory
// store, the real input layer fed SDL events, the UI pass laid out on a screen
// of a given size (no window), and a fixed frame time.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source_component.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace ads_test {

constexpr float kFrame = 1.f / 60.f;  // seconds per frame

/// Settings for tests: quick start and loads, every load filled.
inline engine::AdsSdkSettings quickSettings() {
  engine::AdsSdkSettings s;
  s.startLatency = 0.1f;
  s.loadLatency = 0.2f;
  s.closeDelay = 1.f;
  s.rewardedLength = 2.f;
  return s;
}

struct AdsGame : ::testing::Test {
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::Input input;
  engine::UiSystem ui;
  engine::AudioUpdateSystem audioSystem;  // the device follows the volume the holds allow
  engine::AdsSdk ads;
  engine::Context ctx;
  engine::LogCapture logs;
  std::unique_ptr<engine::Runtime> rt;

  void SetUp() override { makeGame(quickSettings()); }

  void makeGame(const engine::AdsSdkSettings& settings, glm::vec2 screen = {1920.f, 1080.f}) {
    ctx.setStore(store.get());
    ctx.setInput(&input);
    ctx.setUi(&ui);
    ctx.setAudio(&engine::AudioDevice::instance());
    ctx.setAds(&ads);
    rt = std::make_unique<engine::Runtime>(ctx);
    ui.setScreenSize(screen);
    input.setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    rt->addSystem(&ui);
    rt->addSystem(&audioSystem);
    ads.setSettings(settings);
    ads.attach(*rt);
  }

  void frame() {
    rt->tick(kFrame);
    input.beginFrame();
  }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) frame();
  }
  /// Frames until `done` holds, at most `limit` seconds; true if it did.
  bool runUntil(const std::function<bool()>& done, double limit = 10.0) {
    for (int i = 0, n = static_cast<int>(limit / kFrame); i < n; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  void startSdk() {
    ads.start();
    ASSERT_TRUE(runUntil([&] { return ads.started(); }));
  }
  void loadAd(engine::AdsFullscreenAd& ad) {
    ad.load();
    ASSERT_TRUE(runUntil([&] { return ad.isLoaded(); }));
  }

  // Real SDL events into the input layer, as the window would hand them over.
  void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    input.handleEvent(e);
  }
  void pressBack() {
    key(SDLK_ESCAPE, true);
    frame();
    key(SDLK_ESCAPE, false);
    frame();
  }
  /// Presses a control as the UI pass does on a pointer release over it, then runs a frame.
  /// (The UI pass still reads the process-wide input, so pointer events sent here would not reach it.)
  void press(engine::SceneObject& control) {
    engine::Button* button = control.getComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << control.name() << " is no button";
    ASSERT_NE(ui.find(control), nullptr) << control.name() << " is not laid out";
    button->Click();
    frame();
  }
  /// Texts of every label under `object`.
  static std::vector<std::string> textsUnder(engine::SceneObject& object) {
    std::vector<std::string> out;
    for (engine::Text* t : object.getComponentsInChildren<engine::Text>()) out.push_back(t->text);
    return out;
  }
};

}  // namespace ads_test
