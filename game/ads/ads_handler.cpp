/*
 * Applies a screen's ad presets and decides which interstitial requests reach AdsController. On
 * start the default preset goes through CallAds, which may ask for an interstitial and then
 * replaces the banners and natives on screen. A request that is not instant passes the first-use,
 * one-time and interval rules in that order. Their progress is kept in the store under keys ending
 * in the active scene's name, so each scene is paced separately. The controller is tested before
 * use, and without one no ad call is made.
 */
#include "game/ads/ads_handler.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/store/store.h"

void AdsPresetsHandler::describe(engine::FieldTable<AdsPresetsHandler>& t) {
  t.field("ads_Preset", &AdsPresetsHandler::ads_Preset)
      .field("isToShowInterstitial", &AdsPresetsHandler::isToShowInterstitial)
      .field("isToShowInstantly", &AdsPresetsHandler::isToShowInstantly)
      .field("isToShowBanner", &AdsPresetsHandler::isToShowBanner)
      .field("bannerToShowInStart", &AdsPresetsHandler::bannerToShowInStart)
      .field("isToShowNative", &AdsPresetsHandler::isToShowNative)
      .field("nativeToShowInStart", &AdsPresetsHandler::nativeToShowInStart);
}

void AdsHandler::describe(engine::FieldTable<AdsHandler>& t) {
  // The op names are what bound events refer to. CallAds and SetBannerNativesPreset lead to the
  // int forms, so an argument of 2 arrives as Preset_2.
  t.field("defaultPreset", &AdsHandler::defaultPreset)
      .field("adsPresetsHandler", &AdsHandler::adsPresetsHandler)
      .field("isToBlockFirstTime", &AdsHandler::isToBlockFirstTime)
      .field("isToShowBeforeInterval", &AdsHandler::isToShowBeforeInterval)
      .field("blockIntervalWise", &AdsHandler::blockIntervalWise)
      .field("interval", &AdsHandler::interval)
      .op("CallAds", &AdsHandler::CallAdsPreset)
      .op("SetBannerNativesPreset", &AdsHandler::SetBannerNativesPresetNumber)
      .op("CallInterstitialAd", &AdsHandler::CallInterstitialAd)
      .op("HideAllBanners", &AdsHandler::HideAllBanners)
      .op("HideAllNatives", &AdsHandler::HideAllNatives);
}

namespace {
// One forgetting of Instance per game, however many screens it opens.
struct InstanceCleanup {
  bool registered = false;
};
}  // namespace

void AdsHandler::onCreate() {
  Instance = this;
  InstanceCleanup& cleanup = context().local<InstanceCleanup>();
  // Instance is static and outlives a game's context, so closing the context must empty it. The
  // flag keeps later handlers from registering the same callback again.
  if (!cleanup.registered) {
    cleanup.registered = true;
    context().onClose([] { Instance = engine::Ref<AdsHandler>(); });
  }
}

void AdsHandler::onStart() { CallAds(defaultPreset); }

void AdsHandler::onDestroy() {
  // A newer handler may already have taken over Instance in its onCreate; clearing it
  // unconditionally would drop that one.
  if (Instance.get() == this) Instance = engine::Ref<AdsHandler>();
}

const AdsPresetsHandler* AdsHandler::GetDataPreset(Ads_Preset preset) const {
  // With duplicate entries the first wins. The pointer refers into adsPresetsHandler, so it is
  // valid only while that table is unchanged.
  for (const AdsPresetsHandler& entry : adsPresetsHandler)
    if (entry.ads_Preset == preset) return &entry;
  return nullptr;
}

// The lookup for an operation that needs the entry: a preset missing from the table is a scene mistake.
const AdsPresetsHandler* AdsHandler::lookUp(Ads_Preset preset) const {
  const AdsPresetsHandler* entry = GetDataPreset(preset);
  if (!entry)
    engine::Log::error("AdsHandler on " + object().path() + ": no preset " + engine::enumName(preset) +
                       " in its table; no ads for it");
  return entry;
}

void AdsHandler::CallAds(Ads_Preset preset) {
  if (!AdsController::isInitialized) return;
  const AdsPresetsHandler* entry = lookUp(preset);
  // Leaving here keeps the current banners and natives on screen when the preset is missing.
  if (!entry) return;
  if (entry->isToShowInterstitial) CallInterstitialAd(entry->isToShowInstantly);
  SetBannerNativesPreset(preset);
}

