#pragma once
// The one part of the game that talks to the ad-mediation SDK. It lives on an
// object kept across scene loads (later copies destroy themselves), starts the
// SDK once, owns the four full-screen kinds (app-open, interstitial, rewarded,
// rewarded interstitial) and reloads each after it has shown or failed, keeps
// the ads-removed state, and owns the banner and native placements that the
// screens' AdsHandler shows and hides by number.
//
// Every SDK notification arrives on the main thread between frames; each has
// one handler below, named after it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/sdk/ads/ads_sdk.h"

/// The kind of reward a rewarded ad is shown for.
enum class Reward_Type { Coins = 0, Level_Unlock = 1, Revive = 2, Mode_Unlock = 3 };

class AdsController : public engine::Behaviour {
 public:
  /// Placement numbers: the placement at position p of its list answers to p + 1.
  enum class Ad_Index { One = 1, Two, Three, Four, Five, Six, Seven, Eight, Nine, Ten };
  enum class Banner_Type { Banner, LargeBanner, SmartBanner, AdaptiveBanner };
  enum class Banner_Alignment {
    Top_Left,
    Top_Center,
    Top_Right,
    Center_Left,
    Center_Center,
    Center_Right,
    Bottom_Left,
    Bottom_Center,
    Bottom_Right
  };
  enum class Native_Alignment { Top_Left, Top_Right, Center_Left, Center_Right, Bottom_Left, Bottom_Right };
  enum class Vertical_Alignment { Vertical_Top, Vertical_Bottom, Vertical_Center };
  enum class Horizontal_Alignment { Horizontal_Center, Horizontal_Left, Horizontal_Right };

  /// One banner placement (scene-set).
  struct MultiBannerDetails {
    Ad_Index ad_Index = Ad_Index::One;  // a label; the position in the list is what counts
    bool canBeShown = true;             // made and loaded when the SDK becomes ready
    Banner_Type banner_Type = Banner_Type::Banner;
    Banner_Alignment banner_Alignment = Banner_Alignment::Top_Center;
    static void describe(engine::FieldTable<MultiBannerDetails>& t);
  };
  /// One native placement (scene-set).
  struct MultiNativeDetails {
    AdsController::Ad_Index Ad_Index = AdsController::Ad_Index::One;  // a label only
    bool canBeShown = true;
    Native_Alignment native_Alignment = Native_Alignment::Center_Right;
    static void describe(engine::FieldTable<MultiNativeDetails>& t);
  };

  bool isHaveAppOpen = true;                        // app-open ads are used at all (scene)
  bool isAutoPause = true;                          // handed to the SDK's auto-pause option (scene)
  std::vector<MultiBannerDetails> multipleBanners;  // banner placements (scene)
  std::vector<MultiNativeDetails> multipleNatives;  // native placements (scene)
  Horizontal_Alignment currentHorizontalAlignment = Horizontal_Alignment::Horizontal_Center;
  Vertical_Alignment currentVerticalAlignment = Vertical_Alignment::Vertical_Top;
  int currentNativeVerticalAlignment = engine::kAdsCenterVertical;
  int currentNativeHorizontalAlignment = engine::kAdsRight;
  Reward_Type currentRewardType = Reward_Type::Coins;
  int currentVal = 0;
  static constexpr const char* IS_ADS_REMOVED = "IsAdsRemoved";
  std::vector<std::shared_ptr<engine::AdsView>> multipleBannerAdView;
  std::vector<std::shared_ptr<engine::AdsView>> multipleNativeAdView;
  engine::AdsFullscreenAd* appOpenAd = nullptr;
  bool canShowOpenAdd = true;
  bool isToShowAppOpen = false;
  /// True once the SDK reported a successful start.
  static inline bool isInitialized = false;
  /// Banner position flags by Vertical_Alignment and by Horizontal_Alignment.
  const int vertical[3] = {engine::kAdsTop, engine::kAdsBottom, engine::kAdsCenterVertical};
  const int horizontal[3] = {engine::kAdsCenterHorizontal, engine::kAdsLeft, engine::kAdsRight};
  /// The live controller, or empty.
  static inline engine::Ref<AdsController> Instance;

  bool isAdsRemoved() const;
  void RemoveAds();
  void InitializeAppOpen();
  void LoadAppOpen(bool isToShow);
  void ShowAppOpen();
  void ShowInterstitial();
  void ShowRewarded(Reward_Type reward_Type, int val);
  /// Told once per reward earned, with the kind and amount of the last ShowRewarded; the screen that
  /// asked sets it (and clears it when it goes), and pays the reward.
  std::function<void(Reward_Type, int)> onRewardEarned;
  void InitializeRewardedInterstitial();
  /// Focus changes of the application; on gaining it an app-open ad may show.
  void OnApplicationFocus(bool hasFocus);

  // Placements.
  void ShowBanner(Ad_Index banner_Ad_Index);
  void HideBannerAd(Ad_Index banner_Ad_Index);
  void HideAllBanners();
  void CallBannerAtIndex(int bannerAdIndex);
  void InitializeBannerAds(int bannerAdIndex, Banner_Type bannerStyle, int verticalPos, int horizontalPos);
  void ShowNativeAd(Ad_Index native_Ad_Index);
  void HideNativeAd(Ad_Index native_Ad_Index);
  /// Takes off the native ads on screen (they draw above the game's canvases, so a full-screen dialog
  /// would lie under them) and returns their placements, numbered from 1, for showNativesAgain().
  static std::vector<int> hideVisibleNatives();
  /// Puts back the natives hideVisibleNatives() took off.
  static void showNativesAgain(const std::vector<int>& placements);
  void HideAllNatives();
  void LoadAllNatives();
  void RequestNativeAd(int nativeAdIndex);
  void hideAllAds();

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  static void describe(engine::FieldTable<AdsController>& t);

