/*
 * Simulates an advertising SDK inside the engine: loads succeed or fail by configured odds and
 * delays, and ads appear as plain boxes with labels. Requests put callbacks in one queue through
 * schedule(), and beginFrame() advances the SDK's own clock and runs those that are due, so the
 * events reach handlers from there and not from inside the call that caused them. Full-screen ads
 * go from load to show to close, one open at a time, while the game is held. Banner and native
 * views are placed by lateFrame() on a layer below. Without attach() there is no frame, overlay or
 * pause, since all three need the runtime.
 */
#include "engine/sdk/ads/ads_sdk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/content/catalogue.h"
#include "engine/content/codec.h"
#include "engine/content/load_context.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/data_folder.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

constexpr float kScreenHeight = 1080.f;   // SDK units of the screen's height
constexpr int kOverlaySortOrder = 32000;  // above every canvas of the game
const glm::vec4 kCardColor{0.08f, 0.09f, 0.12f, 1.f};
const glm::vec4 kBannerColor{0.97f, 0.97f, 0.97f, 1.f};
const glm::vec4 kNativeColor{0.86f, 0.94f, 0.86f, 1.f};
const glm::vec4 kButtonActive{0.85f, 0.22f, 0.20f, 1.f};
const glm::vec4 kButtonWaiting{0.35f, 0.35f, 0.38f, 1.f};

void say(const std::string& text) { Log::info(std::string(AdsSdk::kLogTag) + " " + text); }
void complain(const std::string& text) { Log::error(std::string(AdsSdk::kLogTag) + " " + text); }

}  // namespace

// Code 3 with the message "no fill" gives "code 3: no fill".
std::string AdsError::text() const { return "code " + std::to_string(code) + ": " + message; }

const char* adsKindLabel(AdsFullscreenKind kind) {
  switch (kind) {
    case AdsFullscreenKind::AppOpen:
      return translateLater("App open");
    case AdsFullscreenKind::Interstitial:
      return translateLater("Interstitial");
    case AdsFullscreenKind::Rewarded:
      return translateLater("Rewarded");
    case AdsFullscreenKind::RewardedInterstitial:
      return translateLater("Rewarded interstitial");
  }
  // Reached only by a value that matches no case above; with no default in the switch, a compiler
  // can still warn about an enumerator left out.
  return translateLater("Full-screen");
}

// ---- settings ----------------------------------------------------------------

void AdsSdkSettings::describe(FieldTable<AdsSdkSettings>& t) {
  using S = AdsSdkSettings;
  // The strings are the keys a settings file uses, so renaming one here stops existing files from
  // setting that field.
  t.field("fill", &S::fill)
      .field("loadLatency", &S::loadLatency)
      .field("loadErrorCode", &S::loadErrorCode)
      .field("loadErrorMessage", &S::loadErrorMessage)
      .field("startFails", &S::startFails)
      .field("startErrorCode", &S::startErrorCode)
      .field("startErrorMessage", &S::startErrorMessage)
      .field("startLatency", &S::startLatency)
      .field("closeDelay", &S::closeDelay)
      .field("rewardedLength", &S::rewardedLength)
      .field("retryBaseDelay", &S::retryBaseDelay)
      .field("retryMaxDelay", &S::retryMaxDelay)
      .field("seed", &S::seed)
      .field("safeArea", &S::safeArea);
}

// Far more than any settings file needs.
constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

// Writes `out` only when the whole file was accepted; on any failure it sets `error`, returns
// false and leaves `out` as it was.
bool AdsSdkSettings::readFile(const std::filesystem::path& file, AdsSdkSettings& out, std::string& error) {
  // A copy in the data folder is the player's to break: only a regular file of a sane size is read.
  const OutsideFile text = readOutsideFile(file, kMaxSettingsBytes);
  if (text.status != OutsideFile::Status::Read) {
    error = file.string() + ": cannot be read (" + (text.why.empty() ? "it is not there" : text.why) + ")";
    return false;
  }
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check turns into an error.
  Json j = Json::parse(text.text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file.string() + ": not a JSON object";
    return false;
  }
  if (!j.contains("type") || j["type"] != "AdsSdkSettings") {
    error = file.string() + ": needs \"type\": \"AdsSdkSettings\"";
    return false;
  }
  // The field table has no entry for "type", so it is taken out before the fields are read.
  j.erase("type");
  std::vector<ContentError> errors;
  // The file names no component types, so the reading needs none.
  const Registry noTypes;
  LoadContext ctx(file.string(), &errors, noTypes);
  AdsSdkSettings read;
  // Fields are read one by one through the same table the content checker uses.
  Codec<AdsSdkSettings>::read(j, read, ctx);
  if (!errors.empty()) {
    error = errors.front().format();
    return false;
  }
  // Out-of-range numbers are corrected, not refused. The base delay is raised first because the
  // maximum is then held at or above it: 0 for both becomes 0.05 for both, so failed loads cannot
  // retry without a pause.
  read.fill = std::clamp(read.fill, 0.f, 1.f);
  read.loadLatency = std::max(read.loadLatency, 0.f);
  read.retryBaseDelay = std::max(read.retryBaseDelay, 0.05f);
  read.retryMaxDelay = std::max(read.retryMaxDelay, read.retryBaseDelay);
  out = read;
  return true;
}

