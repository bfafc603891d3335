// The local ad SDK: start-up, loads and their failures, the automatic retry
// delays, full-screen cards with their close control and the back key,
// auto-pause, rewards, the privacy dialog, banner and native placement, and
// the settings file.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ads_fixture.h"
#include "engine/log/log_output.h"
#include "engine/ui/canvas.h"

using ads_test::AdsGame;
using ads_test::kFrame;
using ads_test::quickSettings;
using engine::AdsError;
using engine::AdsFullscreenAd;
using engine::AdsFullscreenKind;

namespace {

// ---- start-up ----------------------------------------------------------------------

TEST_F(AdsGame, StartIsNotifiedBetweenFramesAfterItsLatency) {
  // Collects outcomes in call order, so one comparison checks both the value and the number of
  // notifications.
  std::vector<bool> outcomes;
  ads.onInitialized.subscribe([&](bool ok, const AdsError&) { outcomes.push_back(ok); });
  ads.start();
  EXPECT_TRUE(outcomes.empty()) << "never from inside the call";
  // Half the latency is 0.05 s, which is 3 frames. The next run adds 6 more, so 9 frames (0.15 s)
  // have passed when the 0.1 s start must have been reported.
  run(quickSettings().startLatency * 0.5);
  EXPECT_TRUE(outcomes.empty());
  run(quickSettings().startLatency);
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  EXPECT_TRUE(ads.started());
  // A second start that was accepted would report again within 0.1 s, and the full second that
  // follows leaves ample time to see it.
  ads.start();
  run(1.0);
  EXPECT_EQ(outcomes.size(), 1u) << "a second start is ignored";
}

TEST_F(AdsGame, AStartUpFailureComesFromTheSettings) {
  engine::AdsSdkSettings s = quickSettings();
  s.startFails = true;
  s.startErrorCode = 77;
  s.startErrorMessage = "no network settings";
  // SetUp has already built the game with the quick settings. Replacing them works here because
  // start() has not been called yet.
  ads.setSettings(s);
  std::vector<AdsError> errors;
  ads.onInitialized.subscribe([&](bool ok, const AdsError& e) {
    // Runs inside the notification, so it must not be the only check: if nothing were ever
    // reported it would pass unnoticed. The size assertion below covers that case.
    EXPECT_FALSE(ok);
    errors.push_back(e);
  });
  ads.start();
  run(1.0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, 77);
  EXPECT_EQ(errors[0].text(), "code 77: no network settings");
  EXPECT_FALSE(ads.started());
}

// ---- loads -----------------------------------------------------------------------------

struct LoadCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  float fill;
  // Goes into the settings for each case but is compared only when the load is expected to fail.
  // The filled case carries a value just to complete the row.
  int errorCode;
  bool loads;
};
// GoogleTest finds this overload through the argument's type and prints the case name in failure
// messages. Without it the struct would be dumped as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
struct Loads : AdsGame, ::testing::WithParamInterface<LoadCase> {};

TEST_P(Loads, EveryKindLoadsOrFailsAsTheSettingsSay) {
  engine::AdsSdkSettings s = quickSettings();
  s.fill = GetParam().fill;
  s.loadErrorCode = GetParam().errorCode;
  s.loadErrorMessage = "offline";
  ads.setSettings(s);
  startSdk();
  // The cast relies on the full-screen kinds being numbered 0 to 3 without gaps. A new kind needs
  // a higher bound here to be covered.
  for (int k = 0; k < 4; ++k) {
    AdsFullscreenAd& ad = ads.ad(static_cast<AdsFullscreenKind>(k));
    int loaded = 0;
    std::vector<int> codes;
    ad.loaded.subscribe([&] { ++loaded; });
    ad.loadFailed.subscribe([&](const AdsError& e) { codes.push_back(e.code); });
    ad.load();
    // 0.2 s plus two frames is 14 frames: 12 for the latency and 2 of slack for the notification
    // to arrive between frames.
    run(s.loadLatency + 2 * kFrame);
    EXPECT_EQ(ad.isLoaded(), GetParam().loads) << engine::adsKindLabel(ad.kind());
    EXPECT_EQ(loaded, GetParam().loads ? 1 : 0);
    // Compares the whole list, so a failure reported twice, or one reported beside a success,
    // fails the test as well as a wrong code does.
    EXPECT_EQ(codes, GetParam().loads ? std::vector<int>{} : std::vector<int>{GetParam().errorCode});
  }
}

