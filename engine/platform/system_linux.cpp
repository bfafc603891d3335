#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/detail/system.h"

extern char** environ;

namespace engine::detail {
namespace {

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

// Openers started and not yet ended: reaped on later opens, so none lingers as a zombie.
std::vector<pid_t>& openers() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapOpeners() {
  auto& pids = openers();
  for (auto it = pids.begin(); it != pids.end();) {
    int status = 0;
    pid_t done = waitpid(*it, &status, WNOHANG);
    if (done == 0) {
      ++it;
      continue;
    }
    if (done == *it && WIFEXITED(status) && WEXITSTATUS(status) != 0)
      Log::error("platform: the link opener failed with status " + std::to_string(WEXITSTATUS(status)));
    it = pids.erase(it);
  }
}

}  // namespace

Reachability systemReachability() {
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

NetworkStatus::ChangeNotice systemNetworkNotice() {
  auto notice = std::make_shared<LinkNotice>();
  if (!notice->open()) return {};
  return [notice] { return notice->changed(); };
}

bool openLinkWithSystem(const std::string& url) {
  reapOpeners();
  // xdg-open takes the link as one argument; no shell ever sees it.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    Log::error("platform: cannot start xdg-open to open a link");
    return false;
  }
  openers().push_back(pid);
  return true;
}

}  // namespace engine::detail
