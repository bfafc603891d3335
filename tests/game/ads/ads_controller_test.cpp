// The ad controller: start-up, the kept single instance, removed ads, the
// reload rules of each full-screen kind, the app-open focus gate, rewarded
// fallback, and the banner and native placements.

#include "ads_game_fixture.h"
#include "game/settings/prefs_constants.h"

using namespace ads_game_test;
using engine::AdsFullscreenKind;
using BA = AdsController::Banner_Alignment;
using NA = AdsController::Native_Alignment;

namespace {

TEST_F(AdsGame, AtReadinessEveryShownPlacementExistsLoadedAndHiddenAndEveryKindIsLoaded) {
  controllerSetup = [](AdsController& c) {
    // A placement made with false is not created at readiness, but its slot stays as null. The
    // view lists therefore keep the same positions as the placement lists, and slot 2 still
    // belongs to the third banner.
    c.multipleBanners = {banner(), banner(false), banner(true, BA::Bottom_Left)};
    c.multipleNatives = {native(false), native()};
  };
  AdsController& c = startUp();
  ASSERT_EQ(c.multipleBannerAdView.size(), 3u);
  ASSERT_EQ(c.multipleNativeAdView.size(), 2u);
  EXPECT_EQ(c.multipleBannerAdView[1], nullptr);
  EXPECT_EQ(c.multipleNativeAdView[0], nullptr);
  for (auto* view :
       {c.multipleBannerAdView[0].get(), c.multipleBannerAdView[2].get(), c.multipleNativeAdView[1].get()}) {
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isLoaded());
    EXPECT_FALSE(view->visible());
  }
  EXPECT_EQ(ads.showingAd(), &ads.appOpen()) << "the first app-open ad shows once loaded";
  for (auto kind : {AdsFullscreenKind::Interstitial, AdsFullscreenKind::Rewarded,
                    AdsFullscreenKind::RewardedInterstitial})
    EXPECT_TRUE(ads.ad(kind).isLoaded()) << engine::adsKindLabel(kind);
  EXPECT_TRUE(ads.interstitial().autoDelayIfLoadFail());
  EXPECT_TRUE(ads.appOpen().autoDelayIfLoadFail());
  EXPECT_TRUE(logs.contains("AdsController: the ad SDK reported its start: True"));
}

TEST_F(AdsGame, TheFirstControllerIsKeptAndLaterCopiesAreRemovedWithoutStartingTheSdkAgain) {
  AdsController& first = startUp();
  // The second scene is built by the same maker as the first, so loading it creates another
  // controller that has to give way to the kept one.
  scenes.makers["Second"] = scenes.makers["Start"];
  open("Second");
  frame();
  EXPECT_EQ(AdsController::Instance.get(), &first);
  EXPECT_FALSE(first.destroyed()) << "kept across the scene load";
  EXPECT_EQ(rt->findAll<AdsController>(true).size(), 1u);
  // The copy must remove itself before it asks the SDK to start, otherwise this count would be 2.
  EXPECT_EQ(ads.startRequests(), 1);
}

TEST_F(AdsGame, AFailedStartLeavesTheGameWithoutAds) {
  engine::AdsSdkSettings s = quickSettings();
  s.startFails = true;
  s.startErrorMessage = "bad key";
  // The settings must be in place before the scene opens, because opening it is what starts the
  // SDK.
  ads.setSettings(s);
  open("Start");
  run(1.0);
  EXPECT_FALSE(AdsController::isInitialized);
  EXPECT_TRUE(logs.contains("AdsController: the ad SDK reported its start: False, code 1: bad key"));
  EXPECT_EQ(errors(), 1);
  // Views and loads are made at readiness, which a failed start never reaches, so both stay at
  // zero for the whole second.
  EXPECT_TRUE(ads.views().empty());
  EXPECT_EQ(ads.totalLoadRequests(), 0);
}

TEST_F(AdsGame, WithoutAnSdkTheControllerSaysSoOnceAndTheGameGoesOn) {
  ctx->setAds(nullptr);
  open("Start");
  run(0.5);
  // The count is read before the show calls below, so it covers the start alone. Those calls have
  // no result to check; they must simply return without an SDK.
  EXPECT_EQ(errors(), 1);
  AdsController::Instance->ShowInterstitial();
  AdsController::Instance->ShowBanner(Index::One);
  EXPECT_FALSE(AdsController::isInitialized);
}