// Does nothing if the type is already registered, so it may be called again on the same registry.
void registerAdsSdkTypes(Registry& registry) {
  if (!registry.find("AdsSdkSettings")) registry.addSettings<AdsSdkSettings>("AdsSdkSettings");
}

// ---- full-screen ads -------------------------------------------------------------

void AdsFullscreenAd::load() {
  // Counts calls, including those ignored below; loadRequests_ counts the requests really made. A
  // call does nothing while the ad is loading, loaded or showing, or while an automatic retry is
  // waiting, so there is at most one request under way per ad.
  ++loadCalls_;
  if (state_ != State::Idle || retryPending_) return;
  request();
}

// Starts a load without checking the state, which is left to load() and to the retry in
// completeLoad(). The new generation number travels with the callback, so a result from an older
// request is recognised and dropped.
void AdsFullscreenAd::request() {
  ++loadRequests_;
  state_ = State::Loading;
  std::uint64_t generation = ++generation_;
  // The callback can hold a plain pointer because the ad is created in the AdsSdk constructor and
  // kept in ads_ by the same object that owns the queue.
  sdk_.schedule(sdk_.settings_.loadLatency, [this, generation] { sdk_.completeLoad(*this, generation); });
}

void AdsFullscreenAd::show() {
  if (state_ != State::Loaded) {
    AdsError error{kAdsErrorNotLoaded, std::string(adsKindLabel(kind_)) + " ad is not loaded"};
    // Queued and not emitted here, so a caller never gets openFailed before show() has returned.
    sdk_.schedule(0.0, [this, error] { openFailed.emit(error); });
    return;
  }
  if (sdk_.showing_) {
    // One full-screen ad at a time: the refusal arrives once the open one has closed,
    // so a caller that shows again on refusal does not spin while it is open.
    sdk_.blockedShows_.emplace_back(this, AdsError{kAdsErrorAdShowing, "another full-screen ad is open"});
    return;
  }
  sdk_.open(*this);
}

// ---- views -----------------------------------------------------------------------

void AdsView::load() {
  // A view that is already loaded may load again, which refreshes it; only a destroyed view or one
  // with a load under way is turned away.
  if (destroyed_ || loading_) return;
  loading_ = true;
  std::uint64_t generation = ++generation_;
  ++sdk_.viewLoadRequests_;
  // After failures, a new request of the same kind waits out the growing delay first.
  double wait = std::max(0.0, (native_ ? sdk_.nativeRetryAt_ : sdk_.bannerRetryAt_) - sdk_.now_);
  // The SDK is captured on its own because the view may be gone when the callback runs; the weak
  // pointer detects that without keeping the view alive.
  AdsSdk& sdk = sdk_;
  sdk.schedule(wait + sdk.settings_.loadLatency, [&sdk, self = weak_from_this(), generation] {
    if (auto view = self.lock()) sdk.completeViewLoad(*view, generation);
  });
}

// Only records the wish. drawView() puts the view on screen in a later step, once it has also
// loaded.
void AdsView::show() {
  if (!destroyed_) visible_ = true;
}

void AdsView::hide() { visible_ = false; }

// Final: load() and show() do nothing afterwards, and callbacks still queued for the view find it
// gone or marked destroyed. The overlay is removed here because drawView() no longer visits a view
// that has left views_.
void AdsView::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  visible_ = false;
  sdk_.removeOverlay(overlay_);
  // Held by the caller until it lets go; the SDK forgets it now (and this call keeps it alive meanwhile).
  std::shared_ptr<AdsView> keep = shared_from_this();
  std::erase_if(sdk_.views_, [this](const std::shared_ptr<AdsView>& v) { return v.get() == this; });
}

