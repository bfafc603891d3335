/*
 * Runs the analytics service through its public calls and checks what it keeps in memory, writes
 * to its event log and prints to the engine log. Events go in through `logEvent`, before or after
 * a builder starts the service, and `readLogFile` turns the written lines back into events for
 * comparison. Tests that need a file get a fresh folder each and must call `setLogFile` before
 * logging; the rest use a service with no file. The last test reaches the service through engine
 * contexts.
 */
#include "engine/sdk/analytics/analytics_sdk.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "engine/core/context.h"
#include "engine/log/log_output.h"

namespace fs = std::filesystem;
using engine::AnalyticsEvent;
using engine::AnalyticsLogLevel;
using engine::AnalyticsParams;
using engine::AnalyticsRecordStatus;
using engine::AnalyticsSdk;

namespace {

// Binary mode keeps the bytes as written, so line ends can be counted and text compared exactly. A
// file that cannot be opened gives an empty string.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts line ends, so a last line without its newline is not included.
int countLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The result of `add` is dropped: a key listed twice keeps its first value without any failure
// here.
AnalyticsParams params(std::initializer_list<std::pair<const char*, const char*>> list) {
  AnalyticsParams p;
  for (auto& [k, v] : list) p.add(k, v);
  return p;
}

// Each test gets a throwaway data folder and an event log inside it.
struct EventLog : ::testing::Test {
  fs::path dir;
  fs::path file;
  engine::LogCapture logs;

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    // `mkdtemp` replaces the six X's in place, so it needs a writable string, and `dir` can only
    // be taken from it after the call.
    std::string pattern = (fs::temp_directory_path() / "sdk_tests-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "analytics-events.jsonl";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    engine::LogOutput::setEcho(true);
  }
};

TEST_F(EventLog, OneLinePerEventMatchingWhatIsKeptInMemoryBeforeAndAfterTheStart) {
  AnalyticsSdk sdk;
  ASSERT_TRUE(sdk.setLogFile(file));
  sdk.setUserId("device-1");
  sdk.logEvent("Test");
  sdk.builder().withLogEnabled(true).build("key");
  sdk.logEvent("LevelComplete", params({{"userId", "device-1"}, {"Level", "1"}}));
  sdk.setUserId("device-2");
  sdk.logEvent("HomeBtn", params({{"userId", "device-2"}, {"Click", "4"}}));

  std::string text = readAll(file);
  EXPECT_EQ(countLines(text), 3);
  std::vector<AnalyticsEvent> back = AnalyticsSdk::readLogFile(file);
  ASSERT_EQ(back.size(), 3u);
  // User id and started flag are part of each event as it was logged, so the later `build` and
  // `setUserId` must not alter the earlier ones.
  EXPECT_EQ(back, std::vector<AnalyticsEvent>(sdk.events().begin(), sdk.events().end()));
  EXPECT_FALSE(back[0].started) << "an event before the start is kept, marked as such";
  EXPECT_TRUE(back[1].started);
  EXPECT_EQ(back[0].userId, "device-1");
  EXPECT_EQ(back[2].userId, "device-2");
  EXPECT_EQ(back[1].params, (std::vector<engine::AnalyticsParam>{{"userId", "device-1"}, {"Level", "1"}}))
      << "parameters keep the order they were added in, not sorted";
}

TEST_F(EventLog, LineIsReadableJsonInAFixedFieldOrder) {
  AnalyticsSdk sdk;
  ASSERT_TRUE(sdk.setLogFile(file));
  // 2025-03-01 12:00:00.250 UTC
  sdk.setWallClock(
      [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1740830400250)); });
  sdk.setUserId("u1");
  sdk.logEvent("LevelComplete", params({{"userId", "u1"}, {"Level", "1"}}));
  // The last three digits of the clock value, 250, become the `.250` of the time. Parameters are
  // an array of pairs, which keeps their order where a JSON object would not promise it.
  EXPECT_EQ(
      readAll(file),
      "{\"time\":\"2025-03-01T12:00:00.250Z\",\"name\":\"LevelComplete\",\"userId\":\"u1\",\"started\":false,"
      "\"params\":[[\"userId\",\"u1\"],[\"Level\",\"1\"]]}\n");
}

