// Ad pacing per screen: the preset table, the interstitial pacing rules and
// their stored counters per scene, and the loading screen's interstitial moment.

#include "ads_game_fixture.h"
#include "game/menus/loading_manager.h"
#include "game/settings/prefs_constants.h"

using namespace ads_game_test;

namespace {

// Shared steps for the pacing tests: screen() leaves a ready controller, no open ad and one
// handler in the named scene, and call() turns one request into a yes or no. The handler returned
// by screen() belongs to its scene, so a test that opens another scene has to fetch the new one
// from AdsHandler::Instance.
struct Pacing : AdsGame {
  // Makes the controller ready, then opens `scene` with a handler configured by `setup`.
  AdsHandler& screen(const std::string& scene, std::function<void(AdsHandler&)> setup) {
    startUp();
    // The app-open ad of the start-up has to be gone first, or it would still be the showing ad
    // when the test makes its first request.
    settle();
    // Must be set before open(), because the scene's maker runs it on the new handler while the
    // scene is being built.
    handlerSetup = std::move(setup);
    open(scene);
    frame();
    return *AdsHandler::Instance;
  }
  // One interstitial request; true if an interstitial came on screen. Closes it and waits for the next.
  bool call(AdsHandler& h, bool instant) {
    h.CallInterstitialAd(instant);
    // Read with no frame in between, so an allowed interstitial has to open inside the call
    // itself. Comparing with the interstitial's address keeps another kind of ad from counting as
    // a yes.
    const bool shown = ads.showingAd() == &ads.interstitial();
    if (shown) {
      closeAd();
      // Without this wait the next request could fail just because nothing is loaded yet, and a
      // false would no longer prove that pacing blocked it.
      EXPECT_TRUE(runUntil([&] { return ads.interstitial().isLoaded(); }));
    }
    return shown;
  }
};

struct PacingCase {
  const char* name;
  bool blockFirst;
  bool beforeInterval;
  bool intervalWise;
  int interval;
  // The length also sets how many calls the test makes.
  std::vector<bool> shows;  // one per paced call, in order
};
// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }
struct PacingRules : Pacing, ::testing::WithParamInterface<PacingCase> {};

TEST_P(PacingRules, PacedCallsShowAsTheStoredCountersAllow) {
  const PacingCase& c = GetParam();
  AdsHandler& h = screen("MainMenu", [&](AdsHandler& h) {
    h.adsPresetsHandler = {preset(Ads_Preset::Default)};
    h.isToBlockFirstTime = c.blockFirst;
    h.isToShowBeforeInterval = c.beforeInterval;
    h.blockIntervalWise = c.intervalWise;
    h.interval = c.interval;
  });
  std::vector<bool> shows;
  // All calls go through one handler and one in-memory store that starts empty, so each result
  // depends on the counters left by the calls before it.
  for (std::size_t i = 0; i < c.shows.size(); ++i) shows.push_back(call(h, false));
  EXPECT_EQ(shows, c.shows);
}

// An interval of 2 blocks two calls and shows the third, then repeats: no, no, yes, no, no, yes.
// With all three rules on and an interval of 1, the first call is blocked, calls 2 and 3 both
// show, and after that the calls alternate: no, yes, no. The names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, PacingRules,
    ::testing::Values(
        PacingCase{"NoPacing", false, false, false, 1, {true, true, true}},
        PacingCase{"FirstUseBlockingAlone", true, false, false, 1, {false, true, true, true}},
        PacingCase{"IntervalOne", false, false, true, 1, {false, true, false, true}},
        PacingCase{"IntervalTwo", false, false, true, 2, {false, false, true, false, false, true}},
        PacingCase{"IntervalZeroShowsEveryCall", false, false, true, 0, {true, true, true}},
        PacingCase{"AllThreeIntervalOne", true, true, true, 1, {false, true, true, false, true, false}},
        PacingCase{"BeforeIntervalWithoutBlocking", false, true, true, 1, {true, false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pacing, TheCountersAreStoredPerSceneAndAdvanceEvenWhenNothingCanShow) {
  auto setup = [](AdsHandler& h) {
    h.adsPresetsHandler = {preset(Ads_Preset::Default)};
    h.isToBlockFirstTime = true;
    h.isToShowBeforeInterval = true;
    h.blockIntervalWise = true;
  };
  AdsHandler& menu = screen("MainMenu", setup);
  EXPECT_FALSE(call(menu, false));
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(store->getInt("FirstTimeUseMainMenu", -1), 1);
  // From here on call() returns false whether or not pacing would allow the ad, so the stored
  // counters are the only evidence that the calls were counted.
  AdsController::Instance->RemoveAds();
  EXPECT_FALSE(call(menu, false)) << "ads removed: the call counts but shows nothing";
  EXPECT_FALSE(call(menu, false));
  EXPECT_FALSE(call(menu, false));
  // Four calls leave this at 2, not 4: the first-use counter does not grow with every call.
  EXPECT_EQ(store->getInt("FirstTimeUseMainMenu", -1), 2);
  EXPECT_TRUE(store->hasKey("FirstTimeUseIntervalMainMenu"));
  EXPECT_EQ(store->getInt("IntervalMainMenu", -1), 1);
  handlerSetup = setup;
  // A plain open() is enough here, since the controller is kept across scenes and screen() would
  // run the whole start-up again.
  open("Garage");
  frame();
  AdsHandler::Instance->CallInterstitialAd(false);
  EXPECT_EQ(store->getInt("FirstTimeUseGarage", -1), 1) << "each scene counts for itself";
  EXPECT_EQ(store->getInt("IntervalMainMenu", -1), 1);
}

TEST_F(Pacing, AnInstantCallShowsWhenLoadedAndTouchesNoCounter) {
  AdsHandler& h = screen("MainMenu", [](AdsHandler& h) {
    h.adsPresetsHandler = {preset(Ads_Preset::Default)};
    // Every rule is on, so a paced first call would be blocked; two instant calls in a row must
    // still both show.
    h.isToBlockFirstTime = h.isToShowBeforeInterval = h.blockIntervalWise = true;
  });
  EXPECT_TRUE(call(h, true));
  EXPECT_TRUE(call(h, true));
  // Checks for the key and not its value, so that even writing a 0 would fail the test.
  EXPECT_FALSE(store->hasKey("FirstTimeUseMainMenu"));
  EXPECT_FALSE(store->hasKey("IntervalMainMenu"));
  EXPECT_FALSE(store->hasKey("FirstTimeUseIntervalMainMenu"));
}

TEST_F(Pacing, ApplyingAPresetStartsFromACleanScreen) {
  AdsHandler& h = screen("MainMenu", [](AdsHandler& h) {
    // Index::One is slot 0 of the controller's lists and Index::Two is slot 1, which is how the
    // checks below find the views.
    h.adsPresetsHandler = {preset(Ads_Preset::Default, {Index::One}),
                           preset(Ads_Preset::Preset_1, {Index::Two}, {Index::One}, true, true)};
  });
  AdsController& c = *AdsController::Instance;
  EXPECT_TRUE(c.multipleBannerAdView[0]->visible()) << "the default preset applied at start";
  // Pausing applies Preset_1: its interstitial, then only its own banner and native.
  h.CallAds(Ads_Preset::Preset_1);
  EXPECT_EQ(ads.showingAd(), &ads.interstitial());
  EXPECT_FALSE(c.multipleBannerAdView[0]->visible());
  EXPECT_TRUE(c.multipleBannerAdView[1]->visible());
  EXPECT_TRUE(c.multipleNativeAdView[0]->visible());
  closeAd();
  // With an interstitial loaded again, finding none on screen after the next call means it was not
  // requested, not that it was unavailable.
  ASSERT_TRUE(runUntil([&] { return ads.interstitial().isLoaded(); }));
  // Resuming applies Default's lists without an interstitial.
  h.SetBannerNativesPreset(Ads_Preset::Default);
  EXPECT_EQ(ads.showingAd(), nullptr);
  EXPECT_TRUE(c.multipleBannerAdView[0]->visible());
  EXPECT_FALSE(c.multipleBannerAdView[1]->visible());
  EXPECT_FALSE(c.multipleNativeAdView[0]->visible());
}

TEST_F(AdsGame, AScreenOpenedBeforeTheSdkIsReadyGetsItsPresetOnReadiness) {
  handlerSetup = [](AdsHandler& h) { h.adsPresetsHandler = {preset(Ads_Preset::Default, {Index::Two})}; };
  engine::AdsSdkSettings s = quickSettings();
  // One second instead of 0.1 keeps the SDK unready through the two frames below. The test uses
  // AdsGame directly because screen() would wait for readiness.
  s.startLatency = 1.f;
  ads.setSettings(s);
  open("Start");
  frame();
  open("MainMenu");
  frame();
  AdsController& c = *AdsController::Instance;
  AdsHandler::Instance->CallAds(Ads_Preset::Default);
  EXPECT_EQ(c.multipleBannerAdView[1], nullptr) << "nothing before readiness";
  ASSERT_TRUE(runUntil([] { return AdsController::isInitialized; }));
  ASSERT_NE(c.multipleBannerAdView[1], nullptr);
  EXPECT_TRUE(c.multipleBannerAdView[1]->visible());
}

TEST_F(Pacing, AnUnknownPresetIsOneErrorLineAndShowsNothing) {
  AdsHandler& h = screen(
      "MainMenu", [](AdsHandler& h) { h.adsPresetsHandler = {preset(Ads_Preset::Default, {Index::One})}; });
  // Drops the lines of the start-up, so that the count covers the next call alone.
  logs.clear();
  h.SetBannerNativesPreset(Ads_Preset::Preset_3);
  EXPECT_EQ(errors(), 1);
  EXPECT_TRUE(logs.contains("no preset Preset_3"));
  EXPECT_FALSE(AdsController::Instance->multipleBannerAdView[0]->visible()) << "hidden first, none shown";
  logs.clear();
  // The route that may also show an interstitial reports the missing preset once for the whole
  // call.
  h.CallAds(Ads_Preset::Preset_2);
  EXPECT_EQ(errors(), 1);
  EXPECT_EQ(ads.showingAd(), nullptr);
}

TEST_F(Pacing, APlacementNumberBeyondTheControllersListIsOneErrorLineAndTheRestShow) {
  // Cleared before the screen opens, because the errors come while its default preset is applied.
  logs.clear();
  screen("MainMenu", [](AdsHandler& h) {
    // The controller has two banners and one native, so Five and Seven are out of range. Five
    // stands before One to prove that the list goes on after a bad entry.
    h.adsPresetsHandler = {preset(Ads_Preset::Default, {Index::Five, Index::One}, {Index::Seven})};
  });
  EXPECT_EQ(errors(), 2) << "one for the banner, one for the native";
  EXPECT_TRUE(logs.contains("banner placement Five does not exist"));
  EXPECT_TRUE(AdsController::Instance->multipleBannerAdView[0]->visible());
}

TEST_F(AdsGame, WithoutAControllerTheCountersStillAdvance) {
  handlerSetup = [](AdsHandler& h) {
    h.adsPresetsHandler = {preset(Ads_Preset::Default)};
    h.blockIntervalWise = true;
  };
  open("MainMenu");
  frame();
  // No start-up scene was opened, so there is no controller to show anything. The three calls
  // leave the interval counter at 1, so it is more than a plain count of calls.
  for (int i = 0; i < 3; ++i) AdsHandler::Instance->CallInterstitialAd(false);
  EXPECT_EQ(store->getInt("IntervalMainMenu", -1), 1);
  EXPECT_EQ(ads.showingAd(), nullptr);
}

// ---- the loading screen's moment ----------------------------------------------------------

struct MomentCase {
  const char* name;
  std::string target;
  // True if the interstitial is expected to ignore the pacing rules for this target.
  bool instant;
};
void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }
struct LoadingMoment : Pacing, ::testing::WithParamInterface<MomentCase> {};

TEST_P(LoadingMoment, IntoPlayAndTheResultTheInterstitialIsInstantElsewherePaced) {
  startUp();
  settle();
  // The loading scene: its manager and a handler that blocks the first paced call.
  scenes.makers["Loading"] = [](engine::Runtime& r, auto& roots) {
    auto o = r.newDetachedObject("Loading Manager");
    o->template addComponent<Vantrel::LoadingManager>();
    AdsHandler& h = o->template addComponent<AdsHandler>();
    h.adsPresetsHandler = {preset(Ads_Preset::Default)};
    // This is what tells the two kinds of call apart: an instant one shows in spite of the block
    // and leaves the counter unwritten, while a paced one shows nothing and stores 1.
    h.isToBlockFirstTime = true;
    roots.push_back(o);
  };
  // The target needs no handler of its own, so any ad seen comes from the loading screen.
  scenes.makers[GetParam().target] = scenes.makers["Empty"];
  // The loading manager takes its target from the store, so the name has to be there before the
  // scene opens.
  store->setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, GetParam().target);
  open("Loading");
  run(1.0 + 3 * kFrame);
  EXPECT_EQ(ads.showingAd() == &ads.interstitial(), GetParam().instant);
  EXPECT_EQ(store->getInt("FirstTimeUseLoading", 0), GetParam().instant ? 0 : 1);
  // An open interstitial holds the loading screen, so the target scene would not be reached within
  // the limit below.
  if (ads.showingAd()) closeAd();
  ASSERT_TRUE(runUntil([&] { return rt->activeSceneName() == GetParam().target; }, 5.0));
}

INSTANTIATE_TEST_SUITE_P(Targets, LoadingMoment,
                         ::testing::Values(MomentCase{"GamePlay", "GamePlay", true},
                                           MomentCase{"GameComplete", "GameComplete", true},
                                           MomentCase{"MainMenu", "MainMenu", false},
                                           MomentCase{"Garage", "Garage", false},
                                           MomentCase{"LevelSelection", "LevelSelection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, AnOpenInterstitialHoldsTheLoadingScreensWaits) {
  startUp();
  settle();
  scenes.makers["Loading"] = [](engine::Runtime& r, auto& roots) {
    auto o = r.newDetachedObject("Loading Manager");
    o->template addComponent<Vantrel::LoadingManager>();
    o->template addComponent<AdsHandler>().adsPresetsHandler = {preset(Ads_Preset::Default)};
    roots.push_back(o);
  };
  scenes.makers["GamePlay"] = scenes.makers["Empty"];
  store->setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, "GamePlay");
  open("Loading");
  run(1.0 + 3 * kFrame);
  ASSERT_EQ(ads.showingAd(), &ads.interstitial());
  // Five seconds is well over the 1.5 seconds that are enough once the ad is closed, so a wait
  // that kept running behind the ad would have changed the scene by now.
  run(5.0);
  EXPECT_EQ(rt->activeSceneName(), "Loading") << "the game waits behind the ad";
  closeAd();
  run(1.5 + 3 * kFrame);
  EXPECT_EQ(rt->activeSceneName(), "GamePlay");
}

}  // namespace
