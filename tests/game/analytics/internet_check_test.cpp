/*
 * Checks the watch that shows a panel while the network is down, and the signal icon animated on
 * that panel. The fixture replaces the network probe with a field, so a test sets the
 * reachability, runs some frames and then looks at the live panels and the posted events. The
 * content provider builds the scenes and the panel template and counts the panels it makes. The
 * first watch is kept across scene loads, so its settings and panel apply in later scenes as well.
 * The icon tests build on the same fixture but create a panel directly.
 */
#include "game/analytics/internet_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/platform/network_status.h"
#include "engine/sdk/analytics/analytics_sdk.h"
#include "engine/ui/widgets.h"
#include "game/analytics/analytics_events_handler.h"

using engine::Reachability;

namespace {

constexpr float kFrame = 1.f / 60.f;  // seconds per frame

// Scenes by name, each with a camera, optionally the analytics gateway, and some watches; the
// one template is the panel, a root with a signal icon below it.
class Scenes : public engine::ContentProvider {
 public:
  // What a scene holds. The defaults give one watch that is checking, plus the analytics gateway,
  // so a test changes just the part it is about.
  struct Scene {
    int watches = 1;
    bool analytics = true;
    bool checking = true;
  };
  std::map<std::string, Scene> scenes;

  bool buildScene(engine::Runtime& rt, std::string_view name,
                  std::vector<std::shared_ptr<engine::SceneObject>>& roots, std::string& error) override {
    auto it = scenes.find(std::string(name));
    // The comma operator stores the message first and then returns false, all in one statement.
    if (it == scenes.end()) return error = "no scene " + std::string(name), false;
    roots.push_back(rt.newDetachedObject("Camera"));
    if (it->second.analytics) {
      auto a = rt.newDetachedObject("Analytics");
      a->addComponent<AnalyticsEventsHandler>();
      roots.push_back(a);
    }
    for (int i = 0; i < it->second.watches; ++i) {
      auto o = rt.newDetachedObject("Internet Check");
      auto& w = o->addComponent<InternetCheck>();
      w.isToCheckInternetConnection = it->second.checking;
      // Must be the name that buildTemplate accepts; the watch passes on this name when it needs
      // its dialog.
      w.noInternetDialog = "Panel";
      roots.push_back(o);
    }
    return true;
  }
  std::shared_ptr<engine::SceneObject> buildTemplate(engine::Runtime& rt, std::string_view name,
                                                     std::string& error) override {
    if (name != "Panel") return error = "no template " + std::string(name), nullptr;
    // Counts panels ever built, while panels() counts those still alive. Together they tell one
    // lasting panel from one that was closed and made again.
    ++panelsMade;
    auto root = rt.newDetachedObject("Panel");
    auto icon = rt.newDetachedObject("Icon");
    auto& image = icon->addComponent<engine::Image>();
    image.type = engine::ImageType::Filled;
    // The animation gets a plain pointer to the image on its own object, set before either goes
    // live.
    icon->addComponent<WifiSignalAnimation>().wifiSprite = &image;
    root->attachDetachedChild(icon);
    return root;
  }

  int panelsMade = 0;
};

struct Watch : ::testing::Test {
  engine::Context ctx;
  engine::Runtime rt{ctx};
  Scenes content;
  engine::LogCapture logs;
  // The probe captures the fixture and reads this field each time it is asked, so assigning to it
  // is all a test needs to cut or restore the network.
  Reachability network = Reachability::ViaLocalNetwork;
  // The handler posts to the context's own in-memory service; the tests count what this run adds.
  const engine::AnalyticsSdk& sdk = ctx.analytics();
  // Where this test's events begin in the service's list. It reads sdk, so it must be declared
  // after it.
  std::size_t eventsBefore = sdk.events().size();

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    rt.setContentProvider(&content);
    ctx.local<engine::NetworkStatus>().setProbe([this] { return network; });
    // Every frame asks the machine again, so a change shows in the next frame.
    ctx.local<engine::NetworkStatus>().setMaxAge(0.0);
    content.scenes["MainMenu"] = {};
    content.scenes["Garage"] = {};
  }
  void TearDown() override { engine::LogOutput::setEcho(true); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.tick(kFrame);
  }
  std::vector<engine::SceneObject*> panels() const {
    std::vector<engine::SceneObject*> out;
    for (engine::SceneObject* r : rt.roots())
      if (r->name() == "Panel" && !r->destroyRequested()) out.push_back(r);
    return out;
  }
  // This run's events of that name, each as its "Click" value.
  std::vector<std::string> posted(const std::string& name) const {
    std::vector<std::string> out;
    // Starts at the count taken at construction, so events from before this test are left out.
    for (std::size_t i = eventsBefore; i < sdk.events().size(); ++i) {
      const engine::AnalyticsEvent& e = sdk.events()[i];
      if (e.name != name) continue;
      // Stays empty if the event has no "Click" value, so the event is still counted in the
      // result.
      std::string click;
      for (const auto& [k, v] : e.params)
        if (k == "Click") click = v;
      out.push_back(click);
    }
    return out;
  }
};