// Returns x, y, width and height in SDK units from the screen's top-left corner, y down. On a 1920
// x 1080 screen without insets, a Standard banner placed at the bottom centre gets x = (1920 -
// 640) / 2 = 640 and y = 1080 - 100 = 980.
glm::vec4 AdsView::rectFor(glm::vec2 screen) const {
  const glm::vec4 inset = sdk_.settings_.safeArea;
  const glm::vec2 areaMin{inset.x, inset.y};
  // Insets larger than the screen leave an empty area, not one of negative size.
  const glm::vec2 areaMax = glm::max(areaMin, screen - glm::vec2(inset.z, inset.w));
  const glm::vec2 area = areaMax - areaMin;
  glm::vec2 size = native_ ? nativeSize_ : AdsSdk::bannerSize(size_, area.x);
  // Shrinking to the area also keeps the upper bound of the clamp below from falling under its
  // lower bound.
  size = glm::min(size, area);
  glm::vec2 at = areaMin;
  // Without a matching flag the view stays at the left and top. Where both tests for an axis pass,
  // the later one wins, so right beats centre and bottom beats centre.
  if (position_ & kAdsCenterHorizontal) at.x = areaMin.x + (area.x - size.x) * 0.5f;
  if (position_ & kAdsRight) at.x = areaMax.x - size.x;
  if (position_ & kAdsCenterVertical) at.y = areaMin.y + (area.y - size.y) * 0.5f;
  if (position_ & kAdsBottom) at.y = areaMax.y - size.y;
  // The offset moves the view from its anchor, but the clamp keeps the whole rectangle within the
  // safe area.
  at = glm::clamp(at + offset_, areaMin, areaMax - size);
  return {at.x, at.y, size.x, size.y};
}

// ---- the SDK -----------------------------------------------------------------------

AdsSdk::AdsSdk() : random_(1) {
  // Relies on the kinds having the values 0 to 3, so that each ad sits in ads_ at the index of its
  // kind.
  for (int k = 0; k < 4; ++k) ads_[k].reset(new AdsFullscreenAd(*this, static_cast<AdsFullscreenKind>(k)));
}

AdsSdk::~AdsSdk() {
  if (startAsked_) say(std::to_string(totalLoadRequests()) + " load requests this run");
}

// A file in the data folder takes the place of the one shipped with the content. If that copy
// exists but cannot be used, the defaults apply; the shipped file is not tried as a second choice.
void AdsSdk::loadSettings(const std::filesystem::path& contentRoot, const std::filesystem::path& dataDir) {
  std::filesystem::path file = dataDir / kSettingsFile;
  // The error code overload makes exists() answer false on a file system error instead of
  // throwing.
  std::error_code ec;
  if (dataDir.empty() || !std::filesystem::exists(file, ec)) file = contentRoot / "settings" / kSettingsFile;
  AdsSdkSettings read;
  std::string error;
  if (!std::filesystem::exists(file, ec)) {
    complain("no settings file " + file.string() + "; every ad fills after the default delays");
  } else if (!AdsSdkSettings::readFile(file, read, error)) {
    complain("settings not used: " + error + "; every ad fills after the default delays");
    read = AdsSdkSettings{};
  }
  setSettings(read);
}

void AdsSdk::setSettings(const AdsSdkSettings& settings) {
  settings_ = settings;
  // Reseeding restarts the fill sequence, so the same seed and the same order of loads give the
  // same fills and failures.
  random_.seed(static_cast<std::uint32_t>(settings.seed));
}

void AdsSdk::attach(Runtime& runtime) {
  runtime_ = &runtime;
  runtime.addSystem(this);
}

// Queues `fn` for the first delivery at or after now plus the delay; a negative delay counts as 0.
// The rising order number keeps callbacks with the same due time in the order they were queued.
void AdsSdk::schedule(double delay, std::function<void()> fn) {
  pending_.push_back({now_ + std::max(0.0, delay), ++order_, std::move(fn)});
}

void AdsSdk::deliverDue() {
  // Only what is due when delivery begins: notifications that handlers cause wait for the next frame.
  std::vector<Pending> due;
  // Due entries are moved out before any of them runs, because a callback may call schedule(), and
  // growing pending_ during this loop would invalidate the iterator.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now_) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // std::sort does not keep equal elements in place, so the order number breaks ties. Entries (due
  // 2, order 5), (due 1, order 7) and (due 2, order 3) run as 7, 3, 5.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Pending& p : due) p.fn();
}

