// The game controller from the first frame of a level to the scene that
// follows its outcome: the draw of the environment, the chosen tractor and
// level, the countdown, the objective screen, unlocking and paying, the
// analytics posts and the timed moves to the result screen.

#include <algorithm>

#include "engine/vehicle/vehicle_camera.h"
#include "spine_fixture.h"
#include "tests/case_names.h"

using spine_test::Gameplay;
using spine_test::kFrame;

namespace {

// The free mode test compares recorded scales with this value through vector equality, without a
// tolerance, so it has to equal the controller's paused scale to the last bit.
constexpr float kPaused = 0.01f;  // the default paused time scale

// Barrier and Gate start off and Signpost starts on, so each expectation further down needs the
// controller to act. The lists are filled before start(), because that call runs the frame in
// which they are applied.
TEST_F(Gameplay, TheFirstFramePutsTheChosenTractorIntoTheChosenLevel) {
  engine::SceneObject& barrier = make("Barrier", levels[1], false);
  engine::SceneObject& signpost = make("Signpost", levels[1]);
  // Gate stands in both lists to pin their order: enabling first and disabling second leaves it
  // off, while the reverse order would leave it on.
  engine::SceneObject& both = make("Gate", levels[1], false);
  gc.levelInfo[1].objectsToEnable = {&barrier, &both};
  gc.levelInfo[1].objectsToDisable = {&signpost, &both};
  start(1, 1);

  EXPECT_EQ(gc.currentLevelNo, 1);
  EXPECT_EQ(gc.currentVehicle.get(), tractors[1]);
  EXPECT_FALSE(tractors[0]->activeSelf());
  EXPECT_TRUE(tractors[1]->activeSelf());
  EXPECT_EQ(tractors[1]->transform().position(), starts[1]->transform().position());
  // A quaternion and its negative describe the same turn, so the helper compares the absolute dot
  // product with 1. Start1 is turned by 30 * (1 + 1) = 60 degrees, which a tractor left unturned
  // would not match.
  EXPECT_TRUE(
      spine_test::sameRotation(tractors[1]->transform().rotation(), starts[1]->transform().rotation()));
  EXPECT_FALSE(levels[0]->activeSelf());
  EXPECT_TRUE(levels[1]->activeSelf());
  EXPECT_FALSE(levels[2]->activeSelf());
  EXPECT_FALSE(freeLayout.activeSelf());
  EXPECT_TRUE(timer.isRunning);
  EXPECT_EQ(timerText.text, "01:00");
  EXPECT_EQ(objectiveText.text, "Bring the hay home 1");
  EXPECT_TRUE(barrier.activeSelf());
  EXPECT_FALSE(signpost.activeSelf());
  EXPECT_FALSE(both.activeSelf()) << "listed in both: switched on, then off";
  EXPECT_FALSE(objectiveScreen.activeSelf());
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 1.f);
  // The fixture sets the input mode to Keyboard in its constructor, so reading Mobile here proves
  // that the first frame wrote it.
  EXPECT_EQ(engine::VehicleSettings::of(context).inputMode, engine::VehicleInputMode::Mobile)
      << "on-screen controls outside the editor";
}

// ---- the environment draw -------------------------------------------------

struct LightingCase {
  const char* name;
  std::vector<DayNightSetting> presets;
  // Cast to int and queued as the second draw, so the enum's numeric values must stay equal to the
  // numbers the controller draws for day and night.
  Mode drawn;
  std::string sky;  // "Sky Scene": the scene's own lighting stays
  glm::vec4 light;
  glm::vec4 ambient;
};
void PrintTo(const LightingCase& c, std::ostream* os) { *os << c.name; }

const DayNightSetting kDawn = Gameplay::dawn();
const DayNightSetting kDusk = Gameplay::dusk();
// A second day preset that looks like dusk, so picking it instead of the first shows.
const DayNightSetting kLateDay{Mode::Day_Mode, {"Sky Dusk"}, Gameplay::kDuskLight, Gameplay::kDuskAmbient};

