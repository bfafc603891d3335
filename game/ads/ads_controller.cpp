/*
 * Runs the game's ads as a chain of signals: onCreate settles which controller survives, onStart
 * subscribes and starts the SDK, and its success report subscribes the handlers, makes the
 * placements and requests the first full-screen ads. After that the closed and load-failed
 * handlers request the next full-screen ad. Banners and natives sit in slot lists sized in
 * onStart, where position p answers to placement number p + 1 and a new view waits hidden. Two
 * flags link the full-screen kinds: canShowOpenAdd holds back the app-open ad on focus, and
 * startUpAdShown_ limits what the start-up scene shows.
 */
#include "game/ads/ads_controller.h"

#include "engine/content/load_context.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/ads/ads_handler.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"

namespace {
// Errors of this code are "no connection": the controller never retries them itself.
constexpr int kNoRetryCode = -600001;
constexpr float kNativeWidth = 600.f;   // SDK units
constexpr float kNativeHeight = 500.f;  // SDK units
}  // namespace

// Placement numbers start at 1 and the name table at 0, so Two (2) reads names[1]. A number
// outside the table, such as 0 or 11, comes back as its digits instead of indexing past the end.
std::string adIndexName(AdsController::Ad_Index index) {
  int i = static_cast<int>(index);
  const auto& names = engine::Codec<AdsController::Ad_Index>::names;
  return i >= 1 && i <= static_cast<int>(names.size()) ? names[i - 1] : std::to_string(i);
}

// Takes a placement as a number or as its exact, case-sensitive name. Each failing path reports
// through ctx and returns false with v unchanged, so the field keeps the value it had.
bool engine::Codec<AdsController::Ad_Index>::read(const Json& j, AdsController::Ad_Index& v,
                                                  LoadContext& ctx) {
  if (j.is_number_integer()) {
    int i = j.get<int>();
    // The bound comes from the name table, while the "1 to 10" and "One to Ten" in the messages
    // are plain text: a change to the table needs both messages changed too.
    if (i >= 1 && i <= static_cast<int>(names.size())) {
      v = static_cast<AdsController::Ad_Index>(i);
      return true;
    }
    ctx.error("placement number " + std::to_string(i) + " is out of range (1 to 10)");
    return false;
  }
  if (j.is_string()) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (j.get<std::string>() == names[i]) {
        // The table position is one below the placement number: "Two" is found at i = 1 and stored
        // as 2.
        v = static_cast<AdsController::Ad_Index>(i + 1);
        return true;
      }
    ctx.error("unknown placement number '" + j.get<std::string>() + "' (One to Ten)");
    return false;
  }
  // Neither an integer nor a string, so a fraction such as 2.0 ends up here as well.
  typeError(ctx, kind(), j);
  return false;
}

void AdsController::MultiBannerDetails::describe(engine::FieldTable<MultiBannerDetails>& t) {
  t.field("ad_Index", &MultiBannerDetails::ad_Index)
      .field("canBeShown", &MultiBannerDetails::canBeShown)
      .field("banner_Type", &MultiBannerDetails::banner_Type)
      .field("banner_Alignment", &MultiBannerDetails::banner_Alignment);
}

// The number field is registered as "Ad_Index" here but as "ad_Index" for banners; the spelling is
// part of the scene format, so the two can't be swapped.
void AdsController::MultiNativeDetails::describe(engine::FieldTable<MultiNativeDetails>& t) {
  t.field("Ad_Index", &MultiNativeDetails::Ad_Index)
      .field("canBeShown", &MultiNativeDetails::canBeShown)
      .field("native_Alignment", &MultiNativeDetails::native_Alignment);
}

