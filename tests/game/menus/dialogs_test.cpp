// The back key and the exit dialog, and the rating dialog and its counter,
// on the game's own dialog templates. Keys go in as SDL events through the
// input layer; the dialogs' buttons are pressed as the UI presses them.

#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "game/menus/exit_dialogs.h"
#include "game/menus/rate_us_dialog.h"
#include "menus_fixture.h"

namespace menus_test {
namespace {

using Vantrel::ExitDialogScene;
using Vantrel::GameBackHandler;

// One screen on which the back key is tried. yesQuits picks what Yes must do there: true expects a
// quit request and no scene switch, false a switch towards MainMenu and no quit.
struct BackCase {
  const char* scene;
  const char* question;
  bool yesQuits;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BackCase. A failing case is then printed by its scene rather than as raw bytes.
void PrintTo(const BackCase& c, std::ostream* os) { *os << c.scene; }

struct BackKey : Menus, ::testing::WithParamInterface<BackCase> {
  // Finds the button by its path under the dialog's card and calls Click directly, without pointer
  // or focus. The ASSERT returns from this helper only, so after a missing button the calling test
  // still runs on.
  void press(const std::string& button) {
    engine::SceneObject* o = rt.findByPath("Exit Dialog/Card/" + button);
    ASSERT_NE(o, nullptr) << button;
    o->getComponent<engine::Button>()->Click();
  }
};

TEST_P(BackKey, OpensTheExitDialogWithTheQuestionOfTheScreenAndHoldsTheGame) {
  ASSERT_TRUE(rt.loadSceneNow(GetParam().scene));
  frame();
  tap(SDLK_ESCAPE);
  ASSERT_EQ(count("Exit Dialog"), 1);
  EXPECT_TRUE(GameBackHandler::Instance->isDialogOpen);
  // The open dialog slows the game to a hundredth of its speed instead of stopping it at zero.
  EXPECT_FLOAT_EQ(timeScale(), 0.01f);
  const engine::SceneObject* text = rt.findByPath("Exit Dialog/Card/Main Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getComponent<engine::Text>()->text, GetParam().question);

  // No frame runs between this press and the checks below, so they see requests: the quit is asked
  // for, or the switch is still pending.
  press("Yes");
  if (GetParam().yesQuits) {
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_TRUE(logs.contains("Quitting Application"));
    EXPECT_FALSE(rt.sceneSwitchPending());
  } else {
    EXPECT_FALSE(rt.quitRequested());
    // Leaving takes two legs. The stored name is the final destination, while the pending switch
    // only leads to the loading scene.
    EXPECT_EQ(sceneToLoad(), "MainMenu");
    EXPECT_TRUE(rt.sceneSwitchPending()) << "to the loading scene";
    EXPECT_FLOAT_EQ(timeScale(), 1.f);
  }
}

TEST_P(BackKey, NoClosesTheDialogAndPlayGoesOn) {
  ASSERT_TRUE(rt.loadSceneNow(GetParam().scene));
  frame();
  tap(SDLK_ESCAPE);
  press("No");
  // The dialog is counted after one more frame. The time scale needs no such wait: the test of an
  // earlier hold reads it straight after Click.
  frame();
  EXPECT_EQ(count("Exit Dialog"), 0);
  EXPECT_FALSE(GameBackHandler::Instance->isDialogOpen);
  EXPECT_FLOAT_EQ(timeScale(), 1.f);
  EXPECT_FALSE(rt.quitRequested());
  EXPECT_FALSE(rt.sceneSwitchPending());
}

// The scene doubles as the test's name suffix, so each case needs a different one made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, BackKey,
    ::testing::Values(BackCase{"MainMenu", "Are You Sure You Want To Exit?", true},
                      BackCase{"Arena", "Are You Sure You Want To Move To Main Menu?", false}),
    [](const ::testing::TestParamInfo<BackCase>& i) { return std::string(i.param.scene); });

TEST_F(Menus, TheBackKeyAgainClosesTheDialog) {
  ASSERT_TRUE(rt.loadSceneNow("Arena"));
  frame();
  tap(SDLK_ESCAPE);
  ASSERT_EQ(count("Exit Dialog"), 1);
  tap(SDLK_ESCAPE);
  frame();
  EXPECT_EQ(count("Exit Dialog"), 0);
  EXPECT_FALSE(GameBackHandler::Instance->isDialogOpen);
  EXPECT_FLOAT_EQ(timeScale(), 1.f);
}

TEST_F(Menus, PadBAndBackAreTheBackKeyToo) {
  ASSERT_TRUE(rt.loadSceneNow("Arena"));
  frame();
  // Each button gets one frame down and one frame up. B opens the dialog and Back closes it, so
  // the two must reach the same open or closed state.
  frame({padEvent(SDL_CONTROLLER_BUTTON_B, true)});
  frame({padEvent(SDL_CONTROLLER_BUTTON_B, false)});
  EXPECT_EQ(count("Exit Dialog"), 1);
  frame({padEvent(SDL_CONTROLLER_BUTTON_BACK, true)});
  frame({padEvent(SDL_CONTROLLER_BUTTON_BACK, false)});
  EXPECT_EQ(count("Exit Dialog"), 0);
}

TEST_F(Menus, ClosingTheDialogGivesBackAHoldThatWasThereBeforeIt) {
  // An objective card holds the game at the paused scale; the dialog over it must not let play run.
  ASSERT_TRUE(rt.loadSceneNow("Arena"));
  frame();
  // This is the same scale the dialog sets, so nothing changes while it is open. The difference
  // comes on closing: putting back the earlier value gives 0.01, while a plain reset would give 1.
  rt.clock().setTimeScale(0.01f);
  tap(SDLK_ESCAPE);
  rt.findByPath("Exit Dialog/Card/No")->getComponent<engine::Button>()->Click();
  EXPECT_FLOAT_EQ(timeScale(), 0.01f);
}

TEST_F(Menus, TheFocusStartsOnNoAndEnterAnswersIt) {
  ASSERT_TRUE(rt.loadSceneNow("Arena"));
  frame();
  tap(SDLK_ESCAPE);
  frame();
  ASSERT_NE(ui.focused(), nullptr);
  EXPECT_EQ(ui.focused()->object().name(), "No");
  tap(SDLK_RETURN);
  frame();
  EXPECT_EQ(count("Exit Dialog"), 0);
  // Had the focus been on Yes, Enter would have closed the dialog too, but with a switch to the
  // main menu pending.
  EXPECT_FALSE(rt.sceneSwitchPending());
}

TEST_F(Menus, TheGameplayVariantAlwaysGoesToTheMainMenu) {
  // In this scene Yes on the ordinary dialog quits, so a switch without a quit shows that the
  // variant does not look at the scene.
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  frame();
  engine::SceneObject& dialog = rt.createObject("Gameplay Exit");
  auto& variant = dialog.addComponent<Vantrel::ExitDialogButtonHandlerGamePlay>();
  // The variant is created by hand, without the back key, so the open flag and the slow scale are
  // set here for ExitYesPressed to undo.
  GameBackHandler::Instance->isDialogOpen = true;
  rt.clock().setTimeScale(0.01f);
  variant.ExitYesPressed();
  EXPECT_FALSE(rt.quitRequested()) << "even in the main menu";
  EXPECT_EQ(sceneToLoad(), "MainMenu");
  EXPECT_TRUE(rt.sceneSwitchPending());
  EXPECT_FLOAT_EQ(timeScale(), 1.f);
  EXPECT_FALSE(GameBackHandler::Instance->isDialogOpen);
}

TEST_F(Menus, NoOnADialogWithoutABackHandlerOnlyClosesIt) {
  engine::SceneObject* dialog = rt.instantiate("Exit Dialog");
  ASSERT_NE(dialog, nullptr);
  frame();
  // Nobody opened it, so it holds nothing: closing it leaves the game's own time scale as it was.
  rt.clock().setTimeScale(0.5f);
  // The scale of 0.5 is neither the normal 1 nor the dialog's 0.01, so a close that wrote either
  // of them would be noticed.
  rt.findByPath("Exit Dialog/Card/No")->getComponent<engine::Button>()->Click();
  frame();
  EXPECT_EQ(count("Exit Dialog"), 0);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);
  EXPECT_TRUE(rt.holds().what().empty());
}

// GameBackHandler treats a second press as closing; these two watchers stack another dialog
// instead, and slow the game to 0.001 rather than 0.01.
TEST_F(Menus, TheSimpleWatchersAddADialogForEveryPressAtAFixedHold) {
  for (const bool mainMenu : {true, false}) {
    engine::SceneObject& watcher = rt.createObject("Watcher");
    if (mainMenu) {
      watcher.addComponent<Vantrel::MainMenuBackHandler>().exitDialogTemplate = "Exit Dialog";
    } else {
      watcher.addComponent<Vantrel::GamePlayBackHandler>().exitDialogTemplate = "Exit Dialog";
    }
    frame();
    tap(SDLK_ESCAPE);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(count("Exit Dialog"), 2) << (mainMenu ? "main menu" : "gameplay");
    EXPECT_FLOAT_EQ(timeScale(), 0.001f);
    // Clears the watcher and both dialogs, so that the second round counts from zero and ends at
    // 2, not 4.
    for (engine::SceneObject* o : rt.roots()) rt.destroy(o);
    frame();
  }
}

TEST_F(Menus, AMissingTemplateIsOneLineAndNoHold) {
  engine::SceneObject& o = rt.createObject("Back");
  // Both handlers sit on one object and both lack their template, so a single tap covers the two.
  // A scale still at 1 means neither left its hold of 0.01 or 0.001 behind.
  auto& back = o.addComponent<GameBackHandler>();
  back.exitDialogTemplate = "No Such Dialog";
  o.addComponent<Vantrel::MainMenuBackHandler>().exitDialogTemplate = "No Such Dialog Either";
  frame();
  tap(SDLK_ESCAPE);
  EXPECT_FALSE(back.isDialogOpen);
  EXPECT_FLOAT_EQ(timeScale(), 1.f) << "nothing on screen to answer, so nothing holds the game";
  EXPECT_TRUE(logs.contains("No Such Dialog"));
  EXPECT_TRUE(logs.contains("No Such Dialog Either"));
}

// ---- the rating dialog ----

struct RatingCase {
  const char* name;
  int storedBefore;
  const char* outcomes;  // W: a won level, L: a lost one
  // The stored count after each outcome, read with the same index as outcomes, so it needs an
  // entry for every letter there.
  std::vector<int> counts;
  int showsAfter;  // the outcome (1-based) after which the dialog shows; 0: never
};

void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.name; }

struct Rating : Menus, ::testing::WithParamInterface<RatingCase> {};

// A win adds one and a loss takes one away. The win that reaches 2 shows the dialog and stores 0:
// in WinWin the count goes from 0 to 1, then to 2, which is kept as 0.
TEST_P(Rating, TheCounterShowsTheDialogAtTwoAndStartsAgain) {
  const RatingCase& c = GetParam();
  // Set once before the loop. From then on the store alone carries the count from one result
  // screen to the next.
  store->setInt(PrefsConstants::RATE_US_DIALOG_COUNT, c.storedBefore);
  for (std::size_t i = 0; c.outcomes[i] != '\0'; ++i) {
    // Each result screen is a scene of its own, with its own keeper of the counter.
    engine::SceneObject& screen = rt.createObject("Result");
    auto& rating = screen.addComponent<Vantrel::RateUsDialog>();
    rating.rateUsDialogTemplate = "Rate Us Dialog";
    if (c.outcomes[i] == 'W') {
      rating.addRateUsCount();
    } else {
      rating.subtractRateUsCount();
    }
    // The fallback of 99 matches no expected count, so a key that was never written fails.
    EXPECT_EQ(store->getInt(PrefsConstants::RATE_US_DIALOG_COUNT, 99), c.counts[i])
        << "after outcome " << i + 1;
    // Outcomes count from 1 while i counts from 0, so a showsAfter of 0 can never match.
    const bool shows = static_cast<int>(i) + 1 == c.showsAfter;
    EXPECT_EQ(count("Rate Us Dialog"), shows ? 1 : 0) << "after outcome " << i + 1;
    EXPECT_EQ(static_cast<bool>(rating.rateUsDialog), shows);
    for (engine::SceneObject* o : rt.roots()) rt.destroy(o);
    frame();
  }
}

// From -2 the wins give -1, 0, 1 and then 2, so the dialog waits for the fourth. From -5 two
// losses go on to -6 and -7.
INSTANTIATE_TEST_SUITE_P(Counts, Rating,
                         ::testing::Values(RatingCase{"WinWin", 0, "WW", {1, 0}, 2},
                                           RatingCase{"LossThenThreeWins", 0, "LWWW", {-1, 0, 1, 0}, 4},
                                           RatingCase{"AfterRatingFourWins", -2, "WWWW", {-1, 0, 1, 0}, 4},
                                           RatingCase{"LossesHaveNoFloor", -5, "LL", {-6, -7}, 0}),
                         [](const ::testing::TestParamInfo<RatingCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(Menus, NotNowClosesTheRatingDialogAndTheCountStaysAtZero) {
  // One below the threshold, so the single win that follows opens the dialog.
  store->setInt(PrefsConstants::RATE_US_DIALOG_COUNT, 1);
  engine::SceneObject& screen = rt.createObject("Result");
  auto& rating = screen.addComponent<Vantrel::RateUsDialog>();
  rating.rateUsDialogTemplate = "Rate Us Dialog";
  rating.addRateUsCount();
  frame();
  ASSERT_EQ(count("Rate Us Dialog"), 1);
  ASSERT_NE(ui.focused(), nullptr);
  // Here the focus starts on the accepting button, unlike the exit dialog, so Left is needed
  // before Enter can decline.
  EXPECT_EQ(ui.focused()->object().name(), "Rate");
  tap(SDLK_LEFT);
  EXPECT_EQ(ui.focused()->object().name(), "Not Now");
  tap(SDLK_RETURN);
  frame();
  EXPECT_EQ(count("Rate Us Dialog"), 0);
  // The count went back to 0 when the dialog was shown; declining must leave it there.
  EXPECT_EQ(store->getInt(PrefsConstants::RATE_US_DIALOG_COUNT, 99), 0);
}

TEST(RateDialogButtonHandler, TheStoreLinkIsTheAppsDetailsPageAndThePlatformTakesIt) {
  engine::Context context;
  context.platform().setApplicationId("org.vantrel.tractor");
  const std::string link = Vantrel::RateDialogButtonHandler::storeLink(context);
  EXPECT_EQ(link, "market://details?id=org.vantrel.tractor");
  // Puts the finished link through the platform's own URL check, so a change to the link's scheme
  // or to that check shows up here.
  EXPECT_TRUE(engine::Platform::isAllowedUrl(link));
}

}  // namespace
}  // namespace menus_test