struct Lighting : Gameplay, ::testing::WithParamInterface<LightingCase> {};

TEST_P(Lighting, TheFirstPresetOfTheDrawnModeAmongTheFirstTwoIsApplied) {
  const LightingCase& c = GetParam();
  // Only environment 1 gets the presets of the case, which is why the first queued draw has to be
  // 1. Environment 0 keeps the fixture's dawn and dusk.
  gc.environmentSelections[1].dayNightSettings = c.presets;
  // Values leave this queue from the front: 1 selects the environment, then the mode selects day
  // or night. Swapping the controller's two draws would change which environment comes up.
  draws = {1, static_cast<int>(c.drawn)};
  start();
  EXPECT_EQ(gc.currentEnvironment, 1);
  EXPECT_FALSE(environments[0]->activeSelf());
  EXPECT_TRUE(environments[1]->activeSelf());
  // The fixture starts with "Sky Scene", its own sun colour and its own ambient light. Rows that
  // expect these three values check that no preset was applied at all.
  EXPECT_EQ(engine::RenderSettings::skyboxName(context).name, c.sky);
  EXPECT_EQ(sun.color, c.light);
  EXPECT_EQ(engine::RenderSettings::ambientLightColour(context), c.ambient);
  EXPECT_TRUE(draws.empty()) << "one draw for the environment, one for day or night";
}

// In DayOfTwoDaysIsTheFirst both presets match, and kLateDay's dusk look would show if the second
// won. In the last row night is drawn, entries 0 and 1 are both day, and the night preset at index
// 2 is ignored, so the scene's lighting stays.
INSTANTIATE_TEST_SUITE_P(Presets, Lighting,
                         ::testing::Values(LightingCase{"DayOfDayAndNight",
                                                        {kDawn, kDusk},
                                                        Mode::Day_Mode,
                                                        "Sky Dawn",
                                                        Gameplay::kDawnLight,
                                                        Gameplay::kDawnAmbient},
                                           LightingCase{"NightOfDayAndNight",
                                                        {kDawn, kDusk},
                                                        Mode::Night_Mode,
                                                        "Sky Dusk",
                                                        Gameplay::kDuskLight,
                                                        Gameplay::kDuskAmbient},
                                           LightingCase{"NightListedFirst",
                                                        {kDusk, kDawn},
                                                        Mode::Night_Mode,
                                                        "Sky Dusk",
                                                        Gameplay::kDuskLight,
                                                        Gameplay::kDuskAmbient},
                                           LightingCase{"DayOfTwoDaysIsTheFirst",
                                                        {kDawn, kLateDay},
                                                        Mode::Day_Mode,
                                                        "Sky Dawn",
                                                        Gameplay::kDawnLight,
                                                        Gameplay::kDawnAmbient},
                                           LightingCase{"NightOfTwoDaysKeepsTheScene",
                                                        {kDawn, kLateDay},
                                                        Mode::Night_Mode,
                                                        "Sky Scene",
                                                        Gameplay::kSceneSun,
                                                        Gameplay::kSceneAmbient},
                                           LightingCase{"AThirdPresetIsNeverLookedAt",
                                                        {kDawn, kLateDay, kDusk},
                                                        Mode::Night_Mode,
                                                        "Sky Scene",
                                                        Gameplay::kSceneSun,
                                                        Gameplay::kSceneAmbient}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeasonCase {
  Season season;
  bool snow;  // the selected tractor's snow is on after the first frame
};
void PrintTo(const SeasonCase& c, std::ostream* os) { *os << engine::enumName(c.season); }

struct Seasons : Gameplay, ::testing::WithParamInterface<SeasonCase> {};

// The season is overwritten on environment 1, the one the first draw picks, and tractor 1 is
// selected. Snow is off on both tractors beforehand, so a true result comes from the first frame.
TEST_P(Seasons, OnlyWinterLetsItSnowOnTheSelectedTractor) {
  gc.environmentSelections[1].season = GetParam().season;
  draws = {1, 0};
  start(0, 1);
  EXPECT_EQ(on("Tractor_B", "Snow"), GetParam().snow);
  EXPECT_FALSE(on("Tractor_A", "Snow")) << "the tractor left in the garage gets none";
}

INSTANTIATE_TEST_SUITE_P(Environments, Seasons,
                         ::testing::Values(SeasonCase{Season::Autumn, false},
                                           SeasonCase{Season::Summer, false},
                                           SeasonCase{Season::Winter, true}),
                         [](const auto& info) { return engine::enumName(info.param.season); });

// ---- winning pays and unlocks ------------------------------------------------

struct UnlockCase {
  int unlocked;     // stored "UnlockedLevelsCount" before the win; -1: never stored
  int totalLevels;  // stored "TotalLevels"; -1: never stored (9 counts)
  int level;        // the level just won
  int after;        // "UnlockedLevelsCount" after the win; -1: still never stored
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << "level " << c.level << " won with " << c.unlocked << " unlocked of " << c.totalLevels;
}

struct Unlocking : Gameplay, ::testing::WithParamInterface<UnlockCase> {};

// No frame runs here: the win is called on a controller that has not started, so the level number
// is set by hand instead of being read from the stored choice.
TEST_P(Unlocking, TheHighestUnlockedLevelOpensTheNextUpToTheTotalAndEveryWinPays) {
  const UnlockCase& c = GetParam();
  // A negative value leaves the key out of the store altogether, which exercises the controller's
  // own defaults instead of a stored zero.
  if (c.unlocked >= 0) prefs().setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, c.unlocked);
  if (c.totalLevels >= 0) prefs().setInt(PrefsConstants::TOTAL_LEVELS, c.totalLevels);
  prefs().setInt(PrefsConstants::TOTAL_COINS, 250);
  gc.currentLevelNo = c.level;
  gc.LevelCompleted();
  // The fallback of -1 tells a key that was never written from a stored 0, which matters for the
  // row where a win must leave the count unstored.
  EXPECT_EQ(prefs().getInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, -1), c.after);
  // 250 coins plus the default reward of 1000 give 1250 in every row, whether or not the win
  // opened a level.
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS), 1250) << "the default reward, replays included";
}