struct RemovedCase {
  const char* name;
  const char* key;
  int value;
};
// GoogleTest uses this to print the case name when a test fails, in place of the struct's bytes.
void PrintTo(const RemovedCase& c, std::ostream* os) { *os << c.name; }
struct RemovedAds : AdsGame, ::testing::WithParamInterface<RemovedCase> {};

TEST_P(RemovedAds, AnyStoredValueRemovesInterstitialsBannersAndAppOpenButNotRewards) {
  // The value is stored before start-up, so the controller already finds it when it decides
  // whether to show the first app-open ad.
  store->setInt(GetParam().key, GetParam().value);
  AdsController& c = startUp();
  EXPECT_EQ(ads.showingAd(), nullptr) << "no app-open ad";
  EXPECT_TRUE(c.isAdsRemoved());
  // Removal stops the showing, not the loading: the interstitial is ready here and the next call
  // still shows nothing.
  EXPECT_TRUE(ads.interstitial().isLoaded()) << "still loaded";
  c.ShowInterstitial();
  EXPECT_EQ(ads.showingAd(), nullptr);
  c.ShowBanner(Index::One);
  EXPECT_EQ(c.multipleBannerAdView[0], nullptr) << "no banner is made";
  c.ShowNativeAd(Index::One);
  EXPECT_FALSE(c.multipleNativeAdView[0]->visible()) << "natives are loaded but never shown";
  // Rewarded ads are the exception. The player asks for them in exchange for something, so they
  // work with ads removed.
  c.ShowRewarded(Reward_Type::Coins, 100);
  EXPECT_EQ(ads.showingAd(), &ads.rewarded());
}

