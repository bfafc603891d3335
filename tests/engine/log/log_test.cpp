/*
 * Checks the log's three outlets through its static calls: subscribers, the rotating log file and
 * stderr. The log is shared by the whole process, so each fixture sets the switches it needs and
 * puts them back or closes the file afterwards. A LogCapture hears only what is written while it
 * exists, so tests create it before they log. The file tests treat each openFile call as the start
 * of a new run and read the files back from disk, while the terminal cases capture stderr around a
 * single write.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log/log_output.h"

using engine::Log;
using engine::LogCapture;
using engine::LogOutput;
using engine::LogType;

namespace {

struct LogTest : ::testing::Test {
  void SetUp() override { LogOutput::setEcho(false); }
};

TEST_F(LogTest, SubscribersReceiveTypeTextAndAStackTrace) {
  LogCapture capture;
  Log::error("Timer Text Missing!!!");
  Log::warning("careful");
  Log::info("<color=green>hello</color>");
  Log::assertion("never");
  Log::exception("thrown");
  // Fatal on purpose: the checks below index entries 0 to 4 and would read past the end of a
  // shorter list.
  ASSERT_EQ(capture.entries().size(), 5u);
  const LogType expected[] = {LogType::Error, LogType::Warning, LogType::Log, LogType::Assert,
                              LogType::Exception};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(capture.entries()[i].type, expected[i]);
  EXPECT_EQ(capture.entries()[2].text, "<color=green>hello</color>")
      << "subscribers get the mark-up as written";
  // Test bodies have no exported names; the trace still names the frames that called them.
  EXPECT_NE(capture.entries()[0].stackTrace.find("testing::Test::Run"), std::string::npos)
      << "the trace walks the caller's stack:\n"
      << capture.entries()[0].stackTrace;
  EXPECT_EQ(capture.entries()[0].stackTrace.find("engine::Log::write"), std::string::npos)
      << "the log's own frames are left out";
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
}

TEST_F(LogTest, UnsubscribingStopsDeliveryAndASubscriberMayUnsubscribeItself) {
  int seen = 0;
  std::uint64_t handle = 0;
  // The handle is captured by reference because subscribe returns it only after the lambda has
  // been built; a copy would still hold 0 and unsubscribe nothing.
  handle = LogOutput::subscribe([&](const engine::LogEntry&) {
    ++seen;
    LogOutput::unsubscribe(handle);
  });
  // Subscribed after the one that removes itself, so it also shows that a removal in the middle of
  // a delivery does not cost later subscribers their entries.
  LogCapture other;
  Log::info("one");
  Log::info("two");
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(other.count("two"), 1);
}

TEST_F(LogTest, ASubscriberThatLogsDoesNotRecurseForever) {
  int calls = 0;
  // Each delivery logs again from inside the callback, which without a guard would recurse until
  // the stack ran out. The bounds leave open how many nested deliveries the log allows, from 1 to
  // 9 calls in all.
  std::uint64_t h = LogOutput::subscribe([&](const engine::LogEntry&) {
    ++calls;
    Log::info("echo");
  });
  Log::info("start");
  LogOutput::unsubscribe(h);
  EXPECT_LT(calls, 10);
  EXPECT_GT(calls, 0);
}

// ---- the log file ----

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, so the searches below fail
// on it with a plain mismatch.
std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct LogFileTest : LogTest {
  void SetUp() override {
    LogTest::SetUp();
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the folder, so it is cleared before each; a leftover file would be rotated as if it
    // were an earlier run.
    folder = fs::temp_directory_path() / ("tractor-logfile-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    file = folder / "logs" / "tractor.log";
  }
  void TearDown() override {
    // The file is closed before its folder goes, so that later tests do not log into a deleted
    // file.
    LogOutput::closeFile();
    fs::remove_all(folder);
  }
  fs::path folder;
  fs::path file;
};

TEST_F(LogFileTest, EveryEntryGoesToTheFileStampedAndWithoutColourTags) {
  std::string error;
  ASSERT_TRUE(LogOutput::openFile(file, 1 << 20, 3, &error)) << error;
  EXPECT_EQ(LogOutput::filePath(), file);
  Log::info("<color=green>hello</color>");
  Log::warning("careful");
  // Read while the log still has the file open, so each entry must have been flushed by the time
  // its call returned.
  const std::string text = readAll(file);
  EXPECT_NE(text.find("Z [log] hello\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Z [warning] careful\n"), std::string::npos) << text;
  // "2026-12-24T01:02:03Z [log] ...": a UTC stamp starts each line.
  ASSERT_GE(text.size(), 21u);
  // The stamp fills characters 0 to 19: the year ends at 3, the date at 9 and the time at 18.
  EXPECT_EQ(text[4], '-');
  EXPECT_EQ(text[10], 'T');
  EXPECT_EQ(text[19], 'Z');
}

TEST_F(LogFileTest, ARunThatFillsItsFileKeepsTheEarlierRunsFilesAndStaysBounded) {
  // A line below takes 89 or 90 bytes: 20 of stamp, a space, "[log] ", 60 x's, one or two digits
  // and the newline. Three make at most 270, under the limit of 300 checked later; a fourth would
  // break it.
  constexpr std::uintmax_t kMaxBytes = 200;
  constexpr int kKeep = 3;
  std::string error;
  ASSERT_TRUE(LogOutput::openFile(file, kMaxBytes, kKeep, &error)) << error;
  Log::info("first run");
  ASSERT_TRUE(LogOutput::openFile(file, kMaxBytes, kKeep, &error)) << error;
  Log::info("second run");
  ASSERT_TRUE(LogOutput::openFile(file, kMaxBytes, kKeep, &error)) << error;
  const std::string line(60, 'x');
  // About 9000 bytes go into a 200 byte file, so it fills many times within one run. Those splits
  // must use .0 and leave the numbers from .1 up to the earlier runs.
  for (int i = 0; i < 100; ++i) Log::info(line + std::to_string(i));
  LogOutput::closeFile();
  EXPECT_NE(readAll(file.string() + ".2").find("first run"), std::string::npos) << "an earlier run survives";
  EXPECT_NE(readAll(file.string() + ".1").find("second run"), std::string::npos) << "and the one before";
  EXPECT_FALSE(fs::exists(file.string() + ".3")) << "only " << kKeep << " runs are kept";
  // A file may pass the bound by the one line that crossed it, never more.
  std::uintmax_t total = 0;
  // file_size throws for a missing file, so the loop also requires all four files to exist.
  for (const char* suffix : {"", ".0", ".1", ".2"}) {
    const fs::path f = file.string() + suffix;
    EXPECT_LT(fs::file_size(f), kMaxBytes + 100) << f;
    total += fs::file_size(f);
  }
  EXPECT_LT(total, (kKeep + 1) * (kMaxBytes + 100));
  EXPECT_NE(readAll(file).find(line + "99"), std::string::npos) << "the newest line is in the current file";
  // The search text has no newline after the 9, so it matches 90 to 98 too, whichever of them the
  // last split left in .0.
  EXPECT_NE(readAll(file.string() + ".0").find(line + "9"), std::string::npos) << "the part before it in .0";
  // The next run rotates this run's latest part away and drops the part before it.
  ASSERT_TRUE(LogOutput::openFile(file, kMaxBytes, kKeep, &error)) << error;
  LogOutput::closeFile();
  EXPECT_FALSE(fs::exists(file.string() + ".0"));
  EXPECT_NE(readAll(file.string() + ".1").find(line + "99"), std::string::npos);
  EXPECT_NE(readAll(file.string() + ".2").find("second run"), std::string::npos);
}

TEST_F(LogFileTest, OpeningAgainRotatesTheLastRunsFileAway) {
  std::string error;
  ASSERT_TRUE(LogOutput::openFile(file, 1 << 20, 2, &error)) << error;
  Log::info("first run");
  ASSERT_TRUE(LogOutput::openFile(file, 1 << 20, 2, &error)) << error;
  Log::info("second run");
  ASSERT_TRUE(LogOutput::openFile(file, 1 << 20, 2, &error)) << error;
  Log::info("third run");
  LogOutput::closeFile();
  EXPECT_NE(readAll(file).find("third run"), std::string::npos);
  EXPECT_NE(readAll(file.string() + ".1").find("second run"), std::string::npos);
  EXPECT_FALSE(fs::exists(file.string() + ".2")) << "two files in all";
}

TEST_F(LogFileTest, AFileThatCannotBeWrittenIsAnErrorAndLoggingGoesOn) {
  fs::create_directories(folder);
  // A plain file takes the name of the folder the log needs, so the folder cannot be created. The
  // temporary stream closes at the end of the statement, before openFile runs.
  std::ofstream(folder / "logs") << "a file where the folder should be";
  std::string error;
  EXPECT_FALSE(LogOutput::openFile(file, 1 << 20, 3, &error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_TRUE(LogOutput::filePath().empty());
  LogCapture capture;
  Log::info("still heard");
  EXPECT_EQ(capture.count("still heard"), 1);
}

// ---- the terminal ----

struct EchoCase {
  const char* name;
  bool verbose;
  LogType type;
  bool shown;
};

class Echo : public testing::TestWithParam<EchoCase> {
 protected:
  // Both switches outlive the test, so they are put back to verbose and silent for whatever runs
  // next.
  void TearDown() override {
    LogOutput::setEchoVerbose(true);
    LogOutput::setEcho(false);
  }
};

TEST_P(Echo, WithoutVerboseTheTerminalShowsProblemsOnly) {
  LogOutput::setEcho(true);
  LogOutput::setEchoVerbose(GetParam().verbose);
  testing::internal::CaptureStderr();
  Log::write(GetParam().type, "echo probe");
  const std::string shown = testing::internal::GetCapturedStderr();
  // Comparing two bools lets one check cover both the cases that must print and the one that must
  // not.
  EXPECT_EQ(shown.find("echo probe") != std::string::npos, GetParam().shown) << shown;
}

INSTANTIATE_TEST_SUITE_P(Types, Echo,
                         testing::Values(EchoCase{"QuietLog", false, LogType::Log, false},
                                         EchoCase{"QuietWarning", false, LogType::Warning, true},
                                         EchoCase{"QuietError", false, LogType::Error, true},
                                         EchoCase{"QuietAssert", false, LogType::Assert, true},
                                         EchoCase{"QuietException", false, LogType::Exception, true},
                                         EchoCase{"VerboseLog", true, LogType::Log, true},
                                         EchoCase{"VerboseError", true, LogType::Error, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