// The count rises by one when the level won equals the count, with a missing count taken as 0, and
// the total is not yet reached. So 3 unlocked and level 3 won gives 4, level 1 won leaves 3, and 5
// of 5 with level 5 won stays at 5.
INSTANTIATE_TEST_SUITE_P(Wins, Unlocking,
                         ::testing::Values(UnlockCase{-1, -1, 0, 1},   // the first win of a fresh game
                                           UnlockCase{3, -1, 3, 4},    // the newest level
                                           UnlockCase{3, -1, 1, 3},    // a replay of an earlier level
                                           UnlockCase{-1, -1, 2, -1},  // a level above the unlocked ones
                                           UnlockCase{8, -1, 8, 9},    // the last level: the count reaches 9
                                           UnlockCase{9, -1, 9, 9},    // and never passes it
                                           UnlockCase{4, 5, 4, 5}, UnlockCase{5, 5, 5, 5},
                                           UnlockCase{6, 12, 6, 7}),
                         [](const auto& info) {
                           // GoogleTest needs a unique name for each row, and some rows differ in
                           // a single field, such as level 3 against level 1 with 3 unlocked, so
                           // all three numbers go into the name.
                           const auto& c = info.param;
                           return case_names::join("unlocked", c.unlocked, "total", c.totalLevels, "won",
                                                   c.level);
                         });

// Three win calls in one play must add the reward a single time: 80 + 40 = 120, where paying on
// each call would give 200.
TEST_F(Gameplay, EveryPlayPaysTheRewardButOnePlayPaysItOnce) {
  gc.coinsReward = 40;
  prefs().setInt(PrefsConstants::TOTAL_COINS, 80);  // two earlier plays of this level
  start();
  for (int i = 0; i < 3; ++i) gc.LevelCompleted();
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS), 120)
      << "a replay pays again, a second win call does not";
  EXPECT_EQ(prefs().getInt(PrefsConstants::UNLOCKED_LEVELS_COUNT), 1);
}

