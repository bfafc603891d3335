// The main menu of the real content: the welcome bonus and its counting label,
// the buttons that move on, the outbound links and the developer operations.

#include "game/menus/main_menu.h"

#include <climits>

#include "engine/platform/platform.h"
#include "game/menus/store_links.h"
#include "game/settings/coin_manager.h"
#include "menu_fixture.h"

using menu_test::Menu;

namespace {

// Each test writes the stored values it needs before open() loads the scene, then runs a frame so
// the UI pass can lay the menu out, and then acts and reads back the store, the labels or the
// active scene. Some act by a real click at an element's centre, which depends on what lies on
// top. Others call the component's method directly and bypass the buttons. The store belongs to
// the fixture, so it outlives a second open() within one test but starts empty in the next.
constexpr const char* kDialog = "Canvas/Welcome Dialog";
constexpr const char* kDialogText = "Canvas/Welcome Dialog/Card/Text";
constexpr const char* kCoins = "Canvas/Coins/Coins Text";

TEST_F(Menu, AFirstLaunchOffersTheBonusAndClaimingItCountsUpToFiveHundred) {
  open("MainMenu");
  frame();
  ASSERT_TRUE(shown(kDialog));
  EXPECT_EQ(text(kDialogText), "Welcome! \nClaim your welcome bonus of 500 coins");
  EXPECT_EQ(text(kCoins), "0");

  ASSERT_TRUE(click("Canvas/Welcome Dialog/Card/Claim"));
  EXPECT_FALSE(shown(kDialog));
  // The fallback of -1 can't be mistaken for a stored amount, so a missing key fails here as
  // clearly as a wrong one.
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, -1), 500);
  EXPECT_EQ(prefs().getInt(PrefsConstants::WELCOME_BONUS_CLAIMED, -1), 1);
  // 500 coins count in steps of 2: under way after a few frames, at 500 after 250.
  frames(10);
  // Claiming stores all 500 at once while the label lags behind, so this reading must fall
  // strictly between the two ends. std::stoi throws if the label is missing or holds no number.
  const int partway = std::stoi(text(kCoins));
  EXPECT_GT(partway, 0);
  EXPECT_LT(partway, 500);
  frames(250);
  EXPECT_EQ(text(kCoins), "500");
}

struct OfferCase {
  const char* name;
  int claimed;  // stored "WelcomeBonusClaimed"; -1: never stored
  bool offered;
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }
// Menu already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct Offer : Menu, ::testing::WithParamInterface<OfferCase> {};

TEST_P(Offer, TheBonusIsOfferedUntilItHoldsExactlyOne) {
  // A negative case skips the write, leaving the key absent rather than stored as -1, which keeps
  // "NeverStored" distinct from "Zero".
  if (GetParam().claimed >= 0) prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, GetParam().claimed);
  open("MainMenu");
  frame();
  EXPECT_EQ(shown(kDialog), GetParam().offered);
}

// The value 2 shows that the check is for exactly 1, not for any non-zero value: a stored 2 still
// brings up the offer.
INSTANTIATE_TEST_SUITE_P(Stored, Offer,
                         ::testing::Values(OfferCase{"NeverStored", -1, true}, OfferCase{"Zero", 0, true},
                                           OfferCase{"Claimed", 1, false}, OfferCase{"Two", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, LeavingWithoutClaimingOffersTheBonusAgainAtTheNextVisit) {
  open("MainMenu");
  frame();
  ASSERT_TRUE(shown(kDialog));
  // Left without a claim (the exit dialog quits from here): the next launch opens the menu afresh.
  open("MainMenu");
  frame();
  EXPECT_TRUE(shown(kDialog));
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, 0), 0);
}

TEST_F(Menu, ASecondClaimPaysNothing) {
  open("MainMenu");
  frame();
  auto* bonus = component<Vantrel::WelcomeBonus>("Welcome Bonus");
  // component() reports a missing object without ending the test, so this stops before a null
  // pointer is used.
  ASSERT_NE(bonus, nullptr);
  // Called directly because the first claim hides the dialog, which leaves no button to click for
  // a second one. Paying twice would leave 1000.
  bonus->ClaimWelcomeBonus();
  bonus->ClaimWelcomeBonus();
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, 0), 500);
}

struct WordingCase {
  const char* name;
  const char* wording;
  int coins;
  const char* shown;
};
void PrintTo(const WordingCase& c, std::ostream* os) { *os << c.name; }
// The wording is computed by a static function from its arguments alone, so no scene or store is
// set up.
struct Wording : ::testing::TestWithParam<WordingCase> {};