// Fill shares of 1 and 0 leave nothing to chance. The two failing rows differ only in the error
// code, which shows that the code is passed through from the settings.
INSTANTIATE_TEST_SUITE_P(Fill, Loads,
                         ::testing::Values(LoadCase{"Filled", 1.f, 204, true},
                                           LoadCase{"NoFill", 0.f, 204, false},
                                           LoadCase{"NoConnection", 0.f, -600001, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, ALoadBeforeStartFailsAsNotReady) {
  std::vector<int> codes;
  ads.interstitial().loadFailed.subscribe([&](const AdsError& e) { codes.push_back(e.code); });
  // startSdk() is deliberately not called. The request must still be answered, with exactly one
  // failure, and not be dropped or held until a later start.
  ads.interstitial().load();
  run(1.0);
  EXPECT_EQ(codes, std::vector<int>{engine::kAdsErrorNotReady});
}

TEST_F(AdsGame, PartialFillFollowsTheSeededShare) {
  engine::AdsSdkSettings s = quickSettings();
  s.fill = 0.5f;
  ads.setSettings(s);
  startSdk();
  int filled = 0, failed = 0;
  AdsFullscreenAd& ad = ads.interstitial();
  ad.loaded.subscribe([&] { ++filled; });
  ad.loadFailed.subscribe([&](const AdsError&) { ++failed; });
  for (int i = 0; i < 200; ++i) {
    // A filled ad has to be shown and closed before the next round, since closing uses it up.
    // Otherwise the next load() would meet an ad that is still loaded and the round would not
    // count as a fresh request.
    if (ad.isLoaded()) {
      ad.show();
      // The close control is refused until the countdown is exactly zero, about 60 frames with a 1
      // s delay and well inside runUntil's limit of 10 s.
      ASSERT_TRUE(runUntil([&] { return ads.closeCountdown() == 0.f; }));
      ads.pressClose();
    }
    ad.load();
    run(s.loadLatency + kFrame);
  }
  // Holds only if each of the 200 loads gave exactly one result within its own 13 frames. A late,
  // lost or doubled notification shifts the sum.
  EXPECT_EQ(filled + failed, 200);
  // With a share of one half about 100 are expected of each. For independent draws the standard
  // deviation is about 7, so a bound of 60 leaves wide room yet still catches a share that is
  // ignored.
  EXPECT_GT(filled, 60);
  EXPECT_GT(failed, 60);
}

// A caller that asks again at every failure, as the ad controller does.
TEST_F(AdsGame, AutomaticRetryDelaysKeepAMinuteOfFailingLoadsBounded) {
  engine::AdsSdkSettings s = quickSettings();
  s.fill = 0.f;
  s.loadLatency = 0.05f;
  s.retryBaseDelay = 1.f;
  s.retryMaxDelay = 16.f;
  ads.setSettings(s);
  startSdk();
  // Two kinds are used so that both loads fail side by side under the same settings and the same
  // clock, with the retry option as the only difference that is set.
  AdsFullscreenAd& delayed = ads.interstitial();
  AdsFullscreenAd& eager = ads.rewarded();
  delayed.setAutoDelayIfLoadFail(true);
  std::vector<double> requestTimes;
  int lastRequests = 0;
  // The handler captures the pointer by value because it runs long after this loop variable is
  // gone. It calls load() from inside the failure notification, which the SDK has to tolerate.
  for (AdsFullscreenAd* ad : {&delayed, &eager})
    ad->loadFailed.subscribe([ad](const AdsError&) { ad->load(); });
  // With delays of 1, 2, 4, 8, 16 and 16 s and 0.05 s per load, requests go out near 0, 1, 3, 7,
  // 15, 31 and 47 s. The next would come near 63 s, so about 7 fit into the minute, under the
  // bound of 10.
  delayed.load();
  eager.load();
  for (int i = 0, n = static_cast<int>(60.0 / kFrame); i < n; ++i) {
    frame();
    // Requests are noticed by polling the counter after each frame, so a recorded time can be up
    // to a frame late. The comparisons of gaps below allow for that.
    if (delayed.loadRequests() != lastRequests) {
      lastRequests = delayed.loadRequests();
      requestTimes.push_back(ads.now());
    }
  }
  // Recorded properties go to the test report for reading only and have no influence on the
  // result.
  RecordProperty("requestsWithRetryDelays", delayed.loadRequests());
  RecordProperty("requestsWithout", eager.loadRequests());
  // One request, then one per doubling delay up to the cap: a handful in a minute.
  EXPECT_LE(delayed.loadRequests(), 10);
  // loadCalls() also counts the calls made by the failure handler, while loadRequests() counts
  // what was really sent. The two drift apart when calls made during a retry delay are absorbed.
  EXPECT_GT(delayed.loadCalls(), delayed.loadRequests())
      << "the caller's asks were folded into the SDK's retries";
  EXPECT_GT(eager.loadRequests(), 20 * delayed.loadRequests()) << "without the option a failing load loops";
  // Starts at the third time because two neighbouring gaps need three points.
  for (std::size_t i = 2; i < requestTimes.size(); ++i) {
    double gap = requestTimes[i] - requestTimes[i - 1], before = requestTimes[i - 1] - requestTimes[i - 2];
    EXPECT_GE(gap + kFrame, before) << "delays grow";
    // A gap runs from request to request, so it holds one load latency on top of the delay: at
    // most 16 + 0.05 s, plus two frames of slack.
    EXPECT_LE(gap, s.retryMaxDelay + s.loadLatency + 2 * kFrame) << "delays stop at the cap";
  }
}

TEST_F(AdsGame, ASuccessfulLoadResetsTheRetryDelay) {
  engine::AdsSdkSettings s = quickSettings();
  s.fill = 0.f;
  ads.setSettings(s);
  startSdk();
  AdsFullscreenAd& ad = ads.interstitial();
  ad.setAutoDelayIfLoadFail(true);
  ad.load();
  run(20.0);  // failures 1, 2, 3, 4: the next retry is 16 s away
  s.fill = 1.f;
  ads.setSettings(s);
  // The new fill share takes effect only at the next request, and that may be 16 s away. The
  // default limit of 10 s would give up too soon.
  ASSERT_TRUE(runUntil([&] { return ad.isLoaded(); }, 30.0));
  // The ad is used up so that the next load() has to send a new request. The countdown must run
  // out first or pressClose() would be refused.
  ad.show();
  run(s.closeDelay + kFrame);
  ads.pressClose();
  s.fill = 0.f;
  ads.setSettings(s);
  int before = ad.loadRequests();
  ad.load();
  // Covers the first failure, one base delay and the second load, so exactly two requests fit. Had
  // the long delay survived the success, only the first would be seen. Had the delay been skipped,
  // there would be more.
  run(s.loadLatency + s.retryBaseDelay + s.loadLatency + 2 * kFrame);
  EXPECT_EQ(ad.loadRequests(), before + 2) << "the first retry comes after the base delay again";
}

// ---- full-screen cards --------------------------------------------------------------------

TEST_F(AdsGame, AFullScreenAdIsALabelledCardOverEverything) {
  startSdk();
  loadAd(ads.rewardedInterstitial());
  ads.rewardedInterstitial().show();
  // The card exists as soon as show() returns. Its place on screen does not: ui.find() and
  // hitTest() need the layout pass of the frame run further down.
  ASSERT_NE(ads.card(), nullptr);
  auto texts = textsUnder(*ads.card());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Test ad"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Rewarded interstitial"), texts.end());
  frame();
  // The card covers the screen and is the top canvas's last element.
  const engine::UiElement* card = ui.find(*ads.card());
  ASSERT_NE(card, nullptr);
  // The hit test at the centre must return the card object itself, so no label in the middle may
  // take pointer input away from it.
  EXPECT_EQ(card->rect.size(), ui.screenSize());
  EXPECT_EQ(ui.hitTest(ui.screenSize() * 0.5f), ads.card());
}

