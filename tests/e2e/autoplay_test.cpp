// The real content, headless, fixed frame time, empty data folder, played by the autoplay driver.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

std::vector<nlohmann::json> readEvents(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
  return out;
}

TEST(Autoplay, WinsTheFirstLevelFromAFreshStart) {
  e2e::TempDir dir("tractor-autoplay");
  std::string png = (dir.path / "out.png").string();
  // 3400 frames of 0.0166 s: the start-up screen, the main menu, the level selection and the garage (each
  // through the loading screen, with their ads: the privacy question, an app-open ad and an interstitial,
  // 3 s each before they can be closed), then the first level; too short for a second win.
  e2e::Result r = e2e::runTractor("--headless --verbose --autoplay --data-dir " + dir.path.string() +
                                  " --fixed-dt 0.0166 --frames 3400 --screenshot " + png);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(png));

  auto store = engine::Store::open(dir.path / "store.db");
  EXPECT_EQ(store->getInt("UnlockedLevelsCount", -1), 1);
  // The welcome bonus (500) bought the second tractor (500); the win paid 1000.
  EXPECT_EQ(store->getInt("TotalCoins", -1), 1000);

  auto events = readEvents(dir.path / "analytics-events.jsonl");
  const nlohmann::json* complete = nullptr;
  for (const auto& e : events) {
    ASSERT_FALSE(e.is_discarded());
    EXPECT_NE(e.value("name", ""), "LevelFail") << "the countdown ran out: " << r.output;
    if (e.value("name", "") == "LevelComplete" && !complete) complete = &e;
  }
  ASSERT_NE(complete, nullptr) << r.output;
  const auto& params = (*complete)["params"];
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0][0], "userId");
  EXPECT_EQ(params[0][1], (*complete)["userId"]);
  EXPECT_FALSE(params[0][1].get<std::string>().empty());
  EXPECT_EQ(params[1][0], "Level");
  EXPECT_EQ(params[1][1], "1");
}

}  // namespace

namespace {

// Every level in turn: the result screen's next button leads on, and the rating dialog that comes up
// after the second win does not stand in the way.
// All ten levels in one run from an empty data folder, through the menus and the garage, each level's
// result screen leading on to the next; the rating dialog that comes up every second win does not stand
// in the way, and the driver stops once the last level is won.
TEST(Autoplay, WinsAllTenLevelsThroughTheResultScreensAndStops) {
  e2e::TempDir dir("tractor-autoplay-all");
  e2e::Result r = e2e::runTractor("--headless --verbose --autoplay --seed 5 --data-dir " + dir.path.string() +
                                  " --fixed-dt 0.0166 --frames 60000");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("autoplay: played 10 level(s); done"), std::string::npos) << r.output;
  auto store = engine::Store::open(dir.path / "store.db");
  EXPECT_EQ(store->getInt("UnlockedLevelsCount", -1), 10);
  // The welcome bonus and ten wins, less the three tractors the driver bought on the way.
  EXPECT_EQ(store->getInt("TotalCoins", -1), 500 + 10 * 1000 - (500 + 2000 + 4000));
  EXPECT_EQ(store->getInt("SelectedLevel", -1), 9);
  // Every second win brings the dialog up and sets the count back to 0: after ten, it stands at 0.
  EXPECT_EQ(store->getInt("RateUsDialogCount", -1), 0);
  std::vector<std::string> levelsWon;
  for (const auto& e : readEvents(dir.path / "analytics-events.jsonl")) {
    ASSERT_FALSE(e.is_discarded());
    EXPECT_NE(e.value("name", ""), "LevelFail") << r.output;
    if (e.value("name", "") == "LevelComplete") levelsWon.push_back(e["params"][1][1].get<std::string>());
  }
  EXPECT_EQ(levelsWon, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

}  // namespace
