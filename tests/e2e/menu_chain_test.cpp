// The real game from its first scene on an empty data folder, walked by the
// autoplay driver through the real buttons: what the store and the event log
// hold afterwards. And stored choices that the gameplay scene cannot honour.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

using Json = nlohmann::json;

// Parses with exceptions turned off, so a missing or malformed file comes back as a discarded
// value instead of a throw.
Json readContent(const std::string& relative) {
  std::ifstream in(std::string(TRACTOR_CONTENT_DIR) + "/" + relative);
  return Json::parse(in, nullptr, false);
}

// The first component of `type` in a scene's object tree, or null.
const Json* findComponent(const Json& objects, const std::string& type) {
  // Searches depth first in document order: an object's own components come before its children,
  // and its whole subtree before the next sibling. The result points into the caller's tree, so
  // the parsed scene has to stay in a variable for as long as the pointer is used.
  for (const Json& o : objects) {
    if (o.contains("components"))
      for (const Json& c : o["components"])
        if (c.value("type", "") == type) return &c;
    if (o.contains("children"))
      if (const Json* found = findComponent(o["children"], type)) return found;
  }
  return nullptr;
}

// Takes one path segment per call: "Canvas/Level Panel/Grid" finds "Canvas" among the roots, then
// looks for "Level Panel/Grid" among its children. The first object with a matching name decides;
// a later sibling of the same name is not tried.
const Json* findObject(const Json& objects, const std::string& path) {
  const std::size_t slash = path.find('/');
  // Without a slash the length is npos, so the head is the whole path.
  const std::string head = path.substr(0, slash);
  for (const Json& o : objects)
    if (o.value("name", "") == head) {
      if (slash == std::string::npos) return &o;
      return o.contains("children") ? findObject(o["children"], path.substr(slash + 1)) : nullptr;
    }
  return nullptr;
}

// Expects one JSON value per line. A line that does not parse stays in the list as a discarded
// value, so the caller can notice it; a file that cannot be opened gives an empty list.
std::vector<Json> readEvents(const std::filesystem::path& file) {
  std::vector<Json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(Json::parse(line, nullptr, false));
  return out;
}

// An event holds its parameters as an array of [key, value] pairs, not as an object, hence the
// linear search. The value must be a JSON string, because get throws on another type; a key that
// is not there gives "".
std::string param(const Json& event, const std::string& key) {
  for (const Json& p : event.value("params", Json::array()))
    if (p.is_array() && p.size() == 2 && p[0] == key) return p[1].get<std::string>();
  return "";
}

// Counts occurrences rather than lines: two on the same line count as two.
int countLines(const std::string& output, const std::string& containing) {
  int n = 0;
  for (std::size_t at = output.find(containing); at != std::string::npos;
       at = output.find(containing, at + 1))
    ++n;
  return n;
}