void AdsHandler::SetBannerNativesPreset(Ads_Preset preset) {
  // Hiding comes before the lookup, so a direct call with a missing preset still clears the
  // screen.
  if (AdsController::Instance) {
    AdsController::Instance->HideAllBanners();
    AdsController::Instance->HideAllNatives();
  }
  const AdsPresetsHandler* entry = lookUp(preset);
  if (!entry) return;
  if (entry->isToShowBanner) CallAllBannerAds(false, preset);
  if (entry->isToShowNative) CallAllNativeAds(false, preset);
}

void AdsHandler::checkPlacements(const std::vector<AdsController::Ad_Index>& list, std::size_t count,
                                 const char* kind) const {
  // Numbers start at 1, so the count itself is still valid: with two placements, Two passes and
  // Three is logged. This only reports; the callers still pass the number to the controller.
  for (AdsController::Ad_Index i : list)
    if (static_cast<std::size_t>(i) > count)
      engine::Log::error("AdsHandler on " + object().path() + ": " + kind + " placement " + adIndexName(i) +
                         " does not exist (the controller has " + std::to_string(count) + ")");
}

void AdsHandler::CallAllBannerAds(bool isOnlyBanners, Ads_Preset preset) {
  if (!AdsController::isInitialized) return;
  if (isOnlyBanners) HideAllNatives();
  const AdsPresetsHandler* entry = GetDataPreset(preset);
  if (!entry || !AdsController::Instance) return;
  checkPlacements(entry->bannerToShowInStart, AdsController::Instance->multipleBanners.size(), "banner");
  for (AdsController::Ad_Index i : entry->bannerToShowInStart) AdsController::Instance->ShowBanner(i);
}

void AdsHandler::CallAllNativeAds(bool isOnlyNatives, Ads_Preset preset) {
  if (!AdsController::isInitialized) return;
  if (isOnlyNatives) HideAllBanners();
  const AdsPresetsHandler* entry = GetDataPreset(preset);
  if (!entry || !AdsController::Instance) return;
  checkPlacements(entry->nativeToShowInStart, AdsController::Instance->multipleNatives.size(), "native");
  for (AdsController::Ad_Index i : entry->nativeToShowInStart) AdsController::Instance->ShowNativeAd(i);
}

void AdsHandler::HideAllBanners() {
  if (AdsController::Instance) AdsController::Instance->HideAllBanners();
}

void AdsHandler::HideAllNatives() {
  if (AdsController::Instance) AdsController::Instance->HideAllNatives();
}

void AdsHandler::show() {
  if (AdsController::Instance) AdsController::Instance->ShowInterstitial();
}

int AdsHandler::CurrentInterval() const {
  return context().store().getInt(INTERVAL + runtime().activeSceneName(), 0);
}

void AdsHandler::setCurrentInterval(int value) {
  context().store().setInt(INTERVAL + runtime().activeSceneName(), value);
}

bool AdsHandler::canShowInterstitial() {
  // With interval 2 the stored count goes 0, 1, 2: two calls are refused, the third resets it to 0
  // and is allowed. An interval of 0 allows each call. Asking changes the count, so ask once per
  // request.
  int counted = CurrentInterval();
  if (counted < interval) {
    setCurrentInterval(counted + 1);
    return false;
  }
  setCurrentInterval(0);
  return true;
}

void AdsHandler::CallInterstitialAd(bool isInstantCall) {
  // Instant calls neither read nor advance the stored counts.
  if (isInstantCall) {
    show();
    return;
  }
  engine::Store& store = context().store();
  const std::string& scene = runtime().activeSceneName();
  if (isToBlockFirstTime) {
    const std::string key = FIRST_TIME_USE + scene;
    int uses = store.getInt(key, 0);
    // The scene's first paced request is swallowed and the second shows at once. From the third
    // on, the stored 2 lets requests fall through to the rules below.
    if (uses == 0) {
      store.setInt(key, 1);
      return;
    }
    if (uses == 1) {
      store.setInt(key, 2);
      show();
      return;
    }
  }
  if (!blockIntervalWise) {
    show();
    return;
  }
  if (isToShowBeforeInterval) {
    const std::string key = FIRST_TIME_USE + INTERVAL + scene;
    // The key's presence marks the one free show as used. That show leaves the interval count
    // alone, so counting starts with the next request.
    if (!store.hasKey(key)) {
      show();
      store.setInt(key, 1);
      return;
    }
  }
  if (canShowInterstitial()) show();
}