TEST_F(EventLog, ASecondServiceAppendsToTheSameFileWithoutLosingLines) {
  {
    AnalyticsSdk first;
    ASSERT_TRUE(first.setLogFile(file));
    first.logEvent("A1");
    first.logEvent("A2");
  }
  AnalyticsSdk second;
  ASSERT_TRUE(second.setLogFile(file));
  second.logEvent("B1");
  // Both open at once (a crashed run's file still held): lines stay whole and in order.
  AnalyticsSdk third;
  // `second` still has the file open, so its B2 must land after C1: writing at a remembered
  // position would overwrite that line.
  ASSERT_TRUE(third.setLogFile(file));
  third.logEvent("C1");
  second.logEvent("B2");

  std::vector<std::string> names;
  for (const AnalyticsEvent& e : AnalyticsSdk::readLogFile(file)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A1", "A2", "B1", "C1", "B2"}));
  EXPECT_EQ(second.events().size(), 2u) << "each service keeps its own run in memory";
}

TEST_F(EventLog, ALineCutShortByACrashIsSkippedAndTheNextEventStartsOnItsOwnLine) {
  {
    AnalyticsSdk crashed;
    ASSERT_TRUE(crashed.setLogFile(file));
    crashed.logEvent("Kept");
  }
  // The fragment has no newline. Unless the next service ends that line first, "After" would be
  // glued to it and both would be unreadable.
  std::ofstream(file, std::ios::app | std::ios::binary) << "{\"time\":\"2025-03-01T12:0";
  AnalyticsSdk next;
  ASSERT_TRUE(next.setLogFile(file));
  next.logEvent("After");

  std::vector<AnalyticsEvent> back = AnalyticsSdk::readLogFile(file);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "Kept");
  EXPECT_EQ(back[1].name, "After");
  EXPECT_TRUE(logs.contains("line 2 is not an event"));
}

TEST_F(EventLog, AwkwardValuesStayOnOneLine) {
  AnalyticsSdk sdk;
  ASSERT_TRUE(sdk.setLogFile(file));
  // One value each for characters JSON must escape, for line breaks that would split the record,
  // and for a byte that is invalid in UTF-8. The space after `\xff` also ends the hex escape.
  sdk.logEvent("Odd",
               params({{"quote", "say \"hi\"\\"}, {"lines", "one\ntwo\r\n"}, {"bytes", "bad \xff end"}}));
  sdk.logEvent("Next");
  EXPECT_EQ(countLines(readAll(file)), 2);
  std::vector<AnalyticsEvent> back = AnalyticsSdk::readLogFile(file);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].params[0].second, "say \"hi\"\\");
  EXPECT_EQ(back[0].params[1].second, "one\ntwo\r\n");
  EXPECT_EQ(back[0].params[2].second, "bad \xEF\xBF\xBD end")
      << "a byte that is not UTF-8 is replaced, not fatal";
}

TEST_F(EventLog, TheApiKeyIsNeverWrittenToTheFileNorTheEngineLog) {
  const std::string key = "ak-7f3c9e-SECRET";
  AnalyticsSdk sdk;
  ASSERT_TRUE(sdk.setLogFile(file));
  sdk.setUserId("device-1");
  sdk.logEvent("Test");
  sdk.builder()
      .withCrashReporting(true)
      .withLogEnabled(true)
      .withLogLevel(AnalyticsLogLevel::Verbose)
      .withMessagingEnabled(true, nullptr)
      .build(key);
  // A repeated start takes a different path through the service, and that path must not print the
  // key either.
  sdk.builder().withLogEnabled(true).build(key);
  sdk.logEvent("LevelFail", params({{"userId", "device-1"}, {"Level", "2"}}));

  // Shows the key did reach the service, so its absence below means something.
  EXPECT_TRUE(sdk.startedWithKey(key));
  ASSERT_FALSE(logs.entries().empty()) << "verbose logging is on, so the service did write lines";
  for (const engine::LogEntry& e : logs.entries()) EXPECT_EQ(e.text.find(key), std::string::npos) << e.text;
  EXPECT_EQ(readAll(file).find(key), std::string::npos);
  // Searching for the tail alone also catches a key that was shortened or partly masked before
  // being written.
  EXPECT_EQ(readAll(file).find("SECRET"), std::string::npos);
}