// The event log of a single long run (60000 frames of 0.0166 s, about 996 s of game time) supplies
// the wins and purchases, and the store is checked against sums made from them. The expectations
// therefore hold for whatever number of levels the driver wins.
TEST(MenuChain, FromTheFirstSceneTheDriverClaimsBuysPlaysAndTheStoreAddsUp) {
  e2e::TempDir dir("tractor-chain");
  e2e::Result r = e2e::runTractor(
      "--headless --verbose --autoplay --fixed-dt 0.0166 --frames 60000 --data-dir " + dir.path.string());
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("autoplay: played"), std::string::npos)
      << "the driver did not finish: " << r.output;

  const Json garage = readContent("scenes/Garage.json");
  const Json* manager = findComponent(garage["objects"], "GarageManager");
  ASSERT_NE(manager, nullptr);
  // Kept in the order of carsArray, because the position is the index that the "Tractor" events
  // and the "UnlockedVehicle" keys use. A car without a price counts as 0.
  std::vector<int> prices;
  for (const Json& car : (*manager)["carsArray"]) prices.push_back(car.value("price", 0));
  const Json selection = readContent("scenes/LevelSelection.json");
  const Json* grid = findObject(selection["objects"], "Canvas/Level Panel/Grid");
  ASSERT_NE(grid, nullptr);

  // The clicks posted, in the order they were pressed.
  int wins = 0, paid = 0;
  std::string lastChosen;
  std::vector<std::string> clicks;
  std::map<int, bool> bought;
  for (const Json& e : readEvents(dir.path / "analytics-events.jsonl")) {
    ASSERT_FALSE(e.is_discarded());
    const std::string name = e.value("name", "");
    if (name == "LevelComplete") ++wins;
    if (name == "Tractor") {
      const int index = std::stoi(param(e, "Unlocked"));
      // Has to be fatal: the next line indexes prices with this number.
      ASSERT_LT(index, static_cast<int>(prices.size()));
      paid += prices[index];
      bought[index] = true;
    }
    // Overwritten by each selection, so the last one in the log is compared with the stored
    // vehicle.
    if (name == "ItemSelect") lastChosen = param(e, "Select");
    if (name == "GameStart" || name == "LevelSelect" || name == "Tractor" || name == "ItemSelect")
      clicks.push_back(name);
  }
  // Has to be fatal as well, since the comparison below forms begin() + 4.
  ASSERT_GE(clicks.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(clicks.begin(), clicks.begin() + 4),
            (std::vector<std::string>{"GameStart", "LevelSelect", "Tractor", "ItemSelect"}));
  EXPECT_GE(wins, 1);
  EXPECT_FALSE(bought.empty()) << "the bonus covers the second tractor";

  auto store = engine::Store::open(dir.path / "store.db");
  EXPECT_EQ(store->getInt("WelcomeBonusClaimed", -1), 1);
  // The welcome bonus gives 500 and each win 1000, less what was paid. Two wins and purchases of
  // 400, say, must leave 500 + 2000 - 400 = 2100.
  EXPECT_EQ(store->getInt("TotalCoins", -1), 500 + 1000 * wins - paid);
  // Checks both directions: a bought tractor has its key, and one that was not bought has no key
  // at all, not even one holding 0.
  for (std::size_t i = 0; i < prices.size(); ++i)
    EXPECT_EQ(store->hasKey("UnlockedVehicle" + std::to_string(i)), bought.count(static_cast<int>(i)) == 1)
        << i;
  EXPECT_EQ(std::to_string(store->getInt("SelectedVehicle", -1)), lastChosen);
  // The grid has one child per level, so the expected count follows the scene.
  EXPECT_EQ(store->getInt("TotalLevels", -1), static_cast<int>((*grid)["children"].size()));

  // The driver pressed its way through, screen by screen.
  const std::vector<std::string> presses = {"pressing the welcome bonus's claim",
                                            "pressing play",
                                            "pressing level 1",
                                            "pressing buy",
                                            "pressing yes, buy",
                                            "pressing the purchase's OK",
                                            "pressing play",
                                            "confirming the objective"};
  std::size_t at = 0;
  for (const std::string& p : presses) {
    // Each search starts where the previous text was found, which enforces the order. The second
    // "pressing play" must therefore come after the purchase's OK and cannot be met by the first.
    at = r.output.find(p, at);
    ASSERT_NE(at, std::string::npos) << "no '" << p << "' in order: " << r.output;
  }
}

// One index lies beyond the end and the other below zero, so a single run covers both ends of the
// clamping.
TEST(MenuChain, StoredChoicesTheGameplaySceneCannotHonourClampWithOneErrorLineEachAndTheLevelPlays) {
  e2e::TempDir dir("tractor-clamp");
  {
    // The enclosing block drops this handle before the game starts on the same database file.
    auto store = engine::Store::open(dir.path / "store.db");
    store->setInt("SelectedLevel", 99);
    store->setInt("SelectedVehicle", -3);
  }
  const Json gameplay = readContent("scenes/GamePlay.json");
  const Json* controller = findComponent(gameplay["objects"], "GameController");
  ASSERT_NE(controller, nullptr);
  const int levels = static_cast<int>((*controller)["levelInfo"].size());

  // 1500 frames: long enough for the driver to win the last level, were it played.
  e2e::Result r = e2e::runTractor(
      "--headless --verbose --autoplay --scene GamePlay --fixed-dt 0.0166 --frames 1500 --data-dir " +
      dir.path.string());
  ASSERT_EQ(r.status, 0) << r.output;
  // Exactly one: none would mean a silent correction, more than one a message that repeats. The
  // text quotes the stored value as it was before clamping.
  EXPECT_EQ(countLines(r.output, "stored \"SelectedLevel\" 99"), 1) << r.output;
  EXPECT_EQ(countLines(r.output, "stored \"SelectedVehicle\" -3"), 1) << r.output;
  auto store = engine::Store::open(dir.path / "store.db");
  // Reads the store again after the run, so the corrected index must have been written back, not
  // merely used for that run.
  EXPECT_EQ(store->getInt("SelectedLevel", -1), levels - 1) << "the nearest valid level: the last";
  EXPECT_EQ(store->getInt("SelectedVehicle", -1), 0) << "the nearest valid tractor: the first";
  // The level had its content and its countdown: it was won, not soft-locked.
  std::string wonLevel;
  for (const Json& e : readEvents(dir.path / "analytics-events.jsonl"))
    if (e.value("name", "") == "LevelComplete") wonLevel = param(e, "Level");
  // The stored index counts from 0 and the event from 1: with ten levels, index 9 is reported as
  // "10".
  EXPECT_EQ(wonLevel, std::to_string(levels)) << r.output;
  // Exactly one win's reward. The run starts in the gameplay scene on a fresh store, so no welcome
  // bonus is part of the sum.
  EXPECT_EQ(store->getInt("TotalCoins", -1), 1000);
}

}  // namespace