// A level ends once: the first outcome stands, later ones in the same play are ignored.
struct OutcomeCase {
  const char* name;
  // Must hold at least one entry, since the test reads front() to decide which dialog is expected.
  std::vector<bool> wins;  // the outcomes in turn: true a win, false a loss
  LevelCompleteStatus status;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

struct Outcomes : Gameplay, ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, TheFirstOutcomeOfAPlayStands) {
  start();
  // The calls follow each other without a frame between them, so the controller has to close the
  // level inside the first call and cannot leave that to a later update.
  for (bool win : GetParam().wins) win ? gc.LevelCompleted() : gc.levelFailed();
  EXPECT_EQ(GameController::levelCompleteStatus, GetParam().status);
  // Both dialogs are checked against the first entry: a later outcome may neither open its own
  // dialog nor close the one already showing.
  EXPECT_EQ(completeDialog.activeSelf(), GetParam().wins.front());
  EXPECT_EQ(failedDialog.activeSelf(), !GetParam().wins.front());
}

// The status is static and outlasts a single controller, so a leftover Fail must not be mistaken
// for an outcome of the new play. A guard that looked at the status alone would ignore this win.
TEST_F(Gameplay, ALossInOnePlayThenAWinInTheNextShowsTheWin) {
  GameController::levelCompleteStatus = LevelCompleteStatus::Fail;  // the last play was lost
  start();
  gc.LevelCompleted();
  EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Outcomes,
    ::testing::Values(OutcomeCase{"Loss", {false}, LevelCompleteStatus::Fail},
                      OutcomeCase{"LossThenWin", {false, true}, LevelCompleteStatus::Fail},
                      OutcomeCase{"WinThenLoss", {true, false}, LevelCompleteStatus::Successful},
                      OutcomeCase{"TwoLossesThenWin", {false, false, true}, LevelCompleteStatus::Fail}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the countdown and the objective screen ---------------------------------

TEST_F(Gameplay, TheCountdownRunsAtOneHundredthWhileTheObjectiveIsRead) {
  // Two game seconds at a scale of 0.01 take 200 real seconds, short enough to simulate frame by
  // frame.
  gc.levelInfo[0].levelTime = 2.f;
  gc.showObjectiveScreen = true;
  start();
  EXPECT_TRUE(objectiveScreen.activeSelf());
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), kPaused);
  run(150.0);  // 1.5 s of game time
  // 150 real seconds are 1.5 game seconds, which leaves 0.5 of the 2. The display still reads
  // 00:01 then, not 00:00.
  EXPECT_EQ(timerText.text, "00:01");
  EXPECT_FALSE(failedDialog.activeSelf());
  // About 50 more real seconds are expected, and the limit of 100 stops the loop if the loss never
  // comes. The tolerance of one real second below is just 0.01 s of game time.
  const double took = runUntil([&] { return failedDialog.activeSelf(); }, 100.0);
  EXPECT_NEAR(150.0 + took, 200.0, 1.0) << "two game seconds at 1/100 speed";
  EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Fail);
}

