// The ads in the real game: the tractor program, headless, on the real
// content, played by the autoplay driver from an empty data folder.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/sdk/ads/ads_sdk.h"
#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

constexpr float kDt = 0.0166f;  // seconds per frame of every run here

nlohmann::json contentFile(const std::string& relative) {
  std::ifstream in(std::string(TRACTOR_CONTENT_DIR) + "/" + relative);
  return nlohmann::json::parse(in);
}

// A component of the named type in a scene file, searched through every object.
nlohmann::json component(const nlohmann::json& objects, const std::string& type) {
  for (const auto& o : objects) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == type) return c;
    if (auto found = component(o.value("children", nlohmann::json::array()), type); !found.is_null())
      return found;
  }
  return nullptr;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// One loading moment of a run: its target, the screen it was on, whether the call was instant, and
// whether an interstitial came on screen before the next moment.
struct Moment {
  std::string target;
  std::string scene;
  bool instant = false;
  bool shown = false;
};

std::vector<Moment> moments(const std::string& output) {
  std::vector<Moment> out;
  const std::string tag = "LoadingManager: the interstitial moment before ";
  for (const std::string& line : lines(output)) {
    if (auto at = line.find(tag); at != std::string::npos) {
      std::string rest = line.substr(at + tag.size());
      Moment m;
      m.instant = has(rest, "(instant)");
      m.target = rest.substr(0, rest.find(' '));
      if (auto on = rest.find(" on "); on != std::string::npos) m.scene = rest.substr(on + 4);
      out.push_back(m);
    } else if (has(line, "[AdsSdk] Interstitial ad opened") && !out.empty()) {
      out.back().shown = true;
    }
  }
  return out;
}

int count(const std::string& output, const std::string& part) {
  int n = 0;
  for (const std::string& line : lines(output)) n += has(line, part);
  return n;
}