TEST_F(AdsGame, TheCloseControlIsActiveOnlyAfterTheCountdown) {
  startSdk();
  loadAd(ads.interstitial());
  std::vector<std::string> said;
  ads.interstitial().opened.subscribe([&] { said.push_back("opened"); });
  ads.interstitial().closed.subscribe([&] { said.push_back("closed"); });
  ads.interstitial().show();
  frame();
  engine::SceneObject* close = ads.closeControl();
  ASSERT_NE(close, nullptr);
  // rfind with position 0 is a starts-with test, so the number of seconds after the prefix is left
  // open.
  EXPECT_EQ(textsUnder(*close).at(0).rfind("Close in ", 0), 0u);
  // The fixture clicks the button directly, so the control exists and can be pressed during the
  // countdown. It is the SDK that has to ignore the click.
  press(*close);
  EXPECT_NE(ads.showingAd(), nullptr) << "a press during the countdown does nothing";
  run(quickSettings().closeDelay);
  EXPECT_EQ(ads.closeCountdown(), 0.f);
  // The control is asked for again, so the test does not depend on it staying the same object once
  // the countdown is over.
  press(*ads.closeControl());
  EXPECT_EQ(ads.showingAd(), nullptr);
  EXPECT_EQ(ads.card(), nullptr);
  EXPECT_FALSE(ads.interstitial().isLoaded()) << "a shown ad is used up";
  EXPECT_EQ(said, (std::vector<std::string>{"opened", "closed"}));
}

