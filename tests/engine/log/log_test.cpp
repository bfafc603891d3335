#include <gtest/gtest.h>

#include "engine/log/log.h"

using engine::Log;
using engine::LogCapture;
using engine::LogType;

namespace {

struct LogTest : ::testing::Test {
  void SetUp() override { Log::setEcho(false); }
};

TEST_F(LogTest, SubscribersReceiveTypeTextAndAStackTrace) {
  LogCapture capture;
  Log::error("Timer Text Missing!!!");
  Log::warning("careful");
  Log::info("<color=green>hello</color>");
  Log::assertion("never");
  Log::exception("thrown");
  ASSERT_EQ(capture.entries().size(), 5u);
  const LogType expected[] = {LogType::Error, LogType::Warning, LogType::Log, LogType::Assert, LogType::Exception};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(capture.entries()[i].type, expected[i]);
  EXPECT_EQ(capture.entries()[2].text, "<color=green>hello</color>") << "subscribers get the mark-up as written";
  // Test bodies have no exported names; the trace still names the frames that called them.
  EXPECT_NE(capture.entries()[0].stackTrace.find("testing::Test::Run"), std::string::npos)
      << "the trace walks the caller's stack:\n" << capture.entries()[0].stackTrace;
  EXPECT_EQ(capture.entries()[0].stackTrace.find("engine::Log::write"), std::string::npos)
      << "the log's own frames are left out";
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
}

TEST_F(LogTest, UnsubscribingStopsDeliveryAndASubscriberMayUnsubscribeItself) {
  int seen = 0;
  std::uint64_t handle = 0;
  handle = Log::subscribe([&](const engine::LogEntry&) {
    ++seen;
    Log::unsubscribe(handle);
  });
  LogCapture other;
  Log::info("one");
  Log::info("two");
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(other.count("two"), 1);
}

TEST_F(LogTest, ASubscriberThatLogsDoesNotRecurseForever) {
  int calls = 0;
  std::uint64_t h = Log::subscribe([&](const engine::LogEntry&) {
    ++calls;
    Log::info("echo");
  });
  Log::info("start");
  Log::unsubscribe(h);
  EXPECT_LT(calls, 10);
  EXPECT_GT(calls, 0);
}

}  // namespace