// Registers the scene-set fields and the methods offered by name. Run-time state such as the views
// and the current alignments is left out, and renaming a string here breaks content that uses it.
void AdsController::describe(engine::FieldTable<AdsController>& t) {
  t.field("isHaveAppOpen", &AdsController::isHaveAppOpen)
      .field("isAutoPause", &AdsController::isAutoPause)
      .field("multipleBanners", &AdsController::multipleBanners)
      .field("multipleNatives", &AdsController::multipleNatives)
      .op("RemoveAds", &AdsController::RemoveAds)
      .op("ShowAppOpen", &AdsController::ShowAppOpen)
      .op("ShowInterstitial", &AdsController::ShowInterstitial)
      .op("HideAllBanners", &AdsController::HideAllBanners)
      .op("HideAllNatives", &AdsController::HideAllNatives)
      .op("LoadAllNatives", &AdsController::LoadAllNatives)
      .op("hideAllAds", &AdsController::hideAllAds);
}

// Looked up afresh on each call and null in a game without an ad SDK, so callers test the result
// before they use it.
engine::AdsSdk* AdsController::sdk() const { return context().findAds(); }

std::string AdsController::where() const { return "AdsController on " + object().path(); }

// Ties a member handler to a signal without keeping the controller alive. With ofView false an
// undo step is stored for onDestroy, so the signal must still exist at that time.
template <class... A>
void AdsController::listen(engine::AdsSignal<A...>& signal, void (AdsController::*handler)(A...),
                           bool ofView) {
  std::weak_ptr<engine::Behaviour> self = weak_from_this();
  // The lambda holds a weak pointer, so a signal that fires late finds nothing to call. The
  // destroyed() test covers a controller that is already destroyed but still referenced elsewhere.
  int handle = signal.subscribe([self, handler](A... args) {
    auto alive = self.lock();
    if (alive && !alive->destroyed()) (static_cast<AdsController*>(alive.get())->*handler)(args...);
  });
  // A view's handlers go with the view; the SDK's shared objects outlive this controller.
  if (!ofView) unsubscribe_.push_back([&signal, handle] { signal.unsubscribe(handle); });
}

// ---- creation and start-up ------------------------------------------------------

void AdsController::onCreate() {
  // Only controllers already awake count, so the first of several loaded together survives.
  int awake = 0;
  // A controller whose object is already due for destruction is left out of the count, so a
  // rejected copy can't cause the rejection of the next one.
  for (AdsController* c : runtime().findAll<AdsController>(true))
    if (c->created() && !c->object().destroyRequested()) ++awake;
  // The second test catches a copy that comes with a later scene, when Instance already points at
  // the kept controller.
  if (awake >= 2 || (Instance && Instance.get() != this)) {
    // Set before the destroy request so that onStart, should it still run on this copy, neither
    // subscribes nor starts the SDK a second time.
    duplicate_ = true;
    runtime().destroy(&object());
    return;
  }
  Instance = this;
  runtime().keepAcrossScenes(&object());
  // The class-level state belongs to this game: it goes when the game does.
  context().onClose([] {
    Instance = engine::Ref<AdsController>();
    isInitialized = false;
  });
}

// Prepares the slots, subscribes, sets the SDK's options and only then starts it.
void AdsController::onStart() {
  if (duplicate_ || object().destroyRequested()) return;
  // One empty slot per placement, made before the SDK test so the slot lists match the scene's
  // lists even without an SDK. A null slot means the view isn't made yet or was taken down.
  multipleBannerAdView.assign(multipleBanners.size(), nullptr);
  multipleNativeAdView.assign(multipleNatives.size(), nullptr);
  engine::AdsSdk* ads = sdk();
  if (!ads) {
    engine::Log::error(where() + ": this game has no ad SDK; no ads are shown");
    return;
  }
  // Subscribed before start(), since the start report is what sets off all further loading; a
  // report sent earlier would be missed.
  listen(ads->onInitialized, &AdsController::OnSdkInitialized);
  listen(ads->onApplicationFocus, &AdsController::OnApplicationFocus);
  ads->interstitial().setAutoDelayIfLoadFail(true);
  ads->rewarded().setAutoDelayIfLoadFail(true);
  ads->appOpen().setAutoDelayIfLoadFail(true);
  ads->rewardedInterstitial().setAutoDelayIfLoadFail(true);
  ads->setConfiguration(engine::AdsConfiguration{.privacyDialog = true});
  ads->setAutoPauseGame(isAutoPause);
  ads->start();
}