// The stored level is 2 although free mode plays none of the levels, so the listener on
// levelInfo[2] is the one that has to answer.
TEST_F(Gameplay, ConfirmingTheObjectiveInFreeModeFiresTheStoredLevelsEventWhileStillHeld) {
  std::vector<int> fired;
  std::vector<float> scaleWhenFired;
  // The index is captured by value because the listeners run after the loop has ended. The two
  // vectors are captured by reference and outlive every call made in this test.
  for (int i = 0; i < 3; ++i)
    gc.levelInfo[i].objectiveInfo.objectiveOkEvent.addListener([&, i] {
      fired.push_back(i);
      // Records the time scale at the moment of the call, which fixes the order inside the
      // confirmation: first the event, then the return to normal speed.
      scaleWhenFired.push_back(rt.clock().timeScale());
    });
  // Set before the first frame, so that an objective text written by the controller would replace
  // it and show up.
  objectiveText.text = "Drive anywhere";
  gc.showObjectiveScreen = true;
  start(2, 1, true);

  EXPECT_FALSE(timer.isRunning) << "no countdown in free mode";
  EXPECT_EQ(timerText.text, "");
  EXPECT_EQ(objectiveText.text, "Drive anywhere") << "free mode sets no objective text";
  EXPECT_TRUE(freeLayout.activeSelf());
  // The level objects are created active, so finding them off means that free mode switched them
  // off, not merely that it left them alone.
  for (engine::SceneObject* level : levels) EXPECT_FALSE(level->activeSelf()) << level->name();
  EXPECT_EQ(tractors[1]->transform().position(), freeStart.transform().position());
  // Stops the test here if the screen is closed, because confirming an objective that is not on
  // show would make the checks after it meaningless.
  ASSERT_TRUE(objectiveScreen.activeSelf());

  gc.objectiveOkClickListener();
  EXPECT_EQ(fired, std::vector<int>{2});
  EXPECT_EQ(scaleWhenFired, std::vector<float>{kPaused});
  EXPECT_FALSE(objectiveScreen.activeSelf());
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 1.f);
  // Longer than the 60 s every level has in the fixture, so a countdown started by mistake would
  // have ended by now.
  run(70.0);
  EXPECT_FALSE(failedDialog.activeSelf()) << "free mode cannot run out of time";
}

TEST_F(Gameplay, TheEndOfTheCountdownLosesTheLevel) {
  // Without this handler in the scene no event is posted, so the LevelFail count below depends on
  // it.
  make("Analytics").addComponent<AnalyticsEventsHandler>();
  gc.levelInfo[1].levelTime = 3.f;
  start(1);
  // Times are rounded to whole frames: 2.9 s is 186 frames of 1/64 s, and with the frame from
  // start() about 2.92 s have passed. The next 0.2 s adds 13 frames and reaches 3.125 s, past the
  // limit of 3.
  run(2.9);
  EXPECT_FALSE(failedDialog.activeSelf());
  run(0.2);
  EXPECT_TRUE(failedDialog.activeSelf());
  EXPECT_FALSE(completeDialog.activeSelf());
  EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Fail);
  EXPECT_EQ(countEvents("LevelFail"), 1);
  // Returns after 3 s even if the scene never opens, so the expectation that follows is what
  // decides the result.
  runUntil([&] { return rt.activeSceneName() == "GameComplete"; }, 3.0);
  EXPECT_EQ(rt.activeSceneName(), "GameComplete");
}

// ---- after the outcome ---------------------------------------------------------

