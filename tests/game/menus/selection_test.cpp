// The mode and level selection of the real content: the locks and stars of the
// grid, the free drive's gate and notice, the choices it stores and the grid that
// lists more buttons than the gameplay scene has levels; and the result screen's stars.

#include "engine/content/catalogue.h"
#include "engine/ui/canvas.h"
#include "game/devtools/autoplay_driver.h"
#include "game/gameplay/game_controller.h"
#include "game/menus/gameplay_counts.h"
#include "game/menus/garage_manager.h"
#include "game/menus/selection_screens.h"
#include "game/settings/level_stars.h"
#include "game/settings/player_options.h"
#include "menu_fixture.h"

using menu_test::Menu;

namespace {

constexpr int kLevels = 10;  // levels of the real gameplay scene, one grid button each
// Takes a level index from 0, while the buttons are named from 1: levelButton(2) is the path
// ending in Level 3.
std::string levelButton(int i) { return "Canvas/Level Panel/Grid/Level " + std::to_string(i + 1); }

struct Selection : Menu {
  // Callers write the stored progress before this, so that the grid opens with it. The ASSERT
  // macros need the void return, and a failure leaves only this helper, not the test that called
  // it.
  void openGrid() {
    open("LevelSelection");
    frame();
    ASSERT_TRUE(click("Canvas/Mode Panel/Levels"));
    ASSERT_TRUE(shown("Canvas/Level Panel"));
    ASSERT_FALSE(shown("Canvas/Mode Panel"));
  }
};

// The stored count is also the index of the highest open level, so count + 1 levels are open, up
// to the size of the grid: 1 opens two, 40 opens ten, and with nothing stored the first is still
// open.
struct LockCase {
  const char* name;
  int unlocked;  // stored "UnlockedLevelsCount"; -1: never stored
  int open;      // levels open from the first
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
struct Locks : Selection, ::testing::WithParamInterface<LockCase> {};

TEST_P(Locks, LevelsUpToTheStoredCountAreOpenAndTheRestCarryTheirLock) {
  if (GetParam().unlocked >= 0) prefs().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, GetParam().unlocked);
  openGrid();
  for (int i = 0; i < kLevels; ++i) {
    const bool open = i < GetParam().open;
    EXPECT_EQ(component<engine::Button>(levelButton(i))->interactable, open) << "level " << i + 1;
    EXPECT_EQ(shown(levelButton(i) + "/Lock"), !open) << "level " << i + 1;
  }
  // Opening the scene also stores the number of levels, the total that the result screen's next
  // button uses as its limit.
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_LEVELS, -1), kLevels);
}

INSTANTIATE_TEST_SUITE_P(Progress, Locks,
                         ::testing::Values(LockCase{"NothingWon", -1, 1}, LockCase{"OneWon", 1, 2},
                                           LockCase{"AllWon", kLevels, kLevels},
                                           LockCase{"BeyondTheGrid", 40, kLevels}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selection, EachWonLevelShowsTheBestStarsItEarnedAndAnUnwonOneNone) {
  prefs().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 2);
  LevelStars::record(prefs(), 0, 3);
  LevelStars::record(prefs(), 0, 1);  // a worse replay keeps the three
  LevelStars::record(prefs(), 1, 2);
  openGrid();
  // Two wins open indices 0, 1 and 2. The third is open but has no recorded win, so its stars
  // object must still be shown, with the label for 0.
  const int expected[] = {3, 2, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_TRUE(shown(levelButton(i) + "/Stars"));
    EXPECT_EQ(text(levelButton(i) + "/Stars"), LevelStars::label(expected[i]));
  }
}

TEST_F(Menu, TheResultScreenShowsTheStarsOfTheWinJustPlayed) {
  // The checks from here to the last line are EXPECTs, so a failed one can't skip putting the
  // static back; an ASSERT would return early and hand the changed outcome to later tests.
  const LevelCompleteStatus before = GameController::levelCompleteStatus;
  GameController::levelCompleteStatus = LevelCompleteStatus::Successful;
  LevelStars::record(prefs(), 0, 3);
  // The order matters: a best of 3 followed by a 2 makes the two possible answers differ, so the
  // check tells the latest win from the record.
  LevelStars::record(prefs(), 0, 2);
  open("GameComplete");
  frame();
  EXPECT_TRUE(shown("Canvas/Complete Panel/Stars"));
  EXPECT_EQ(text("Canvas/Complete Panel/Stars"), LevelStars::label(2)) << "this win's, not the level's best";
  GameController::levelCompleteStatus = before;
}

TEST_F(Selection, OpeningResetsTheChoicesToTheFirstLevelInLevelMode) {
  prefs().setInt(PrefsConstants::SELECTED_LEVEL, 2);
  prefs().setInt(PrefsConstants::FREE_MODE, 1);
  open("LevelSelection");
  frame();
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_LEVEL, -1), 0);
  EXPECT_EQ(prefs().getInt(PrefsConstants::FREE_MODE, -1), 0);
}