TEST_F(Watch, LosingTheNetworkShowsOnePanelAndPostsOnceHoweverLongItLasts) {
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  frames(3);
  EXPECT_TRUE(panels().empty());
  network = Reachability::NotReachable;
  // Two seconds of frames, each of which sees the network down. A watch that reacted to the state
  // instead of the change would make a panel or post every frame.
  frames(120);
  EXPECT_EQ(panels().size(), 1u);
  EXPECT_EQ(content.panelsMade, 1);
  EXPECT_TRUE(InternetCheck::Instance->isDialogShown);
  // Comparing with a one-element list checks both that there was a single post and that it names
  // the active scene.
  EXPECT_EQ(posted("No_Internet_Opened"), std::vector<std::string>{"MainMenu"});
  EXPECT_TRUE(posted("No_Internet_Closed").empty());
}

TEST_F(Watch, ThePanelCoversTheNextSceneAndGoesWhenTheNetworkReturnsThere) {
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  network = Reachability::NotReachable;
  frames(2);
  // The load happens while the panel is up, and Garage brings a watch of its own that must not add
  // a second panel.
  rt.loadScene("Garage");
  frames(3);
  ASSERT_EQ(rt.activeSceneName(), "Garage");
  ASSERT_EQ(panels().size(), 1u) << "the panel is kept across the scene load";
  EXPECT_EQ(content.panelsMade, 1);

  network = Reachability::ViaCarrier;
  frames(2);
  EXPECT_TRUE(panels().empty());
  EXPECT_FALSE(InternetCheck::Instance->isDialogShown);
  // The outage opened in MainMenu but is reported closed in Garage, because the name is taken at
  // the time of each post.
  EXPECT_EQ(posted("No_Internet_Closed"), std::vector<std::string>{"Garage"})
      << "the scene active when the network came back";
}

TEST_F(Watch, EitherKindOfNetworkEndsTheOutage) {
  // Each round starts with the network up: the first from the fixture's default, the second from
  // the value the first ended with.
  for (Reachability back : {Reachability::ViaCarrier, Reachability::ViaLocalNetwork}) {
    ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
    network = Reachability::NotReachable;
    frames(2);
    ASSERT_EQ(panels().size(), 1u);
    network = back;
    frames(2);
    EXPECT_TRUE(panels().empty()) << "reachability " << static_cast<int>(back);
  }
}

TEST_F(Watch, WithTheSwitchOffNothingIsShownInAnyScene) {
  // Only MainMenu's watch is switched off. Garage's would check, but the first watch stays in
  // charge, so its setting holds there too.
  content.scenes["MainMenu"].checking = false;
  network = Reachability::NotReachable;
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  frames(10);
  rt.loadScene("Garage");
  frames(10);
  EXPECT_TRUE(panels().empty());
  EXPECT_EQ(content.panelsMade, 0);
  EXPECT_TRUE(posted("No_Internet_Opened").empty());
}

TEST_F(Watch, ALaterWatchDestroysItselfAndLeavesTheFirstInCharge) {
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  frames(1);
  InternetCheck* first = InternetCheck::Instance.get();
  ASSERT_NE(first, nullptr);
  // Garage holds a second watch, and the frames that follow let it wake, find the first one and be
  // removed.
  rt.loadScene("Garage");
  frames(2);
  EXPECT_EQ(InternetCheck::Instance.get(), first);
  EXPECT_EQ(rt.findAll<InternetCheck>().size(), 1u);
  network = Reachability::NotReachable;
  frames(3);
  EXPECT_EQ(content.panelsMade, 1) << "only the first watch shows a panel";
}

