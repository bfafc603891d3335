// The real game, walked by the autoplay driver from an empty data folder, killed dead right after
// a commit in the middle of a player's action: the next start must find the action whole. The game
// stops itself with SIGKILL at the commit the case names, so no timing decides where it dies.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

struct KillCase {
  const char* name;
  // Values stored before the run.
  std::map<std::string, int> seed;
  // KEY or KEY@N: the game dies right after the Nth commit that carries KEY.
  const char* killAfter;
  std::function<void(engine::Store&)> check;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KillMidAction : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillMidAction, TheNextStartFindsTheActionWhole) {
  const KillCase& c = GetParam();
  e2e::TempDir dir("tractor-kill");
  if (!c.seed.empty()) {
    auto store = engine::Store::open(dir.path / "store.db");
    for (const auto& [key, value] : c.seed) store->setInt(key, value);
  }
  e2e::Result r = e2e::runTractor(
      "--headless --verbose --autoplay --size 320x180 --fixed-dt 0.0166 --frames 20000 --data-dir " +
          dir.path.string(),
      std::string("TRACTOR_TEST_KILL_AFTER_COMMIT_OF=") + c.killAfter);
  ASSERT_NE(r.output.find("stopping the game right after the commit"), std::string::npos)
      << "the game was never stopped: "
      << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
  EXPECT_NE(r.status, 0);
  auto store = engine::Store::open(dir.path / "store.db");
  ASSERT_FALSE(store->inMemory());
  c.check(*store);
}

INSTANTIATE_TEST_SUITE_P(Actions, KillMidAction,
                         ::testing::Values(
                             // The welcome bonus: the coins and the mark that they were paid.
                             KillCase{"WelcomeBonus",
                                      {},
                                      "TotalCoins@1",
                                      [](engine::Store& s) {
                                        EXPECT_EQ(s.getInt("TotalCoins", -1), 500);
                                        EXPECT_EQ(s.getInt("WelcomeBonusClaimed", -1), 1);
                                      }},
                             // The garage: the driver spends the bonus on the second tractor (500 coins).
                             KillCase{"Purchase",
                                      {},
                                      "TotalCoins@2",
                                      [](engine::Store& s) {
                                        EXPECT_EQ(s.getInt("TotalCoins", -1), 0);
                                        EXPECT_EQ(s.getInt("UnlockedVehicle1", -1), 1);
                                      }},
                             // A win: the next level, its 1000 coins and the way on to the result screen.
                             KillCase{"Win",
                                      {},
                                      "UnlockedLevelsCount@1",
                                      [](engine::Store& s) {
                                        EXPECT_EQ(s.getInt("UnlockedLevelsCount", -1), 1);
                                        EXPECT_EQ(s.getInt("TotalCoins", -1), 1000);
                                        EXPECT_EQ(s.getString("SceneToLoad"), "GameComplete");
                                      }},
                             // The rating count after a win: counted up to the dialog and reset as it shows.
                             KillCase{
                                 "RatingCount",
                                 {{"RateUsDialogCount", 1}},
                                 "RateUsDialogCount@1",
                                 [](engine::Store& s) { EXPECT_EQ(s.getInt("RateUsDialogCount", -1), 0); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