TEST_F(EventLog, AnUnusableLogFileKeepsEventsInMemoryWithOneErrorLine) {
  AnalyticsSdk sdk;
  EXPECT_FALSE(sdk.setLogFile(dir)) << "a folder cannot be the event log";
  // Counts log lines of every type, so the refusal may print nothing besides its single error.
  EXPECT_EQ(logs.entries().size(), 1u);
  EXPECT_EQ(sdk.logEvent("Test"), AnalyticsRecordStatus::Recorded);
  EXPECT_EQ(sdk.events().size(), 1u);
  EXPECT_TRUE(sdk.logFile().empty());
}

// The service itself, with no log file.
struct AnalyticsService : ::testing::Test {
  AnalyticsSdk sdk;
  void SetUp() override { engine::LogOutput::setEcho(false); }
  void TearDown() override { engine::LogOutput::setEcho(true); }
};

TEST_F(AnalyticsService, StartsOnceWithTheFirstBuildersOptions) {
  EXPECT_FALSE(sdk.started());
  sdk.builder()
      .withCrashReporting(true)
      .withLogEnabled(true)
      .withLogLevel(AnalyticsLogLevel::Verbose)
      .withMessagingEnabled(true, nullptr)
      .build("first");
  // The second `build` is counted as a request but changes neither the key nor the options: the
  // level stays Verbose.
  sdk.builder().withLogLevel(AnalyticsLogLevel::Error).build("second");
  EXPECT_TRUE(sdk.started());
  EXPECT_EQ(sdk.startRequests(), 2);
  EXPECT_TRUE(sdk.startedWithKey("first"));
  EXPECT_FALSE(sdk.startedWithKey("second"));
  const engine::AnalyticsStartOptions& o = sdk.startOptions();
  EXPECT_TRUE(o.crashReporting && o.logEnabled && o.messaging);
  EXPECT_EQ(o.logLevel, AnalyticsLogLevel::Verbose);
  // Messaging can be on without a listener; the null passed above is recorded as none.
  EXPECT_FALSE(o.hasMessageListener);
}

TEST_F(AnalyticsService, RejectsEventsWithoutANameAndParametersUnderARepeatedKey) {
  // A rejected event leaves no trace in memory, unlike one logged before the start, which is kept.
  EXPECT_EQ(sdk.logEvent(""), AnalyticsRecordStatus::RejectedEmpty);
  EXPECT_TRUE(sdk.events().empty());
  AnalyticsParams p;
  EXPECT_TRUE(p.add("Level", "1"));
  EXPECT_FALSE(p.add("Level", "2"));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(*p.find("Level"), "1") << "the first value stays";
}

TEST_F(AnalyticsService, EachGameReportsToItsOwnServiceAndOneWithoutGetsAnInMemoryOne) {
  engine::Context a;
  engine::Context b;
  AnalyticsSdk mine;
  a.setAnalytics(&mine);
  a.analytics().logEvent("LevelStart");
  b.analytics().logEvent("MainMenu");
  ASSERT_EQ(mine.events().size(), 1u);
  EXPECT_EQ(mine.events()[0].name, "LevelStart");
  // `b` was given no service, so this also shows that repeated `analytics()` calls return the same
  // one; a new one each time would hold no events.
  ASSERT_EQ(b.analytics().events().size(), 1u);
  EXPECT_EQ(b.analytics().events()[0].name, "MainMenu");
}

}  // namespace
