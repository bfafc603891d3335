// The developer tools through the real program: input scripts, scene dumps,
// --offline and the no-network panel, the screenshot camera and the console.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "dump_reading.h"
#include "engine/platform/network_status.h"
#include "engine/store/store.h"
#include "run_tractor.h"

using nlohmann::json;

namespace {

// 3000 frames of 0.0166 s cap a run at 49.8 s of frame time, so a script has to finish its steps
// within that. The trailing space lets callers append further options directly.
const char* kRun = "--headless --verbose --fixed-dt 0.0166 --frames 3000 ";

using e2e::find;
using e2e::quoted;
using e2e::readJson;
using e2e::write;

// Straight-line distance between the world positions of two dumped objects: offsets of 3, 0 and 4
// give 5. Both objects must carry three numbers under world.position.
float distance(const json& a, const json& b) {
  float sum = 0.f;
  for (int i = 0; i < 3; ++i) {
    float d = a["world"]["position"][i].get<float>() - b["world"]["position"][i].get<float>();
    sum += d * d;
  }
  return std::sqrt(sum);
}

// Counts the log lines whose event name matches; a log that cannot be opened counts as 0. If
// lastClick is given, it ends up with the "Click" value of the last matching event that has one,
// and stays untouched when none does.
int countEvents(const std::filesystem::path& log, const std::string& name, std::string* lastClick = nullptr) {
  std::ifstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    // With exceptions turned off, a malformed line parses to a discarded value, which is not an
    // object and is skipped. An object without a name compares as null and is skipped too.
    json e = json::parse(line, nullptr, false);
    if (!e.is_object() || e["name"] != name) continue;
    ++n;
    for (const json& p : e["params"])
      if (lastClick && p[0] == "Click") *lastClick = p[1].get<std::string>();
  }
  return n;
}

