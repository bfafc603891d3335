/*
 * Answers a frequent question from a kept result, so the interface walk runs only when that result
 * is stale. reachability() drives everything: it reads the clock, looks at the change notice at
 * intervals and falls through to the probe. Clock, probe and notice are plain callables, and the
 * default constructor plugs in the system's own. The kept answer and its times have no lock, so
 * calls on one object must not overlap.
 */
#include "engine/platform/network_status.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>

namespace engine {
namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The kernel's notice of link and address changes: a netlink socket that receives a message for
// each. Only whether anything arrived matters, so the messages are read and dropped unparsed.
class LinkNotice {
 public:
  LinkNotice() {
    fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd_ < 0) return;
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LinkNotice() {
    if (fd_ >= 0) close(fd_);
  }
  LinkNotice(const LinkNotice&) = delete;
  LinkNotice& operator=(const LinkNotice&) = delete;

  bool open() const { return fd_ >= 0; }
  bool changed() {
    std::array<char, 8192> buffer{};
    bool any = false;
    while (recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT) > 0) any = true;
    return any;
  }

 private:
  int fd_ = -1;
};

NetworkStatus::ChangeNotice systemNotice() {
  // std::function needs a copyable callable and LinkNotice is not one, so copies share it; the
  // socket closes with the last copy.
  auto notice = std::make_shared<LinkNotice>();
  if (!notice->open()) return {};
  return [notice] { return notice->changed(); };
}

}  // namespace

NetworkStatus::NetworkStatus()
    : NetworkStatus(&NetworkStatus::scanInterfaces, &steadySeconds, systemNotice()) {}

NetworkStatus::NetworkStatus(Probe probe, Now now, ChangeNotice notice)
    : probe_(std::move(probe)), now_(std::move(now)), notice_(std::move(notice)) {}

Reachability NetworkStatus::reachability() {
  if (offline_) return Reachability::NotReachable;
  const double now = now_();
  // A clock that steps backwards makes the answer stale, and the strict comparison lets a maxAge_
  // of 0 probe every time.
  bool fresh = valid_ && now >= askedAt_ && now - askedAt_ < maxAge_;
  // After a scan at 10.0 s, a call at 10.05 skips the socket read and one at 10.2 makes it.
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

Reachability NetworkStatus::scanInterfaces() {
  ifaddrs* list = nullptr;
  // A failed scan counts as no network.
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