TEST_F(Selection, ChoosingAnOpenLevelStoresItAndMovesOnToTheGarage) {
  prefs().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 2);
  openGrid();
  // A count of 2 makes index 2 the last open level. Its press stores the index and names Garage as
  // the scene to follow, while Loading is the one active in between.
  ASSERT_TRUE(click(levelButton(2)));
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_LEVEL, -1), 2);
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), "Garage");
  EXPECT_EQ(rt->activeSceneName(), "Loading");
}

TEST_F(Selection, ALockedLevelRefusesThePress) {
  openGrid();
  // The click reports success even on a locked level, so the refusal shows in what stays the same:
  // level 0 from opening the scene, no scene to follow, and the selection scene still active.
  ASSERT_TRUE(click(levelButton(1)));
  frame();
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_LEVEL, -1), 0);
  EXPECT_FALSE(prefs().hasKey(PrefsConstants::AFTER_LOADING_SCENE_NAME));
  EXPECT_EQ(rt->activeSceneName(), "LevelSelection");
}

struct CaptionCase {
  const char* name;
  bool captions;
  const char* language;  // "" English
  const char* caption;   // "" none
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }
struct Captions : Selection, ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, TheRefusalBuzzIsCaptionedOnlyWhenThePlayerAsks) {
  if (GetParam().captions) Vantrel::PlayerOptions::of(ctx).options().general.captions = true;
  // Tests the first character: a row with an empty language leaves the catalogue as it was. The
  // language is set before the scene opens.
  if (*GetParam().language) {
    engine::Catalogue::of(ctx).setFolder(TRACTOR_LOCALE_DIR);
    engine::Catalogue::of(ctx).use(GetParam().language, engine::LocaleEnvironment{});
  }
  openGrid();
  ASSERT_TRUE(click(levelButton(1)));
  frame();
  EXPECT_EQ(ui.caption(), GetParam().caption);
  // It goes after its time.
  frames(static_cast<int>(engine::UiSystem::kCaptionSeconds / menu_test::kFrame) + 2);
  // The cast above drops the fraction of the frame count; of the two extra frames one covers that
  // fraction and one is to spare, so the caption must be gone by now.
  EXPECT_EQ(ui.caption(), "");
}

INSTANTIATE_TEST_SUITE_P(Options, Captions,
                         ::testing::Values(CaptionCase{"OffByDefault", false, "", ""},
                                           CaptionCase{"On", true, "", "[Low buzz: no luck]"},
                                           CaptionCase{"InRussian", true, "ru",
                                                       "[Низкое гудение: не вышло]"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The outcome cards over play are silent: the result screen plays the outcome's jingle, captioned as the
// sound manager's sounds are.
TEST_F(Selection, TheJingleOfALostLevelIsCaptionedOnTheResultScreen) {
  Vantrel::PlayerOptions::of(ctx).options().general.captions = true;
  const LevelCompleteStatus before = GameController::levelCompleteStatus;
  GameController::levelCompleteStatus = LevelCompleteStatus::Fail;
  open("GameComplete");
  frames(2);
  EXPECT_EQ(ui.caption(), "[Low buzz: no luck]");
  GameController::levelCompleteStatus = before;
}

TEST_F(Selection, TheGridsBackButtonReturnsToTheModePanel) {
  openGrid();
  ASSERT_TRUE(click("Canvas/Level Panel/Back"));
  EXPECT_TRUE(shown("Canvas/Mode Panel"));
  EXPECT_FALSE(shown("Canvas/Level Panel"));
  // Back has two steps: from the grid it swaps panels within the scene, and from the mode panel it
  // names MainMenu as the scene to follow.
  ASSERT_TRUE(click("Canvas/Mode Panel/Back"));
  frame();
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), "MainMenu");
}

struct FreeCase {
  const char* name;
  int unlocked;
  bool open;
};
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }
struct FreeDrive : Selection, ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeDrive, TheFreeDriveOpensAtFiveWonLevels) {
  prefs().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, GetParam().unlocked);
  open("LevelSelection");
  frame();
  EXPECT_EQ(shown("Canvas/Mode Panel/Free Drive/Free Lock"), !GetParam().open);
  // The press lands in either state. With 4 wins it raises the notice and free mode keeps the 0
  // written on opening; with 5 it stores 1 and goes on towards the garage. The selected level
  // stays 0 both ways.
  ASSERT_TRUE(click("Canvas/Mode Panel/Free Drive"));
  EXPECT_EQ(shown("Canvas/Notice"), !GetParam().open);
  EXPECT_EQ(prefs().getInt(PrefsConstants::FREE_MODE, -1), GetParam().open ? 1 : 0);
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_LEVEL, -1), 0);
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), GetParam().open ? "Garage" : "");
  if (!GetParam().open) {
    ASSERT_TRUE(click("Canvas/Notice/Card/OK"));
    EXPECT_FALSE(shown("Canvas/Notice"));
  }
}