// Runs for a rejected copy too. Its undo list is empty, as it never subscribed, and the test on
// Instance keeps it from clearing the reference to the surviving controller.
void AdsController::onDestroy() {
  for (auto& undo : unsubscribe_) undo();
  unsubscribe_.clear();
  if (Instance.get() == this) Instance = engine::Ref<AdsController>();
}

// Handlers are subscribed before the first requests go out, so no load result is missed. On
// failure nothing is subscribed or loaded and isInitialized stays false.
void AdsController::OnSdkInitialized(bool success, const engine::AdsError& error) {
  engine::Log::info("AdsController: the ad SDK reported its start: " +
                    std::string(success ? "True" : "False") + ", " + error.text());
  if (!success) {
    engine::Log::error("AdsController: the ad SDK failed to initialise; no ads this run");
    return;
  }
  if (isHaveAppOpen) InitializeAppOpen();
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeRewardedInterstitial();
  LoadAllBanners();
  LoadAllNatives();
  RequestInterstitial();
  RequestRewardedAds();
  RequestRewardedInterstitial();
  // Set before CallAds, so code reached from that call already sees the SDK as ready. The
  // placements are made by then as well, which lets the preset find its views.
  isInitialized = true;
  if (AdsHandler::Instance) AdsHandler::Instance->CallAds(AdsHandler::Instance->defaultPreset);
  engine::Log::info("AdsController: the ad SDK is initialised");
}

// ---- removed ads ---------------------------------------------------------------------

bool AdsController::isAdsRemoved() const {
  const engine::Store& store = context().store();
  return store.hasKey(IS_ADS_REMOVED) || store.hasKey(PrefsConstants::ADS_REMOVED);
}

// Stores the key first, so the checks in the load and show methods already refuse when the views
// go. The slots are emptied but the lists keep their length, and placement numbers stay valid.
void AdsController::RemoveAds() {
  context().store().setInt(IS_ADS_REMOVED, 1);
  for (auto* slots : {&multipleBannerAdView, &multipleNativeAdView})
    for (std::shared_ptr<engine::AdsView>& view : *slots) {
      if (view) view->destroy();
      view.reset();
    }
}

// ---- app-open ----------------------------------------------------------------------------

void AdsController::InitializeAppOpen() {
  engine::AdsSdk* ads = sdk();
  if (!ads || isAdsRemoved() || !isHaveAppOpen) return;
  // Subscribes before the first load, which asks for the ad to be shown as soon as it arrives.
  appOpenAd = &ads->appOpen();
  listen(appOpenAd->loaded, &AdsController::OnAppOpenAdLoadedEvent);
  listen(appOpenAd->loadFailed, &AdsController::OnAppOpenAdLoadFailedEvent);
  listen(appOpenAd->opened, &AdsController::OnAppOpenAdOpenedEvent);
  listen(appOpenAd->openFailed, &AdsController::OnAppOpenAdOpenFailedEvent);
  listen(appOpenAd->closed, &AdsController::OnAppOpenAdClosedEvent);
  LoadAppOpen(true);
}

// isToShow is remembered until the load finishes: OnAppOpenAdLoadedEvent shows the ad when it is
// true and leaves it waiting when it is false. The latest call decides.
void AdsController::LoadAppOpen(bool isToShow) {
  engine::AdsSdk* ads = sdk();
  if (!ads || isAdsRemoved() || !isHaveAppOpen) return;
  isToShowAppOpen = isToShow;
  ads->appOpen().load();
}