// Counts the back presses that reach the game's behaviours.
struct BackWatcher : engine::Behaviour {
  int seen = 0;
  // Reads the input as any game behaviour would, during the tick. That makes the count show
  // whether the SDK took the press before behaviours ran in the same frame.
  void onFrame() override {
    if (context().input().backPressed()) ++seen;
  }
};

TEST_F(AdsGame, TheBackKeyClosesTheAdOnceActiveAndNeverReachesTheGame) {
  BackWatcher& watcher = rt->createObject("Watcher").addComponent<BackWatcher>();
  startSdk();
  loadAd(ads.appOpen());
  ads.appOpen().show();
  frame();
  // pressBack() spends two frames, one with the key down and one with it up. With the frame before
  // it only 3 of the 60 countdown frames have passed, so the ad must stay open.
  pressBack();
  EXPECT_NE(ads.showingAd(), nullptr) << "not yet active";
  run(quickSettings().closeDelay);
  pressBack();
  EXPECT_EQ(ads.showingAd(), nullptr);
  // Covers both the refused press and the one that closed the ad. The second is the delicate one,
  // because the card disappears in the very frame whose press must stay hidden from the game.
  EXPECT_EQ(watcher.seen, 0) << "the card took both presses";
  pressBack();
  EXPECT_EQ(watcher.seen, 1) << "with no card the game hears the back key again";
}