// Every call is counted but only the first acts. When the privacy dialog is wanted and no answer
// is stored, startup stops at the dialog and answerPrivacy() resumes it; otherwise finishStart()
// follows after the start latency.
void AdsSdk::start() {
  ++startRequests_;
  if (startAsked_) return;
  startAsked_ = true;
  Store* store = runtime_ ? runtime_->context().findStore() : nullptr;
  if (configuration_.privacyDialog && store && !store->hasKey(kConsentKey) && runtime_) {
    showConsent();
    return;
  }
  schedule(settings_.startLatency, [this] { finishStart(); });
}

void AdsSdk::applicationFocus(bool gained) {
  schedule(0.0, [this, gained] { onApplicationFocus.emit(gained); });
}

void AdsSdk::finishStart() {
  // After a failed start initialized_ stays false, so later loads fail with the "not started"
  // error.
  if (settings_.startFails) {
    onInitialized.emit(false, AdsError{settings_.startErrorCode, settings_.startErrorMessage});
    return;
  }
  // Set before the event goes out, so a handler that looks at the SDK already finds it started.
  initialized_ = true;
  say("started");
  onInitialized.emit(true, AdsError{0, ""});
}

// Decides whether one load gets an ad. A fill of 0.25 succeeds for about a quarter of the draws;
// at 0 or 1 the answer is fixed and the random sequence does not advance.
bool AdsSdk::drawFill() {
  if (settings_.fill >= 1.f) return true;
  if (settings_.fill <= 0.f) return false;
  return std::uniform_real_distribution<float>(0.f, 1.f)(random_) < settings_.fill;
}

// Names the first cause that applies: not started, then offline, then the configured error for a
// load that simply found no ad. It reads the state at the time of the call, so it belongs right
// after the failure.
AdsError AdsSdk::loadError() const {
  if (!initialized_) return {kAdsErrorNotReady, "the SDK is not started"};
  if (!online()) return {kAdsErrorNoConnection, "no network connection"};
  return {settings_.loadErrorCode, settings_.loadErrorMessage};
}

void AdsSdk::completeLoad(AdsFullscreenAd& ad, std::uint64_t generation) {
  if (generation != ad.generation_ || ad.state_ != AdsFullscreenAd::State::Loading) return;
  // The order matters: drawFill() is reached only when started and online, so attempts that fail
  // for other reasons use up no random number.
  if (initialized_ && online() && drawFill()) {
    ad.state_ = AdsFullscreenAd::State::Loaded;
    ad.failures_ = 0;
    ad.loaded.emit();
    return;
  }
  ad.state_ = AdsFullscreenAd::State::Idle;
  ++ad.failures_;
  if (ad.autoDelay_) {
    // While this is set load() is ignored, so the game's own calls cannot get round the growing
    // delay.
    ad.retryPending_ = true;
    // The delay doubles with each failure in a row up to the maximum: with a base of 1 s and a
    // maximum of 60 s, the waits are 1, 2, 4 and so on, and the seventh is 60 instead of 64.
    // Capping the exponent at 20 keeps the power bounded however long the failures go on.
    double delay = std::min<double>(settings_.retryMaxDelay,
                                    settings_.retryBaseDelay * std::pow(2.0, std::min(ad.failures_ - 1, 20)));
    schedule(delay, [&ad] {
      ad.retryPending_ = false;
      if (ad.state_ == AdsFullscreenAd::State::Idle) ad.request();
    });
  }
  // Emitted after the retry is queued, so a handler that calls load() at once does not start a
  // second request when automatic retry is on.
  ad.loadFailed.emit(loadError());
}

void AdsSdk::completeViewLoad(AdsView& view, std::uint64_t generation) {
  // A destroyed view is gone from views_, but its owner may still hold it: check before touching the SDK.
  if (view.destroyed_ || generation != view.generation_) return;
  view.loading_ = false;
  // Failures and the retry time are shared by all views of a kind: one failing banner also delays
  // the others, while native views keep their own count.
  int& failures = view.native_ ? nativeFailures_ : bannerFailures_;
  double& retryAt = view.native_ ? nativeRetryAt_ : bannerRetryAt_;
  if (initialized_ && online() && drawFill()) {
    failures = 0;
    view.loaded_ = true;
    view.loaded.emit();
    return;
  }
  ++failures;
  retryAt = now_ + std::min<double>(settings_.retryMaxDelay,
                                    settings_.retryBaseDelay * std::pow(2.0, std::min(failures - 1, 20)));
  // Views refresh by themselves, as real placements do: once connectivity returns, the ad appears.
  schedule(retryAt - now_, [self = view.weak_from_this()] {
    // A reload the owner started meanwhile, or one that has already succeeded, makes this retry
    // unnecessary. load() works out the wait again, so a later failure of another view of the same
    // kind can push it back further.
    if (auto v = self.lock(); v && !v->destroyed_ && !v->loaded_ && !v->loading_) v->load();
  });
  view.loadFailed.emit(loadError());
}