bool AdsController::inStartUp() const {
  return runtime().activeSceneName() == Vantrel::GameSettings::getStartupLoadingSceneName(context());
}

// startUpAdShown_ isn't reset after the start, but it has no effect once another scene is active,
// because inStartUp() is tested first.
bool AdsController::startUpHadItsAd(const char* what) const {
  if (!inStartUp() || !startUpAdShown_) return false;
  engine::Log::info(std::string("AdsController: no ") + what +
                    " before the main menu: this start has had its ad");
  return true;
}

// Shows a ready ad at once. Otherwise it loads one marked for showing, and OnAppOpenAdLoadedEvent
// calls back here when it arrives, so all the checks run again at that time.
void AdsController::ShowAppOpen() {
  engine::AdsSdk* ads = sdk();
  if (!ads || isAdsRemoved() || !isHaveAppOpen) return;
  if (startUpHadItsAd("app-open ad")) return;
  if (ads->appOpen().isLoaded())
    ads->appOpen().show();
  else
    LoadAppOpen(true);
}

// canShowOpenAdd is false while an interstitial or rewarded ad is open, so focus regained from one
// of those doesn't put an app-open ad on top.
void AdsController::OnApplicationFocus(bool hasFocus) {
  if (hasFocus && canShowOpenAdd) ShowAppOpen();
}

void AdsController::OnAppOpenAdLoadedEvent() {
  if (isToShowAppOpen) ShowAppOpen();
}

// The retry is again marked for showing, so an ad that arrives late still appears, subject to the
// checks in ShowAppOpen. kNoRetryCode ends the chain.
void AdsController::OnAppOpenAdLoadFailedEvent(const engine::AdsError& error) {
  engine::Log::info(std::string(engine::AdsSdk::kLogTag) + " App Open ad load failed " + error.text());
  if (error.code != kNoRetryCode) LoadAppOpen(true);
}

// Marked on opening, not on request, so an ad that fails to open doesn't use up the start's one
// ad.
void AdsController::OnAppOpenAdOpenedEvent() {
  if (inStartUp()) startUpAdShown_ = true;
}

// Goes back through ShowAppOpen, which shows the ad if it is still loaded and loads another if
// not.
void AdsController::OnAppOpenAdOpenFailedEvent(const engine::AdsError& error) {
  engine::Log::info(std::string(engine::AdsSdk::kLogTag) + " App Open ad open failed " + error.text());
  ShowAppOpen();
}

// Loads the next ad with false, so it waits for a focus change or a ShowAppOpen call and doesn't
// follow straight after the one just closed.
void AdsController::OnAppOpenAdClosedEvent() { LoadAppOpen(false); }

// ---- interstitial -------------------------------------------------------------------------

void AdsController::InitializeInterstitialAds() {
  engine::AdsSdk* ads = sdk();
  if (!ads || isAdsRemoved()) return;
  engine::AdsFullscreenAd& ad = ads->interstitial();
  listen(ad.loaded, &AdsController::OnInterstitialAdLoadedEvent);
  listen(ad.loadFailed, &AdsController::OnInterstitialAdLoadFailedEvent);
  listen(ad.opened, &AdsController::OnInterstitialAdOpenedEvent);
  listen(ad.openFailed, &AdsController::OnInterstitialAdOpenFailedEvent);
  listen(ad.closed, &AdsController::OnInterstitialAdClosedEvent);
}

void AdsController::RequestInterstitial() {
  if (engine::AdsSdk* ads = sdk()) ads->interstitial().load();
}

void AdsController::ShowInterstitial() {
  engine::AdsSdk* ads = sdk();
  // An interstitial that isn't ready is skipped, not awaited: no request is made here, because the
  // closed and load-failed handlers do the reloading.
  if (!ads || isAdsRemoved() || !ads->interstitial().isLoaded()) return;
  // One full-screen ad per start before the menu: an app-open ad and an interstitial back to back
  // kept a returning player half a minute from the game.
  if (startUpHadItsAd("interstitial")) return;
  ads->interstitial().show();
}

