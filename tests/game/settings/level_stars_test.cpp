// Stars from the time left on a won level's countdown, kept as the best per level and the last win.

#include "game/settings/level_stars.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct StarsCase {
  const char* name;
  float left;
  float countdown;
  int stars;
};
void PrintTo(const StarsCase& c, std::ostream* os) { *os << c.name; }

class StarsForTime : public ::testing::TestWithParam<StarsCase> {};

TEST_P(StarsForTime, HalfTheCountdownLeftEarnsThreeAQuarterTwoAnyWinOne) {
  const StarsCase& c = GetParam();
  EXPECT_EQ(LevelStars::forTimeLeft(c.left, c.countdown), c.stars);
}

INSTANTIATE_TEST_SUITE_P(
    Wins, StarsForTime,
    ::testing::Values(StarsCase{"all_of_it", 40.f, 40.f, 3}, StarsCase{"exactly_half", 20.f, 40.f, 3},
                      StarsCase{"just_under_half", 19.9f, 40.f, 2},
                      StarsCase{"exactly_a_quarter", 10.f, 40.f, 2},
                      StarsCase{"just_under_a_quarter", 9.9f, 40.f, 1},
                      StarsCase{"last_second", 0.f, 40.f, 1},
                      // A win never earns none, whatever the countdown reads.
                      StarsCase{"no_countdown", 5.f, 0.f, 1},
                      StarsCase{"unreadable_time", std::numeric_limits<float>::quiet_NaN(), 40.f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelStarsStore, EachLevelKeepsItsBestWinAndTheLastWinIsShownWhateverItWas) {
  auto store = engine::Store::openInMemory();
  EXPECT_EQ(LevelStars::best(*store, 0), 0) << "a level never won has no stars";
  EXPECT_EQ(LevelStars::last(*store), 0);
  LevelStars::record(*store, 0, 2);
  LevelStars::record(*store, 0, 3);
  LevelStars::record(*store, 0, 1);
  EXPECT_EQ(LevelStars::best(*store, 0), 3) << "a worse replay took the level's best away";
  EXPECT_EQ(LevelStars::last(*store), 1);
  EXPECT_EQ(LevelStars::best(*store, 1), 0) << "another level's win spilled over";
  LevelStars::record(*store, 1, 2);
  EXPECT_EQ(LevelStars::best(*store, 1), 2);
  EXPECT_EQ(LevelStars::best(*store, 0), 3);
  // A stored value edited out of range reads within it.
  store->setInt("LevelStars4", 99);
  EXPECT_EQ(LevelStars::best(*store, 4), 3);
}

TEST(LevelStarsLabel, LightsTheEarnedStarsOfThreeAndShowsNothingForNone) {
  EXPECT_EQ(LevelStars::label(0), "");
  for (int stars = 1; stars <= 3; ++stars) {
    SCOPED_TRACE(stars);
    const std::string text = LevelStars::label(stars);
    // The earned ones come first, in the label's own colour; the rest inside one dimming tag.
    const std::size_t dimFrom = text.find("<color=");
    std::size_t count = 0, all = 0;
    for (std::size_t at = text.find("\u2605"); at != std::string::npos; at = text.find("\u2605", at + 1)) {
      ++all;
      count += at < dimFrom;
    }
    EXPECT_EQ(count, static_cast<std::size_t>(stars));
    EXPECT_EQ(all, 3u) << "always three places";
  }
}

}  // namespace
