#pragma once
// The ad-mediation service the game shows its ads through, kept on this
// device: every ad is a test ad drawn by the engine's UI, labelled "Test ad"
// and its kind.
//
//   sdk.onInitialized.subscribe([](bool ok, const AdsError& e) { ... });
//   sdk.setConfiguration({.privacyDialog = true});
//   sdk.setAutoPauseGame(true);
//   sdk.start();                               // notifies onInitialized later
//   AdsFullscreenAd& ad = sdk.interstitial();  // one shared object per kind
//   ad.setAutoDelayIfLoadFail(true);
//   ad.loaded.subscribe(...);  ad.load();  ...  if (ad.isLoaded()) ad.show();
//
// Every notification is queued and delivered on the main thread between
// frames (in the SDK's beginFrame), never from inside the call that caused it.
//
// Full-screen ads are a card over the whole screen with a close control that
// becomes active after a short countdown (the back key closes it too, once
// active); while one is open the card takes every key and pointer press. A
// rewarded ad earns its reward only if it stays open to the end of its video.
// With auto-pause on, the game's time scale and the audio listener volume are
// set to 0 while a full-screen ad (or the privacy dialog) is open and restored
// to exactly their former values when it closes.
//
// Banners are labelled bars of their size at their anchored position, kept
// inside the safe area; natives are labelled cards. Sizes are SDK units: a
// 1080-unit-high screen, as wide as the screen's aspect makes it.
//
// Fill, load latency, start-up failure and error codes come from the settings
// file "settings/Ads SDK.json" in the content folder; a file "Ads SDK.json" in
// the data folder replaces it (so a test or a player can make loads fail).
// A missing or malformed file is one error line and the defaults.
//
// Auto-delay-if-load-fail: after a failed load the SDK retries by itself with
// growing delays (retryBaseDelay, doubled per failure, at most retryMaxDelay);
// a load asked for while such a retry is pending waits for it. So a caller
// that asks again at every failure does not loop while the device is offline.
// Banner and native views retry a failed load by themselves on the same
// growing delays (shared per kind of view).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/ref.h"
#include "engine/core/runtime.h"