void AdsController::OnInterstitialAdLoadedEvent() {}

void AdsController::OnInterstitialAdLoadFailedEvent(const engine::AdsError& error) {
  engine::Log::info("AdsController: interstitial load failed: " + error.text());
  if (error.code != kNoRetryCode) RequestInterstitial();
}

void AdsController::OnInterstitialAdOpenedEvent() {
  // Stays false until the closed handler sets it back; OnApplicationFocus reads it in between.
  canShowOpenAdd = false;
  if (inStartUp()) startUpAdShown_ = true;
}

void AdsController::OnInterstitialAdOpenFailedEvent(const engine::AdsError& error) {
  engine::Log::info("AdsController: interstitial open failed: " + error.text());
  engine::AdsSdk* ads = sdk();
  // Shows directly and not through ShowInterstitial, so the removal and start-up checks aren't
  // repeated; they passed when the ad was first asked for.
  if (ads && ads->interstitial().isLoaded()) ads->interstitial().show();
}

void AdsController::OnInterstitialAdClosedEvent() {
  canShowOpenAdd = true;
  RequestInterstitial();
}

// ---- rewarded -------------------------------------------------------------------------------

void AdsController::InitializeRewardedAds() {
  engine::AdsSdk* ads = sdk();
  if (!ads) return;
  engine::AdsFullscreenAd& ad = ads->rewarded();
  listen(ad.loaded, &AdsController::OnRewardAdLoadedEvent);
  listen(ad.loadFailed, &AdsController::OnRewardAdLoadFailedEvent);
  listen(ad.opened, &AdsController::OnRewardAdOpenedEvent);
  listen(ad.openFailed, &AdsController::OnRewardAdOpenFailedEvent);
  listen(ad.closed, &AdsController::OnRewardAdClosedEvent);
  listen(ad.earned, &AdsController::OnRewardAdEarnedEvent);
}

void AdsController::RequestRewardedAds() {
  if (engine::AdsSdk* ads = sdk()) ads->rewarded().load();
}

// Prefers a rewarded ad and falls back to a rewarded interstitial. With neither loaded nothing
// shows and onRewardEarned isn't called, so the caller can't count on an answer.
void AdsController::ShowRewarded(Reward_Type reward_Type, int val) {
  // The earned signal carries no data, so kind and amount are kept here for OnRewardAdEarnedEvent.
  // They are written even when no ad shows, and the next call overwrites them.
  currentRewardType = reward_Type;
  currentVal = val;
  engine::AdsSdk* ads = sdk();
  if (!ads) return;
  if (ads->rewarded().isLoaded())
    ads->rewarded().show();
  else if (ads->rewardedInterstitial().isLoaded())
    ads->rewardedInterstitial().show();
}

void AdsController::OnRewardAdLoadedEvent() {}

void AdsController::OnRewardAdLoadFailedEvent(const engine::AdsError& error) {
  // With kNoRetryCode the handler leaves without a log line; the other load-failed handlers log
  // before they test the code.
  if (error.code == kNoRetryCode) return;
  RequestRewardedAds();
  engine::Log::info("AdsController: rewarded load failed: " + error.text());
}

void AdsController::OnRewardAdOpenedEvent() { canShowOpenAdd = false; }

// Requests a fresh ad and doesn't try to show it, so the player has to ask again.
void AdsController::OnRewardAdOpenFailedEvent(const engine::AdsError& error) {
  engine::Log::info("AdsController: rewarded open failed: " + error.text());
  RequestRewardedAds();
}

void AdsController::OnRewardAdClosedEvent() {
  canShowOpenAdd = true;
  RequestRewardedAds();
}

// What a reward grants is decided by the screen that asked for it.
void AdsController::OnRewardAdEarnedEvent() {
  engine::Log::info("AdsController: reward earned: " + std::to_string(currentVal));
  // The callback is empty when no screen is waiting, and the reward is then only logged.
  if (onRewardEarned) onRewardEarned(currentRewardType, currentVal);
}

