// The pause screen of play and the result screen: what each button leaves in
// the store, the time scale and the listener volume, and how the pause
// answers keys, the pad and the window losing focus.

#include <gtest/gtest.h>

#include "game/gameplay/game_controller.h"
#include "game/menus/game_complete_button_handler.h"
#include "game/menus/game_play_button_handler.h"
#include "game/menus/rate_us_dialog.h"
#include "menus_fixture.h"

namespace menus_test {
namespace {

using Vantrel::GameCompleteButtonHandler;
using Vantrel::GamePlayButtonHandler;

SDL_Event windowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

SDL_Event appEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Members are built in the order they stand: rt comes from the Menus base, holder needs rt, and
// handler is added to holder. Reordering them would use a reference before it is bound.
struct Pause : Menus {
  engine::SceneObject& screen = rt.createObject("Pause Screen");
  engine::SceneObject& holder = rt.createObject("Pause Handler");
  GamePlayButtonHandler& handler = holder.addComponent<GamePlayButtonHandler>();
  // The screen is hidden and handed to the handler before the first frame runs, so a test starts
  // with the wiring complete, and a screen found active later was shown by the handler.
  Pause() {
    screen.setActive(false);
    handler.pauseScreen = &screen;
    frame();
  }
};

struct PauseTrigger {
  const char* name;
  SDL_Event event;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure;
// without it the row would show up as raw bytes.
void PrintTo(const PauseTrigger& t, std::ostream* os) { *os << t.name; }

struct PauseBy : Pause, ::testing::WithParamInterface<PauseTrigger> {};

TEST_P(PauseBy, ShowsTheScreenMutesAndHoldsTheGame) {
  // For the key and the pad, the repeat below is a second press with no release between, so it
  // must not count as a new one, although a fresh press does resume in the next test.
  frame({GetParam().event});
  EXPECT_TRUE(handler.isPaused());
  EXPECT_TRUE(screen.activeSelf());
  EXPECT_FLOAT_EQ(volume(), 0.f);
  // Held means slowed to a hundredth, not stopped: one second of real time still moves scaled time
  // on by 0.01 s.
  EXPECT_FLOAT_EQ(timeScale(), 0.01f);
  // Only the player resumes: more of the same (focus lost again, the app in the background) changes nothing.
  frame({GetParam().event});
  frame();
  EXPECT_TRUE(handler.isPaused());
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, PauseBy,
    ::testing::Values(PauseTrigger{"FocusLost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
                      PauseTrigger{"Minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED)},
                      PauseTrigger{"PageHidden", windowEvent(SDL_WINDOWEVENT_HIDDEN)},
                      PauseTrigger{"AppToTheBackground", appEvent(SDL_APP_WILLENTERBACKGROUND)},
                      PauseTrigger{"KeyP", Menus::keyEvent(SDLK_p, true)},
                      PauseTrigger{"PadStart", Menus::padEvent(SDL_CONTROLLER_BUTTON_START, true)}),
    [](const ::testing::TestParamInfo<PauseTrigger>& i) { return std::string(i.param.name); });

TEST_F(Pause, POrStartAgainResumesWithTheTimeScaleFromBefore) {
  // A scale other than 1 tells restoring from resetting: it goes from 0.5 to 0.01 while paused,
  // then must come back as 0.5.
  rt.clock().setTimeScale(0.5f);
  tap(SDLK_p);
  ASSERT_TRUE(handler.isPaused());
  frame({padEvent(SDL_CONTROLLER_BUTTON_START, true)});
  EXPECT_FALSE(handler.isPaused());
  EXPECT_FALSE(screen.activeSelf());
  EXPECT_FLOAT_EQ(volume(), 1.f);
  EXPECT_FLOAT_EQ(timeScale(), 0.5f);
}

TEST_F(Pause, TheScreensResumeButtonAnswersEnter) {
  // The pause screen's own layout: a backdrop over everything and a resume button on it.
  engine::SceneObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  screen.setParent(&canvas);
  engine::RectTransform& full = screen.addRectTransform();
  full.anchorMin = glm::vec2(0.f);
  full.anchorMax = glm::vec2(1.f);
  screen.addComponent<engine::Image>();
  engine::SceneObject& resume = rt.createObject("Resume", &screen);
  resume.addRectTransform().sizeDelta = {300.f, 100.f};
  resume.addComponent<engine::Image>();
  resume.addComponent<engine::Button>().onClick.addListener([this] { handler.ResumeBtnClicked(); });
  tap(SDLK_p);
  ASSERT_TRUE(handler.isPaused());
  // Nothing in the test selects the button beforehand, so Enter has to reach it through the UI;
  // the listener added above then calls the handler.
  tap(SDLK_RETURN);
  EXPECT_FALSE(handler.isPaused());
  EXPECT_FLOAT_EQ(timeScale(), 1.f);
}

TEST_F(Pause, WithoutAPauseScreenTheRestStillHappens) {
  // Clearing the reference sends the handler down its missing-screen path: it must log the gap and
  // still go on to mute.
  handler.pauseScreen.reset();
  handler.PauseBtnClicked();
  EXPECT_TRUE(logs.contains("Pause Screen Missing!!!"));
  EXPECT_FLOAT_EQ(volume(), 0.f);
  handler.ResumeBtnClicked();
  EXPECT_FLOAT_EQ(volume(), 1.f);
}

struct LeaveCase {
  const char* name;
  bool home;  // the home button; otherwise restart
  const char* target;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

struct LeavePause : Pause, ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavePause, RestoresSoundAndTimeAndGoesThroughLoading) {
  // Pausing first brings the volume to 0 and the scale to 0.01, so the two checks for 1 below
  // can't pass merely because nothing was changed.
  handler.PauseBtnClicked();
  if (GetParam().home) {
    handler.BackToHomeBtnClicked();
  } else {
    handler.RestartBtnClicked();
  }
  EXPECT_FLOAT_EQ(volume(), 1.f);
  EXPECT_FLOAT_EQ(timeScale(), 1.f);
  EXPECT_EQ(sceneToLoad(), GetParam().target);
  EXPECT_TRUE(rt.sceneSwitchPending());
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeavePause,
                         ::testing::Values(LeaveCase{"Home", true, "MainMenu"},
                                           LeaveCase{"Restart", false, "GamePlay"}),
                         [](const ::testing::TestParamInfo<LeaveCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(Pause, ASceneLeftWhilePausedDoesNotLeaveTheNextOneSilentOrHeld) {
  handler.PauseBtnClicked();
  // Neither resume nor a leave button is pressed: the handler goes away with its object while
  // still paused. Volume and time scale belong to the audio and the clock, which outlive it, so
  // its removal has to put both back; the frame lets the destruction go through.
  rt.destroy(&holder);
  frame();
  EXPECT_FLOAT_EQ(volume(), 1.f);
  EXPECT_FLOAT_EQ(timeScale(), 1.f);
}

// ---- the result screen ----

struct Result : Menus {
  engine::SceneObject& complete = rt.createObject("Complete Panel");
  engine::SceneObject& failed = rt.createObject("Failed Panel");
  engine::Text& levelText = rt.createObject("Level Number").addComponent<engine::Text>();
  engine::Text& coinsText = rt.createObject("Coins", &complete).addComponent<engine::Text>();
  LevelCompleteStatus outcomeBefore = GameController::levelCompleteStatus;

  Result() {
    complete.setActive(false);
    failed.setActive(false);
  }
  // The outcome lives at class level across scenes; each test puts back what it found.
  ~Result() override { GameController::levelCompleteStatus = outcomeBefore; }

  // The screen as the scene holds it, made after the store holds what it should read.
  GameCompleteButtonHandler& open(LevelCompleteStatus outcome) {
    // The outcome is set first and the frame comes last, so by then the handler has its references
    // and reward filled in. Store entries the screen should read must be written before open() is
    // called.
    GameController::levelCompleteStatus = outcome;
    engine::SceneObject& o = rt.createObject("Result");
    auto& rating = o.addComponent<Vantrel::RateUsDialog>();
    rating.rateUsDialogTemplate = "Rate Us Dialog";
    auto& h = o.addComponent<GameCompleteButtonHandler>();
    h.levelCompleteScreen = &complete;
    h.levelFailedScreen = &failed;
    h.levelNumberText = &levelText;
    h.coinsWonText = &coinsText;
    h.coinsReward = 1500;
    frame();
    return h;
  }
};

struct PanelCase {
  const char* name;
  LevelCompleteStatus outcome;
  bool completeShown;
  int countAfter;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

struct Panels : Result, ::testing::WithParamInterface<PanelCase> {};

TEST_P(Panels, ShowTheOutcomeAndFeedTheRatingCounter) {
  // Stored levels count from 0 and the label from 1, so 3 must read as Level 4.
  store->setInt(PrefsConstants::SELECTED_LEVEL, 3);
  open(GetParam().outcome);
  EXPECT_EQ(complete.activeSelf(), GetParam().completeShown);
  EXPECT_EQ(failed.activeSelf(), !GetParam().completeShown);
  // The fallback 99 matches neither row, so a counter that was never written fails the test.
  EXPECT_EQ(store->getInt(PrefsConstants::RATE_US_DIALOG_COUNT, 99), GetParam().countAfter);
  EXPECT_EQ(levelText.text, "Level 4");
  if (GetParam().completeShown) {
    EXPECT_EQ(coinsText.text, "+1500 coins");
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Panels,
                         ::testing::Values(PanelCase{"Won", LevelCompleteStatus::Successful, true, 1},
                                           PanelCase{"Lost", LevelCompleteStatus::Fail, false, -1}),
                         [](const ::testing::TestParamInfo<PanelCase>& i) {
                           return std::string(i.param.name);
                         });

// The expected level is the smaller of selected + 1 and total - 1, with a total of 10 when none is
// stored. With 5 levels, 0 gives 1, 4 stays at 4, and 12 comes back to 4; with no total, 8 gives 9
// and 9 stays.
struct NextCase {
  const char* name;
  int selected;
  int storedTotal;  // -1: no "TotalLevels" stored
  int expected;
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

struct Next : Result, ::testing::WithParamInterface<NextCase> {};

TEST_P(Next, AdvancesTheLevelWithinTheLevelsThereAre) {
  const NextCase& c = GetParam();
  store->setInt(PrefsConstants::SELECTED_LEVEL, c.selected);
  if (c.storedTotal >= 0) store->setInt(PrefsConstants::TOTAL_LEVELS, c.storedTotal);
  GameCompleteButtonHandler& h = open(LevelCompleteStatus::Successful);
  // Set after open() so that the button press is what changes them: the scale must go from 0.01 to
  // 1, while a volume of 0.5 would reveal either a mute or a reset to 1.
  rt.clock().setTimeScale(0.01f);
  ctx.audio().setListenerVolume(0.5f);
  h.NextLevelBtnClicked();
  EXPECT_EQ(store->getInt(PrefsConstants::SELECTED_LEVEL, -1), c.expected);
  EXPECT_EQ(sceneToLoad(), "GamePlay");
  EXPECT_TRUE(rt.sceneSwitchPending());
  EXPECT_FLOAT_EQ(timeScale(), 1.f);
  EXPECT_FLOAT_EQ(volume(), 0.5f) << "next leaves the volume alone";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Next,
    ::testing::Values(NextCase{"FirstToSecond", 0, 5, 1}, NextCase{"LastPlaysAgain", 4, 5, 4},
                      NextCase{"NoTotalMeansTen", 8, -1, 9}, NextCase{"NoTotalLastOfTen", 9, -1, 9},
                      NextCase{"StoredPastTheEndComesBack", 12, 5, 4}),
    [](const ::testing::TestParamInfo<NextCase>& i) { return std::string(i.param.name); });

TEST_F(Result, RestartKeepsTheLevelAndHomeGoesToTheMainMenu) {
  store->setInt(PrefsConstants::SELECTED_LEVEL, 2);
  GameCompleteButtonHandler& h = open(LevelCompleteStatus::Fail);
  ctx.audio().setListenerVolume(0.f);
  h.RestartBtnClicked();
  EXPECT_EQ(store->getInt(PrefsConstants::SELECTED_LEVEL, -1), 2);
  EXPECT_EQ(sceneToLoad(), "GamePlay");
  EXPECT_FLOAT_EQ(volume(), 1.f);
  // Restart has just brought the volume to 1; muting again makes the home button prove its own
  // reset.
  ctx.audio().setListenerVolume(0.f);
  h.BackToHomeBtnClicked();
  EXPECT_EQ(sceneToLoad(), "MainMenu");
  EXPECT_FLOAT_EQ(volume(), 1.f);
  EXPECT_EQ(store->getInt(PrefsConstants::SELECTED_LEVEL, -1), 2);
}

TEST_F(Result, MissingPanelsAreNamedInTheLog) {
  GameController::levelCompleteStatus = LevelCompleteStatus::Fail;
  engine::SceneObject& o = rt.createObject("Bare Result");
  // Added without open(), so no panel and no rating dialog is attached; the Fail outcome decides
  // which panel is named as missing.
  o.addComponent<GameCompleteButtonHandler>();
  frame();
  EXPECT_TRUE(logs.contains("Level Failed Screen Missing!!!"));
  EXPECT_TRUE(logs.contains("Rate Us Dialog Missing!!!"));
}

}  // namespace
}  // namespace menus_test
