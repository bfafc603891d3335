#pragma once
// The per-screen side of advertising: the screen's table of ad presets (which
// banners and natives show, whether an interstitial is asked for) and its
// rules for pacing interstitials, counted per scene in the stored settings.
// Screens and the loading screen ask the current handler, never the
// controller, for an interstitial.

#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "game/ads/ads_controller.h"

/// Names a preset in a handler's table.
enum class Ads_Preset { Default = 0, Preset_1 = 1, Preset_2 = 2, Preset_3 = 3 };

/// One entry of a handler's preset table (scene-set).
struct AdsPresetsHandler {
  Ads_Preset ads_Preset = Ads_Preset::Default;
  bool isToShowInterstitial = false;  // applying the preset asks for an interstitial
  bool isToShowInstantly = false;     // ... bypassing the pacing rules
  bool isToShowBanner = false;
  std::vector<AdsController::Ad_Index> bannerToShowInStart;
  bool isToShowNative = false;
  std::vector<AdsController::Ad_Index> nativeToShowInStart;
  static void describe(engine::FieldTable<AdsPresetsHandler>& t);
};

class AdsHandler : public engine::Behaviour {
 public:
  Ads_Preset defaultPreset = Ads_Preset::Default;    // applied when the handler starts (scene)
  std::vector<AdsPresetsHandler> adsPresetsHandler;  // the screen's preset table (scene)
  bool isToBlockFirstTime = false;                   // first-use blocking (scene)
  bool isToShowBeforeInterval = false;               // one show before interval counting (scene)
  bool blockIntervalWise = false;                    // interval pacing (scene)
  int interval = 1;                                  // paced calls skipped before one shows (scene)

  /// The most recently created handler, or empty.
  static inline engine::Ref<AdsHandler> Instance;

  /// The table entry for the Default preset, or null.
  const AdsPresetsHandler* CurrentAdsPreset() const { return GetDataPreset(toShowPreset); }

  void CallAds(Ads_Preset ads_Preset);
  void SetBannerNativesPreset(Ads_Preset ads_Preset);
  void CallInterstitialAd(bool isInstantCall);
  void CallAllBannerAds(bool isOnlyBanners, Ads_Preset ads_Preset);
  void CallAllNativeAds(bool isOnlyNatives, Ads_Preset ads_Preset);
  void HideAllBanners();
  void HideAllNatives();
  /// The first table entry for the preset, or null.
  const AdsPresetsHandler* GetDataPreset(Ads_Preset ads_Presets) const;

  // Forms that bound events and buttons can call (one int argument: the preset's number).
  void CallAdsPreset(int preset) { CallAds(static_cast<Ads_Preset>(preset)); }
  void SetBannerNativesPresetNumber(int preset) { SetBannerNativesPreset(static_cast<Ads_Preset>(preset)); }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  static void describe(engine::FieldTable<AdsHandler>& t);

 private:
  bool canShowInterstitial();
  void show();
  int CurrentInterval() const;
  void setCurrentInterval(int value);
  const AdsPresetsHandler* lookUp(Ads_Preset preset) const;
  void checkPlacements(const std::vector<AdsController::Ad_Index>& list, std::size_t count,
                       const char* kind) const;

  Ads_Preset toShowPreset = Ads_Preset::Default;
  const std::string FIRST_TIME_USE = "FirstTimeUse";
  const std::string INTERVAL = "Interval";
};

namespace engine {
template <>
struct EnumNames<Ads_Preset> {
  static constexpr std::array<const char*, 4> names = {"Default", "Preset_1", "Preset_2", "Preset_3"};
};
}  // namespace engine
