#include "game/analytics/internet_check.h"

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/network_status.h"
#include "game/analytics/analytics_events_handler.h"

void InternetCheck::describe(engine::FieldTable<InternetCheck>& t) {
  t.field("isToCheckInternetConnection", &InternetCheck::isToCheckInternetConnection)
      .field("noInternetDialog", &InternetCheck::noInternetDialog)
      .field("netCheckDialog", &InternetCheck::netCheckDialog)
      .field("isDialogShown", &InternetCheck::isDialogShown);
}

void InternetCheck::onCreate() {
  // Only watches already awake count, so the first of several loaded together stays in charge.
  int awake = 0;
  for (InternetCheck* w : runtime().findAll<InternetCheck>(true))
    if (w->created() && !w->object().destroyRequested()) ++awake;
  if (awake >= 2) {
    runtime().destroy(&object());
    duplicate_ = true;
    return;
  }
  Instance = this;
  runtime().keepAcrossScenes(&object());
  context().onClose([] { Instance = nullptr; });
}

void InternetCheck::onFrame() {
  if (!isToCheckInternetConnection || duplicate_) return;
  engine::NetworkStatus& network = context().local<engine::NetworkStatus>();
  engine::Reachability now = network.reachability();
  if (now == engine::Reachability::NotReachable && !isDialogShown)
    showPanel();
  else if (now != engine::Reachability::NotReachable && isDialogShown)
    removePanel();
}

void InternetCheck::showPanel() {
  engine::SceneObject* panel = runtime().instantiate(noInternetDialog);
  // A bad template already logged its error; the watch still counts the panel as shown, so it
  // neither retries every frame nor misses the event pair.
  if (!panel)
    engine::Log::error("InternetCheck on '" + object().name() + "': no panel from template '" +
                       noInternetDialog + "'");
  // The panel is kept across scene loads, so that it covers every screen while the network is away
  // (a copy left in its scene would vanish at the next scene change and leave the game uncovered).
  if (panel) runtime().keepAcrossScenes(panel);
  netCheckDialog = panel;
  isDialogShown = true;
  post(true);
}

void InternetCheck::removePanel() {
  if (engine::SceneObject* panel = netCheckDialog.get()) runtime().destroy(panel);
  netCheckDialog = nullptr;
  isDialogShown = false;
  post(false);
}

void InternetCheck::post(bool opened) const {
  AnalyticsEventsHandler* analytics = AnalyticsEventsHandler::Instance.get();
  if (!analytics) return;
  analytics->PostEvent(opened ? GameEvent::No_Internet_Opened : GameEvent::No_Internet_Closed,
                       runtime().activeSceneName(), EventParameter::Click);
}

void WifiSignalAnimation::describe(engine::FieldTable<WifiSignalAnimation>& t) {
  t.field("fillSpeed", &WifiSignalAnimation::fillSpeed)
      .field("wait", &WifiSignalAnimation::wait)
      .field("wifiSprite", &WifiSignalAnimation::wifiSprite)
      .field("isPlayAnimation", &WifiSignalAnimation::isPlayAnimation);
}

void WifiSignalAnimation::onEnable() {
  engine::Log::info("Started");
  isPlayAnimation = true;
  engine::Image* icon = wifiSprite.get();
  if (!icon) {
    engine::Log::error("WifiSignalAnimation on '" + object().name() + "': wifiSprite is not set");
    return;
  }
  icon->setFillAmount(0.f);
  ++sweep_;
  startRoutine(signalAnimation());
}

void WifiSignalAnimation::onDisable() { isPlayAnimation = false; }

engine::Routine WifiSignalAnimation::signalAnimation() {
  // A sweep left waiting by a quick disable and enable ends when the newer one starts.
  const int sweep = sweep_;
  while (isPlayAnimation && sweep == sweep_) {
    co_await engine::nextFrame();
    engine::Image* icon = wifiSprite.get();
    if (!icon || !isPlayAnimation || sweep != sweep_) co_return;
    // The image keeps its fill within 0..1, so the step that passes 1 reads exactly 1.
    icon->setFillAmount(icon->fillAmount() + fillSpeed);
    if (icon->fillAmount() >= 1.f) icon->setFillAmount(0.f);
    if (icon->fillAmount() == 0.f) co_await engine::waitReal(wait);
  }
}