std::shared_ptr<AdsView> AdsSdk::createBanner(AdsBannerSize size, int position) {
  std::shared_ptr<AdsView> view(new AdsView(*this, false));
  view->size_ = size;
  view->position_ = position;
  // views_ shares ownership, so a view stays alive and drawn until destroy() even if the caller
  // lets go of the pointer.
  views_.push_back(view);
  return view;
}

std::shared_ptr<AdsView> AdsSdk::createNative(int position, glm::vec2 offset, glm::vec2 size) {
  std::shared_ptr<AdsView> view(new AdsView(*this, true));
  view->position_ = position;
  view->offset_ = offset;
  // A zero or negative size is raised to 1 unit on each axis.
  view->nativeSize_ = glm::max(size, glm::vec2(1.f));
  views_.push_back(view);
  return view;
}

// Sizes are in SDK units, and rectFor() passes the width left inside the safe area. At a width of
// 1600, Smart gives 1600 x 100 and Adaptive 1280 x 120; the fixed sizes may still be shrunk by
// rectFor().
glm::vec2 AdsSdk::bannerSize(AdsBannerSize size, float screenWidth) {
  switch (size) {
    case AdsBannerSize::Standard:
      return {640.f, 100.f};
    case AdsBannerSize::Large:
      return {640.f, 200.f};
    case AdsBannerSize::MediumRectangle:
      return {600.f, 500.f};
    case AdsBannerSize::Smart:
      return {screenWidth, 100.f};
    case AdsBannerSize::Adaptive:
      return {std::min(screenWidth, 1280.f), 120.f};
  }
  return {640.f, 100.f};
}

int AdsSdk::totalLoadRequests() const {
  int n = viewLoadRequests_;
  for (const auto& ad : ads_) n += ad->loadRequests();
  return n;
}

// The screen in SDK units: the height is fixed at 1080 and the width follows the aspect ratio, so
// both 1280 x 720 and 2560 x 1440 pixels give 1920 x 1080. A height of 0 pixels falls back to 16:9
// to avoid dividing by zero.
glm::vec2 AdsSdk::screenUnits() const {
  glm::vec2 pixels{1280.f, 720.f};
  if (runtime_)
    if (UiSystem* ui = runtime_->context().findUi()) pixels = ui->screenSize();
  if (pixels.y <= 0.f) return {kScreenHeight * 16.f / 9.f, kScreenHeight};
  return {kScreenHeight * pixels.x / pixels.y, kScreenHeight};
}

// Seconds until the open ad may be closed, or -1 when none is open. Opened at 10 with a close
// delay of 5, it gives 3 at time 12 and stays at 0 from time 15.
float AdsSdk::closeCountdown() const {
  if (!showing_) return -1.f;
  return static_cast<float>(std::max(0.0, openedAt_ + settings_.closeDelay - now_));
}

// The close button and the back key both come through here, so neither can end an ad before its
// countdown. True means an ad was closed.
bool AdsSdk::pressClose() {
  if (!showing_ || closeCountdown() > 0.f) return false;
  close();
  return true;
}

// ---- opening and closing -------------------------------------------------------------

void AdsSdk::pauseGame() {
  // Taking a second hold would overwrite the id of the first, which could then no longer be
  // released.
  if (!autoPause_ || !runtime_ || runtime_->holds().held(pauseHold_)) return;
  // Over the ad, the game's own keys are off too: the pause key must not open a screen behind it.
  pauseHold_ =
      runtime_->holds().take({.what = "full-screen ad", .timeScale = 0.f, .volume = 0.f, .modal = true});
}

void AdsSdk::resumeGame() {
  if (!runtime_) return;
  runtime_->holds().release(pauseHold_);
  pauseHold_ = 0;
}