TEST(Script, ClicksIntoPlayDrivesWithKeysAndTheDumpShowsTheTractorMoved) {
  e2e::TempDir dir("tractor-script");
  // Each wait guards the step after it: the button must be active before the click, and the card
  // must be gone before W is pressed. W stays down through the three-second wait, and quit ends
  // the run well before the frame limit.
  write(dir.path / "drive.txt",
        "# confirm the objective, then drive forward for three seconds\n"
        "wait-scene GamePlay 5\n"
        "wait-active Canvas/Objective Screen/Card/OK 5\n"
        "click Canvas/Objective Screen/Card/OK\n"
        "wait 0.5\n"
        "key down w\n"
        "wait 3\n"
        "key up w\n"
        "quit\n");
  e2e::Result r = e2e::runTractor(std::string(kRun) + "--scene GamePlay --data-dir " +
                                  quoted(dir.path / "data") + " --script " + quoted(dir.path / "drive.txt") +
                                  " --dump-scene " + quoted(dir.path / "dump.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("drive.txt done"), std::string::npos) << r.output;
  json dump = readJson(dir.path / "dump.json");
  // A missing dump file reads as null and a broken one as a discarded value; neither is an object,
  // so both stop the test here.
  ASSERT_TRUE(dump.is_object()) << "no dump written";
  EXPECT_EQ(dump["name"], "GamePlay");
  const json* ok = find(dump, "Canvas/Objective Screen");
  ASSERT_NE(ok, nullptr);
  // The dump lists inactive objects as well, so a closed screen is still found and its own active
  // flag tells the state.
  EXPECT_EQ((*ok)["active"], false) << "the click closed the objective screen";
  // The selected tractor is the one the controller activated; the first level starts it at its Start.
  const json* start = find(dump, "Levels/Level 1/Start");
  ASSERT_NE(start, nullptr);
  const json* tractor = nullptr;
  for (const json& t : (*find(dump, "Tractors"))["children"])
    if (t["active"] == true) tractor = &t;
  ASSERT_NE(tractor, nullptr) << "no active tractor";
  EXPECT_GT(distance(*tractor, *start), 5.f) << tractor->dump();
}

struct FailCase {
  const char* name;
  const char* script;
  const char* line;  // what the one error line says
};

// Cases print as their names, in test output and in ctest names.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class ScriptFailure : public ::testing::TestWithParam<FailCase> {};

// Status 3 means that a step failed while the game ran, as opposed to 2 for a script or option
// refused up front.
TEST_P(ScriptFailure, EndsTheRunWithStatus3AndNamesTheLine) {
  e2e::TempDir dir("tractor-script-fail");
  write(dir.path / "qa.txt", GetParam().script);
  e2e::Result r = e2e::runTractor(std::string(kRun) + "--scene MainMenu --data-dir " +
                                  quoted(dir.path / "data") + " --script " + quoted(dir.path / "qa.txt"));
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find(GetParam().line), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ScriptFailure,
    ::testing::Values(FailCase{"SceneTimeout", "wait 0.1\nwait-scene Garage 0.5\n",
                               "qa.txt:2: timed out after 0.5 s waiting for the scene Garage"},
                      FailCase{"MissingObjectToClick", "# nothing there\n\nclick Canvas/Nowhere\nquit\n",
                               "qa.txt:3: no object at 'Canvas/Nowhere'"},
                      FailCase{"ObjectNeverActive", "wait-active Canvas/Missing 0.3\n",
                               "qa.txt:1: timed out after 0.3 s waiting for an object at 'Canvas/Missing'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Script, ARunEndedBeforeTheScriptIsAFailureOfTheStepLeft) {
  e2e::TempDir dir("tractor-script-short");
  write(dir.path / "long.txt", "wait 0.05\nwait 30\nquit\n");
  e2e::Result r = e2e::runTractor("--headless --fixed-dt 0.0166 --frames 20 --scene MainMenu --data-dir " +
                                  quoted(dir.path / "data") + " --script " + quoted(dir.path / "long.txt"));
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("long.txt:2: the run ended before this step was done"), std::string::npos)
      << r.output;
}

// The first line is valid and the second is not, yet the status is 2 and not 3: the script is
// refused as a whole instead of being played up to the mistake.
TEST(Script, ABadScriptIsAUsageErrorBeforeTheGameStarts) {
  e2e::TempDir dir("tractor-script-bad");
  write(dir.path / "bad.txt", "wait 1\nfly away\n");
  e2e::Result r = e2e::runTractor(std::string(kRun) + "--data-dir " + quoted(dir.path / "data") +
                                  " --script " + quoted(dir.path / "bad.txt"));
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("bad.txt:2: unknown step 'fly'"), std::string::npos) << r.output;
}

TEST(Script, AMissingScriptFileIsAUsageError) {
  e2e::Result r = e2e::runTractor(std::string(kRun) + "--script /nonexistent/qa.txt");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("cannot read the script /nonexistent/qa.txt"), std::string::npos) << r.output;
}

struct UsageCase {
  const char* name;
  const char* args;
  int status;
  const char* message;
};

// Cases print as their names, in test output and in ctest names.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class DevOptions : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DevOptions, RefuseMistakesWithOneLine) {
  e2e::TempDir dir("tractor-options");
  // The case's arguments go last on the command line, so that a bare --script really has no value
  // after it.
  e2e::Result r = e2e::runTractor(std::string("--headless --frames 2 --data-dir ") + quoted(dir.path) + " " +
                                  GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.output;
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

// The first two cases are malformed options and give status 2. The third is well formed but its
// file cannot be written, which gives status 1. The pair of single quotes reaches the program as
// an empty argument.
INSTANTIATE_TEST_SUITE_P(
    Usage, DevOptions,
    ::testing::Values(UsageCase{"ScriptWithoutFile", "--script", 2, "tractor: --script needs a value (FILE)"},
                      UsageCase{"EmptyDumpFile", "--dump-scene ''", 2,
                                "tractor: --dump-scene needs a value (FILE), not an empty one"},
                      UsageCase{"DumpIntoAMissingFolder", "--dump-scene /nonexistent-folder/dump.json", 1,
                                "tractor: cannot write the scene dump /nonexistent-folder/dump.json"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Offline, ThePanelCoversTheMainMenuAndAnalyticsRecordsItUntilTheSwitchIsGone) {
  e2e::TempDir dir("tractor-offline");
  const std::filesystem::path data = dir.path / "data";
  e2e::withoutAds(data);
  write(dir.path / "menu.txt", "wait-scene MainMenu 10\nwait 1\nquit\n");
  // Both runs use these arguments and the same data folder, so the second replaces dump.json while
  // its events add to the first run's log.
  const std::string args = std::string(kRun) + "--data-dir " + quoted(data) + " --script " +
                           quoted(dir.path / "menu.txt") + " --dump-scene " + quoted(dir.path / "dump.json");

  e2e::Result offline = e2e::runTractor(args + " --offline --screenshot " + quoted(dir.path / "offline.png"));
  ASSERT_EQ(offline.status, 0) << offline.output;
  json dump = readJson(dir.path / "dump.json");
  EXPECT_EQ(dump["name"], "MainMenu");
  const json* panel = find(dump, "No Internet Panel");
  ASSERT_NE(panel, nullptr) << "the panel covers the main menu";
  // Unlike the plain active flag, activeInHierarchy also takes the parents into account, so this
  // shows the panel is really on.
  EXPECT_EQ((*panel)["world"]["activeInHierarchy"], true);
  EXPECT_NE(find(dump, "No Internet Panel/Card/Signal Icon"), nullptr);
  // Read by position: the watch must stay the first component of its object for the two checks
  // below to find their fields.
  const json& watch = (*find(dump, "Internet Check"))["components"][0];
  EXPECT_EQ(watch["isDialogShown"], true);
  EXPECT_EQ(watch["netCheckDialog"], "No Internet Panel");
  std::string scene;
  // One event for the whole run, although the panel is there from the start-up scene to the main
  // menu: changing scene must not post it again.
  EXPECT_EQ(countEvents(data / "analytics-events.jsonl", "No_Internet_Opened", &scene), 1);
  EXPECT_EQ(scene, "StartupLoading") << "the watch starts in the start-up scene";
  EXPECT_GT(std::filesystem::file_size(dir.path / "offline.png"), 0u);

  // Without the switch the machine's own answer counts.
  e2e::Result online = e2e::runTractor(args);
  ASSERT_EQ(online.status, 0) << online.output;
  // The test asks the same question of the machine it runs on, so it holds with or without a
  // network.
  const bool machineOnline = engine::NetworkStatus::scanInterfaces() != engine::Reachability::NotReachable;
  // The assignment frees the old tree, so panel and watch must not be used past this point; the
  // panel is looked up anew.
  dump = readJson(dir.path / "dump.json");
  EXPECT_EQ(find(dump, "No Internet Panel") == nullptr, machineOnline);
  // The log still holds the event of the offline run. A connected machine leaves the count at 1;
  // one without a network adds its own and makes it 2.
  EXPECT_EQ(countEvents(data / "analytics-events.jsonl", "No_Internet_Opened"), machineOnline ? 1 : 2);
}

// One picture from the screenshot camera: switch it on (F9, test builds only), press F, quit.
e2e::Result takePicture(const e2e::TempDir& dir, bool testBuild) {
  // Waiting for the camera makes the script fail within 2 s when F9 did nothing, before F is ever
  // pressed. The last wait, split over two literals, leaves frames for the picture before quit.
  write(dir.path / "shot.txt",
        "wait-scene GamePlay 5\nwait 0.2\nkey press f9\nwait-active Screenshot Camera 2\nkey press f\nwait "
        "0.3\nquit\n");
  return e2e::runTractor(std::string(kRun) + "--scene GamePlay --data-dir " + quoted(dir.path / "data") +
                         (testBuild ? " --test-build" : "") + " --script " + quoted(dir.path / "shot.txt"));
}

// The stored number of the last picture: 0 when none was counted yet, -1 when there is no store to
// read, so the two cases stay apart.
int storedImageName(const std::filesystem::path& data) {
  auto store = engine::Store::open(data / "store.db");
  return store ? store->getInt("ImageName", 0) : -1;
}

TEST(ScreenshotCamera, WritesNumberedPicturesAndCountsOnAcrossRuns) {
  e2e::TempDir dir("tractor-camera");
  const std::filesystem::path shots = dir.path / "data" / "screenshots";
  e2e::Result first = takePicture(dir, true);
  ASSERT_EQ(first.status, 0) << first.output;
  const int afterFirst = storedImageName(dir.path / "data");
  // One release of F is seen by the frame and by each physics step of that frame.
  ASSERT_GE(afterFirst, 1);
  for (int n = 1; n <= afterFirst; ++n)
    EXPECT_TRUE(
        std::filesystem::exists(shots / (std::string("Image ").append(std::to_string(n)).append(".png"))));

  e2e::Result second = takePicture(dir, true);
  ASSERT_EQ(second.status, 0) << second.output;
  const int afterSecond = storedImageName(dir.path / "data");
  EXPECT_GT(afterSecond, afterFirst);
  // Numbering goes on from the stored count. If the first run ended at 2 and the second at 4,
  // pictures 3 and 4 must be there, and 5 must not.
  for (int n = afterFirst + 1; n <= afterSecond; ++n) {
    std::filesystem::path png = shots / (std::string("Image ").append(std::to_string(n)).append(".png"));
    ASSERT_TRUE(std::filesystem::exists(png)) << png;
    EXPECT_GT(std::filesystem::file_size(png), 10000u) << "a rendered picture";
  }
  EXPECT_FALSE(std::filesystem::exists(
      shots / (std::string("Image ").append(std::to_string(afterSecond + 1)).append(".png"))));
}

TEST(ScreenshotCamera, StaysOffOutsideTestBuilds) {
  e2e::TempDir dir("tractor-camera-off");
  e2e::Result r = takePicture(dir, false);
  EXPECT_EQ(r.status, 3) << "the camera never becomes active: " << r.output;
  EXPECT_NE(r.output.find("waiting for the object 'Screenshot Camera' to be active"), std::string::npos)
      << r.output;
  // The run stopped at the wait for the camera, so no picture was counted; -1 would mean the store
  // could not be opened.
  EXPECT_EQ(storedImageName(dir.path / "data"), 0);
}

TEST(Console, ShowsTheLastLinesWithErrorsInRedAfterF8InATestBuild) {
  e2e::TempDir dir("tractor-console");
  e2e::withoutAds(dir.path / "data");
  write(dir.path / "console.txt",
        "key press f8\nwait-active Console/Panel 2\nwait-scene MainMenu 10\nwait 0.3\n"
        "# this step fails, and its error line shows in red\nclick Canvas/No Such Button\n");
  const std::string args = std::string(kRun) + "--data-dir " + quoted(dir.path / "data") + " --script " +
                           quoted(dir.path / "console.txt") + " --dump-scene " +
                           quoted(dir.path / "dump.json");
  e2e::Result r = e2e::runTractor(args + " --test-build --screenshot " + quoted(dir.path / "console.png"));
  EXPECT_EQ(r.status, 3) << r.output;
  // A failed script still leaves its dump, which is what makes the error line in the console
  // readable here.
  json dump = readJson(dir.path / "dump.json");
  EXPECT_EQ(dump["name"], "MainMenu");
  const json* panel = find(dump, "Console/Panel");
  ASSERT_NE(panel, nullptr) << "the console is kept from the start-up scene";
  EXPECT_EQ((*panel)["active"], true);
  const json* log = find(dump, "Console/Panel/Back/Log");
  ASSERT_NE(log, nullptr);
  const std::string text = (*log)["components"][0]["text"].get<std::string>();
  const std::string error = "<color=red>script: " + (dir.path / "console.txt").string() +
                            ":6: no object at 'Canvas/No Such Button'</color>\n";
  // The error must be the newest line in the console, so anything logged after it and before the
  // dump would break this check.
  EXPECT_TRUE(text.ends_with(error)) << text;
  EXPECT_NE(text.find("DevToolKey: Panel shown\n"), std::string::npos) << "earlier lines stay above it";

  // Outside a test build F8 does nothing.
  r = e2e::runTractor(args);
  // Same status, different step: without the panel the script already times out at its second
  // line, the wait for Console/Panel, and never reaches the click.
  EXPECT_EQ(r.status, 3) << r.output;
  dump = readJson(dir.path / "dump.json");
  EXPECT_EQ((*find(dump, "Console/Panel"))["active"], false);
}

}  // namespace
