// Every level of the real gameplay scene, started directly with the stored tractor, played by the
// autoplay driver on a fixed frame time in two environments (the seed fixes the draw); and every
// other tractor of the garage through all ten levels in one run, each result screen leading on. A
// level counts as fair when the driver wins it with at least a fifth of its countdown left.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

constexpr float kFrame = 0.0166f;
constexpr float kFairShare = 0.2f;  // of the countdown the driver must have left

struct Environment {
  int seed;
  const char* drawn;  // the controller's log line for that seed's draw
  const char* name;
};
const Environment kEnvironments[] = {{2, "environment Summer, Day_Mode", "summer_day"},
                                     {4, "environment Winter, Night_Mode", "winter_night"}};

struct LevelCase {
  int level;  // 1-based, as the player counts
  Environment env;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level << " " << c.env.name; }

// The countdown of each level, read from the scene itself so that the test follows the content.
float countdownOf(int level) {
  std::ifstream in(std::string(TRACTOR_CONTENT_DIR) + "/scenes/GamePlay.json");
  nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  for (const auto& o : scene["objects"])
    if (o.value("name", "") == "Game Controller")
      return o["components"][0]["levelInfo"].at(level - 1).value("levelTime", 0.f);
  return 0.f;
}

class LevelRun : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelRun, AutoplayWinsWithAFifthOfTheCountdownLeft) {
  const LevelCase c = GetParam();
  const float countdown = countdownOf(c.level);
  ASSERT_GT(countdown, 0.f) << "no countdown for level " << c.level;
  e2e::TempDir dir("tractor-level");
  {
    auto store = engine::Store::open(dir.path / "store.db");
    store->setInt("SelectedLevel", c.level - 1);
    store->setInt("UnlockedLevelsCount", c.level - 1);
    store->setInt("SelectedVehicle", 0);
    // As the level grid stores it once the selection has opened: ten levels.
    store->setInt("TotalLevels", 10);
  }
  // Enough frames for the objective, the cutscene and the drive with a fifth of the time left.
  const int frames = static_cast<int>(std::ceil((countdown * (1.f - kFairShare) + 4.f) / kFrame));
  e2e::Result r = e2e::runTractor("--headless --verbose --autoplay --scene GamePlay --data-dir " +
                                  dir.path.string() + " --seed " + std::to_string(c.env.seed) +
                                  " --fixed-dt 0.0166 --frames " + std::to_string(frames));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(c.env.drawn), std::string::npos) << r.output;

  std::smatch m;
  const std::regex won("autoplay: level " + std::to_string(c.level) +
                       " won with ([0-9.]+) of ([0-9]+) s left");
  ASSERT_TRUE(std::regex_search(r.output, m, won)) << r.output;
  const float left = std::stof(m[1].str());
  EXPECT_FLOAT_EQ(std::stof(m[2].str()), countdown);
  EXPECT_GE(left, kFairShare * countdown) << "won, but with too little time left";

  // The frames left after the win may carry the driver on into the next level; the first
  // outcome is this level's.
  auto store = engine::Store::open(dir.path / "store.db");
  EXPECT_GE(store->getInt("UnlockedLevelsCount", -1), c.level);
  EXPECT_GE(store->getInt("TotalCoins", -1), 1000);
  // The win's stars, from the share of the countdown it left: half or more three, a quarter two.
  const int stars = left >= 0.5f * countdown ? 3 : left >= 0.25f * countdown ? 2 : 1;
  EXPECT_EQ(store->getInt("LevelStars" + std::to_string(c.level - 1), 0), stars);
  std::ifstream events(dir.path / "analytics-events.jsonl");
  std::string first;
  for (std::string line; first.empty() && std::getline(events, line);) {
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(e.is_discarded()) << line;
    const std::string name = e.value("name", "");
    if (name == "LevelComplete" || name == "LevelFail")
      first = name + " " + e["params"][1][1].get<std::string>();
  }
  EXPECT_EQ(first, "LevelComplete " + std::to_string(c.level));
}

// The first tractor plays each level on its own above; every other one drives all ten in a row,
// with the handling its garage entry promises.
class TractorRun : public ::testing::TestWithParam<int> {};

TEST_P(TractorRun, AutoplayWinsEveryLevelWithAFifthOfTheCountdownLeft) {
  const int tractor = GetParam();
  e2e::TempDir dir("tractor-every-level");
  {
    auto store = engine::Store::open(dir.path / "store.db");
    store->setInt("SelectedLevel", 0);
    store->setInt("SelectedVehicle", tractor);
    store->setInt("TotalLevels", 10);
  }
  e2e::Result r =
      e2e::runTractor("--headless --verbose --autoplay --scene GamePlay --size 320x180 --data-dir " +
                      dir.path.string() + " --seed 2 --fixed-dt 0.0166 --frames 60000");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("autoplay: played 10 level(s); done"), std::string::npos) << r.output;
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::smatch m;
    const std::regex won("autoplay: level " + std::to_string(level) +
                         " won with ([0-9.]+) of ([0-9]+) s left");
    ASSERT_TRUE(std::regex_search(r.output, m, won)) << r.output;
    EXPECT_FLOAT_EQ(std::stof(m[2].str()), countdownOf(level));
    EXPECT_GE(std::stof(m[1].str()), kFairShare * countdownOf(level)) << "won, but with too little time left";
  }
  EXPECT_EQ(r.output.find(" lost with "), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(OtherTractors, TractorRun, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "tractor_" + std::to_string(info.param + 1); });

std::vector<LevelCase> allLevels() {
  std::vector<LevelCase> out;
  for (int level = 1; level <= 10; ++level)
    for (const Environment& env : kEnvironments) out.push_back({level, env});
  return out;
}

INSTANTIATE_TEST_SUITE_P(TenLevels, LevelRun, ::testing::ValuesIn(allLevels()), [](const auto& info) {
  return "level_" + std::to_string(info.param.level) + "_" + info.param.env.name;
});

}  // namespace