TEST_F(Watch, TwoWatchesLoadedTogetherKeepOne) {
  content.scenes["MainMenu"].watches = 2;
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  // The network goes down before the first tick, so the surplus watch gets no quiet frame in which
  // to disappear first.
  network = Reachability::NotReachable;
  frames(3);
  EXPECT_EQ(rt.findAll<InternetCheck>().size(), 1u);
  EXPECT_EQ(content.panelsMade, 1);
}

TEST_F(Watch, WithoutAnalyticsThePanelStillShows) {
  // With no gateway in the scene there is no handler to post through, and the watch must cope with
  // that.
  content.scenes["MainMenu"].analytics = false;
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  network = Reachability::NotReachable;
  frames(2);
  EXPECT_EQ(panels().size(), 1u);
  EXPECT_TRUE(posted("No_Internet_Opened").empty());
}

TEST_F(Watch, OfflineReportsNoNetworkToTheWatch) {
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  // The probe still answers with a local network here; the offline switch overrides it, and
  // clearing the switch brings that answer back.
  ctx.local<engine::NetworkStatus>().setOffline(true);
  frames(2);
  EXPECT_EQ(panels().size(), 1u);
  ctx.local<engine::NetworkStatus>().setOffline(false);
  frames(2);
  EXPECT_TRUE(panels().empty());
}

// The signal icon on a panel of its own.
struct Icon : Watch {
  WifiSignalAnimation* anim = nullptr;
  engine::Image* image = nullptr;
  void SetUp() override {
    // The base set-up must run first: it sets the content provider and the scenes that the next
    // lines load from.
    Watch::SetUp();
    ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
    // Made directly, not by the watch. The network is up, so the watch adds no panel of its own.
    engine::SceneObject* panel = rt.instantiate("Panel");
    ASSERT_NE(panel, nullptr);
    anim = panel->getComponentInChildren<WifiSignalAnimation>();
    image = panel->getComponentInChildren<engine::Image>();
  }
};

TEST_F(Icon, SweepsFromEmptyToFullIn34FramesThenWaitsHalfASecondOfRealTime) {
  EXPECT_EQ(logs.count("Started"), 1);
  EXPECT_TRUE(anim->isPlayAnimation);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.f);
  // Each frame adds 0.03, so 33 frames give 0.99. The next would reach 1.02, which is past 1, so
  // the icon goes back to empty.
  frames(33);
  EXPECT_NEAR(image->fillAmount(), 0.99f, 1e-4f);
  frames(1);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.f) << "the 34th step passes 1 and empties the icon";
  // Paused time does not hold the pause: it runs on real time.
  rt.clock().setTimeScale(0.f);
  // Half a second is 30 frames at 1/60, so 29 are still inside the wait. Three more take it to 32,
  // past the end and into the new sweep, even with game time stopped.
  frames(29);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.f) << "still within the half second";
  frames(3);
  EXPECT_GT(image->fillAmount(), 0.f) << "sweeping again";
}

TEST_F(Icon, ShownAgainAfterBeingHiddenStartsFromEmpty) {
  // 20 steps of 0.03 bring the fill to about 0.6, well away from empty, so the reset below can be
  // seen.
  frames(20);
  ASSERT_GT(image->fillAmount(), 0.3f);
  anim->object().setActive(false);
  EXPECT_FALSE(anim->isPlayAnimation);
  frames(5);
  anim->object().setActive(true);
  // Checked before any tick: enabling itself empties the icon, and the next frame adds the first
  // 0.03.
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.f);
  frames(1);
  EXPECT_NEAR(image->fillAmount(), 0.03f, 1e-5f);
  // Logged once when the panel was made and once on being shown again.
  EXPECT_EQ(logs.count("Started"), 2);
}

TEST_F(Icon, AQuickDisableAndEnableRunsOneSweep) {
  frames(34);  // the sweep is full and the icon waits empty for half a second
  ASSERT_FLOAT_EQ(image->fillAmount(), 0.f);
  // No tick runs between the two calls, so the old routine gets no frame in which to notice that
  // it was disabled.
  anim->setEnabled(false);
  anim->setEnabled(true);
  // The new sweep steps 0.03 a frame; the old one, had it woken from its pause after 30 frames,
  // would have added its own steps and emptied the icon before frame 32.
  frames(32);
  // 32 steps of 0.03 from empty give 0.96, which is what a single sweep reaches.
  EXPECT_NEAR(image->fillAmount(), 0.96f, 1e-4f);
}

}  // namespace