  // Exposed for tests and the content: the banner size the SDK is asked for.
  static engine::AdsBannerSize getBannerSize(Banner_Type bannerStyle);

 private:
  void setAlignments(Banner_Alignment banner_Alignment);
  void setNativeAlignments(Native_Alignment banner_Alignment);
  void LoadAllBanners();
  void InitializeInterstitialAds();
  void RequestInterstitial();
  void InitializeRewardedAds();
  void RequestRewardedAds();
  void RequestRewardedInterstitial();
  void OnSdkInitialized(bool success, const engine::AdsError& error);

  void OnAppOpenAdLoadedEvent();
  void OnAppOpenAdLoadFailedEvent(const engine::AdsError& error);
  void OnAppOpenAdOpenedEvent();
  void OnAppOpenAdOpenFailedEvent(const engine::AdsError& error);
  void OnAppOpenAdClosedEvent();
  void OnInterstitialAdLoadedEvent();
  void OnInterstitialAdLoadFailedEvent(const engine::AdsError& error);
  void OnInterstitialAdOpenedEvent();
  void OnInterstitialAdOpenFailedEvent(const engine::AdsError& error);
  void OnInterstitialAdClosedEvent();
  void OnRewardAdLoadedEvent();
  void OnRewardAdLoadFailedEvent(const engine::AdsError& error);
  void OnRewardAdOpenedEvent();
  void OnRewardAdOpenFailedEvent(const engine::AdsError& error);
  void OnRewardAdClosedEvent();
  void OnRewardAdEarnedEvent();
  void OnRewardedInterstitialAdLoadedEvent();
  void OnRewardedInterstitialAdLoadFailedEvent(const engine::AdsError& error);
  void OnRewardedInterstitialAdOpenedEvent();
  void OnRewardedInterstitialAdOpenFailedEvent(const engine::AdsError& error);
  void OnRewardedInterstitialAdClosedEvent();
  void OnRewardedInterstitialAdEarnedEvent();
  void OnBannerAdLoadedEvent() {}
  void OnBannerAdFailedToLoadEvent(const engine::AdsError&) {}
  void OnBannerAdOpenedEvent() {}
  void OnBannerAdFailedToOpenEvent(const engine::AdsError&) {}
  void OnBannerAdClosedEvent() {}
  void OnNativeAdLoadedEvent() {}
  void OnNativeAdFailedToLoadEvent(const engine::AdsError& error);

  engine::AdsSdk* sdk() const;
  /// Subscribes a member handler that is skipped once this controller is gone.
  template <class... A>
  void listen(engine::AdsSignal<A...>& signal, void (AdsController::*handler)(A...), bool ofView = false);
  std::string where() const;

  /// True while the start-up scene is the active one (the start, before the main menu).
  bool inStartUp() const;
  /// True (with a log line naming `what`) when a full-screen ad already showed during this start.
  bool startUpHadItsAd(const char* what) const;

  std::vector<std::function<void()>> unsubscribe_;
  bool duplicate_ = false;
  bool startUpAdShown_ = false;  // a full-screen ad showed in the start-up scene of this run
};

namespace engine {
template <>
struct EnumNames<Reward_Type> {
  static constexpr std::array<const char*, 4> names = {"Coins", "Level_Unlock", "Revive", "Mode_Unlock"};
};
template <>
struct EnumNames<AdsController::Banner_Type> {
  static constexpr std::array<const char*, 4> names = {"Banner", "LargeBanner", "SmartBanner",
                                                       "AdaptiveBanner"};
};
template <>
struct EnumNames<AdsController::Banner_Alignment> {
  static constexpr std::array<const char*, 9> names = {"Top_Left",    "Top_Center",    "Top_Right",
                                                       "Center_Left", "Center_Center", "Center_Right",
                                                       "Bottom_Left", "Bottom_Center", "Bottom_Right"};
};
template <>
struct EnumNames<AdsController::Native_Alignment> {
  static constexpr std::array<const char*, 6> names = {"Top_Left",     "Top_Right",   "Center_Left",
                                                       "Center_Right", "Bottom_Left", "Bottom_Right"};
};
template <>
struct EnumNames<AdsController::Vertical_Alignment> {
  static constexpr std::array<const char*, 3> names = {"Vertical_Top", "Vertical_Bottom", "Vertical_Center"};
};
template <>
struct EnumNames<AdsController::Horizontal_Alignment> {
  static constexpr std::array<const char*, 3> names = {"Horizontal_Center", "Horizontal_Left",
                                                       "Horizontal_Right"};
};

/// Placement numbers read as their names ("Two") or numbers 1 to 10; there is no placement 0.
template <>
struct Codec<AdsController::Ad_Index, void> {
  static constexpr std::array<const char*, 10> names = {"One", "Two",   "Three", "Four", "Five",
                                                        "Six", "Seven", "Eight", "Nine", "Ten"};
  static const char* kind() { return "a placement number"; }
  static bool read(const Json& j, AdsController::Ad_Index& v, LoadContext& ctx);
};
}  // namespace engine

/// The member name of a placement number ("Two"), or its digits when out of range.
std::string adIndexName(AdsController::Ad_Index index);