// Expects a loaded ad and no other one open, as show() checks. Without a runtime no card is built,
// but the ad still counts as showing and must be closed.
void AdsSdk::open(AdsFullscreenAd& ad) {
  ad.state_ = AdsFullscreenAd::State::Showing;
  showing_ = &ad;
  openedAt_ = now_;
  openedAtGameTime_ = runtime_ ? runtime_->clock().gameTime() : 0.0;
  pauseGame();
  say(std::string(adsKindLabel(ad.kind_)) + " ad opened");
  if (SceneObject* root = overlayRoot()) {
    glm::vec2 screen = screenUnits();
    SceneObject* card = makeBox(root, "Card", {0.f, 0.f, screen.x, screen.y}, kCardColor);
    card_ = card;
    makeLabel(card, "Label", {0.f, screen.y * 0.30f, screen.x, 160.f}, translateLater("Test ad"), 120.f);
    makeLabel(card, "Kind", {0.f, screen.y * 0.30f + 170.f, screen.x, 90.f}, adsKindLabel(ad.kind_), 64.f);
    progressLabel_ = makeLabel(card, "Progress", {0.f, screen.y * 0.30f + 280.f, screen.x, 70.f}, "", 44.f);
    SceneObject* button = makeBox(card, "Close", {screen.x - 300.f, 40.f, 260.f, 110.f}, kButtonWaiting);
    Button& b = button->addComponent<Button>();
    b.onClick.addListener([this] { pressClose(); });
    closeButton_ = button;
    closeLabel_ = makeLabel(button, "Label", {0.f, 0.f, 260.f, 110.f}, "", 48.f);
    // Fills in the labels created empty above, so the card does not wait for the next frame to
    // show its countdown.
    updateCard();
  }
  schedule(0.0, [&ad] { ad.opened.emit(); });
}

// Needs an open ad, since showing_ is dereferenced at once; pressClose() checks this.
void AdsSdk::close() {
  AdsFullscreenAd& ad = *showing_;
  const bool rewardedKind =
      ad.kind_ == AdsFullscreenKind::Rewarded || ad.kind_ == AdsFullscreenKind::RewardedInterstitial;
  // The reward depends on the time the ad was open on the SDK's clock. With a close delay of 5 and
  // a rewarded length of 30, closing after 12 seconds emits closed without earned.
  const bool watched = rewardedKind && now_ - openedAt_ >= settings_.rewardedLength;
  ad.state_ = AdsFullscreenAd::State::Idle;
  showing_ = nullptr;
  removeOverlay(card_);
  closeButton_ = Ref<SceneObject>();
  closeLabel_ = Ref<SceneObject>();
  progressLabel_ = Ref<SceneObject>();
  resumeGame();
  char line[160];
  // With the game held, the game time in this line should stay near 0.000, which makes a pause
  // that did not work visible in the log.
  std::snprintf(line, sizeof line, "%s ad closed after %.2f s; game time moved %.3f s meanwhile",
                adsKindLabel(ad.kind_), now_ - openedAt_,
                runtime_ ? runtime_->clock().gameTime() - openedAtGameTime_ : 0.0);
  say(line);
  // One callback emits both, so a handler of closed can rely on earned having come first.
  schedule(0.0, [&ad, watched] {
    if (watched) ad.earned.emit();
    ad.closed.emit();
  });
  // Queued after the callback above with the same due time, so these refusals arrive after closed,
  // when a handler can show its ad again.
  for (auto& [blocked, error] : blockedShows_)
    schedule(0.0, [blocked = blocked, error = error] { blocked->openFailed.emit(error); });
  blockedShows_.clear();
}

void AdsSdk::updateCard() {
  if (!showing_) return;
  const float left = closeCountdown();
  const Catalogue& words = runtime_ ? Catalogue::of(runtime_->context()) : Catalogue::english();
  // Rounded up, so 2.1 seconds left reads as 3 and the text never shows 0 while closing is still
  // refused.
  if (Text* t = closeLabel_ ? closeLabel_->getComponent<Text>() : nullptr)
    t->text = left > 0.f
                  ? engine::translated(words, "Close in {seconds}",
                                       {{"seconds", std::to_string(static_cast<int>(std::ceil(left)))}})
                  : engine::translated(words, "Close X");
  if (Image* i = closeButton_ ? closeButton_->getComponent<Image>() : nullptr)
    i->color = left > 0.f ? kButtonWaiting : kButtonActive;
  const bool rewardedKind = showing_->kind_ == AdsFullscreenKind::Rewarded ||
                            showing_->kind_ == AdsFullscreenKind::RewardedInterstitial;
  if (Text* t = progressLabel_ ? progressLabel_->getComponent<Text>() : nullptr) {
    double rest = openedAt_ + settings_.rewardedLength - now_;
    t->text = !rewardedKind ? ""
              : rest > 0.0
                  ? engine::translated(words, "Reward in {seconds} s",
                                       {{"seconds", std::to_string(static_cast<int>(std::ceil(rest)))}})
                  : engine::translated(words, "Reward earned");
  }
}

