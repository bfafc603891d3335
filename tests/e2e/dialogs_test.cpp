// The screens around play, driven the way a player without a pointer drives
// them: keys and SDL's virtual game controller go through the real window's
// event pump into the game, and each script's checks end the run with status 3
// when the game does not answer as it should.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "run_tractor.h"

namespace {

struct ScriptedRun {
  e2e::TempDir dir;
  explicit ScriptedRun(const std::string& name) : dir(name) {}

  // Runs the game from `scene` playing `steps`; `dt` is the fixed frame time.
  e2e::Result play(const std::string& scene, const std::string& steps, const std::string& dt = "0.0166",
                   const std::string& env = "") {
    const std::filesystem::path script = dir.path / "steps.txt";
    std::ofstream(script) << steps;
    return e2e::runTractor("--headless --verbose --fixed-dt " + dt + " --frames 20000 --scene " + scene +
                               " --data-dir " + dir.path.string() + " --check-script " + script.string(),
                           env);
  }
  std::unique_ptr<engine::Store> store() const { return engine::Store::open(dir.path / "store.db"); }
  // The value of `parameter` in each posted event named `name`, in order, from the run's event log.
  std::vector<std::string> events(const std::string& name, const std::string& parameter) const {
    std::vector<std::string> values;
    std::ifstream in(dir.path / "analytics-events.jsonl");
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
      if (event.is_discarded() || event.value("name", "") != name) continue;
      for (const auto& p : event["params"])
        if (p.size() == 2 && p[0] == parameter) values.push_back(p[1].get<std::string>());
    }
    return values;
  }
};

TEST(Dialogs, EscapeInPlayHoldsTheGameAndYesGoesThroughLoadingToTheMainMenu) {
  ScriptedRun run("tractor-exit");
  e2e::Result r = run.play("GamePlay", R"(
wait 0.5
expect-active "Canvas/Objective Screen"
key return                       # the objective card answers Enter
wait 0.2
expect-inactive "Canvas/Objective Screen"
expect-timescale 1
key escape
expect-active "Exit Dialog" 1
expect-timescale 0.01
key left                         # focus starts on No; Yes lies to its left
wait 0.1
key return
expect-scene Loading 2
expect-string SceneToLoad MainMenu
expect-timescale 1
expect-scene MainMenu 10
)");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Dialogs, EscapeTwiceClosesTheExitDialogAndPlayGoesOn) {
  ScriptedRun run("tractor-exit-twice");
  e2e::Result r = run.play("GamePlay", R"(
wait 0.5
key return
wait 0.2
key escape
expect-active "Exit Dialog" 1
key escape
wait 0.2
expect-inactive "Exit Dialog"
expect-timescale 1
expect-scene GamePlay
)");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Dialogs, PauseByKeyShowsThePauseScreenAndResumeGivesPlayBack) {
  ScriptedRun run("tractor-pause");
  e2e::Result r = run.play("GamePlay", R"(
wait 0.5
key return
wait 0.2
key p
expect-active "Canvas/Pause Screen" 1
expect-timescale 0.01
key return                       # focus starts on Resume
wait 0.2
expect-inactive "Canvas/Pause Screen"
expect-timescale 1
)");
  EXPECT_EQ(r.status, 0) << r.output;
  // Each press is posted with the level number (the first level here).
  EXPECT_EQ(run.events("PauseBtn", "Click"), std::vector<std::string>{"1"});
  EXPECT_EQ(run.events("ResumeBtn", "Click"), std::vector<std::string>{"1"});
}

// Where the pause screen and the exit dialog meet. Each script starts in play (the objective card
// answered) and must end there at full speed, or on the pause screen at its hold, whatever order the
// keys came in. The old saved-and-restored time scales left the game at 1/100 with no screen up, or
// put the pause screen under the dialog.
struct HoldSequence {
  const char* name;
  const char* steps;
};
void PrintTo(const HoldSequence& c, std::ostream* os) { *os << c.name; }

class PauseAndDialog : public ::testing::TestWithParam<HoldSequence> {};

