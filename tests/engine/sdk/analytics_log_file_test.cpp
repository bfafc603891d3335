// The event log lives in the player's data folder: it must be a regular file of its own, and it
// must not grow without bound.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/log/log_output.h"
#include "engine/sdk/analytics/analytics_sdk.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The process id and the fixture's own address go into the folder name, so test processes running
// side by side do not share a log. `file_` is built from `dir_`, so it must stay declared after
// it.
class EventLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    LogOutput::setEcho(false);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The `error_code` overload keeps a failed removal from throwing out of teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_ = fs::temp_directory_path() / ("event-log-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  fs::path file_ = dir_ / "analytics-events.jsonl";
};

TEST_F(EventLogFile, RotatesAtItsSizeKeepingOneOlderFileOfWholeLines) {
  constexpr std::uintmax_t kLimit = 2000;  // bytes
  AnalyticsSdk sdk;
  sdk.setLogRotationBytes(kLimit);
  ASSERT_TRUE(sdk.setLogFile(file_));
  // A line for one of these events takes over 100 bytes, so 200 of them pass the 2000-byte limit
  // many times over, not just once.
  for (int i = 0; i < 200; ++i) {
    AnalyticsParams p;
    p.add("Level", std::to_string(i));
    EXPECT_EQ(sdk.logEvent("LevelStart", p), AnalyticsRecordStatus::Recorded);
  }
  const fs::path older = file_.string() + ".1";
  ASSERT_TRUE(fs::exists(older));
  // The limit is inclusive and binds the older file too, so a rotation has to happen before the
  // line that would overflow, not after it.
  EXPECT_LE(fs::file_size(file_), kLimit);
  EXPECT_LE(fs::file_size(older), kLimit);
  // Both files read back as whole events, the newest last, with no gap between them.
  std::vector<AnalyticsEvent> events = AnalyticsSdk::readLogFile(older);
  const std::vector<AnalyticsEvent> current = AnalyticsSdk::readLogFile(file_);
  events.insert(events.end(), current.begin(), current.end());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().params.back().second, "199");
  // Earlier rotations have dropped the oldest events, so counting starts at whatever survived: if
  // the first is 170, `events[3]` must be 173.
  const int first = std::stoi(events.front().params.back().second);
  for (std::size_t i = 0; i < events.size(); ++i)
    EXPECT_EQ(events[i].params.back().second, std::to_string(first + static_cast<int>(i)));
}

TEST_F(EventLogFile, AnExistingLogCountsTowardsItsSize) {
  AnalyticsSdk sdk;
  sdk.setLogRotationBytes(1000);
  // The temporary stream closes at the end of this statement, so 991 bytes are on disk before the
  // service opens the file. One event then passes 1000.
  std::ofstream(file_) << std::string(990, 'x') << "\n";
  ASSERT_TRUE(sdk.setLogFile(file_));
  sdk.logEvent("Test");
  EXPECT_TRUE(fs::exists(file_.string() + ".1"));
  EXPECT_EQ(AnalyticsSdk::readLogFile(file_).size(), 1u);
}

struct OddLog {
  const char* name;
  void (*make)(const fs::path& file, const fs::path& dir);
};

class OddEventLogs : public EventLogFile, public ::testing::WithParamInterface<OddLog> {};

// Opening a FIFO for writing normally waits for a reader, so a service that simply opened the path
// would hang here.
TEST_P(OddEventLogs, AreRefusedWithoutBlockingAndEventsStayInMemory) {
  GetParam().make(file_, dir_);
  AnalyticsSdk sdk;
  EXPECT_FALSE(sdk.setLogFile(file_));
  EXPECT_EQ(sdk.logEvent("Test"), AnalyticsRecordStatus::Recorded);
  EXPECT_EQ(sdk.events().size(), 1u);
  EXPECT_TRUE(sdk.logFile().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Analytics, OddEventLogs,
    ::testing::Values(OddLog{"Fifo", [](const fs::path& f,
                                        const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
                      OddLog{"Folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }},
                      OddLog{"LinkElsewhere",
                             [](const fs::path& f, const fs::path& d) {
                               // The target is an ordinary file, so the refusal has to come from
                               // looking at the link itself.
                               std::ofstream(d / "elsewhere.txt") << "keep\n";
                               fs::create_symlink(d / "elsewhere.txt", f);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