// ---- rewarded interstitial ---------------------------------------------------------------------

void AdsController::InitializeRewardedInterstitial() {
  engine::AdsSdk* ads = sdk();
  if (!ads) return;
  engine::AdsFullscreenAd& ad = ads->rewardedInterstitial();
  listen(ad.loaded, &AdsController::OnRewardedInterstitialAdLoadedEvent);
  listen(ad.loadFailed, &AdsController::OnRewardedInterstitialAdLoadFailedEvent);
  listen(ad.opened, &AdsController::OnRewardedInterstitialAdOpenedEvent);
  listen(ad.openFailed, &AdsController::OnRewardedInterstitialAdOpenFailedEvent);
  listen(ad.closed, &AdsController::OnRewardedInterstitialAdClosedEvent);
  listen(ad.earned, &AdsController::OnRewardedInterstitialAdEarnedEvent);
}

void AdsController::RequestRewardedInterstitial() {
  if (engine::AdsSdk* ads = sdk()) ads->rewardedInterstitial().load();
}

void AdsController::OnRewardedInterstitialAdLoadedEvent() {}

void AdsController::OnRewardedInterstitialAdLoadFailedEvent(const engine::AdsError& error) {
  engine::Log::info("AdsController: rewarded interstitial load failed: " + error.text());
  if (error.code != kNoRetryCode) RequestRewardedInterstitial();
}

void AdsController::OnRewardedInterstitialAdOpenedEvent() { canShowOpenAdd = false; }

void AdsController::OnRewardedInterstitialAdOpenFailedEvent(const engine::AdsError& error) {
  engine::Log::info("AdsController: rewarded interstitial open failed: " + error.text());
}

void AdsController::OnRewardedInterstitialAdClosedEvent() {
  canShowOpenAdd = true;
  RequestRewardedInterstitial();
}

// ShowRewarded stores the same kind and amount for both ad kinds, so one handler can serve both.
void AdsController::OnRewardedInterstitialAdEarnedEvent() { OnRewardAdEarnedEvent(); }

// ---- banners ------------------------------------------------------------------------------------

engine::AdsBannerSize AdsController::getBannerSize(Banner_Type bannerStyle) {
  switch (bannerStyle) {
    case Banner_Type::Banner:
      return engine::AdsBannerSize::Standard;
    case Banner_Type::LargeBanner:
      return engine::AdsBannerSize::Large;
    case Banner_Type::SmartBanner:
      return engine::AdsBannerSize::Smart;
    case Banner_Type::AdaptiveBanner:
      return engine::AdsBannerSize::Adaptive;
  }
  // Reached only by a value outside the enum, which a cast can produce.
  return engine::AdsBannerSize::Standard;
}

// Splits one of nine positions, numbered row by row, into a vertical and a horizontal part. A
// value outside 0 to 8 leaves the previous alignment in place.
void AdsController::setAlignments(Banner_Alignment a) {
  using V = Vertical_Alignment;
  using H = Horizontal_Alignment;
  // Listed top to bottom in the order of Banner_Alignment. Vertical_Alignment itself runs Top,
  // Bottom, Center, so a plain cast of the row number would swap centre and bottom.
  static constexpr V rows[] = {V::Vertical_Top, V::Vertical_Center, V::Vertical_Bottom};
  static constexpr H columns[] = {H::Horizontal_Left, H::Horizontal_Center, H::Horizontal_Right};
  int i = static_cast<int>(a);
  if (i < 0 || i > 8) return;
  // Bottom_Center is 7: 7 / 3 = 2 gives Vertical_Bottom, and 7 % 3 = 1 gives Horizontal_Center.
  currentVerticalAlignment = rows[i / 3];
  currentHorizontalAlignment = columns[i % 3];
}

