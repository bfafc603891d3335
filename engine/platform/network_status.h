#pragma once
// The machine's network reachability as a game asks it every frame: the
// answer of the operating system's interface scan, kept for up to a second so
// that a per-frame question costs a clock read, and a switch that reports no
// network at all (`--offline`, demos, tests). One per game:
//
//   context().local<engine::NetworkStatus>().reachability();
//
// The scan (getifaddrs) walks every interface and allocates, so it runs once
// per `maxAge` (1 s), or sooner when the system's change notice (a netlink
// socket subscribed to link and address changes, looked at every 0.1 s) says
// that something changed. Where the notice cannot be had, the time alone counts.
// In a browser the scan is navigator.onLine and the notice its online and offline events.

#include <functional>

#include "engine/platform/platform.h"

namespace engine {

class NetworkStatus {
 public:
  /// Asks the machine; called at most once per `maxAge`.
  using Probe = std::function<Reachability()>;
  /// Seconds on a steady clock.
  using Now = std::function<double()>;
  /// True if the machine's networks changed since it was last called (the system's change notice).
  using ChangeNotice = std::function<bool()>;

  /// Seconds between looks at the change notice while an answer is kept.
  static constexpr double kNoticeInterval = 0.1;

  /// The operating system's interface scan and change notice, on the steady clock.
  NetworkStatus();
  NetworkStatus(Probe probe, Now now, ChangeNotice notice = {});
  NetworkStatus(const NetworkStatus&) = delete;
  NetworkStatus& operator=(const NetworkStatus&) = delete;

  /// The last answer of the probe, asked again once it is older than maxAge() or the change notice
  /// reports a change; NotReachable while offline.
  Reachability reachability();

  /// Replaces the way the machine is asked (tests, a platform's own notice); forgets the kept answer.
  void setProbe(Probe probe) {
    probe_ = std::move(probe);
    valid_ = false;
  }

  /// Reports no network whatever the machine says (`--offline`).
  void setOffline(bool offline) { offline_ = offline; }
  bool offline() const { return offline_; }

  /// How long one answer is kept, in seconds (default 1; 0 asks every time).
  void setMaxAge(double seconds) { maxAge_ = seconds; }
  double maxAge() const { return maxAge_; }
  /// Forgets the kept answer, so the next question asks the machine (a change notice).
  void invalidate() { valid_ = false; }
  /// True if a change notice is in use.
  bool hasChangeNotice() const { return static_cast<bool>(notice_); }
  /// How many times the probe has been asked.
  long probes() const { return probes_; }

  /// The interface scan: reachable through a local network if an interface other than loopback is up
  /// and running (in a browser: if navigator.onLine says so).
  static Reachability scanInterfaces();

 private:
  Probe probe_;
  Now now_;
  ChangeNotice notice_;
  double noticeAt_ = 0.0;  // seconds, when the notice was last looked at
  double maxAge_ = 1.0;    // seconds an answer is kept
  double askedAt_ = 0.0;   // seconds, on now_'s clock
  Reachability last_ = Reachability::NotReachable;
  long probes_ = 0;
  bool valid_ = false;
  bool offline_ = false;
};

}  // namespace engine
