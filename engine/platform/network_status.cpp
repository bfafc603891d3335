/*
 * Answers the reachability question from a kept result and calls the probe again once that result
 * is too old, invalidated or overtaken by a change notice. Probe, clock and notice are all held as
 * functions, so the caching rule knows nothing of the system behind them. Being offline bypasses
 * all three.
 */
#include "engine/platform/network_status.h"

#include <chrono>

#include "engine/platform/detail/system.h"

namespace engine {
namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

NetworkStatus::NetworkStatus()
    : NetworkStatus(&NetworkStatus::scanInterfaces, &steadySeconds, detail::systemNetworkNotice()) {}

NetworkStatus::NetworkStatus(Probe probe, Now now, ChangeNotice notice)
    : probe_(std::move(probe)), now_(std::move(now)), notice_(std::move(notice)) {}

Reachability NetworkStatus::reachability() {
  if (offline_) return Reachability::NotReachable;
  const double now = now_();
  // A clock reading earlier than askedAt_ counts as stale, and a maxAge_ of 0 makes every call
  // probe.
  bool fresh = valid_ && now >= askedAt_ && now - askedAt_ < maxAge_;
  if (fresh && notice_ && now - noticeAt_ >= kNoticeInterval) {
    noticeAt_ = now;
    fresh = !notice_();
  }
  if (fresh) return last_;
  // Notices that arrived before this scan are answered by it.
  if (notice_) notice_();
  last_ = probe_();
  askedAt_ = noticeAt_ = now;
  valid_ = true;
  ++probes_;
  return last_;
}

Reachability NetworkStatus::scanInterfaces() { return detail::systemReachability(); }

}  // namespace engine
