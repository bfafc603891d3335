#include "engine/platform/network_status.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using engine::NetworkStatus;
using engine::Reachability;

namespace {

// A status on a hand-moved clock whose probe answers `answer` and counts its calls.
struct Fixture {
  double now = 100.0;  // seconds
  Reachability answer = Reachability::ViaLocalNetwork;
  NetworkStatus status{[this] { return answer; }, [this] { return now; }};
};

struct CacheCase {
  const char* name;
  double maxAge;                 // seconds
  std::vector<double> askTimes;  // seconds after the first question
  long expectedProbes;
};

// Cases print as their names, in test output and in ctest names.
void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.name; }

class NetworkStatusCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(NetworkStatusCache, AsksTheMachineAtMostOncePerMaxAge) {
  const CacheCase& c = GetParam();
  Fixture f;
  f.status.setMaxAge(c.maxAge);
  const double start = f.now;
  for (double t : c.askTimes) {
    f.now = start + t;
    EXPECT_EQ(f.status.reachability(), Reachability::ViaLocalNetwork);
  }
  EXPECT_EQ(f.status.probes(), c.expectedProbes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkStatusCache,
    ::testing::Values(CacheCase{"SixtyFramesInOneSecond", 1.0, {0.0, 0.1, 0.5, 0.9, 0.99}, 1},
                      CacheCase{"OneAskPerSecondBoundary", 1.0, {0.0, 1.0, 2.0, 3.0}, 4},
                      CacheCase{"LongRunOfFrames", 1.0, {0.0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4}, 3},
                      CacheCase{"NoCache", 0.0, {0.0, 0.0, 0.0}, 3},
                      CacheCase{"ClockGoingBack", 1.0, {5.0, 4.0, 4.5}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkStatus, ALostNetworkIsSeenOnceTheAnswerIsOld) {
  Fixture f;
  EXPECT_EQ(f.status.reachability(), Reachability::ViaLocalNetwork);
  f.answer = Reachability::NotReachable;
  f.now += 0.5;
  EXPECT_EQ(f.status.reachability(), Reachability::ViaLocalNetwork) << "kept for up to a second";
  f.now += 0.6;
  EXPECT_EQ(f.status.reachability(), Reachability::NotReachable);
}

TEST(NetworkStatus, InvalidateAsksAgainAtOnce) {
  Fixture f;
  f.status.reachability();
  f.answer = Reachability::ViaCarrier;
  f.status.invalidate();
  EXPECT_EQ(f.status.reachability(), Reachability::ViaCarrier);
  EXPECT_EQ(f.status.probes(), 2);
}

TEST(NetworkStatus, OfflineReportsNoNetworkWithoutAskingAndReturnsWhenCleared) {
  Fixture f;
  f.status.setOffline(true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.status.reachability(), Reachability::NotReachable);
  EXPECT_EQ(f.status.probes(), 0);
  f.status.setOffline(false);
  EXPECT_EQ(f.status.reachability(), Reachability::ViaLocalNetwork);
}

// A status whose change notice reports a change when `changes` is above 0, counting its looks.
struct Noticed {
  double now = 100.0;  // seconds
  Reachability answer = Reachability::ViaLocalNetwork;
  int changes = 0;
  int looks = 0;
  NetworkStatus status{[this] { return answer; }, [this] { return now; },
                       [this] {
                         ++looks;
                         bool changed = changes > 0;
                         changes = 0;
                         return changed;
                       }};
};

TEST(NetworkStatus, AChangeNoticeAsksAgainWithinAFewFrames) {
  Noticed f;
  EXPECT_EQ(f.status.reachability(), Reachability::ViaLocalNetwork);
  f.answer = Reachability::NotReachable;
  f.changes = 1;
  // Frames of 1/60 s: the notice is looked at after 0.1 s, long before the second is over.
  int frames = 0;
  while (f.status.reachability() != Reachability::NotReachable && frames < 60) {
    f.now += 1.0 / 60.0;
    ++frames;
  }
  EXPECT_LE(frames, 7);
  EXPECT_EQ(f.status.probes(), 2);
}

TEST(NetworkStatus, TheNoticeIsLookedAtAboutTenTimesASecond) {
  Noticed f;
  for (int i = 0; i < 60; ++i) {
    f.status.reachability();
    f.now += 1.0 / 60.0;
  }
  // One look drains notices at the first scan, then one every 0.1 s; the second scan, at 1 s, is not reached.
  EXPECT_GE(f.looks, 9);
  EXPECT_LE(f.looks, 11);
  EXPECT_EQ(f.status.probes(), 1) << "no change, no scan";
}

TEST(NetworkStatus, NoticesBeforeAScanAreAnsweredByIt) {
  Noticed f;
  f.changes = 1;
  f.status.reachability();
  f.now += 0.5;
  f.status.reachability();
  EXPECT_EQ(f.status.probes(), 1) << "the change was pending when the first scan ran";
}

TEST(NetworkStatus, TheDefaultStatusAnswersAsTheInterfaceScan) {
  NetworkStatus status;
  EXPECT_EQ(status.reachability(), NetworkStatus::scanInterfaces());
  EXPECT_EQ(status.probes(), 1);
  status.reachability();
  EXPECT_EQ(status.probes(), 1) << "a second question within the second is answered from the cache";
}

}  // namespace