// Holds the game and covers the screen until answerPrivacy() is called; the back key does not
// dismiss this card, as handleBack() acts only on an open ad.
void AdsSdk::showConsent() {
  SceneObject* root = overlayRoot();
  if (!root) return;
  pauseGame();
  glm::vec2 screen = screenUnits();
  SceneObject* card = makeBox(root, "Privacy", {0.f, 0.f, screen.x, screen.y}, kCardColor);
  consent_ = card;
  makeLabel(card, "Title", {0.f, screen.y * 0.25f, screen.x, 110.f}, translateLater("Your privacy"), 90.f);
  makeLabel(card, "Text", {screen.x * 0.15f, screen.y * 0.25f + 130.f, screen.x * 0.7f, 160.f},
            translateLater("This game shows test ads. May they be chosen for you?"), 48.f);
  SceneObject* accept =
      makeBox(card, "Accept", {screen.x * 0.5f - 440.f, screen.y * 0.62f, 400.f, 120.f}, kButtonActive);
  accept->addComponent<Button>().onClick.addListener([this] { answerPrivacy(true); });
  makeLabel(accept, "Label", {0.f, 0.f, 400.f, 120.f}, translateLater("Accept"), 52.f);
  SceneObject* decline =
      makeBox(card, "Decline", {screen.x * 0.5f + 40.f, screen.y * 0.62f, 400.f, 120.f}, kButtonWaiting);
  decline->addComponent<Button>().onClick.addListener([this] { answerPrivacy(false); });
  makeLabel(decline, "Label", {0.f, 0.f, 400.f, 120.f}, translateLater("Decline"), 52.f);
  consentAccept_ = accept;
}

void AdsSdk::answerPrivacy(bool accept) {
  // The first answer clears consent_, so another press has no effect and cannot queue a second
  // start.
  if (!consent_) return;
  // Declining is stored as well, because start() asks only whether the key exists, not what it
  // holds.
  if (Store* store = runtime_ ? runtime_->context().findStore() : nullptr)
    store->setInt(kConsentKey, accept ? 1 : 0);
  say(std::string("privacy answer stored: ") + (accept ? "accepted" : "declined"));
  removeOverlay(consent_);
  consentAccept_ = Ref<SceneObject>();
  resumeGame();
  // Startup goes on after either answer.
  schedule(settings_.startLatency, [this] { finishStart(); });
}

// ---- the frame --------------------------------------------------------------------------

void AdsSdk::swallowInput() {
  // While a card covers the screen it takes the frame's presses: the game must not act on them.
  if (Input* input = runtime_ ? runtime_->context().findInput() : nullptr) input->beginFrame();
}

void AdsSdk::handleBack() {
  Input* input = runtime_ ? runtime_->context().findInput() : nullptr;
  if (showing_ && input && input->backPressed()) pressClose();
}

void AdsSdk::beginFrame(Runtime& rt) {
  // Real time, because the hold sets the time scale to 0 while an ad is open, and countdowns and
  // delays must still run.
  now_ += rt.clock().realDeltaTime();
  // Read before handleBack(), which may close the ad: the press that closed it is then still
  // swallowed in this frame and does not reach the game.
  const bool covered = showing_ || consent_;
  handleBack();
  deliverDue();
  if (covered) swallowInput();
  updateCard();
}

void AdsSdk::lateFrame(Runtime&) {
  // Keys pressed from code during the frame (a player driver) reach the open ad here.
  handleBack();
  updateCard();
  // Views are drawn late, so a show(), hide() or position change the game makes during the frame
  // takes effect in that same frame.
  for (const std::shared_ptr<AdsView>& view : views_) drawView(*view);
}

// ---- overlays -------------------------------------------------------------------------

SceneObject* AdsSdk::overlayRoot() {
  if (!runtime_) return nullptr;
  // The tree is built once, on first use, and then reused.
  if (root_) return root_.get();
  SceneObject& root = runtime_->createObject("Ads Overlay");
  RectTransform& r = root.addRectTransform();
  r.anchorMin = glm::vec2(0.f);
  r.anchorMax = glm::vec2(1.f);
  r.sizeDelta = glm::vec2(0.f);
  root.addComponent<Canvas>().sortOrder = kOverlaySortOrder;
  CanvasScaler& scaler = root.addComponent<CanvasScaler>();
  // These 1080 reference units, matched by height, must agree with screenUnits(), which computes
  // every rectangle for that height.
  scaler.referenceResolution = {kScreenHeight * 16.f / 9.f, kScreenHeight};
  scaler.matchWidthOrHeight = 1.f;
  // Keeps banners and an open card alive when the game changes scene.
  runtime_->keepAcrossScenes(&root);
  root_ = &root;
  // Two layers in drawing order: placements below, full-screen cards over them.
  for (Ref<SceneObject>* layer : {&placements_, &screens_}) {
    SceneObject& o = runtime_->createObject(layer == &placements_ ? "Placements" : "Screens", &root);
    RectTransform& lr = o.addRectTransform();
    lr.anchorMin = glm::vec2(0.f);
    lr.anchorMax = glm::vec2(1.f);
    lr.sizeDelta = glm::vec2(0.f);
    *layer = &o;
  }
  return screens_.get();
}