INSTANTIATE_TEST_SUITE_P(Progress, FreeDrive,
                         ::testing::Values(FreeCase{"NothingWon", 0, false}, FreeCase{"FourWon", 4, false},
                                           FreeCase{"FiveWon", 5, true}, FreeCase{"NineWon", 9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selection, AGridLongerThanTheGameplaySceneHidesTheExtraButtonsWithOneErrorLine) {
  open("LevelSelection");
  // Two buttons more than the gameplay scene has levels, added before the grid's first frame.
  engine::SceneObject* grid = rt->findByPath("Canvas/Level Panel/Grid");
  ASSERT_NE(grid, nullptr);
  // Indices 10 and 11 become Level 11 and Level 12, the paths levelButton() builds for the checks
  // below.
  for (int i = kLevels; i < kLevels + 2; ++i) {
    engine::SceneObject& extra = rt->createObject("Level " + std::to_string(i + 1), grid);
    extra.addRectTransform();
    extra.addComponent<engine::Image>();
    extra.addComponent<engine::Button>();
    rt->createObject("Number", &extra).addRectTransform();
    rt->createObject("Lock", &extra).addRectTransform();
  }
  frame();
  EXPECT_EQ(errorLines("LevelManager: the grid has " + std::to_string(kLevels + 2) +
                       " buttons but the gameplay scene has " + std::to_string(kLevels) + " levels"),
            1);
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_LEVELS, -1), kLevels);
  // The level panel is never opened here, so the buttons' own active flags are read. Index 9, the
  // last with a level behind it, must stay active.
  EXPECT_FALSE(rt->findByPath(levelButton(kLevels))->activeSelf());
  EXPECT_FALSE(rt->findByPath(levelButton(kLevels + 1))->activeSelf());
  EXPECT_TRUE(rt->findByPath(levelButton(kLevels - 1))->activeSelf());
}

}  // namespace

namespace {

// The autoplay driver on the selection screen: it presses the real buttons, so the outcome shows in the
// panels and the stored choices.
TEST_F(Selection, TheDriverPicksTheHighestOpenLevelAndSkipsAFreeDriveWithNoWayOut) {
  // One win opens indices 0 and 1 and leaves the free drive locked, as it needs five; the driver
  // must therefore end on index 1 with free mode 0.
  prefs().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 1);
  open("LevelSelection");
  engine::SceneObject& holder = rt->createObject("Autoplay");
  rt->keepAcrossScenes(&holder);
  holder.addComponent<AutoplayDriver>();
  // About a second per press: the levels button, then the level.
  for (int i = 0; i < 200 && rt->activeSceneName() == "LevelSelection"; ++i) frame();
  EXPECT_EQ(rt->activeSceneName(), "Loading");
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_LEVEL, -1), 1) << "levels 1 and 2 are open";
  EXPECT_EQ(prefs().getInt(PrefsConstants::FREE_MODE, -1), 0);
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), "Garage");
}

TEST_F(Selection, WithTheFreeDriveOpenTheDriverTakesItOnlyWhenThePauseScreenOffersAWayOut) {
  prefs().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 5);
  // The expected choice depends on whether the pause screen's component type is registered: with
  // it the driver takes the free drive and free mode is 1, without it free mode is 0. Garage
  // follows either way.
  const bool wayOut = registry.find("Vantrel.GamePlayButtonHandler") != nullptr;
  open("LevelSelection");
  engine::SceneObject& holder = rt->createObject("Autoplay");
  rt->keepAcrossScenes(&holder);
  holder.addComponent<AutoplayDriver>();
  // The limit of 200 frames keeps a driver that never leaves the scene from hanging the run; the
  // checks afterwards then fail.
  for (int i = 0; i < 200 && rt->activeSceneName() == "LevelSelection"; ++i) frame();
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), "Garage");
  EXPECT_EQ(prefs().getInt(PrefsConstants::FREE_MODE, -1), wayOut ? 1 : 0);
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_LEVEL, -1), wayOut ? 0 : kLevels - 1)
      << "every level is open";
}

}  // namespace

namespace {

// The grid and the garage are written from the gameplay scene by tools/make_menu_content.py; this
// catches a gameplay scene that gained levels or tractors without the menus being written again.
TEST_F(Menu, TheGridAndTheGarageMatchTheGameplayScene) {
  const auto counts = Vantrel::Menus::gameplayCounts(ctx);
  ASSERT_TRUE(counts.has_value());
  open("LevelSelection");
  frame();
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_LEVELS, -1), counts->levels)
      << "run tools/make_menu_content.py after changing the gameplay scene's levels";
  open("Garage");
  frame();
  // An ASSERT, because the next check reads the array through Instance and must not run on a null
  // one.
  ASSERT_NE(GarageManager::Instance.get(), nullptr);
  EXPECT_EQ(static_cast<int>(GarageManager::Instance->carsArray.size()), counts->tractors)
      << "run tools/make_menu_content.py after changing the gameplay scene's tractors";
  // Line counts can't be negative, so a sum of 0 means neither manager logged an error in the two
  // scenes opened above.
  EXPECT_EQ(errorLines("LevelManager") + errorLines("GarageManager"), 0);
}

}  // namespace