INSTANTIATE_TEST_SUITE_P(Keys, RemovedAds,
                         ::testing::Values(RemovedCase{"IsAdsRemoved", AdsController::IS_ADS_REMOVED, 1},
                                           RemovedCase{"AdsRemovedHoldingZero", PrefsConstants::ADS_REMOVED,
                                                       0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, RemoveAdsDestroysEveryViewAtOnceAndLaterShowsMakeNone) {
  AdsController& c = startUp();
  settle();
  c.ShowBanner(Index::One);
  c.ShowNativeAd(Index::One);
  frame();
  ASSERT_EQ(ads.views().size(), 3u);
  // There is no frame between this call and the checks, so the views must be gone and the slots
  // null by the time it returns.
  c.RemoveAds();
  EXPECT_EQ(store->getInt(AdsController::IS_ADS_REMOVED, 0), 1);
  EXPECT_TRUE(ads.views().empty());
  for (const auto& slot : c.multipleBannerAdView) EXPECT_EQ(slot, nullptr);
  for (const auto& slot : c.multipleNativeAdView) EXPECT_EQ(slot, nullptr);
  c.ShowBanner(Index::Two);
  c.ShowNativeAd(Index::One);
  // Half a second gives a view that was made late the time to turn up in the list.
  run(0.5);
  EXPECT_TRUE(ads.views().empty());
}

struct RetryCase {
  const char* name;
  int code;
  // True when the controller itself calls load again after a failure, apart from any retry the SDK
  // has scheduled.
  bool controllerRetries;
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }
struct LoadFailures : AdsGame, ::testing::WithParamInterface<RetryCase> {};

TEST_P(LoadFailures, TheControllerAsksAgainUnlessTheCodeIsNoConnection) {
  engine::AdsSdkSettings s = quickSettings();
  // A fill of 0 makes every load fail, with the code set on the next line.
  s.fill = 0.f;
  s.loadErrorCode = GetParam().code;
  ads.setSettings(s);
  open("Start");
  ASSERT_TRUE(runUntil([] { return AdsController::isInitialized; }));
  // One load of each kind went out at readiness; its failure arrives after the latency.
  run(s.loadLatency + 2 * kFrame);
  for (int k = 0; k < 4; ++k) {
    auto& ad = ads.ad(static_cast<AdsFullscreenKind>(k));
    // Two counters are compared: loadCalls() counts how often load was asked for, loadRequests()
    // how many requests really went out. With code 204 they read 2 and 1, because the controller's
    // second call starts nothing while the SDK waits to retry. With -600001 both read 1.
    EXPECT_EQ(ad.loadCalls(), GetParam().controllerRetries ? 2 : 1) << engine::adsKindLabel(ad.kind());
    EXPECT_EQ(ad.loadRequests(), 1) << "the SDK's own retry is still waiting";
  }
  EXPECT_EQ(logs.contains("rewarded load failed"), GetParam().controllerRetries)
      << "with no connection the rewarded failure writes nothing";
  EXPECT_TRUE(logs.contains("[AdsSdk] App Open ad load failed code " + std::to_string(GetParam().code)));
}

INSTANTIATE_TEST_SUITE_P(Codes, LoadFailures,
                         ::testing::Values(RetryCase{"NoFill", 204, true},
                                           RetryCase{"NoConnection", -600001, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, AnOpenInterstitialClosesTheAppOpenGateUntilItCloses) {
  AdsController& c = startUp();
  settle();
  ASSERT_TRUE(ads.appOpen().isLoaded()) << "preloaded after the first one closed";
  c.ShowInterstitial();
  frame();
  // The interstitial's opening clears this flag and its closing sets it again. A focus event in
  // between must not start an app-open ad, although one is loaded.
  EXPECT_FALSE(c.canShowOpenAdd);
  // Returning to the game is what triggers an app-open ad. The same event is sent again after the
  // interstitial closes, and then it does show one.
  ads.applicationFocus(true);
  frame();
  EXPECT_EQ(ads.showingAd(), &ads.interstitial()) << "no app-open ad over the interstitial";
  closeAd();
  EXPECT_TRUE(c.canShowOpenAdd);
  ads.applicationFocus(true);
  frame();
  EXPECT_EQ(ads.showingAd(), &ads.appOpen());
}

TEST_F(AdsGame, ShowRewardedFallsBackToTheRewardedInterstitialAndOtherwiseOnlyRecordsTheReward) {
  AdsController& c = startUp();
  settle();
  // Reloads from now on take longer than an ad stays open.
  engine::AdsSdkSettings s = quickSettings();
  // The ads loaded so far stay ready; just the reloads become slow. Each ad used up below is thus
  // missing from the next call: first rewarded, then rewarded interstitial, then neither.
  s.loadLatency = 2.f;
  ads.setSettings(s);
  c.ShowRewarded(Reward_Type::Coins, 100);
  closeAd();  // a fresh rewarded ad is now loading
  c.ShowRewarded(Reward_Type::Revive, 1);
  EXPECT_EQ(ads.showingAd(), &ads.rewardedInterstitial());
  closeAd();  // both are loading now
  c.ShowRewarded(Reward_Type::Mode_Unlock, 5);
  EXPECT_EQ(ads.showingAd(), nullptr);
  // The reward is recorded even though no ad could be shown, so these fields alone do not prove
  // that the player has earned it.
  EXPECT_EQ(c.currentRewardType, Reward_Type::Mode_Unlock);
  EXPECT_EQ(c.currentVal, 5);
}

struct BannerPlaceCase {
  const char* name;
  BA alignment;
  int position;  // SDK flags
};
void PrintTo(const BannerPlaceCase& c, std::ostream* os) { *os << c.name; }
struct BannerPlaces : AdsGame, ::testing::WithParamInterface<BannerPlaceCase> {};

TEST_P(BannerPlaces, EachAlignmentGivesItsPosition) {
  // The placement has to be set up before startUp(), since the view takes its position when it is
  // made at readiness.
  controllerSetup = [](AdsController& c) { c.multipleBanners = {banner(true, GetParam().alignment)}; };
  AdsController& c = startUp();
  ASSERT_NE(c.multipleBannerAdView[0], nullptr);
  EXPECT_EQ(c.multipleBannerAdView[0]->position(), GetParam().position);
}

// A position joins one vertical and one horizontal flag. The centre exists once for each axis, so
// the middle of the screen needs both centre flags.
INSTANTIATE_TEST_SUITE_P(
    Alignments, BannerPlaces,
    ::testing::Values(
        BannerPlaceCase{"TopLeft", BA::Top_Left, engine::kAdsTop | engine::kAdsLeft},
        BannerPlaceCase{"TopCenter", BA::Top_Center, engine::kAdsTop | engine::kAdsCenterHorizontal},
        BannerPlaceCase{"CenterCenter", BA::Center_Center,
                        engine::kAdsCenterVertical | engine::kAdsCenterHorizontal},
        BannerPlaceCase{"CenterRight", BA::Center_Right, engine::kAdsCenterVertical | engine::kAdsRight},
        BannerPlaceCase{"BottomCenter", BA::Bottom_Center, engine::kAdsBottom | engine::kAdsCenterHorizontal},
        BannerPlaceCase{"BottomRight", BA::Bottom_Right, engine::kAdsBottom | engine::kAdsRight}),
    [](const auto& info) { return std::string(info.param.name); });

struct NativePlaceCase {
  const char* name;
  NA alignment;
  int position;
};
void PrintTo(const NativePlaceCase& c, std::ostream* os) { *os << c.name; }
struct NativePlaces : AdsGame, ::testing::WithParamInterface<NativePlaceCase> {};

TEST_P(NativePlaces, EachAlignmentGivesItsPositionAndTheCardIs600By500) {
  controllerSetup = [](AdsController& c) { c.multipleNatives = {native(true, GetParam().alignment)}; };
  AdsController& c = startUp();
  ASSERT_NE(c.multipleNativeAdView[0], nullptr);
  EXPECT_EQ(c.multipleNativeAdView[0]->position(), GetParam().position);
  // The rectangle is x, y, width, height, so z and w hold the size. It is asked for a 1920 by 1080
  // screen and has to be the same for each alignment.
  glm::vec4 r = c.multipleNativeAdView[0]->rectFor({1920.f, 1080.f});
  EXPECT_EQ(glm::vec2(r.z, r.w), glm::vec2(600.f, 500.f));
}

INSTANTIATE_TEST_SUITE_P(Alignments, NativePlaces,
                         ::testing::Values(NativePlaceCase{"DefaultCenterRight", NA::Center_Right,
                                                           engine::kAdsCenterVertical | engine::kAdsRight},
                                           NativePlaceCase{"TopLeft", NA::Top_Left,
                                                           engine::kAdsTop | engine::kAdsLeft},
                                           NativePlaceCase{"BottomRight", NA::Bottom_Right,
                                                           engine::kAdsBottom | engine::kAdsRight}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BannerSizeCase {
  const char* name;
  AdsController::Banner_Type type;
  engine::AdsBannerSize size;
};
void PrintTo(const BannerSizeCase& c, std::ostream* os) { *os << c.name; }
// getBannerSize() is static and needs no running game, so this suite does without the ads fixture.
struct BannerSizes : ::testing::TestWithParam<BannerSizeCase> {};

TEST_P(BannerSizes, EachTypeAsksForItsSizeAndNeverTheMediumRectangle) {
  EXPECT_EQ(AdsController::getBannerSize(GetParam().type), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Types, BannerSizes,
    ::testing::Values(
        BannerSizeCase{"Banner", AdsController::Banner_Type::Banner, engine::AdsBannerSize::Standard},
        BannerSizeCase{"Large", AdsController::Banner_Type::LargeBanner, engine::AdsBannerSize::Large},
        BannerSizeCase{"Smart", AdsController::Banner_Type::SmartBanner, engine::AdsBannerSize::Smart},
        BannerSizeCase{"Adaptive", AdsController::Banner_Type::AdaptiveBanner,
                       engine::AdsBannerSize::Adaptive},
        BannerSizeCase{"OutOfRange", static_cast<AdsController::Banner_Type>(9),
                       engine::AdsBannerSize::Standard}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, APlacementNotMadeAtReadinessIsMadeHiddenByItsFirstShowAndShownByTheSecond) {
  controllerSetup = [](AdsController& c) { c.multipleBanners = {banner(), banner(false)}; };
  AdsController& c = startUp();
  settle();
  // Clearing the log here ties the line counted below to this one show call.
  logs.clear();
  c.ShowBanner(Index::Two);
  ASSERT_NE(c.multipleBannerAdView[1], nullptr);
  EXPECT_FALSE(c.multipleBannerAdView[1]->visible());
  // Placements are numbered from 1 for callers but from 0 in the list, so Index::Two logs "1".
  EXPECT_EQ(logs.count("1"), 1) << "its position from 0 is logged";
  // The first show only makes the view and starts its load. Waiting out the latency and two more
  // frames lets the load finish before the second show.
  run(quickSettings().loadLatency + 2 * kFrame);
  c.ShowBanner(Index::Two);
  frame();
  EXPECT_TRUE(c.multipleBannerAdView[1]->visible());
  ASSERT_NE(c.multipleBannerAdView[1]->overlay(), nullptr);
  EXPECT_TRUE(c.multipleBannerAdView[1]->overlay()->activeInHierarchy());
}

TEST_F(AdsGame, NumbersOutsideThePlacementListAreIgnoredSilently) {
  AdsController& c = startUp();
  settle();
  logs.clear();
  const std::size_t views = ads.views().size();
  // Valid numbers start at 1. These three are one below the range, the first past the end of the
  // fixture's lists, and one far beyond it.
  for (int i : {0, 3, 10}) {
    c.ShowBanner(static_cast<Index>(i));
    c.HideBannerAd(static_cast<Index>(i));
    c.ShowNativeAd(static_cast<Index>(i));
  }
  EXPECT_TRUE(logs.entries().empty());
  EXPECT_EQ(ads.views().size(), views);
}

TEST_F(AdsGame, HideAllBannersHidesEveryMadeViewAndSkipsEmptySlots) {
  controllerSetup = [](AdsController& c) {
    c.multipleBanners = {banner(), banner(false), banner(), banner(false), banner()};
  };
  AdsController& c = startUp();
  // Placements 1, 3 and 5 exist since readiness, so a single show makes them visible. For 2 and 4
  // the same call is their first show, which makes the view but leaves it hidden.
  for (int i = 1; i <= 5; ++i) c.ShowBanner(static_cast<Index>(i));
  EXPECT_TRUE(c.multipleBannerAdView[0]->visible());
  c.HideAllBanners();
  for (const auto& slot : c.multipleBannerAdView) {
    if (slot) {
      EXPECT_FALSE(slot->visible());
    }
  }
}

TEST_F(AdsGame, ANativeLoadFailureRebuildsEveryShownNativeHidden) {
  controllerSetup = [](AdsController& c) {
    c.multipleNatives = {native(), native(false), native(true, NA::Top_Left)};
  };
  AdsController& c = startUp();
  settle();
  c.ShowNativeAd(Index::One);
  // These copies keep the old views alive after the controller has let go of them, so the test can
  // ask whether they were destroyed and compare them with the new ones.
  std::shared_ptr<engine::AdsView> before0 = c.multipleNativeAdView[0], before2 = c.multipleNativeAdView[2];
  ASSERT_TRUE(before0->visible());
  // The next loads fail: the failure of one rebuilds both.
  engine::AdsSdkSettings s = quickSettings();
  s.fill = 0.f;
  ads.setSettings(s);
  // This call counts from 0, unlike ShowNativeAd(), so it reloads the same native that Index::One
  // showed.
  c.RequestNativeAd(0);
  run(s.loadLatency + 2 * kFrame);
  EXPECT_TRUE(before0->destroyed());
  EXPECT_TRUE(before2->destroyed());
  ASSERT_NE(c.multipleNativeAdView[2], nullptr);
  // The third native was neither reloaded nor on screen, yet it is replaced as well. The first was
  // visible before the failure and comes back hidden, while the placement made with false keeps
  // its null slot.
  EXPECT_NE(c.multipleNativeAdView[2], before2);
  EXPECT_FALSE(c.multipleNativeAdView[0]->visible());
  EXPECT_EQ(c.multipleNativeAdView[1], nullptr);
}

TEST_F(AdsGame, FailingNativesAreRebuiltAtAGrowingIntervalNotEveryFrame) {
  engine::AdsSdkSettings s = quickSettings();
  s.fill = 0.f;
  // Failures arrive almost at once, so a rebuild straight after each one would send about one
  // request every 0.02 s, some 3000 in the minute. The limit below is 4 * 8 + 8 = 40, which only
  // growing delays can meet.
  s.loadLatency = 0.02f;
  ads.setSettings(s);
  open("Start");
  run(60.0);
  // Per minute: the two full-screen kinds' own retries plus the natives' rebuilds all wait growing delays.
  EXPECT_LE(ads.totalLoadRequests(), 4 * 8 + 8) << "bounded over a minute offline";
}

}  // namespace