TEST_P(Wording, EveryPlaceholderTakesTheAmount) {
  EXPECT_EQ(Vantrel::WelcomeBonus::wordingFor(GetParam().wording, GetParam().coins), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Templates, Wording,
                         ::testing::Values(WordingCase{"NoPlaceholder", "Have fun!", 500, "Have fun!"},
                                           WordingCase{"One", "Take [coins] coins", 500, "Take 500 coins"},
                                           WordingCase{"Two", "[coins] now, [coins] later", 25,
                                                       "25 now, 25 later"},
                                           WordingCase{"AmountLooksLikeThePlaceholder", "[coins]", 0, "0"},
                                           WordingCase{"Broken", "[coin] [coins", 500, "[coin] [coins"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, PlayStoresTheLevelSelectionAndOpensTheLoadingScene) {
  // With the bonus already claimed the dialog stays hidden; otherwise it would take the click
  // meant for Play.
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  open("MainMenu");
  frame();
  ASSERT_TRUE(click("Canvas/Play"));
  frame();
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), "LevelSelection");
  EXPECT_EQ(rt->activeSceneName(), "Loading");
}

TEST_F(Menu, TheWelcomeDialogCoversTheButtonsBeneathIt) {
  open("MainMenu");
  frame();
  // click() returns true once Play is laid out, even when something covers it, so only the scene
  // name below tells whether the press reached it.
  ASSERT_TRUE(click("Canvas/Play"));
  frame();
  EXPECT_EQ(rt->activeSceneName(), "MainMenu") << "the click landed on the dialog, not on play";
}

TEST_F(Menu, DeletePrefForgetsEveryKey) {
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  prefs().setInt(PrefsConstants::TOTAL_COINS, 4200);
  prefs().setInt(PrefsConstants::unlockedVehicleKey(2), 1);
  open("MainMenu");
  frame();
  component<Vantrel::MainMenuButtonHandler>("Main Menu")->deletePrefs();
  // hasKey() is asked rather than getInt(), whose fallback would hide the difference between a
  // removed key and one reset to a default.
  EXPECT_FALSE(prefs().hasKey(PrefsConstants::WELCOME_BONUS_CLAIMED));
  EXPECT_FALSE(prefs().hasKey(PrefsConstants::TOTAL_COINS));
  EXPECT_FALSE(prefs().hasKey(PrefsConstants::unlockedVehicleKey(2)));
  EXPECT_EQ(lines("Pref Deleted"), 1);
  open("MainMenu");
  frame();
  EXPECT_TRUE(shown(kDialog)) << "the bonus is due again";
}

TEST_F(Menu, CoinsGiftAddsAMillionThroughTheWallet) {
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  prefs().setInt(PrefsConstants::TOTAL_COINS, 7);
  open("MainMenu");
  frame();
  component<Vantrel::MainMenuButtonHandler>("Main Menu")->giftCoins();
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, 0), 1000007);
  // From 7 to 1000007 in 200 frames takes at least 5000 coins a frame on average, so the step of 2
  // seen with the 500 bonus can't be fixed: it has to grow with the amount.
  frames(200);
  EXPECT_EQ(text(kCoins), "1000007");
}

struct UnlockCase {
  const char* name;
  int totalLevels;  // -1: never stored
  int unlocked;
};
void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.name; }
struct Unlock : Menu, ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlock, UnlockLevelsOpensEveryLevelTheGridCounted) {
  if (GetParam().totalLevels >= 0) prefs().setInt(PrefsConstants::TOTAL_LEVELS, GetParam().totalLevels);
  open("MainMenu");
  frame();
  component<Vantrel::MainMenuButtonHandler>("Main Menu")->unlockLevels();
  EXPECT_EQ(prefs().getInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, -1), GetParam().unlocked);
}

// With no stored total the unlock falls back to 10 levels. The case of 3 shows that 10 is a
// default and not a minimum, and 12 that it is not a cap.
INSTANTIATE_TEST_SUITE_P(Grid, Unlock,
                         ::testing::Values(UnlockCase{"GridNeverOpened", -1, 10},
                                           UnlockCase{"ThreeLevels", 3, 3},
                                           UnlockCase{"TwelveLevels", 12, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, TheLinksAreTheStoresPagesWithTheirQueriesEncoded) {
  auto links = Vantrel::StoreLinks::load(ctx);
  // The rate link is built from the application id the fixture sets, while the other two links
  // come from the loaded object.
  EXPECT_EQ(Vantrel::StoreLinks::rateLink(ctx.platform().applicationId()),
            "market://details?id=org.vantrel.tractor");
  // The space in the developer name must arrive as %20, since a raw space is not valid in a URL
  // query.
  EXPECT_EQ(links->moreAppsLink(), "https://play.google.com/store/apps/developer?id=Vantrel%20Games");
  EXPECT_TRUE(engine::Platform::isAllowedUrl(links->privacyPolicyPage)) << links->privacyPolicyPage;
  // A desktop opens the store's web page for the deep link.
  EXPECT_EQ(engine::Platform::desktopUrl("market://details?id=org.vantrel.tractor"),
            "https://play.google.com/store/apps/details?id=org.vantrel.tractor");
}

}  // namespace