struct MoveCase {
  const char* name;
  bool win;
  std::string scene;        // opened 2 s of real time after the outcome
  std::string sceneToLoad;  // "SceneToLoad" then
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

struct SceneMove : Gameplay, ::testing::WithParamInterface<MoveCase> {};

// If the wait were counted in game time, 2 s at a scale of 0.01 would take 200 real seconds, far
// beyond the 5 s limit of the loop.
TEST_P(SceneMove, ComesTwoRealSecondsAfterTheDialogEvenWhileTheGameIsHeld) {
  const MoveCase& c = GetParam();
  // A known old value shows who writes the key: a win must replace it with the result screen's
  // name, while a loss must leave it untouched.
  prefs().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, "Garage");  // left from an earlier screen
  start();
  rt.clock().setTimeScale(kPaused);
  c.win ? gc.LevelCompleted() : gc.levelFailed();
  std::vector<std::string> visited;
  const double took = runUntil(
      [&] {
        // The fixture builds its objects in code without opening a scene, so the name is empty
        // until the controller's first move. The loop ends at the first name found, which catches
        // a wrong detour as well.
        if (!rt.activeSceneName().empty()) visited.push_back(rt.activeSceneName());
        return !visited.empty();
      },
      5.0);
  EXPECT_NEAR(took, 2.0, 1.5 * kFrame);
  EXPECT_EQ(visited, std::vector<std::string>{c.scene});
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), c.sceneToLoad);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SceneMove,
                         ::testing::Values(MoveCase{"WinGoesThroughLoading", true, "Loading", "GameComplete"},
                                           MoveCase{"LossOpensTheResultDirectly", false, "GameComplete",
                                                    "Garage"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gameplay, AWinReachesTheResultScreenThroughTheLoadingScreen) {
  start();
  gc.LevelCompleted();
  const double toLoading = runUntil([&] { return rt.activeSceneName() == "Loading"; }, 5.0);
  // Starts counting when the loading scene becomes active, one frame before that scene's own first
  // frame. The tolerance is therefore a frame wider than for the first leg.
  const double toResult = runUntil([&] { return rt.activeSceneName() == "GameComplete"; }, 5.0);
  EXPECT_NEAR(toLoading, 2.0, 1.5 * kFrame);
  EXPECT_NEAR(toResult, 2.5, 2.5 * kFrame) << "counted from the loading screen's first frame";
  EXPECT_EQ(rt.activeSceneName(), "GameComplete");
  // The static outcome has to survive two scene changes, from the level to the loading screen and
  // on to the result screen.
  EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);
}

struct PostCase {
  bool win;
  const char* event;
};
void PrintTo(const PostCase& c, std::ostream* os) { *os << c.event; }

struct Posts : Gameplay, ::testing::WithParamInterface<PostCase> {};

TEST_P(Posts, TheOutcomeIsPostedWithTheUserIdFirstAndTheLevelCountedFromOne) {
  // Kept as a reference so that the expected user id is read from the handler itself instead of
  // being written into the test.
  AnalyticsEventsHandler& analytics = make("Analytics").addComponent<AnalyticsEventsHandler>();
  start(2);
  GetParam().win ? gc.LevelCompleted() : gc.levelFailed();
  // An assertion rather than an expectation, because back() on an empty event list would be
  // undefined.
  ASSERT_EQ(countEvents(GetParam().event), 1);
  const engine::AnalyticsEvent& e = sdk.events().back();
  EXPECT_EQ(e.name, GetParam().event);
  using P = engine::AnalyticsParam;
  // Vector equality also fixes the order and number of the parameters. The stored level index 2 is
  // posted as the text "3".
  EXPECT_EQ(e.params, (std::vector<P>{P{"userId", analytics.UserIdStr}, P{"Level", "3"}}));
  EXPECT_EQ(countEvents(GetParam().win ? "LevelFail" : "LevelComplete"), 0);
}

// The outcome must not depend on analytics: without a handler no event is sent, yet the status is
// still set.
TEST_P(Posts, NothingIsPostedWithoutTheAnalyticsHandler) {
  start(2);
  GetParam().win ? gc.LevelCompleted() : gc.levelFailed();
  EXPECT_EQ(countEvents(GetParam().event), 0);
  EXPECT_EQ(GameController::levelCompleteStatus,
            GetParam().win ? LevelCompleteStatus::Successful : LevelCompleteStatus::Fail);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Posts,
                         ::testing::Values(PostCase{true, "LevelComplete"}, PostCase{false, "LevelFail"}),
                         [](const auto& info) { return std::string(info.param.event); });

// ---- the stored choices ------------------------------------------------------

