/*
 * Runs the analytics handler inside a real runtime and checks what reaches an analytics service
 * owned by the test. A content provider builds scenes with a chosen number of handlers and
 * configures them before they wake. Waking posts the "Test" event at once, while the service
 * itself starts from a routine in a later tick, so the tests depend on how many frames they run.
 * Results are read from the service's event list, its start options and the captured log. Handlers
 * outlive scene loads, which is why several tests look at what happens when a second one appears.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/platform/platform.h"
#include "engine/sdk/analytics/analytics_sdk.h"
#include "engine/store/store.h"
#include "game/analytics/analytics_events_handler.h"
#include "game/settings/prefs_constants.h"

using engine::AnalyticsParam;
using engine::AnalyticsSdk;
using Handler = AnalyticsEventsHandler;
using Params = std::vector<AnalyticsParam>;

namespace {

constexpr float kFrame = 1.f / 60.f;  // seconds per frame
// The frame lines around an echoed event. The echo test compares the whole log text, so these must
// match the handler's output character for character.
constexpr const char* kTop = "<color=green>< ---------------------------></color>";
constexpr const char* kBottom = "<color=red>< ---------------------------></color>";

// Scenes by name: each holds the given number of handler objects, configured alike.
class Scenes : public engine::ContentProvider {
 public:
  // The number of handlers for each scene name. Zero is a valid scene holding just the camera,
  // while a name not in the map makes the load fail.
  std::map<std::string, int> handlers;
  // Runs on each handler built. The default does nothing, so it can be called without a check;
  // calling an empty std::function would throw.
  std::function<void(Handler&)> configure = [](Handler&) {};

  bool buildScene(engine::Runtime& rt, std::string_view name,
                  std::vector<std::shared_ptr<engine::SceneObject>>& roots, std::string& error) override {
    auto it = handlers.find(std::string(name));
    if (it == handlers.end()) {
      error = "no scene " + std::string(name);
      return false;
    }
    roots.push_back(rt.newDetachedObject("Camera"));
    for (int i = 0; i < it->second; ++i) {
      auto o = rt.newDetachedObject("Analytics");
      // The object is still detached here, so keys and switches are set before the handler wakes
      // and posts "Test".
      configure(o->addComponent<Handler>());
      roots.push_back(o);
    }
    return true;
  }
  std::shared_ptr<engine::SceneObject> buildTemplate(engine::Runtime&, std::string_view,
                                                     std::string& error) override {
    error = "no templates";
    return nullptr;
  }
};

// A run with its own analytics service and scenes holding handlers.
struct Gateway : ::testing::Test {
  // Declared before the context and the runtime so that it is destroyed after them; the context is
  // given a pointer to it.
  AnalyticsSdk sdk;
  engine::Context context;
  engine::Runtime rt{context};
  engine::LogCapture logs;
  Scenes scenes;
  // Read from the context's platform, so it must be declared after the context. It is the user id
  // that the tests expect on events.
  const std::string device = context.platform().deviceId();

  void SetUp() override {
    // Echo is a static setting shared by the whole process, so TearDown turns it back on for later
    // tests.
    engine::LogOutput::setEcho(false);
    // Must be set before a scene opens, because a waking handler posts straight away.
    context.setAnalytics(&sdk);
    rt.setContentProvider(&scenes);
  }
  void TearDown() override { engine::LogOutput::setEcho(true); }
  // Opens a scene with one handler, configured before it wakes; returns it.
  Handler& open(std::function<void(Handler&)> configure = [](Handler&) {}) {
    scenes.handlers["MainMenu"] = 1;
    scenes.configure = std::move(configure);
    EXPECT_TRUE(rt.loadSceneNow("MainMenu"));
    // With no handler found, at() throws instead of reading past the end. The runtime's scene owns
    // the handler, so the reference is good only while that object lives.
    return *rt.findAll<Handler>().at(0);
  }
  int countNamed(std::string_view name) const {
    int n = 0;
    for (const engine::AnalyticsEvent& e : sdk.events()) n += e.name == name;
    return n;
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    for (const engine::LogEntry& e : logs.entries()) out.push_back(e.text);
    return out;
  }
};

TEST_F(Gateway, TheFirstTestEventGoesOutWithTheUserIdBeforeTheServiceStarts) {
  // Both keys are set so that the check after the start can tell which one was used.
  Handler& h = open([](Handler& h) {
    h._androidApiKey = "android-key";
    h._iOSApiKey = "ios-key";
  });
  EXPECT_EQ(Handler::Instance.get(), &h);
  EXPECT_EQ(h.UserIdStr, device);
  EXPECT_EQ(sdk.userId(), device);
  ASSERT_EQ(sdk.events().size(), 1u);
  const engine::AnalyticsEvent& test = sdk.events()[0];
  EXPECT_EQ(test.name, "Test");
  EXPECT_TRUE(test.params.empty());
  EXPECT_EQ(test.userId, device) << "the user id was handed over first, in the same frame";
  // The event records whether the service was running when it was posted, so this stays checkable
  // after the start.
  EXPECT_FALSE(test.started);
  EXPECT_FALSE(sdk.started());

  // One tick is enough for the start-up routine to set the id flag and start the service.
  rt.tick(kFrame);
  ASSERT_TRUE(sdk.started()) << "started in the next frame";
  EXPECT_TRUE(h.IsIdSet);
  EXPECT_TRUE(sdk.startedWithKey("android-key"));
  const engine::AnalyticsStartOptions& o = sdk.startOptions();
  EXPECT_TRUE(o.crashReporting);
  EXPECT_TRUE(o.logEnabled);
  EXPECT_EQ(o.logLevel, engine::AnalyticsLogLevel::Verbose);
  EXPECT_TRUE(o.messaging);
  EXPECT_FALSE(o.hasMessageListener);
}

TEST_F(Gateway, QuickPostsBeforeTheStartWaitTogetherAndStartTheServiceOnce) {
  Handler& h = open();
  h.PostEvent(GameEvent::PlayBtn);
  h.PostEvent(GameEvent::ShopBtn, 1, EventParameter::Click);
  // Three posts have been made: "Test" on waking, then PlayBtn and ShopBtn. Each found the service
  // stopped and added a routine.
  EXPECT_EQ(rt.routines().count(), 3u) << "one start-up routine per post before the start, \"Test\" included";
  EXPECT_EQ(sdk.events().size(), 3u) << "posts before the start are handed over at once";
  rt.tick(kFrame);
  rt.tick(kFrame);
  // All three routines have ended, yet just one of them asked for a start.
  EXPECT_EQ(sdk.startRequests(), 1);
  EXPECT_EQ(rt.routines().count(), 0u);
  h.PostEvent(GameEvent::HomeBtn);
  EXPECT_EQ(rt.routines().count(), 0u) << "no routine once the service is started";
}

TEST_F(Gateway, EachOverloadSendsItsNameAndTheUserIdFirstOnlyWithAValue) {
  Handler& h = open();
  // A fresh store has no selected level and gives 0, so this is 1 and matches the "1" expected in
  // the table. The stored level counts from zero.
  const int firstLevel = context.store().getInt(PrefsConstants::SELECTED_LEVEL) + 1;
  struct Case {
    const char* what;
    std::function<void()> post;
    std::string name;
    Params params;
  };
  // The expected parameters follow one rule: posts without a value carry none, and posts with a
  // value or an array carry userId first. Numbers arrive as text, so -4 becomes "-4", and an empty
  // array still sends the user id.
  const Case cases[] = {
      {"plain name", [&] { h.PostEvent(std::string("Custom Name")); }, "Custom Name", {}},
      {"bare event", [&] { h.PostEvent(GameEvent::RateUsBtn); }, "RateUsBtn", {}},
      {"last event", [&] { h.PostEvent(GameEvent::Tractor); }, "Tractor", {}},
      {"first level",
       [&] { h.PostEvent(GameEvent::LevelComplete, firstLevel, EventParameter::Level); },
       "LevelComplete",
       {{"userId", device}, {"Level", "1"}}},
      {"text under a member name",
       [&] { h.PostEvent(GameEvent::LevelFail, "3", EventParameter::Level); },
       "LevelFail",
       {{"userId", device}, {"Level", "3"}}},
      {"number under a given name",
       [&] { h.PostEvent(GameEvent::Tractor, 2, "Unlocked"); },
       "Tractor",
       {{"userId", device}, {"Unlocked", "2"}}},
      {"negative number",
       [&] { h.PostEvent(GameEvent::PauseBtn, -4, EventParameter::Click); },
       "PauseBtn",
       {{"userId", device}, {"Click", "-4"}}},
      {"text under a given name",
       [&] { h.PostEvent(GameEvent::No_Internet_Opened, "MainMenu", "Click"); },
       "No_Internet_Opened",
       {{"userId", device}, {"Click", "MainMenu"}}},
      {"array, in its order",
       [&] {
         // The keys are given out of alphabetical order to show that they are passed on unsorted.
         h.PostEventMain("Bundle", std::vector<Handler::Parameter>{{"b", "2"}, {"a", "1"}});
       },
       "Bundle",
       {{"userId", device}, {"b", "2"}, {"a", "1"}}},
      {"empty array", [&] { h.PostEventMain("Bare", {}); }, "Bare", {{"userId", device}}},
  };
  for (const Case& c : cases) {
    c.post();
    // Each case is judged by the newest event, so a case must post exactly one.
    const engine::AnalyticsEvent& e = sdk.events().back();
    EXPECT_EQ(e.name, c.name) << c.what;
    // Vector comparison is ordered, so this also checks that userId comes first.
    EXPECT_EQ(e.params, c.params) << c.what;
  }
}

TEST_F(Gateway, ARepeatedOrReservedKeySendsNothing) {
  // The echo is switched on so that a rejected event which still printed its lines would raise the
  // log count below.
  Handler& h = open([](Handler& h) { h.isToShowLogs = true; });
  const std::size_t before = sdk.events().size();
  // Drops the lines logged while opening, among them the echo of "Test".
  logs.clear();
  // The handler adds userId itself, so a caller's parameter of that name is refused and can't
  // replace the device id.
  h.PostEventMain("Forged", std::vector<Handler::Parameter>{{"userId", "someone-else"}});
  h.PostEventMain("Twice", std::vector<Handler::Parameter>{{"a", "1"}, {"a", "2"}});
  EXPECT_EQ(sdk.events().size(), before);
  ASSERT_EQ(logs.entries().size(), 2u) << "one error line each, and no echo";
  EXPECT_EQ(logs.entries()[0].type, engine::LogType::Error);
}

TEST_F(Gateway, EchoLinesWhenAskedAndNoneOtherwise) {
  Handler& h = open([](Handler& h) { h.isToShowLogs = true; });
  logs.clear();
  h.PostEvent(GameEvent::HomeBtn);
  h.PostEvent(GameEvent::NextBtn, 2, EventParameter::Click);
  h.PostEventMain("Two", std::vector<Handler::Parameter>{{"a", "1"}, {"b", "x"}});
  // Twelve lines in all: three for the bare event, four for one value and five for two. Bare
  // events are named in blue and events with values in purple, and the added userId is not echoed.
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{kTop, "Event:  <color=blue>HomeBtn</color>", kBottom,  //
                                      kTop, "Event:  <color=purple>NextBtn</color>",
                                      "Click: <color=yellow>2</color>", kBottom,  //
                                      kTop, "Event:  <color=purple>Two</color>", "a: <color=yellow>1</color>",
                                      "b: <color=yellow>x</color>", kBottom}));
  // The switch is read at each post, so turning it off on a live handler works at once.
  h.isToShowLogs = false;
  logs.clear();
  h.PostEvent(GameEvent::HomeBtn);
  h.PostEvent(GameEvent::NextBtn, 2, EventParameter::Click);
  EXPECT_TRUE(logs.entries().empty());
}

TEST_F(Gateway, ACopyInALaterSceneIsDestroyedAndStillPostsOneMoreTest) {
  Handler& first = open();
  // Garage has no handler of its own, so one found there must have been carried over.
  scenes.handlers["Garage"] = 0;
  // Lets the first handler start the service before any scene change.
  rt.tick(kFrame);
  rt.loadScene("Garage");
  rt.tick(kFrame);
  ASSERT_EQ(rt.findAll<Handler>().size(), 1u) << "kept across the scene load";
  rt.loadScene("MainMenu");
  rt.tick(kFrame);  // the scene with the copy opens at the end of this frame
  // One "Test" comes from the first handler and one from the copy, which posts on waking before it
  // is gone.
  EXPECT_EQ(countNamed("Test"), 2);
  EXPECT_EQ(sdk.events().back().userId, device);
  // Two more frames give the copy time to be removed and any routine it began time to run, so the
  // single start request below counts for both.
  rt.tick(kFrame);
  rt.tick(kFrame);
  std::vector<Handler*> live = rt.findAll<Handler>();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], &first);
  EXPECT_EQ(Handler::Instance.get(), &first);
  EXPECT_EQ(sdk.startRequests(), 1) << "the copy never starts the service again";
  EXPECT_TRUE(first.IsIdSet);
}

TEST_F(Gateway, OfTwoHandlersLoadedTogetherTheFirstStays) {
  scenes.handlers["StartupLoading"] = 2;
  ASSERT_TRUE(rt.loadSceneNow("StartupLoading"));
  rt.tick(kFrame);
  std::vector<Handler*> live = rt.findAll<Handler>();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(Handler::Instance.get(), live[0]);
  // Both handlers post on waking, although just one is left after the tick.
  EXPECT_EQ(countNamed("Test"), 2);
  EXPECT_TRUE(sdk.started());
}

TEST_F(Gateway, InstanceEmptiesWhenTheHandlerIsGoneSoCallersSendNothing) {
  Handler& h = open();
  // The object is removed during the next tick, hence the frame before Instance is checked.
  rt.destroy(&h.object());
  rt.tick(kFrame);
  EXPECT_FALSE(Handler::Instance);
  const std::size_t before = sdk.events().size();
  // The pattern for callers: fetch the pointer once and post only if it isn't null.
  if (Handler* a = Handler::Instance.get()) a->PostEvent(GameEvent::GameStart);
  EXPECT_EQ(sdk.events().size(), before);
}

TEST_F(Gateway, SampleCallsPostAPlainAndAValuedEvent) {
  Handler& h = open();
  h.demoFunctions();
  // "Test" from waking is at index 0, so the two sample events are at 1 and 2.
  ASSERT_EQ(sdk.events().size(), 3u);
  EXPECT_EQ(sdk.events()[1].name, "GameStart");
  EXPECT_TRUE(sdk.events()[1].params.empty());
  EXPECT_EQ(sdk.events()[2].name, "LevelSelect");
  EXPECT_EQ(sdk.events()[2].params, (Params{{"userId", device}, {"Select", "1"}}));
}

TEST_F(Gateway, TheApiKeyReachesNeitherTheLogNorTheEventFile) {
  // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
  // holds the real folder path.
  std::string pattern = (std::filesystem::temp_directory_path() / "analytics_tests-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path file = std::filesystem::path(pattern) / "analytics-events.jsonl";
  // Set before the scene opens so that "Test" is written to the file too.
  ASSERT_TRUE(sdk.setLogFile(file));
  const std::string key = "k3y-0f-the-android-bu1ld";
  Handler& h = open([&](Handler& h) {
    h._androidApiKey = key;
    // Echo is on so that the log holds as much text as the handler can give it.
    h.isToShowLogs = true;
  });
  for (int i = 0; i < 3; ++i) rt.tick(kFrame);
  h.PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
  h.PostEvent(GameEvent::PauseBtn);
  // Shows that the key really was used; otherwise its absence below would prove nothing.
  ASSERT_TRUE(sdk.startedWithKey(key));
  for (const engine::LogEntry& e : logs.entries()) EXPECT_EQ(e.text.find(key), std::string::npos) << e.text;
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One line per event: "Test", LevelComplete and PauseBtn.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_EQ(text.find(key), std::string::npos);
  std::filesystem::remove_all(pattern);
}

}  // namespace