std::string run(const std::filesystem::path& data, int frames, const std::string& extra = "") {
  e2e::Result r =
      e2e::runTractor("--headless --verbose --autoplay --fixed-dt " + std::to_string(kDt) + " --frames " +
                      std::to_string(frames) + " --data-dir " + data.string() + " " + extra);
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// A screen's pacing as its scene sets it: which of its paced calls show, one after another, from an
// empty data folder on.
struct Pacing {
  bool blockFirst = false, before = false, intervalWise = false;
  int interval = 1;
  int firstUse = 0, counted = 0;
  bool beforeDone = false;

  explicit Pacing(const std::string& scene) {
    nlohmann::json h = component(contentFile("scenes/" + scene + ".json")["objects"], "AdsHandler");
    EXPECT_FALSE(h.is_null()) << scene << " has no ad handler";
    if (h.is_null()) return;
    blockFirst = h.value("isToBlockFirstTime", false);
    before = h.value("isToShowBeforeInterval", false);
    intervalWise = h.value("blockIntervalWise", false);
    interval = h.value("interval", 1);
  }
  bool next() {
    if (blockFirst && firstUse < 2) return firstUse++ == 1;
    if (!intervalWise) return true;
    if (before && !beforeDone) return beforeDone = true;
    if (counted < interval) {
      ++counted;
      return false;
    }
    counted = 0;
    return true;
  }
};

std::vector<bool> startUpPacing(int runs) {
  Pacing pacing("StartupLoading");
  std::vector<bool> out;
  for (int i = 0; i < runs; ++i) out.push_back(pacing.next());
  return out;
}

// The real time of the first line after `from` (a line index) that holds `part`, as the autoplay
// driver stamps its lines (" at 12.345 s"); below 0 if there is none.
double when(const std::vector<std::string>& all, const std::string& part, std::size_t& from) {
  for (; from < all.size(); ++from) {
    const std::string& l = all[from];
    if (!has(l, part)) continue;
    const auto at = l.rfind(" at ");
    return at == std::string::npos ? -1.0 : std::stod(l.substr(at + 4));
  }
  return -1.0;
}

TEST(AdsInTheGame, FromAnEmptyDataFolderAdsShowAsTheCountersAllowAndTheGameFlowsOn) {
  e2e::TempDir dir("tractor-ads");
  // A minute of play: enough for the chain to reach the result screen.
  const std::string output = run(dir.path, static_cast<int>(60.0 / kDt));
  const auto all = lines(output);
  // The privacy question comes first, then the app-open ad, before any interstitial.
  auto first = [&](const std::string& part) {
    return std::find_if(all.begin(), all.end(), [&](const std::string& l) { return has(l, part); }) -
           all.begin();
  };
  ASSERT_LT(first("privacy answer stored: accepted"), static_cast<long>(all.size())) << output;
  ASSERT_LT(first("[AdsSdk] App open ad opened"), static_cast<long>(all.size())) << output;
  EXPECT_LT(first("[AdsSdk] App open ad opened"), first("[AdsSdk] Interstitial ad opened"));
  EXPECT_EQ(count(output, "[AdsSdk] App open ad opened"), 1);

  // The whole chain: start-up, main menu, level selection, garage, play, result, each through loading.
  std::vector<Moment> ms = moments(output);
  const std::vector<std::string> chain{"MainMenu", "LevelSelection", "Garage", "GamePlay", "GameComplete"};
  ASSERT_GE(ms.size(), chain.size()) << output;
  for (std::size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(ms[i].target, chain[i]) << "moment " << i;
  EXPECT_EQ(ms[0].scene, "StartupLoading");
  // Each screen counts its own paced calls in the store; instant calls always show.
  std::map<std::string, Pacing> pacing;
  std::map<std::string, int> pacedOn;
  for (const Moment& m : ms) {
    if (m.instant) {
      EXPECT_TRUE(m.shown) << "an instant interstitial before " << m.target;
      continue;
    }
    Pacing& p = pacing.try_emplace(m.scene, m.scene).first->second;
    const int call = pacedOn[m.scene]++;
    EXPECT_EQ(m.shown, p.next()) << "paced call " << call << " on " << m.scene << ", before " << m.target;
  }
  EXPECT_EQ(pacedOn.count("StartupLoading") + pacedOn.count("Loading"), 2u)
      << "paced calls on the start-up screen and on the loading screen";
  // Every ad was closed, by its button and by the back key, and game time stood still meanwhile.
  const int opened = count(output, "ad opened"), closed = count(output, "game time moved 0.000 s meanwhile");
  EXPECT_GE(opened, 3);
  EXPECT_GE(closed, opened - 1) << "all but possibly the last, open at the end of the run";
  EXPECT_EQ(count(output, "ad closed after"), closed) << "no game time passed behind any card";
  EXPECT_GE(count(output, "autoplay: closing the ad with its close button"), 1);
  EXPECT_GE(count(output, "autoplay: closing the ad with the back key"), 1);
  EXPECT_GE(count(output, "autoplay: confirming the objective"), 1) << "a level was played between the ads";
  EXPECT_TRUE(has(output, "event 'LevelComplete'") || has(output, "event 'LevelFail'")) << output;
}

// A start shows one full-screen ad at most before the main menu: the app-open ad, or, if none came,
// the paced interstitial. Both back to back once kept a returning player some 30 s from the menu.
TEST(AdsInTheGame, EachStartShowsAtMostOneFullScreenAdBeforeTheMainMenu) {
  e2e::TempDir dir("tractor-ads-runs");
  const std::vector<bool> paced = startUpPacing(4);
  // Long enough for start-up, the app-open ad, the paced moment and an interstitial after it.
  const int frames = static_cast<int>(12.0 / kDt);
  for (int i = 0; i < 4; ++i) {
    const std::string output = run(dir.path, frames);
    const std::vector<std::string> all = lines(output);
    int beforeMenu = 0;
    bool appOpen = false, menu = false;
    for (const std::string& l : all) {
      if (has(l, "autoplay: on MainMenu")) {
        menu = true;
        break;
      }
      beforeMenu += has(l, "ad opened");
      appOpen = appOpen || has(l, "App open ad opened");
    }
    ASSERT_TRUE(menu) << output;
    EXPECT_LE(beforeMenu, 1) << "run " << i << "\n" << output;
    std::vector<Moment> ms = moments(output);
    ASSERT_FALSE(ms.empty());
    EXPECT_EQ(ms[0].target, "MainMenu");
    EXPECT_FALSE(ms[0].instant);
    // Without the app-open ad the paced moment shows as its counters say.
    if (!appOpen) {
      EXPECT_EQ(ms[0].shown, paced[i]) << "run " << i;
    }
    if (appOpen && paced[i]) {
      EXPECT_GT(count(output, "no interstitial before the main menu"), 0) << "run " << i;
    }
  }
  auto store = engine::Store::open(dir.path / "store.db");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("FirstTimeUseStartupLoading", 0), 2);
  EXPECT_EQ(store->getInt(engine::AdsSdk::kConsentKey, -1), 1);
}

struct FailCase {
  const char* name;
  const char* settings;  // the data folder's copy of the SDK settings
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
struct FailingAds : ::testing::TestWithParam<FailCase> {};

TEST_P(FailingAds, TheSceneFlowIsUnchangedAndLoadRequestsStayBounded) {
  const int frames = static_cast<int>(20.0 / kDt);
  e2e::TempDir filled("tractor-ads-filled");
  const std::vector<Moment> withAds = moments(run(filled.path, frames));
  e2e::TempDir dir("tractor-ads-failing");
  std::ofstream(dir.path / "Ads SDK.json") << GetParam().settings;
  const std::string output = run(dir.path, frames);
  const std::vector<Moment> without = moments(output);
  // Without ads the game only gets further in the same frames: the moments with ads come first, alike.
  ASSERT_GE(without.size(), withAds.size()) << output;
  for (std::size_t i = 0; i < withAds.size(); ++i) {
    EXPECT_EQ(without[i].target, withAds[i].target) << "moment " << i;
    EXPECT_FALSE(without[i].shown);
  }
  EXPECT_EQ(count(output, "ad opened"), 0);
  // Each kind and placement waits a doubling delay between requests: a handful each over the run.
  nlohmann::json sdk = contentFile("settings/Ads SDK.json");
  nlohmann::json c = component(contentFile("scenes/StartupLoading.json")["objects"], "AdsController");
  int sources = 4;
  for (const char* list : {"multipleBanners", "multipleNatives"})
    for (const auto& p : c[list]) sources += p.value("canBeShown", true);
  const double seconds = frames * kDt;
  const int perSource =
      2 + static_cast<int>(std::ceil(std::log2(seconds / sdk.value("retryBaseDelay", 1.0))));
  const std::string tag = "load requests this run";
  auto at = output.find(tag);
  ASSERT_NE(at, std::string::npos) << output;
  const std::size_t start = output.rfind(' ', at - 2) + 1;
  const int requests = std::stoi(output.substr(start, at - start));
  EXPECT_LE(requests, sources * perSource);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FailingAds,
    ::testing::Values(
        FailCase{"NoFill", R"({"type": "AdsSdkSettings", "fill": 0, "loadErrorCode": 204})"},
        FailCase{"NoConnection", R"({"type": "AdsSdkSettings", "fill": 0, "loadErrorCode": -600001})"},
        FailCase{"NoFillAtOnce",
                 R"({"type": "AdsSdkSettings", "fill": 0, "loadLatency": 0, "loadErrorCode": 3})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A PNG file's pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  explicit Picture(const std::string& file) {
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (data) rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
  }
  /// Red, green and blue at a pixel, 0 to 255.
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

bool near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 12) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// The SDK's settings and the main menu's preset decide where to look; one run of the chain's start,
// with the times its log lines carry, decides when.
struct Screens : ::testing::Test {
  static inline std::vector<std::string> chainLog;
  static void SetUpTestSuite() {
    e2e::TempDir timing("tractor-ads-timing");
    chainLog = lines(run(timing.path, static_cast<int>(30.0 / kDt)));
  }
  nlohmann::json sdk = contentFile("settings/Ads SDK.json");
  double closeDelay = sdk.value("closeDelay", 3.0);
  // The last frame of a run from another empty data folder, `seconds` in: the same screens at the
  // same times, as the frame time is fixed.
  Picture shot(double seconds) {
    EXPECT_GT(seconds, 0.0) << "the moment was not in the log";
    e2e::TempDir dir("tractor-ads-shots");
    const std::string png = (dir.path / "shot.png").string();
    run(dir.path, static_cast<int>(std::lround(seconds / kDt)), "--screenshot " + png);
    return Picture(png);
  }
};

TEST_F(Screens, TheMainMenuShowsItsBannerWhereItsPresetPlacesIt) {
  nlohmann::json handler = component(contentFile("scenes/MainMenu.json")["objects"], "AdsHandler");
  ASSERT_FALSE(handler.is_null());
  const auto& entry = handler["adsPresetsHandler"].at(0);
  ASSERT_EQ(entry["bannerToShowInStart"].at(0), "One");
  nlohmann::json c = component(contentFile("scenes/StartupLoading.json")["objects"], "AdsController");
  ASSERT_EQ(c["multipleBanners"].at(0)["banner_Alignment"], "Bottom_Center") << "the check below looks there";
  std::size_t line = 0;
  const double opens = when(chainLog, "autoplay: on MainMenu", line);
  const double closes = when(chainLog, "autoplay: on ", ++line);
  ASSERT_GT(closes, opens);
  Picture p = shot((opens + closes) / 2);
  ASSERT_GT(p.width, 0);
  // A light bar at the bottom middle, 100 of 1080 units high, and the menu's blue above it.
  const int bannerHeight = static_cast<int>(p.height * 100.0 / 1080.0);
  const std::array<int, 3> bar{247, 247, 247};
  EXPECT_TRUE(near(p.at(p.width / 2 - bannerHeight * 2, p.height - 4), bar));
  EXPECT_TRUE(near(p.at(p.width / 2 + bannerHeight * 2, p.height - bannerHeight + 4), bar));
  EXPECT_FALSE(near(p.at(p.width / 2, p.height - bannerHeight - 8), bar));
  EXPECT_FALSE(near(p.at(8, p.height - 4), bar)) << "a standard banner is narrower than the screen";
}

TEST_F(Screens, AnInterstitialIsACardOverTheWholeScreenWithItsCloseControl) {
  // The first instant interstitial, into play, halfway through its close countdown.
  std::size_t line = 0;
  when(chainLog, "(instant)", line);
  const double opened = when(chainLog, "autoplay: a full-screen ad is open", line);
  Picture p = shot(opened + closeDelay / 2);
  ASSERT_GT(p.width, 0);
  const std::array<int, 3> card{20, 23, 31};
  EXPECT_TRUE(near(p.at(10, p.height - 10), card));
  EXPECT_TRUE(near(p.at(p.width / 2, p.height - 10), card));
  // The close control, still counting down, in the top right corner.
  const double unit = p.height / 1080.0;
  EXPECT_TRUE(near(p.at(p.width - static_cast<int>(290 * unit), static_cast<int>(50 * unit)), {89, 89, 97}));
}

}  // namespace

namespace {

// Offline the local SDK fills nothing, as a real network would: no app-open ad over the no-network
// panel, no placement drawn, and each load fails with the no-connection code.
TEST(AdsOffline, NothingFillsSoNoAdCoversTheNoNetworkPanel) {
  e2e::TempDir dir("tractor-ads-offline");
  const std::filesystem::path data = dir.path / "data";
  std::filesystem::create_directories(data);
  engine::Store::open(data / "store.db")->setInt(engine::AdsSdk::kConsentKey, 1);
  std::ofstream(dir.path / "menu.txt") << "wait-scene MainMenu 20\nwait 3\nquit\n";
  const std::filesystem::path dump = dir.path / "dump.json";
  e2e::Result r = e2e::runTractor(
      "--headless --verbose --fixed-dt 0.0166 --frames 3000 --offline --data-dir " + data.string() +
      " --script " + (dir.path / "menu.txt").string() + " --dump-scene " + dump.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "ad opened"), 0) << r.output;
  EXPECT_GT(count(r.output, "load failed code " + std::to_string(engine::kAdsErrorNoConnection)), 0)
      << r.output;
  std::ifstream in(dump);
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(scene.is_discarded());
  bool overlay = false, panel = false;
  for (const auto& o : scene["objects"]) {
    overlay = overlay || o.value("name", "") == "Ads Overlay";
    panel = panel || o.value("name", "") == "No Internet Panel";
  }
  EXPECT_FALSE(overlay) << "an ad was drawn offline";
  EXPECT_TRUE(panel);
}

}  // namespace