// Natives have two columns and no centre one, so the divisor is 2, and the tables hold SDK flags
// directly. Center_Right is 3: 3 / 2 = 1 gives kAdsCenterVertical, and 3 % 2 = 1 gives kAdsRight.
void AdsController::setNativeAlignments(Native_Alignment a) {
  static constexpr int rows[] = {engine::kAdsTop, engine::kAdsCenterVertical, engine::kAdsBottom};
  static constexpr int columns[] = {engine::kAdsLeft, engine::kAdsRight};
  int i = static_cast<int>(a);
  if (i < 0 || i > 5) return;
  currentNativeVerticalAlignment = rows[i / 2];
  currentNativeHorizontalAlignment = columns[i % 2];
}

void AdsController::LoadAllBanners() {
  for (std::size_t p = 0; p < multipleBanners.size(); ++p)
    if (multipleBanners[p].canBeShown) CallBannerAtIndex(static_cast<int>(p));
}

// Takes a list position, not a placement number. The alignment goes through the current...
// members, so setAlignments must run before they are read below.
void AdsController::CallBannerAtIndex(int p) {
  if (p < 0 || p >= static_cast<int>(multipleBanners.size())) return;
  setAlignments(multipleBanners[p].banner_Alignment);
  // These tables follow the enums' own order: Vertical_Bottom is 1 and vertical[1] is kAdsBottom,
  // so reordering either enum means reordering its table.
  InitializeBannerAds(p, multipleBanners[p].banner_Type, vertical[static_cast<int>(currentVerticalAlignment)],
                      horizontal[static_cast<int>(currentHorizontalAlignment)]);
}

void AdsController::InitializeBannerAds(int p, Banner_Type bannerStyle, int verticalPos, int horizontalPos) {
  engine::AdsSdk* ads = sdk();
  if (!ads || isAdsRemoved()) return;
  if (p < 0 || p >= static_cast<int>(multipleBannerAdView.size())) return;
  std::shared_ptr<engine::AdsView>& slot = multipleBannerAdView[p];
  // The old view is taken down before its slot is reused; dropping the pointer alone would skip
  // destroy().
  if (slot) slot->destroy();
  slot = ads->createBanner(getBannerSize(bannerStyle), verticalPos | horizontalPos);
  // The last argument marks these as the view's own handlers, so no undo step is stored that would
  // refer to a signal of a view replaced long before onDestroy.
  listen(slot->loaded, &AdsController::OnBannerAdLoadedEvent, true);
  listen(slot->loadFailed, &AdsController::OnBannerAdFailedToLoadEvent, true);
  listen(slot->opened, &AdsController::OnBannerAdOpenedEvent, true);
  listen(slot->openFailed, &AdsController::OnBannerAdFailedToOpenEvent, true);
  listen(slot->closed, &AdsController::OnBannerAdClosedEvent, true);
  slot->load();
  // HideBannerAd takes a placement number, hence p + 1. The view loads out of sight until
  // ShowBanner asks for it.
  HideBannerAd(static_cast<Ad_Index>(p + 1));
}

void AdsController::ShowBanner(Ad_Index i) {
  int p = static_cast<int>(i) - 1;
  if (p < 0 || p >= static_cast<int>(multipleBannerAdView.size())) return;
  if (multipleBannerAdView[p]) {
    multipleBannerAdView[p]->show();
    return;
  }
  engine::Log::info(std::to_string(p));
  CallBannerAtIndex(p);
}

// An unknown number or an empty slot is ignored, so hiding works before onStart has sized the list
// and after RemoveAds has emptied it.
void AdsController::HideBannerAd(Ad_Index i) {
  int p = static_cast<int>(i) - 1;
  if (p >= 0 && p < static_cast<int>(multipleBannerAdView.size()) && multipleBannerAdView[p])
    multipleBannerAdView[p]->hide();
}