struct PauseCase {
  // The time scale and volume in each row are what the game had set before the ad opened, and so
  // what must return afterwards.
  const char* name;
  float timeScale;
  float volume;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
struct AutoPause : AdsGame, ::testing::WithParamInterface<PauseCase> {};

TEST_P(AutoPause, GameTimeAndTheListenerStopWhileAnAdIsOpenAndComeBackExactly) {
  engine::AudioDevice& audio = engine::AudioDevice::instance();
  // The audio device is shared by the whole process, so its volume is kept here and put back at
  // the end. Otherwise later tests would start with this case's volume.
  const float volumeBefore = audio.listenerVolume();
  ads.setAutoPauseGame(true);
  startSdk();
  loadAd(ads.interstitial());
  // Set before show(), because the values in force at that moment are the ones closing has to
  // restore.
  rt->clock().setTimeScale(GetParam().timeScale);
  audio.setListenerVolume(GetParam().volume);
  ads.interstitial().show();
  const double gameTime = rt->clock().gameTime();
  // Checked without running a frame: the pause has to take hold inside show(), or one more frame
  // of game time would slip through.
  EXPECT_EQ(rt->clock().timeScale(), 0.f);
  EXPECT_EQ(audio.audibleVolume(), 0.f);
  // The countdown has to finish while the time scale is 0, so it cannot be driven by game time. If
  // it were, the close below would never be accepted.
  run(quickSettings().closeDelay + 0.5);
  EXPECT_EQ(rt->clock().gameTime(), gameTime) << "no game time passes behind the card";
  ASSERT_TRUE(ads.pressClose());
  EXPECT_EQ(rt->clock().timeScale(), GetParam().timeScale);
  EXPECT_EQ(audio.audibleVolume(), GetParam().volume);
  run(0.5);
  // For the slow-motion row 0.5 s of real time gives 0.185 s of game time. The allowance of two
  // frames, 0.033 s, still tells each row apart from a wrong return to full speed where its scale
  // is below 1.
  EXPECT_NEAR(rt->clock().gameTime() - gameTime, 0.5 * GetParam().timeScale, 2 * kFrame);
  audio.setListenerVolume(volumeBefore);
}

// Two rows start from values other than 1, so a close that simply reset both to 1 would fail. It
// must bring back what was there.
INSTANTIATE_TEST_SUITE_P(Before, AutoPause,
                         ::testing::Values(PauseCase{"Playing", 1.f, 1.f},
                                           PauseCase{"DialogOpen", 0.01f, 0.6f},
                                           PauseCase{"SlowMotion", 0.37f, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, WithoutAutoPauseTheGameRunsBehindTheCard) {
  ads.setAutoPauseGame(false);
  startSdk();
  loadAd(ads.interstitial());
  ads.interstitial().show();
  const double gameTime = rt->clock().gameTime();
  // Half a second is shorter than the 1 s close delay, and nothing presses the control, so the ad
  // is open for the whole measurement.
  run(0.5);
  EXPECT_EQ(rt->clock().timeScale(), 1.f);
  EXPECT_GT(rt->clock().gameTime(), gameTime + 0.4);
}

struct RewardCase {
  const char* name;
  AdsFullscreenKind kind;
  float openFor;  // seconds before the close control is pressed
  // Whether "earned" is expected. When it is, it must come before "closed", so that a game can
  // decide about the reward by the time it hears of the close.
  bool earns;
};
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }
struct Rewards : AdsGame, ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewards, ARewardIsEarnedOnlyByWatchingToTheEnd) {
  startSdk();
  AdsFullscreenAd& ad = ads.ad(GetParam().kind);
  loadAd(ad);
  std::vector<std::string> said;
  ad.earned.subscribe([&] { said.push_back("earned"); });
  ad.closed.subscribe([&] { said.push_back("closed"); });
  ad.show();
  run(GetParam().openFor);
  // Accepted after 1.5 s as well, since closing depends on the 1 s close delay and not on the 2 s
  // reward length. That window between the two is where an ad is closed without a reward.
  ASSERT_TRUE(ads.pressClose());
  run(0.1);
  const std::vector<std::string> expected =
      GetParam().earns ? std::vector<std::string>{"earned", "closed"} : std::vector<std::string>{"closed"};
  EXPECT_EQ(said, expected);
}

// 1.5 s lies between the close delay and the reward length, and 2.2 s lies past both. The last row
// stays open just as long to show that the kind matters and not only the time.
INSTANTIATE_TEST_SUITE_P(
    Watching, Rewards,
    ::testing::Values(RewardCase{"RewardedClosedEarly", AdsFullscreenKind::Rewarded, 1.5f, false},
                      RewardCase{"RewardedWatched", AdsFullscreenKind::Rewarded, 2.2f, true},
                      RewardCase{"RewardedInterstitialWatched", AdsFullscreenKind::RewardedInterstitial, 2.2f,
                                 true},
                      RewardCase{"InterstitialNeverEarns", AdsFullscreenKind::Interstitial, 2.2f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, ShowingWithNothingLoadedFailsToOpen) {
  startSdk();
  std::vector<int> codes;
  ads.interstitial().openFailed.subscribe([&](const AdsError& e) { codes.push_back(e.code); });
  ads.interstitial().show();
  // The refusal must not be delivered from inside show(). It arrives with the next frame, so a
  // handler never runs in the middle of its caller's own call.
  EXPECT_TRUE(codes.empty());
  frame();
  EXPECT_EQ(codes, std::vector<int>{engine::kAdsErrorNotLoaded});
  EXPECT_EQ(ads.card(), nullptr);
}

TEST_F(AdsGame, ASecondFullScreenAdIsRefusedOnlyOnceTheFirstHasClosed) {
  startSdk();
  loadAd(ads.appOpen());
  loadAd(ads.interstitial());
  std::vector<int> codes;
  ads.interstitial().openFailed.subscribe([&](const AdsError& e) { codes.push_back(e.code); });
  ads.appOpen().show();
  ads.interstitial().show();
  // Long enough for the countdown to end, which shows that the refusal waits for the actual close
  // and not merely for the close control to become active.
  run(quickSettings().closeDelay + 0.5);
  EXPECT_TRUE(codes.empty()) << "no refusal to retry while the first is on screen";
  EXPECT_EQ(ads.showingAd(), &ads.appOpen());
  ads.pressClose();
  frame();
  EXPECT_EQ(codes, std::vector<int>{engine::kAdsErrorAdShowing});
  // A refused show leaves the ad loaded, so the caller can show it again without another load.
  EXPECT_TRUE(ads.interstitial().isLoaded());
}

// ---- the privacy dialog ---------------------------------------------------------------------------

TEST_F(AdsGame, ThePrivacyDialogIsAskedOnceAndItsAnswerKept) {
  // Fields that are not named in the braces keep their defaults, so only the dialog switch
  // changes.
  ads.setConfiguration({.privacyDialog = true});
  ads.setAutoPauseGame(true);
  int starts = 0;
  ads.onInitialized.subscribe([&](bool, const AdsError&) { ++starts; });
  ads.start();
  frame();
  ASSERT_TRUE(ads.privacyDialogShowing());
  // Twenty times the start latency: a start that was merely delayed by the dialog, and not held
  // back by it, would have been reported by now.
  run(2.0);
  EXPECT_EQ(starts, 0) << "the start waits for the answer";
  EXPECT_EQ(rt->clock().timeScale(), 0.f);
  press(*ads.privacyAcceptControl());
  EXPECT_FALSE(ads.privacyDialogShowing());
  // The fallback of -1 tells a missing key from any stored answer, so this proves that accepting
  // wrote a 1.
  EXPECT_EQ(store->getInt(engine::AdsSdk::kConsentKey, -1), 1);
  EXPECT_EQ(rt->clock().timeScale(), 1.f);
  run(0.5);
  EXPECT_EQ(starts, 1);

  // The next run with the same store is not asked.
  engine::AdsSdk next;
  // The second context shares the store, which carries the answer over, and the UI. It has its own
  // runtime, and only that one is ticked below, so the first SDK stands still meanwhile.
  engine::Context nextCtx;
  nextCtx.setStore(store.get());
  nextCtx.setUi(&ui);
  engine::Runtime nextRt(nextCtx);
  next.setSettings(quickSettings());
  next.attach(nextRt);
  next.setConfiguration({.privacyDialog = true});
  next.start();
  // 30 frames are 0.5 s, enough for the 0.1 s start latency when no dialog holds the start back.
  for (int i = 0; i < 30; ++i) nextRt.tick(kFrame);
  EXPECT_FALSE(next.privacyDialogShowing());
  EXPECT_TRUE(next.started());
}

TEST_F(AdsGame, WithTheSwitchOffNoPrivacyDialogShows) {
  ads.start();
  frame();
  EXPECT_FALSE(ads.privacyDialogShowing());
  // The absent key shows that no answer is recorded on the player's behalf when nobody was asked.
  EXPECT_FALSE(store->hasKey(engine::AdsSdk::kConsentKey));
}

// ---- banners and natives ---------------------------------------------------------------------------

struct PlacementCase {
  const char* name;
  // A native view takes the fixed size of 600 x 500 units used in the test, and the banner size in
  // its row is ignored.
  bool native;
  engine::AdsBannerSize size;
  int position;
  glm::vec4 safeArea;  // left, top, right, bottom
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }
struct Placements : AdsGame, ::testing::WithParamInterface<PlacementCase> {};

// Where a view of `size` belongs inside `area` (SDK units, y down) for its position flags.
glm::vec2 expectedCorner(int position, glm::vec2 size, glm::vec2 areaMin, glm::vec2 areaMax) {
  // Starts at the top left, so the top and left flags need no branch. For a 600 x 500 view at
  // centre right of 1920 x 1080 the result is x = 1920 - 600 = 1320 and y = (1080 - 500) / 2 =
  // 290.
  glm::vec2 at = areaMin;
  if (position & engine::kAdsCenterHorizontal) at.x = (areaMin.x + areaMax.x - size.x) / 2;
  if (position & engine::kAdsRight) at.x = areaMax.x - size.x;
  if (position & engine::kAdsCenterVertical) at.y = (areaMin.y + areaMax.y - size.y) / 2;
  if (position & engine::kAdsBottom) at.y = areaMax.y - size.y;
  return at;
}

TEST_P(Placements, ViewsSitAtTheirAnchorInsideTheSafeAreaAndDrawThere) {
  const PlacementCase& c = GetParam();
  engine::AdsSdkSettings s = quickSettings();
  s.safeArea = c.safeArea;
  ads.setSettings(s);
  // A 1280 x 720 screen is 1920 x 1080 SDK units: two thirds of a pixel each.
  ui.setScreenSize({1280.f, 720.f});
  startSdk();
  auto view = c.native ? ads.createNative(c.position, {0.f, 0.f}, {600.f, 500.f})
                       : ads.createBanner(c.size, c.position);
  view->load();
  view->show();
  run(s.loadLatency + 2 * kFrame);
  ASSERT_TRUE(view->isLoaded());
  const glm::vec2 screen{1920.f, 1080.f};
  // The last two insets are measured from the right and bottom edges, so they are subtracted from
  // the screen size. Insets of 90, 40, 90 and 60 give an area from (90, 40) to (1830, 1020), 1740
  // units wide.
  const glm::vec2 areaMin{c.safeArea.x, c.safeArea.y},
      areaMax = screen - glm::vec2(c.safeArea.z, c.safeArea.w);
  // The banner size is asked for with the width of the safe area, not of the screen, and is then
  // cut to the area so that no expected size can exceed it.
  const glm::vec2 size =
      glm::min(c.native ? glm::vec2(600.f, 500.f) : engine::AdsSdk::bannerSize(c.size, areaMax.x - areaMin.x),
               areaMax - areaMin);
  // The vector holds x, y, width and height, not two corners. That is why the far edges below are
  // sums.
  const glm::vec4 r = view->rectFor(screen);
  const glm::vec2 corner = expectedCorner(c.position, size, areaMin, areaMax);
  EXPECT_EQ(glm::vec2(r.x, r.y), corner);
  EXPECT_EQ(glm::vec2(r.z, r.w), size);
  EXPECT_GE(r.x, areaMin.x);
  EXPECT_LE(r.x + r.z, areaMax.x);
  EXPECT_LE(r.y + r.w, areaMax.y);
  // Drawn through the UI pass at the same place, in pixels.
  ASSERT_NE(view->overlay(), nullptr);
  const engine::UiElement* e = ui.find(*view->overlay());
  ASSERT_NE(e, nullptr);
  // A corner at (1320, 290) units lands at (880, 193.3) pixels. The half-pixel tolerance absorbs
  // rounding in the layout.
  const float px = 720.f / 1080.f;
  EXPECT_NEAR(e->rect.min.x, corner.x * px, 0.5f);
  EXPECT_NEAR(e->rect.min.y, corner.y * px, 0.5f);
  EXPECT_NEAR(e->rect.size().x, size.x * px, 0.5f);
  auto texts = textsUnder(*view->overlay());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("Test ad", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, Placements,
    ::testing::Values(PlacementCase{"BannerTopCenter", false, engine::AdsBannerSize::Standard,
                                    engine::kAdsTop | engine::kAdsCenterHorizontal, glm::vec4(0.f)},
                      PlacementCase{"BannerBottomRightLarge", false, engine::AdsBannerSize::Large,
                                    engine::kAdsBottom | engine::kAdsRight, glm::vec4(0.f)},
                      PlacementCase{"SmartBannerInsideANotch", false, engine::AdsBannerSize::Smart,
                                    engine::kAdsTop | engine::kAdsLeft, glm::vec4(90.f, 40.f, 90.f, 60.f)},
                      PlacementCase{"BannerBottomAboveTheHomeBar", false, engine::AdsBannerSize::Adaptive,
                                    engine::kAdsBottom | engine::kAdsCenterHorizontal,
                                    glm::vec4(0.f, 0.f, 0.f, 70.f)},
                      PlacementCase{"NativeCenterRight", true, engine::AdsBannerSize::Standard,
                                    engine::kAdsCenterVertical | engine::kAdsRight, glm::vec4(0.f)},
                      PlacementCase{"NativeTopLeftInsideTheSafeArea", true, engine::AdsBannerSize::Standard,
                                    engine::kAdsTop | engine::kAdsLeft, glm::vec4(120.f, 30.f, 0.f, 0.f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsGame, AViewDrawsOnlyWhileShownAndLoaded) {
  startSdk();
  auto banner =
      ads.createBanner(engine::AdsBannerSize::Standard, engine::kAdsTop | engine::kAdsCenterHorizontal);
  // Showing before loading is allowed and is remembered: the overlay appears after the load
  // without a second show().
  banner->show();
  frame();
  EXPECT_EQ(banner->overlay(), nullptr) << "shown before its load: nothing yet";
  banner->load();
  run(quickSettings().loadLatency + 2 * kFrame);
  ASSERT_NE(banner->overlay(), nullptr);
  EXPECT_TRUE(banner->overlay()->activeInHierarchy());
  // Hiding keeps the overlay object and only deactivates it, so it may still be dereferenced here.
  // destroy() below removes it, and overlay() then returns null.
  banner->hide();
  frame();
  EXPECT_FALSE(banner->overlay()->activeInHierarchy());
  banner->show();
  frame();
  EXPECT_TRUE(banner->overlay()->activeInHierarchy());
  banner->destroy();
  frame();
  EXPECT_EQ(banner->overlay(), nullptr);
  // The test still holds its own handle to the banner, so an empty list shows that destroy()
  // itself takes the view out of the SDK.
  EXPECT_TRUE(ads.views().empty());
}

TEST_F(AdsGame, AFailedBannerRetriesByItselfAndShowsOnceConnectivityReturns) {
  engine::AdsSdkSettings s = quickSettings();
  s.fill = 0.f;
  s.loadErrorCode = engine::kAdsErrorNoConnection;
  ads.setSettings(s);
  startSdk();
  auto banner =
      ads.createBanner(engine::AdsBannerSize::Standard, engine::kAdsBottom | engine::kAdsCenterHorizontal);
  int failures = 0;
  banner->loadFailed.subscribe([&](const AdsError&) { ++failures; });
  // No retry option is set, unlike for the full-screen ads: a banner repeats a failed load of its
  // own accord. load() and show() are each called just once in this test.
  banner->load();
  banner->show();
  run(20.0);
  EXPECT_GE(failures, 3) << "it kept trying";
  EXPECT_LE(failures, 6) << "on growing delays, not every frame";
  s.fill = 1.f;
  ads.setSettings(s);
  // When the fill returns, the next retry may be a whole maximum delay away. The extra second
  // leaves room for the 0.2 s load.
  ASSERT_TRUE(runUntil([&] { return banner->isLoaded(); }, s.retryMaxDelay + 1.0));
  frame();
  ASSERT_NE(banner->overlay(), nullptr);
  EXPECT_TRUE(banner->overlay()->activeInHierarchy());
}

TEST_F(AdsGame, AFullScreenCardDrawsOverBannersMadeAfterIt) {
  startSdk();
  loadAd(ads.interstitial());
  ads.interstitial().show();
  // Created while the card is already up, so plain creation order would put the banner in front.
  // The card must keep its place on top regardless.
  auto banner = ads.createBanner(engine::AdsBannerSize::Standard, engine::kAdsTop | engine::kAdsLeft);
  banner->load();
  banner->show();
  run(quickSettings().loadLatency + 2 * kFrame);
  ASSERT_NE(banner->overlay(), nullptr);
  const engine::UiElement* e = ui.find(*banner->overlay());
  ASSERT_NE(e, nullptr);
  // Tested at the banner's own centre, where both overlap, so the answer depends on the drawing
  // order alone.
  EXPECT_EQ(ui.hitTest(e->rect.center()), ads.card()) << "the card is on top";
}

// ---- the settings file -----------------------------------------------------------------------------

struct SettingsFiles : ::testing::Test {
  // The process id and test name keep tests that run at the same time out of each other's folders.
  // This member must stay ahead of the two paths below, which are built from it in declaration
  // order.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("ads-settings-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path content = root / "content", data = root / "data";
  engine::LogCapture logs;
  void SetUp() override {
    std::filesystem::create_directories(content / "settings");
    std::filesystem::create_directories(data);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  static void write(const std::filesystem::path& file, const std::string& text) {
    // The stream is a temporary, so the text is flushed and the file closed when the statement
    // ends, before loadSettings() reads it. A missing folder would fail silently, which is why
    // SetUp creates both.
    std::ofstream(file) << text;
  }
  int errors() const {
    return static_cast<int>(
        std::count_if(logs.entries().begin(), logs.entries().end(),
                      [](const engine::LogEntry& e) { return e.type == engine::LogType::Error; }));
  }
};

TEST_F(SettingsFiles, TheDataFolderCopyReplacesTheContentOne) {
  // The content copy lives in a settings subfolder, while the data copy lies directly in its
  // folder.
  write(content / "settings" / engine::AdsSdk::kSettingsFile, R"({"type": "AdsSdkSettings", "fill": 0.25})");
  write(data / engine::AdsSdk::kSettingsFile,
        R"({"type": "AdsSdkSettings", "fill": 0, "loadErrorCode": -600001, "loadLatency": 2})");
  engine::AdsSdk ads;
  ads.loadSettings(content, data);
  EXPECT_EQ(ads.settings().fill, 0.f);
  EXPECT_EQ(ads.settings().loadErrorCode, -600001);
  EXPECT_EQ(ads.settings().loadLatency, 2.f);
  EXPECT_EQ(errors(), 0);
  // Loading again on the same object must fall back to the content copy and not keep the values
  // read before.
  std::filesystem::remove(data / engine::AdsSdk::kSettingsFile);
  ads.loadSettings(content, data);
  EXPECT_EQ(ads.settings().fill, 0.25f);
}

struct BadFileCase {
  const char* name;
  const char* text;  // null: no file at all
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
struct BadSettingsFiles : SettingsFiles, ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadSettingsFiles, AreOneErrorLineAndTheDefaults) {
  if (GetParam().text) write(content / "settings" / engine::AdsSdk::kSettingsFile, GetParam().text);
  engine::AdsSdk ads;
  // Puts a fill of 0 in place first, so the test can tell a reset to the defaults from an object
  // left as it was.
  engine::AdsSdkSettings changed;
  changed.fill = 0.f;
  ads.setSettings(changed);
  ads.loadSettings(content, data);
  // Exactly one: silence would hide a bad file, and several lines for one file would be noise.
  EXPECT_EQ(errors(), 1);
  EXPECT_EQ(ads.settings().fill, engine::AdsSdkSettings{}.fill);
  EXPECT_EQ(ads.settings().loadLatency, engine::AdsSdkSettings{}.loadLatency);
}

// The files use a fill of 0 where they give a number, so a file that was applied in part before
// being rejected would show up against the default. A misspelt field is enough to reject the file.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsFiles,
    ::testing::Values(BadFileCase{"Missing", nullptr}, BadFileCase{"NotJson", "{fill: 0"},
                      BadFileCase{"WrongType", R"({"type": "Vantrel.GameSettings", "fill": 0})"},
                      BadFileCase{"UnknownField", R"({"type": "AdsSdkSettings", "fil": 0})"},
                      BadFileCase{"WrongValue", R"({"type": "AdsSdkSettings", "fill": "none"})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