TEST_F(Gameplay, WithoutTractorsTheLevelStartsWithNothingToPlace) {
  // The fixture has already registered two tractors. Clearing the list leaves their objects in the
  // scene, so any unwanted move or switch can be seen on them.
  gc.vehicleArray.clear();
  draws = {1, 0};  // winter: there is no tractor to let it snow on
  start(1);
  EXPECT_FALSE(gc.currentVehicle);
  EXPECT_EQ(gc.getCurrentVehicleWithType(), nullptr);
  EXPECT_TRUE(tractors[0]->activeSelf()) << "the scene's objects are left as they are";
  EXPECT_TRUE(tractors[1]->activeSelf());
  // Still at the origin, where it was created, and not at Start1's (10, 0.5, -4).
  EXPECT_EQ(tractors[0]->transform().position(), glm::vec3(0.f));
  EXPECT_TRUE(levels[1]->activeSelf());
  EXPECT_TRUE(timer.isRunning);
  // With no current tractor the reset must do nothing. The position is checked again because a
  // reset would otherwise lift a tractor by three units.
  gc.resetCar();
  EXPECT_EQ(tractors[0]->transform().position(), glm::vec3(0.f));
}

// Both getters look up the stored keys on every call, while currentLevelNo and currentVehicle keep
// what the first frame chose. Code that needs the level in play must not rely on the getters after
// the keys change.
TEST_F(Gameplay, TheCurrentLevelAndTractorFollowTheStoredKeysDuringPlay) {
  start(0, 0);
  EXPECT_EQ(gc.getCurrentLevelInfo(), &gc.levelInfo[0]);
  prefs().setInt(PrefsConstants::SELECTED_LEVEL, 2);
  prefs().setInt(PrefsConstants::SELECTED_VEHICLE, 1);
  EXPECT_EQ(gc.getCurrentLevelInfo(), &gc.levelInfo[2]);
  EXPECT_EQ(gc.getCurrentVehicleWithType(), &gc.vehicleArray[1]);
  EXPECT_EQ(gc.currentLevelNo, 0) << "the level being played stays";
  EXPECT_EQ(gc.currentVehicle.get(), tractors[0]);
  // Out of range: the nearest valid choice, stored back, so that every later reader agrees.
  prefs().setInt(PrefsConstants::SELECTED_LEVEL, 3);
  // With three levels and two tractors the valid indices are 0 to 2 and 0 to 1, so level 3 becomes
  // 2 and tractor -1 becomes 0.
  prefs().setInt(PrefsConstants::SELECTED_VEHICLE, -1);
  EXPECT_EQ(gc.getCurrentLevelInfo(), &gc.levelInfo[2]);
  EXPECT_EQ(gc.getCurrentVehicleWithType(), &gc.vehicleArray[0]);
  // The correction is written by the getter calls above, so these reads have to come after them.
  // The fallback of -9 would expose a key that had been removed.
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_LEVEL, -9), 2);
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_VEHICLE, -9), 0);
}

struct TowCase {
  const char* name;
  bool towing;
  Object_Type load;
  bool chain, car2, car3, boards;  // the selected tractor's markers after the first frame
};
void PrintTo(const TowCase& c, std::ostream* os) { *os << c.name; }

struct Towing : Gameplay, ::testing::WithParamInterface<TowCase> {};

// Before the first frame the chain and both cars are off and the sign boards are on, for both
// tractors. Values that differ from this on the selected tractor are the work of the towing setup.
TEST_P(Towing, ATowingLevelGivesTheTractorItsChainAndTheLevelsLoadOnly) {
  const TowCase& c = GetParam();
  gc.levelInfo[1].isModelTractors = c.towing;
  gc.levelInfo[1].object_Type = c.load;
  // Added and given 9 and 4 before start(), so that the first frame finds the component. A level
  // without towing has to leave those two numbers as they are.
  auto& chase = vehicleCamera.addComponent<engine::VehicleCamera>();
  chase.distance = 9.f;
  chase.height = 4.f;
  start(1, 1);
  // Towing, the driving camera stands back and up to look over the load.
  EXPECT_FLOAT_EQ(chase.standingDistance(), c.towing ? gc.towCameraDistance : 9.f);
  EXPECT_FLOAT_EQ(chase.standingHeight(), c.towing ? gc.towCameraHeight : 4.f);
  EXPECT_EQ(on("Tractor_B", "Chain"), c.chain);
  EXPECT_EQ(on("Tractor_B", "Car_2"), c.car2);
  EXPECT_EQ(on("Tractor_B", "Car_3"), c.car3);
  EXPECT_EQ(on("Tractor_B", "SignBoards"), c.boards) << "markers of other loads are left alone";
  EXPECT_FALSE(on("Tractor_A", "Chain")) << "only the selected tractor";
  EXPECT_FALSE(on("Tractor_A", "Car_3"));
  // After the first frame of a towing level the driving camera's object is off, and in other
  // levels it stays on.
  EXPECT_EQ(vehicleCamera.activeSelf(), !c.towing) << "the cutscene gives the driving camera back";
}

