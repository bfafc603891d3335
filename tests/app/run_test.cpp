// The built program on the command line: the seed, the log file and its rotation, the terminal's
// filter, the window size and where the content comes from.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/data_folder.h"
#include "program.h"
#include "tests/e2e/run_tractor.h"

namespace fs = std::filesystem;
using app_test::quoted;

namespace {

// The game with a state folder (for the log) and a data folder of the test's own.
app_test::Run game(const e2e::TempDir& dir, const std::string& args, const std::string& env = "") {
  // Variables go in front of the program, so `env` takes them as assignments. The `env` argument
  // is spliced in as it stands: a caller quotes its own values, and an empty one only leaves an
  // extra space. Games started with the same `dir` share their state and data folders, which the
  // log tests rely on.
  return app_test::run("env XDG_STATE_HOME=" + quoted(dir.path / "state") + " " + env + " " +
                       quoted(TRACTOR_BINARY) + " --data-dir " + quoted(dir.path / "data") + " " + args);
}

// The trailing space matters: callers append further options directly to this string.
const std::string kShowcase = "--headless --scene Showcase --frames 4 --fixed-dt 0.0166 ";

TEST(Seed, TheSameSeedGivesTheSameFrameAndIsLogged) {
  e2e::TempDir dir("tractor-seed");
  std::string pictures[2];
  // Both runs use the same folders, so the second starts with what the first left there; only the
  // screenshot names differ, seed-0.png and seed-1.png.
  for (int run = 0; run < 2; ++run) {
    const fs::path shot = dir.path / ("seed-" + std::to_string(run) + ".png");
    const app_test::Run r = game(dir, kShowcase + "--verbose --seed 7 --screenshot " + quoted(shot));
    ASSERT_EQ(r.status, 0) << r.output;
    // The newline closes the number, so a seed such as 70 would not match.
    EXPECT_NE(r.output.find("random: seed 7\n"), std::string::npos) << r.output;
    pictures[run] = app_test::readFile(shot);
  }
  // readFile gives an empty string for a file it cannot open, so without this floor two missing
  // screenshots would compare as equal.
  ASSERT_GT(pictures[0].size(), 10000u);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the PNG bytes, as EXPECT_EQ
  // would.
  EXPECT_TRUE(pictures[0] == pictures[1]) << "two runs with --seed 7 drew different frames";
}

TEST(Seed, WithoutOneTheRunLogsTheSeedItDrew) {
  e2e::TempDir dir("tractor-noseed");
  const app_test::Run r = game(dir, "--headless --frames 1 --verbose");
  ASSERT_EQ(r.status, 0) << r.output;
  // The number is drawn by the run and unknown here, so only the text before it is matched.
  EXPECT_NE(r.output.find("random: seed "), std::string::npos) << r.output;
}

TEST(LogFile, TheTerminalShowsProblemsOnlyAndTheFileHasEveryLine) {
  e2e::TempDir dir("tractor-log");
  const app_test::Run quiet = game(dir, "--headless --frames 2");
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find("[log]"), std::string::npos) << quiet.output;
  const std::string file = app_test::readFile(dir.path / "state/tractor/tractor.log");
  EXPECT_NE(file.find("[log] tractor "), std::string::npos) << file;
  EXPECT_NE(file.find("[log] content: "), std::string::npos) << file;

  const app_test::Run verbose = game(dir, "--headless --frames 2 --verbose");
  ASSERT_EQ(verbose.status, 0) << verbose.output;
  EXPECT_NE(verbose.output.find("[log] content: "), std::string::npos) << verbose.output;
}