TEST_P(PauseAndDialog, LeaveOneScreenUpAtItsHoldOrPlayAtFullSpeed) {
  ScriptedRun run("tractor-holds");
  e2e::Result r = run.play("GamePlay", std::string(R"(
wait 0.5
key return
wait 0.2
expect-inactive "Canvas/Objective Screen"
)") + GetParam().steps);
  EXPECT_EQ(r.status, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PauseAndDialog,
    ::testing::Values(HoldSequence{"PauseEscapePNo", R"(
key p
expect-active "Canvas/Pause Screen" 1
key escape
expect-active "Exit Dialog" 1
key p                            # the dialog is up: the pause key neither closes nor opens the pause
wait 0.2
expect-active "Canvas/Pause Screen"
expect-timescale 0.01
key return                       # focus starts on No
wait 0.2
expect-inactive "Exit Dialog"
expect-active "Canvas/Pause Screen"
expect-timescale 0.01
key p
wait 0.2
expect-inactive "Canvas/Pause Screen"
expect-timescale 1
key p
expect-active "Canvas/Pause Screen" 1
key p
wait 0.2
expect-timescale 1
)"},
                      HoldSequence{"EscapePNo", R"(
key escape
expect-active "Exit Dialog" 1
key p
wait 0.2
expect-inactive "Canvas/Pause Screen"
key return
wait 0.2
expect-inactive "Exit Dialog"
expect-inactive "Canvas/Pause Screen"
expect-timescale 1
)"},
                      // A phone's home button under the dialog: no pause screen behind it, but the game comes
                      // back paused once the dialog is answered, so play does not go on unwatched.
                      HoldSequence{"EscapeFocusLostNo", R"(
key escape
expect-active "Exit Dialog" 1
focus-lost
wait 0.2
expect-inactive "Canvas/Pause Screen"
key return
wait 0.2
expect-inactive "Exit Dialog"
expect-active "Canvas/Pause Screen" 1
expect-timescale 0.01
key p
wait 0.2
expect-inactive "Canvas/Pause Screen"
expect-timescale 1
)"},
                      HoldSequence{"FocusLostThenEscapeTwice", R"(
focus-lost
expect-active "Canvas/Pause Screen" 1
key escape
expect-active "Exit Dialog" 1
key escape
wait 0.2
expect-inactive "Exit Dialog"
expect-active "Canvas/Pause Screen"
expect-timescale 0.01
)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The back key in the seconds between a win and the move on: the dialog's hold once went on into the
// loading scene, and its 2.5 s wait took some 250 s. The first level is won by driving straight into
// its parking zone on the virtual pad.
TEST(Dialogs, EscapeRightAfterAWinDoesNotSlowTheLoadingScreen) {
  ScriptedRun run("tractor-win-escape");
  e2e::Result r = run.play("GamePlay", R"(
pad-attach
wait 0.5
pad-button a
wait 0.3
pad-axis righttrigger 1
wait 5.5
pad-axis righttrigger 0
pad-axis lefttrigger 1
wait 2
pad-axis lefttrigger 0
expect-active "Canvas/Complete Dialog" 12
key escape
expect-active "Exit Dialog" 1
expect-scene Loading 4
expect-timescale 1
expect-scene GameComplete 8
)",
                           "0.0333");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Dialogs, ALossThenRestartOnTheResultScreenReplaysTheSameLevel) {
  ScriptedRun run("tractor-restart");
  {
    auto store = run.store();
    ASSERT_NE(store, nullptr);
    store->setInt("SelectedLevel", 1);
  }
  // The countdown of the level runs out with nobody driving; a coarse frame time keeps the wait short.
  e2e::Result r = run.play("GamePlay", R"(
wait 0.5
key return
expect-scene GameComplete 200
expect-active "Canvas/Failed Panel"
expect-inactive "Canvas/Complete Panel"
expect-int RateUsDialogCount -1
key return                       # focus starts on Restart after a loss
expect-scene Loading 2
expect-string SceneToLoad GamePlay
expect-scene GamePlay 10
expect-int SelectedLevel 1
)",
                           "0.1");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Dialogs, TheRatingDialogComesUpOnTheSecondWinAndRateOpensTheStorePage) {
  ScriptedRun run("tractor-rating");
  // A stand-in for the desktop's link opener: it writes down the link it was given.
  const std::filesystem::path bin = run.dir.path / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path opened = run.dir.path / "opened.txt";
  {
    std::ofstream opener(bin / "xdg-open");
    opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << opened.string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const std::string env = "PATH=" + bin.string() + ":/usr/bin:/bin";

  // The result screen of a won level (the outcome a fresh run starts with) counts one win.
  e2e::Result first = run.play("GameComplete", R"(
wait 0.3
expect-active "Canvas/Complete Panel"
expect-int RateUsDialogCount 1
expect-inactive "Rate Us Dialog"
)",
                               "0.0166", env);
  ASSERT_EQ(first.status, 0) << first.output;

  e2e::Result second = run.play("GameComplete", R"(
wait 0.3
expect-active "Rate Us Dialog"
expect-int RateUsDialogCount 0
key return                       # focus starts on Rate
wait 0.3
expect-int RateUsDialogCount -2
expect-inactive "Rate Us Dialog" # rating answers the dialog: it closes
)",
                                "0.0166", env);
  ASSERT_EQ(second.status, 0) << second.output;
  std::ifstream in(opened);
  std::string link;
  std::getline(in, link);
  // A desktop has no store app: the deep link opens as the store's web page.
  EXPECT_EQ(link, "https://play.google.com/store/apps/details?id=org.vantrel.tractor");
}

TEST(Dialogs, TheVirtualPadConfirmsTheObjectiveAndItsThrottleDrivesTheTractorForward) {
  ScriptedRun run("tractor-pad");
  e2e::Result r = run.play("GamePlay", R"(
pad-attach
wait 0.5
expect-active "Canvas/Objective Screen"
pad-button a
wait 0.3
expect-inactive "Canvas/Objective Screen"
expect-timescale 1
mark Tractors/Tractor_1
pad-axis righttrigger 1
wait 4
expect-forward Tractors/Tractor_1 5
pad-axis righttrigger 0
pad-detach
wait 0.2
)");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("game controller 'Virtual Controller' connected"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("game controller 'Virtual Controller' disconnected"), std::string::npos)
      << r.output;
}

// The turn check reads the heading as a player sees it from above: the stick to the right turns the
// tractor to the right, and a check that asks for the other way fails naming how far it did turn.
TEST(Dialogs, TheStickTurnsTheTractorAndTheTurnCheckTellsWhichWay) {
  struct Case {
    const char* stick;
    const char* check;
    int status;
  };
  for (const Case& c : {Case{"1", "20", 0}, Case{"-1", "-20", 0}, Case{"1", "-20", 3}}) {
    ScriptedRun run("tractor-turn");
    e2e::Result r = run.play("GamePlay", std::string(R"(
pad-attach
wait 0.5
pad-button a
wait 0.3
mark Tractors/Tractor_1
pad-axis righttrigger 1
pad-axis leftx )") + c.stick + R"(
wait 3
expect-turned Tractors/Tractor_1 )" + c.check +
                                             "\n");
    EXPECT_EQ(r.status, c.status) << c.stick << " " << c.check << r.output;
    if (c.status == 3) {
      EXPECT_NE(r.output.find("degrees to the right"), std::string::npos) << r.output;
    }
  }
}

TEST(Dialogs, AFailedCheckEndsTheRunWithStatusThreeNamingTheLine) {
  ScriptedRun run("tractor-script-fail");
  e2e::Result r = run.play("GameComplete", "wait 0.1\nexpect-scene Garage 0.5\n");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("script: line 2 (expect-scene): the scene is 'GameComplete', not 'Garage'"),
            std::string::npos)
      << r.output;
}

TEST(Dialogs, ABadScriptIsBadUsage) {
  ScriptedRun run("tractor-script-bad");
  for (const char* steps : {"jump 3\n", "key no-such-key\n", "wait soon\n", "expect-active \"Canvas\n",
                            "expect-turned Tractors/Tractor_1 far\n"}) {
    e2e::Result r = run.play("GameComplete", steps);
    EXPECT_EQ(r.status, 2) << steps << r.output;
    EXPECT_NE(r.output.find("steps.txt:1:"), std::string::npos) << steps << r.output;
  }
}

}  // namespace
