#include "engine/platform/network_status.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace engine {
namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

NetworkStatus::NetworkStatus() : NetworkStatus(&NetworkStatus::scanInterfaces, &steadySeconds) {}

NetworkStatus::NetworkStatus(Probe probe, Now now) : probe_(std::move(probe)), now_(std::move(now)) {}

Reachability NetworkStatus::reachability() {
  if (offline_) return Reachability::NotReachable;
  double now = now_();
  if (valid_ && now - askedAt_ < maxAge_ && now >= askedAt_) return last_;
  last_ = probe_();
  askedAt_ = now;
  valid_ = true;
  ++probes_;
  return last_;
}

Reachability NetworkStatus::scanInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next)
    if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
        !(a->ifa_flags & IFF_LOOPBACK))
      up = true;
  freeifaddrs(list);
  return up ? Reachability::ViaLocalNetwork : Reachability::NotReachable;
}

}  // namespace engine