namespace engine {

class AdsSdk;
class SceneObject;
class Registry;

/// An error the SDK reports: a code and a message.
struct AdsError {
  int code = 0;
  std::string message;
  /// "code 3: message", the error's text form.
  std::string text() const;
};

/// Error codes of the SDK's own making (the settings file chooses the load-failure codes).
inline constexpr int kAdsErrorNotReady = -1;           // the SDK was not started or did not start
inline constexpr int kAdsErrorNotLoaded = -2;          // show() with no ad loaded
inline constexpr int kAdsErrorAdShowing = -3;          // show() while another full-screen ad is open
inline constexpr int kAdsErrorNoConnection = -600001;  // the usual "no connection" code in settings

/// A list of handlers of one notification; delivering copies the list first.
template <class... Args>
class AdsSignal {
 public:
  using Handler = std::function<void(Args...)>;
  /// Adds a handler; returns its handle for unsubscribe.
  int subscribe(Handler handler) {
    handlers_.emplace_back(++last_, std::move(handler));
    return last_;
  }
  void unsubscribe(int handle) {
    std::erase_if(handlers_, [handle](const auto& h) { return h.first == handle; });
  }
  std::size_t size() const { return handlers_.size(); }
  void emit(Args... args) const {
    auto copy = handlers_;
    for (auto& h : copy) h.second(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int last_ = 0;
};

/// The four kinds of full-screen ad.
enum class AdsFullscreenKind { AppOpen, Interstitial, Rewarded, RewardedInterstitial };
/// "App open", "Interstitial", "Rewarded", "Rewarded interstitial".
const char* adsKindLabel(AdsFullscreenKind kind);

/// One shared full-screen ad object of the SDK (one per kind).
class AdsFullscreenAd {
 public:
  AdsSignal<> loaded;
  AdsSignal<const AdsError&> loadFailed;
  AdsSignal<> opened;
  AdsSignal<const AdsError&> openFailed;
  AdsSignal<> closed;
  /// Rewarded kinds only: the ad was watched to its end.
  AdsSignal<> earned;

  /// Retries failed loads by itself with growing delays (see the top of this file).
  void setAutoDelayIfLoadFail(bool on) { autoDelay_ = on; }
  bool autoDelayIfLoadFail() const { return autoDelay_; }
  /// Asks for an ad; nothing new while one is loading, loaded or shown, or a delayed retry is pending.
  void load();
  bool isLoaded() const { return state_ == State::Loaded; }
  /// Opens the loaded ad; notifies open failed if none is loaded or another full-screen ad is open.
  void show();

  AdsFullscreenKind kind() const { return kind_; }
  bool showing() const { return state_ == State::Showing; }
  /// Load requests the SDK made for this kind (its own retries included), and load() calls.
  int loadRequests() const { return loadRequests_; }
  int loadCalls() const { return loadCalls_; }

 private:
  friend class AdsSdk;
  enum class State { Idle, Loading, Loaded, Showing };
  AdsFullscreenAd(AdsSdk& sdk, AdsFullscreenKind kind) : sdk_(sdk), kind_(kind) {}
  void request();

  AdsSdk& sdk_;
  AdsFullscreenKind kind_;
  State state_ = State::Idle;
  bool autoDelay_ = false;
  bool retryPending_ = false;  // an SDK retry is scheduled; load() waits for it
  int failures_ = 0;           // failed loads in a row
  int loadRequests_ = 0;
  int loadCalls_ = 0;
  std::uint64_t generation_ = 0;  // outdated completions are dropped
};

/// Position flags of banners and natives: one vertical flag OR one horizontal flag.
enum AdsPosition : int {
  kAdsTop = 1 << 0,
  kAdsCenterVertical = 1 << 1,
  kAdsBottom = 1 << 2,
  kAdsLeft = 1 << 3,
  kAdsCenterHorizontal = 1 << 4,
  kAdsRight = 1 << 5,
};

/// Banner sizes, in SDK units (see the top of this file).
enum class AdsBannerSize { Standard, Large, MediumRectangle, Smart, Adaptive };

/// A banner or native view placed on the screen.
class AdsView : public std::enable_shared_from_this<AdsView> {
 public:
  AdsSignal<> loaded;
  AdsSignal<const AdsError&> loadFailed;
  /// Banners only: the player pressed the banner (it opens and closes its landing page).
  AdsSignal<> opened;
  AdsSignal<const AdsError&> openFailed;
  AdsSignal<> closed;

  virtual ~AdsView() = default;
  void load();
  void show();
  void hide();
  /// Removes the view; it draws nothing and notifies nothing from now on.
  void destroy();

  bool isLoaded() const { return loaded_; }
  /// Asked to be shown (it draws once loaded).
  bool visible() const { return visible_; }
  bool destroyed() const { return destroyed_; }
  bool isNative() const { return native_; }
  int position() const { return position_; }
  /// Where it sits in SDK units, from the top-left (y down), for a screen of `screen` SDK units.
  glm::vec4 rectFor(glm::vec2 screen) const;
  /// The overlay object that draws it (empty before it is first drawn or without a runtime).
  SceneObject* overlay() const { return overlay_.get(); }

 private:
  friend class AdsSdk;
  AdsView(AdsSdk& sdk, bool native) : sdk_(sdk), native_(native) {}
  AdsSdk& sdk_;
  bool native_ = false;
  AdsBannerSize size_ = AdsBannerSize::Standard;
  int position_ = kAdsTop | kAdsCenterHorizontal;
  glm::vec2 offset_{0.f};
  glm::vec2 nativeSize_{600.f, 500.f};
  bool loaded_ = false;
  bool loading_ = false;
  bool visible_ = false;
  bool destroyed_ = false;
  std::uint64_t generation_ = 0;
  Ref<SceneObject> overlay_;
};

/// What start() is given: the privacy dialog on or off.
struct AdsConfiguration {
  bool privacyDialog = false;
};

/// The SDK's behaviour on this device ("settings/Ads SDK.json"). Times are real seconds.
struct AdsSdkSettings : SettingsAsset {
  float fill = 1.f;          // share of loads that get an ad, 0..1 (default 1)
  float loadLatency = 0.5f;  // seconds from a load request to its outcome (default 0.5)
  int loadErrorCode = 204;   // the code of a load without fill (default 204)
  std::string loadErrorMessage = "No fill";
  bool startFails = false;  // start() reports failure (default false)
  int startErrorCode = 1;
  std::string startErrorMessage = "Start-up failed";
  float startLatency = 0.3f;   // seconds from start() to its notification (default 0.3)
  float closeDelay = 3.f;      // seconds before a full-screen ad's close is active (default 3)
  float rewardedLength = 5.f;  // seconds a rewarded video plays to earn its reward (default 5)
  float retryBaseDelay = 1.f;  // first automatic retry after a failed load, seconds (default 1)
  float retryMaxDelay = 60.f;  // longest delay between automatic retries, seconds (default 60)
  int seed = 1;                // seeds the fill draws, so a run repeats
  glm::vec4 safeArea{0.f};     // insets left, top, right, bottom in SDK units (default 0)

  static void describe(FieldTable<AdsSdkSettings>& t);
  /// The settings in `file` (its "type" must be "AdsSdkSettings"); false with `error` if it is not one.
  static bool readFile(const std::filesystem::path& file, AdsSdkSettings& out, std::string& error);
};

/// Registers "AdsSdkSettings" (for the content checker); safe to call twice.
void registerAdsSdkTypes(Registry& registry);

/// The local ad-mediation SDK of one game. Attach it to the runtime before use.
class AdsSdk : public System {
 public:
  /// The tag that begins the SDK's log lines.
  static constexpr const char* kLogTag = "[AdsSdk]";
  /// Stored key of the privacy answer: 1 accepted, 0 declined.
  static constexpr const char* kConsentKey = "AdsSdkPrivacyConsent";
  /// The settings file's name, in content/settings/ and in the data folder.
  static constexpr const char* kSettingsFile = "Ads SDK.json";

  AdsSdk();
  ~AdsSdk() override;
  AdsSdk(const AdsSdk&) = delete;
  AdsSdk& operator=(const AdsSdk&) = delete;

  /// Reads content/settings/"Ads SDK.json", replaced by the data folder's copy if that exists.
  void loadSettings(const std::filesystem::path& contentRoot, const std::filesystem::path& dataDir);
  void setSettings(const AdsSdkSettings& settings);
  const AdsSdkSettings& settings() const { return settings_; }

  /// Becomes one of `runtime`'s systems; overlays are made in it and time is its real time.
  void attach(Runtime& runtime);

  /// Start-up outcome: success, and the error when it failed.
  AdsSignal<bool, const AdsError&> onInitialized;
  /// The application gained (true) or lost focus; notified between frames like the rest.
  AdsSignal<bool> onApplicationFocus;
  /// Tells the SDK of a focus change of the application window.
  void applicationFocus(bool gained);
  void setConfiguration(const AdsConfiguration& configuration) { configuration_ = configuration; }
  /// Asks whether the device can reach the network; without one the SDK assumes it can. Offline, no
  /// load fills: each fails with kAdsErrorNoConnection, as a real network's would.
  void setNetworkCheck(std::function<bool()> reachable) { networkCheck_ = std::move(reachable); }
  void setAutoPauseGame(bool on) { autoPause_ = on; }
  bool autoPauseGame() const { return autoPause_; }
  /// Starts the SDK (after the privacy dialog if it must be asked); a second start is ignored.
  void start();
  bool started() const { return initialized_; }
  int startRequests() const { return startRequests_; }

  AdsFullscreenAd& appOpen() { return *ads_[0]; }
  AdsFullscreenAd& interstitial() { return *ads_[1]; }
  AdsFullscreenAd& rewarded() { return *ads_[2]; }
  AdsFullscreenAd& rewardedInterstitial() { return *ads_[3]; }
  AdsFullscreenAd& ad(AdsFullscreenKind kind) { return *ads_[static_cast<int>(kind)]; }

  /// A banner of `size` at `position` (AdsPosition flags), hidden until shown.
  std::shared_ptr<AdsView> createBanner(AdsBannerSize size, int position);
  /// A native card at `position`, moved by `offset` and `size` (SDK units), hidden until shown.
  std::shared_ptr<AdsView> createNative(int position, glm::vec2 offset, glm::vec2 size);
  /// The banner size in SDK units on a screen `screenWidth` units wide.
  static glm::vec2 bannerSize(AdsBannerSize size, float screenWidth);

  /// The full-screen ad on screen, or null.
  AdsFullscreenAd* showingAd() const { return showing_; }
  /// True while the privacy dialog waits for its answer.
  bool privacyDialogShowing() const { return consent_.get() != nullptr; }
  /// Seconds until the open ad's close control is active (0: active; negative: nothing open).
  float closeCountdown() const;
  /// Presses the open ad's close control: closes it if the control is active; returns whether it closed.
  bool pressClose();
  /// Answers the privacy dialog as the player would.
  void answerPrivacy(bool accept);
  /// The close control and the privacy dialog's buttons (for a player driver); null when not shown.
  SceneObject* closeControl() const { return closeButton_.get(); }
  SceneObject* privacyAcceptControl() const { return consentAccept_.get(); }
  /// The card on screen: the open full-screen ad's or the privacy dialog's; null when none.
  SceneObject* card() const { return card_ ? card_.get() : consent_.get(); }
  /// Every view made and not destroyed.
  const std::vector<std::shared_ptr<AdsView>>& views() const { return views_; }
  /// Load requests made for every kind and view since the SDK was made.
  int totalLoadRequests() const;
  /// Seconds of real time the SDK has run.
  double now() const { return now_; }
  /// The screen in SDK units (1080 high).
  glm::vec2 screenUnits() const;

  // System: delivers due notifications and handles the back key; keeps the overlays in step.
  void beginFrame(Runtime& rt) override;
  void lateFrame(Runtime& rt) override;

 private:
  friend class AdsFullscreenAd;
  friend class AdsView;
  struct Pending {
    double due = 0.0;
    std::uint64_t order = 0;
    std::function<void()> fn;
  };

  void schedule(double delay, std::function<void()> fn);
  void deliverDue();
  void finishStart();
  void completeLoad(AdsFullscreenAd& ad, std::uint64_t generation);
  void completeViewLoad(AdsView& view, std::uint64_t generation);
  bool drawFill();
  bool online() const { return !networkCheck_ || networkCheck_(); }
  AdsError loadError() const;
  void open(AdsFullscreenAd& ad);
  void close();
  void pauseGame();
  void resumeGame();
  void handleBack();
  void updateCard();
  void showConsent();
  void drawView(AdsView& view);
  void removeOverlay(Ref<SceneObject>& overlay);
  SceneObject* overlayRoot();
  SceneObject* placementsRoot();
  SceneObject& makePlaced(SceneObject* parent, const std::string& name, glm::vec4 rect);
  SceneObject* makeBox(SceneObject* parent, const std::string& name, glm::vec4 rect, glm::vec4 color);
  SceneObject* makeLabel(SceneObject* parent, const std::string& name, glm::vec4 rect,
                         const std::string& text, float fontSize);
  void swallowInput();

  AdsSdkSettings settings_;
  AdsConfiguration configuration_;
  Runtime* runtime_ = nullptr;
  std::unique_ptr<AdsFullscreenAd> ads_[4];
  std::vector<std::shared_ptr<AdsView>> views_;
  std::vector<Pending> pending_;
  std::uint64_t order_ = 0;
  std::mt19937 random_;
  double now_ = 0.0;
  bool autoPause_ = false;
  bool startAsked_ = false;
  bool initialized_ = false;
  int startRequests_ = 0;
  int viewLoadRequests_ = 0;
  // Failed view loads in a row per kind, and when the next view load of that kind may go out.
  int bannerFailures_ = 0;
  int nativeFailures_ = 0;
  double bannerRetryAt_ = 0.0;
  double nativeRetryAt_ = 0.0;

  // The open full-screen ad and its card.
  AdsFullscreenAd* showing_ = nullptr;
  double openedAt_ = 0.0;
  double openedAtGameTime_ = 0.0;
  std::vector<std::pair<AdsFullscreenAd*, AdsError>> blockedShows_;  // fail once the open ad closes
  Ref<SceneObject> root_;
  Ref<SceneObject> placements_;  // banners and natives, drawn first
  Ref<SceneObject> screens_;     // full-screen cards, drawn over them
  Ref<SceneObject> card_;
  Ref<SceneObject> closeButton_;
  Ref<SceneObject> closeLabel_;
  Ref<SceneObject> progressLabel_;
  Ref<SceneObject> consent_;
  Ref<SceneObject> consentAccept_;
  std::function<bool()> networkCheck_;  // empty: always reachable
  Holds::Id pauseHold_ = 0;             // the game stopped and silent while a full-screen ad shows
};

}  // namespace engine