// In the Car_3 row the chain and that car go on while the boards, not part of the load, keep their
// state. The last row names Car_2 as its load, but with towing off neither the chain nor the car
// appears.
INSTANTIATE_TEST_SUITE_P(
    Levels, Towing,
    ::testing::Values(TowCase{"Car_3", true, Object_Type::Car_3, true, false, true, true},
                      TowCase{"SignBoards", true, Object_Type::Sign_Boards, true, false, false, true},
                      TowCase{"ChainOnly", true, Object_Type::Chain, true, false, false, true},
                      TowCase{"NotATowingLevel", false, Object_Type::Car_2, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Reset stands the tractor on its wheels where it is and lifts it three units; it keeps the
// heading it was driving on, or takes the level's start heading when it lay on its roof or nose.
struct ResetCase {
  const char* name;
  glm::vec3 euler;  // the tractor's turn before the reset, degrees
  bool keepsHeading;
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class ResetCar : public Gameplay, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetCar, RightsTheTractorWhereItIsAndLiftsItThreeUnits) {
  // A start heading of -120 degrees matches none of the headings in the cases, so keeping the
  // heading and falling back to the start cannot be confused.
  starts[0]->transform().setEulerAngles({0.f, -120.f, 0.f});
  start(0, 1);
  tractors[1]->transform().setPosition({3.f, 1.25f, -7.f});
  tractors[1]->transform().setEulerAngles(GetParam().euler);
  // Has to be read before the reset, which overwrites the rotation it comes from.
  const glm::vec3 before = tractors[1]->transform().forward();
  gc.resetCar();
  const engine::Transform& t = tractors[1]->transform();
  EXPECT_NEAR(t.up().y, 1.f, 1e-4f) << "not back on its wheels";
  // The height part is dropped and the rest scaled back to length 1, since a pitched tractor's
  // forward points partly up or down. On its nose at 88 degrees hardly any level part is left, and
  // the start heading is used instead.
  const glm::vec3 wanted = GetParam().keepsHeading ? glm::normalize(glm::vec3(before.x, 0.f, before.z))
                                                   : starts[0]->transform().forward();
  // The dot product of two unit vectors is 1 when they point the same way; a tolerance of 0.001
  // allows roughly 2.5 degrees.
  EXPECT_NEAR(glm::dot(t.forward(), wanted), 1.f, 1e-3f);
  const glm::vec3 p = t.position();
  EXPECT_NEAR(p.x, 3.f, 1e-5f);
  // 1.25 + 3 = 4.25. No frame runs between the reset and this check, so nothing else has moved the
  // tractor.
  EXPECT_NEAR(p.y, 4.25f, 1e-5f);
  EXPECT_NEAR(p.z, -7.f, 1e-5f);
}

// The rows mark both sides of the choice: a roll of 75 degrees still keeps the heading, whereas a
// roll of 180 or a pitch of 88 takes the start's.
INSTANTIATE_TEST_SUITE_P(Poses, ResetCar,
                         ::testing::Values(ResetCase{"on_its_side", {10.f, 70.f, 75.f}, true},
                                           ResetCase{"upright_heading_east", {0.f, -90.f, 0.f}, true},
                                           ResetCase{"on_its_roof", {0.f, 40.f, 180.f}, false},
                                           ResetCase{"on_its_nose", {88.f, 70.f, 0.f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