// Calls overlayRoot() for its side effect: the placements layer exists only once that has built
// the tree.
SceneObject* AdsSdk::placementsRoot() { return overlayRoot() ? placements_.get() : nullptr; }

// An object at `rect` (x, y, width, height) from the parent's top-left corner, y down as the SDK counts.
SceneObject& AdsSdk::makePlaced(SceneObject* parent, const std::string& name, glm::vec4 rect) {
  SceneObject& o = runtime_->createObject(name, parent);
  RectTransform& r = o.addRectTransform();
  // Anchor and pivot both sit at the parent's top-left corner, where y counts upwards, hence the
  // sign change below: a rect y of 40 becomes -40.
  r.anchorMin = r.anchorMax = glm::vec2(0.f, 1.f);
  r.pivot = glm::vec2(0.f, 1.f);
  r.anchoredPosition = {rect.x, -rect.y};
  r.sizeDelta = {rect.z, rect.w};
  return o;
}

SceneObject* AdsSdk::makeBox(SceneObject* parent, const std::string& name, glm::vec4 rect, glm::vec4 color) {
  SceneObject& o = makePlaced(parent, name, rect);
  Image& image = o.addComponent<Image>();
  image.color = color;
  return &o;
}

SceneObject* AdsSdk::makeLabel(SceneObject* parent, const std::string& name, glm::vec4 rect,
                               const std::string& text, float fontSize) {
  SceneObject& o = makePlaced(parent, name, rect);
  Text& t = o.addComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = glm::vec4(1.f);
  t.wrap = true;
  return &o;
}

// Takes the caller's own reference and clears it, so a second call on the same member finds
// nothing to destroy.
void AdsSdk::removeOverlay(Ref<SceneObject>& overlay) {
  if (overlay && runtime_) runtime_->destroy(overlay.get());
  overlay = Ref<SceneObject>();
}

// Brings one view's overlay in line with its flags. The box is created the first time the view is
// shown, then only switched off and on; destroy() is what removes it.
void AdsSdk::drawView(AdsView& view) {
  const bool shown = view.visible_ && view.loaded_ && !view.destroyed_;
  if (!shown) {
    if (view.overlay_ && view.overlay_->activeSelf()) view.overlay_->setActive(false);
    return;
  }
  SceneObject* root = placementsRoot();
  if (!root) return;
  const glm::vec4 rect = view.rectFor(screenUnits());
  if (!view.overlay_) {
    SceneObject* box =
        makeBox(root, view.native_ ? "Native" : "Banner", rect, view.native_ ? kNativeColor : kBannerColor);
    SceneObject* label =
        makeLabel(box, "Label", {0.f, 0.f, rect.z, rect.w},
                  view.native_ ? "Test ad\nNative" : "Test ad  Banner", view.native_ ? 56.f : 40.f);
    label->getComponent<Text>()->color = glm::vec4(0.1f, 0.1f, 0.1f, 1.f);
    Button& press = box->addComponent<Button>();
    // A pointer may press a banner; the keys and the pad never land on one.
    press.focusable = false;
    // The weak pointer keeps the button from holding its own view alive. Native views ignore the
    // press, and the view is checked again in the queued callback because it may be destroyed in
    // between.
    press.onClick.addListener([this, self = view.weak_from_this()] {
      // A press on a banner opens its landing page, which closes again at once here.
      auto pressed = self.lock();
      if (!pressed || pressed->destroyed_ || pressed->native_) return;
      schedule(0.0, [self] {
        if (auto v = self.lock(); v && !v->destroyed_) {
          v->opened.emit();
          v->closed.emit();
        }
      });
    });
    view.overlay_ = box;
  }
  // Position and size are set again every frame, so the view follows a resized screen or changed
  // safe area.
  SceneObject& box = *view.overlay_;
  if (RectTransform* r = box.rectTransform()) {
    r->anchoredPosition = {rect.x, -rect.y};
    r->sizeDelta = {rect.z, rect.w};
  }
  if (!box.activeSelf()) box.setActive(true);
}

}  // namespace engine
