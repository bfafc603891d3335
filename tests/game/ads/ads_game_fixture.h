#pragma once
// A game with the local ad SDK, scenes built in code that carry an ad
// controller and ad handlers, its own context and a fixed frame time.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_controller.h"
#include "game/ads/ads_handler.h"

namespace ads_game_test {

constexpr float kFrame = 1.f / 60.f;  // seconds per frame
using Index = AdsController::Ad_Index;

inline engine::AdsSdkSettings quickSettings() {
  engine::AdsSdkSettings s;
  s.startLatency = 0.1f;
  s.loadLatency = 0.1f;
  s.closeDelay = 0.2f;
  s.rewardedLength = 0.5f;
  return s;
}

inline AdsController::MultiBannerDetails banner(
    bool shown = true, AdsController::Banner_Alignment at = AdsController::Banner_Alignment::Top_Center,
    AdsController::Banner_Type type = AdsController::Banner_Type::Banner) {
  AdsController::MultiBannerDetails d;
  d.canBeShown = shown;
  d.banner_Alignment = at;
  d.banner_Type = type;
  return d;
}

inline AdsController::MultiNativeDetails native(
    bool shown = true, AdsController::Native_Alignment at = AdsController::Native_Alignment::Center_Right) {
  AdsController::MultiNativeDetails d;
  d.canBeShown = shown;
  d.native_Alignment = at;
  return d;
}

inline AdsPresetsHandler preset(Ads_Preset which, std::vector<Index> banners = {},
                                std::vector<Index> natives = {}, bool interstitial = false,
                                bool instant = false) {
  AdsPresetsHandler p;
  p.ads_Preset = which;
  p.isToShowBanner = !banners.empty();
  p.bannerToShowInStart = std::move(banners);
  p.isToShowNative = !natives.empty();
  p.nativeToShowInStart = std::move(natives);
  p.isToShowInterstitial = interstitial;
  p.isToShowInstantly = instant;
  return p;
}

// Scenes by name, each made by a function that adds its objects.
class Scenes : public engine::ContentProvider {
 public:
  using Maker = std::function<void(engine::Runtime&, std::vector<std::shared_ptr<engine::SceneObject>>&)>;
  std::map<std::string, Maker> makers;

  bool buildScene(engine::Runtime& rt, std::string_view name,
                  std::vector<std::shared_ptr<engine::SceneObject>>& roots, std::string& error) override {
    auto it = makers.find(std::string(name));
    if (it == makers.end()) {
      error = "no scene " + std::string(name);
      return false;
    }
    it->second(rt, roots);
    return true;
  }
  std::shared_ptr<engine::SceneObject> buildTemplate(engine::Runtime&, std::string_view,
                                                     std::string& error) override {
    error = "no templates";
    return nullptr;
  }
};

struct AdsGame : ::testing::Test {
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::Input input;
  engine::UiSystem ui;
  engine::AdsSdk ads;
  engine::LogCapture logs;
  Scenes scenes;
  std::unique_ptr<engine::Context> ctx = std::make_unique<engine::Context>();
  std::unique_ptr<engine::Runtime> rt;

  // Scene-set values of the controller and of the next handler made.
  std::function<void(AdsController&)> controllerSetup = [](AdsController& c) {
    c.multipleBanners = {banner(), banner(true, AdsController::Banner_Alignment::Bottom_Center)};
    c.multipleNatives = {native()};
  };
  std::function<void(AdsHandler&)> handlerSetup = [](AdsHandler&) {};

  void SetUp() override {
    // The player answered the privacy question in an earlier run.
    store->setInt(engine::AdsSdk::kConsentKey, 1);
    ctx->setStore(store.get());
    ctx->setInput(&input);
    ctx->setUi(&ui);
    ctx->setAudio(&engine::AudioDevice::instance());
    ctx->setAds(&ads);
    rt = std::make_unique<engine::Runtime>(*ctx);
    rt->setContentProvider(&scenes);
    rt->addSystem(&ui);
    ads.setSettings(quickSettings());
    ads.attach(*rt);
    // A start-up scene with the kept controller, and screens with handlers.
    scenes.makers["Start"] = [this](engine::Runtime& r, auto& roots) {
      auto o = r.newDetachedObject("Ads Controller");
      controllerSetup(o->template addComponent<AdsController>());
      roots.push_back(o);
    };
    for (const char* name : {"MainMenu", "Garage", "Loading"})
      scenes.makers[name] = [this](engine::Runtime& r, auto& roots) {
        auto o = r.newDetachedObject("Ads Handler");
        handlerSetup(o->template addComponent<AdsHandler>());
        roots.push_back(o);
      };
    scenes.makers["Empty"] = [](engine::Runtime& r, auto& roots) {
      roots.push_back(r.newDetachedObject("Camera"));
    };
  }
  void TearDown() override {
    // The game ends before its services: the context forgets the class-level state.
    rt.reset();
    ctx.reset();
  }

  void frame() {
    rt->tick(kFrame);
    input.beginFrame();
  }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) frame();
  }
  bool runUntil(const std::function<bool()>& done, double limit = 10.0) {
    for (int i = 0, n = static_cast<int>(limit / kFrame); i < n; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  void open(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(rt->loadSceneNow(scene, &error)) << error;
  }
  /// Opens the start-up scene and runs until the SDK is ready and every first load is done.
  AdsController& startUp() {
    open("Start");
    EXPECT_TRUE(runUntil([] { return AdsController::isInitialized; }));
    run(quickSettings().loadLatency + 3 * kFrame);
    return *AdsController::Instance;
  }
  /// Closes whatever full-screen ad is open once its close is active.
  void closeAd() {
    ASSERT_TRUE(runUntil([&] { return ads.closeCountdown() == 0.f; }));
    ASSERT_TRUE(ads.pressClose());
    frame();
  }
  /// Closes the app-open ad shown at start-up and waits for every kind to be loaded again.
  void settle() {
    if (ads.showingAd()) closeAd();
    run(quickSettings().loadLatency + 3 * kFrame);
  }
  int errors() const {
    int n = 0;
    for (const engine::LogEntry& e : logs.entries()) n += e.type == engine::LogType::Error;
    return n;
  }
};

}  // namespace ads_game_test