TEST(LogFile, EachRunRotatesTheLogAndTwoOlderOnesAreKept) {
  e2e::TempDir dir("tractor-rotate");
  const fs::path log = dir.path / "state/tractor/tractor.log";
  // Seeds 0 to 3 mark the four runs, one more than the three files kept, so the log of seed 0 is
  // the one that must drop out.
  for (int run = 0; run < 4; ++run) {
    const app_test::Run r = game(dir, "--headless --frames 0 --seed " + std::to_string(run));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  // Newest first: each file is the run its number says, counted back from the last.
  for (int back = 0; back < 3; ++back) {
    // With back = 0 this is tractor.log and seed 3; back = 1 gives tractor.log.1 and seed 2; back
    // = 2 gives tractor.log.2 and seed 1.
    const fs::path file = back == 0 ? log : fs::path(log.string() + "." + std::to_string(back));
    EXPECT_NE(app_test::readFile(file).find("random: seed " + std::to_string(3 - back) + "\n"),
              std::string::npos)
        << file;
  }
  EXPECT_FALSE(fs::exists(log.string() + ".3")) << "older logs go";
}

// The log a running game writes stays in place: a content check never opens it, and a second game
// refused at the data folder's lock gives up before it rotates anything.
TEST(LogFile, AContentCheckAndARefusedSecondGameLeaveTheLogAlone) {
  e2e::TempDir dir("tractor-keeplog");
  const fs::path log = dir.path / "state/tractor/tractor.log";
  // This run has to end before the lock is taken below, or it would be refused as well; it leaves
  // the log that the later runs are measured against.
  ASSERT_EQ(game(dir, "--headless --frames 0").status, 0);
  const std::string first = app_test::readFile(log);
  // An empty string would also match a log that is missing at the end, so the comparison needs
  // real text.
  ASSERT_FALSE(first.empty());

  std::string why;
  bool heldByAnother = false;
  // The test process itself plays the running game: `running` stays in scope until both child runs
  // are over.
  const auto running = engine::DataFolderLock::acquire(dir.path / "data", why, heldByAnother);
  ASSERT_NE(running, nullptr) << why;
  const app_test::Run check = game(dir, "--validate");
  EXPECT_EQ(check.status, 0) << check.output;
  const app_test::Run refused = game(dir, "--headless --frames 0");
  // A held lock gives status 1, whereas a bad option or a missing named content folder gives 2.
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("is in use by another game"), std::string::npos) << refused.output;

  EXPECT_EQ(app_test::readFile(log), first) << "the running game's log was replaced";
  // A rotation would have left the first log under this name.
  EXPECT_FALSE(fs::exists(log.string() + ".1"));
}

TEST(LogFile, AnUnwritableStateFolderIsOneWarningAndTheGamePlaysOn) {
  e2e::TempDir dir("tractor-nolog");
  // A file where the folder should be: nothing can be made below it, even by root.
  std::ofstream(dir.path / "state") << "not a folder";
  // The temporary stream above is closed at the end of its statement, so the blocking file is
  // complete before the game starts. Without --verbose the warning must still reach the terminal.
  const app_test::Run r = game(dir, "--headless --frames 2");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[warning] log: cannot write the log file"), std::string::npos) << r.output;
}

TEST(WindowSize, TheSizeOptionSizesTheFrame) {
  e2e::TempDir dir("tractor-size");
  const fs::path shot = dir.path / "small.png";
  const app_test::Run r = game(dir, kShowcase + "--size=640x360 --screenshot " + quoted(shot));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(app_test::pngSize(shot), glm::ivec2(640, 360));
}

TEST(ContentFolder, TheEnvironmentNamesItAndAMissingOneIsAnError) {
  e2e::TempDir dir("tractor-envcontent");
  // A copy at a path of its own lets the logged folder show that the variable, not the usual
  // lookup, chose the content.
  fs::copy(TRACTOR_CONTENT_DIR, dir.path / "content", fs::copy_options::recursive);
  const app_test::Run found =
      game(dir, "--headless --frames 1 --verbose", "TRACTOR_CONTENT=" + quoted(dir.path / "content"));
  ASSERT_EQ(found.status, 0) << found.output;
  EXPECT_NE(found.output.find("content: " + (dir.path / "content").string() + " (TRACTOR_CONTENT)"),
            std::string::npos)
      << found.output;

  const app_test::Run missing =
      game(dir, "--headless --frames 1", "TRACTOR_CONTENT=" + quoted(dir.path / "gone"));
  // The same program finds content without the variable in the other tests, so status 2 shows that
  // a wrong name is not passed over in favour of that content.
  EXPECT_EQ(missing.status, 2) << missing.output;
  EXPECT_NE(missing.output.find("TRACTOR_CONTENT names no folder: " + (dir.path / "gone").string()),
            std::string::npos)
      << missing.output;
}

TEST(CommandLine, AUsageErrorIsOneLineAndStatusTwo) {
  e2e::TempDir dir("tractor-usage");
  const app_test::Run r = game(dir, "--frames=ten");
  EXPECT_EQ(r.status, 2);
  // The message arrives in `output` whichever stream it was written to, because run() joins
  // standard error to standard output.
  EXPECT_NE(r.output.find("tractor: --frames needs a whole number of frames, not 'ten'\n"), std::string::npos)
      << r.output;
}

}  // namespace