void AdsController::HideAllBanners() {
  for (int i = 1; i <= static_cast<int>(multipleBanners.size()); ++i) HideBannerAd(static_cast<Ad_Index>(i));
}

// ---- natives ---------------------------------------------------------------------------------------

void AdsController::LoadAllNatives() {
  for (std::size_t p = 0; p < multipleNatives.size(); ++p)
    if (multipleNatives[p].canBeShown) RequestNativeAd(static_cast<int>(p));
}

// Takes a list position. The bounds test uses the slot list, which onStart made as long as
// multipleNatives, so the index into multipleNatives holds only while that list keeps its length.
void AdsController::RequestNativeAd(int p) {
  engine::AdsSdk* ads = sdk();
  if (!ads || p < 0 || p >= static_cast<int>(multipleNativeAdView.size())) return;
  std::shared_ptr<engine::AdsView>& slot = multipleNativeAdView[p];
  if (slot) slot->destroy();
  setNativeAlignments(multipleNatives[p].native_Alignment);
  slot = ads->createNative(currentNativeVerticalAlignment | currentNativeHorizontalAlignment, {0.f, 0.f},
                           {kNativeWidth, kNativeHeight});
  listen(slot->loaded, &AdsController::OnNativeAdLoadedEvent, true);
  listen(slot->loadFailed, &AdsController::OnNativeAdFailedToLoadEvent, true);
  slot->load();
  HideNativeAd(static_cast<Ad_Index>(p + 1));
}

// Tests for removal first, so a slot emptied by RemoveAds isn't filled again from here.
void AdsController::ShowNativeAd(Ad_Index i) {
  if (isAdsRemoved()) return;
  int p = static_cast<int>(i) - 1;
  if (p < 0 || p >= static_cast<int>(multipleNativeAdView.size())) return;
  if (multipleNativeAdView[p])
    multipleNativeAdView[p]->show();
  else
    RequestNativeAd(p);
}

void AdsController::HideNativeAd(Ad_Index i) {
  int p = static_cast<int>(i) - 1;
  if (p >= 0 && p < static_cast<int>(multipleNativeAdView.size()) && multipleNativeAdView[p])
    multipleNativeAdView[p]->hide();
}

void AdsController::HideAllNatives() {
  for (int i = 1; i <= static_cast<int>(multipleNatives.size()); ++i) HideNativeAd(static_cast<Ad_Index>(i));
}

void AdsController::OnNativeAdFailedToLoadEvent(const engine::AdsError& error) {
  engine::Log::info("AdsController: native load failed: " + error.text());
  // The handler isn't told which placement failed, so the retry goes through every placement with
  // canBeShown set.
  if (error.code != kNoRetryCode) LoadAllNatives();
}

void AdsController::hideAllAds() {
  HideAllBanners();
  HideAllNatives();
}

// Static, so a dialog needs no controller at hand; without one the result is empty.
std::vector<int> AdsController::hideVisibleNatives() {
  std::vector<int> hidden;
  AdsController* ads = Instance.get();
  if (!ads) return hidden;
  for (std::size_t i = 0; i < ads->multipleNativeAdView.size(); ++i) {
    const auto& view = ads->multipleNativeAdView[i];
    // Only natives on screen are noted, so showNativesAgain() doesn't bring up one that was
    // already hidden. A view at position 2 is noted as 3, which ShowNativeAd turns back into
    // position 2.
    if (!view || !view->visible()) continue;
    hidden.push_back(static_cast<int>(i) + 1);
    ads->HideNativeAd(static_cast<Ad_Index>(i + 1));
  }
  return hidden;
}

// Goes through ShowNativeAd, so natives stay off if the ads were removed while the dialog was
// open.
void AdsController::showNativesAgain(const std::vector<int>& placements) {
  AdsController* ads = Instance.get();
  if (!ads) return;
  for (int placement : placements) ads->ShowNativeAd(static_cast<Ad_Index>(placement));
}
