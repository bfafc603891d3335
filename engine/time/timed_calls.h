#pragma once
// Timed calls by operation name on game time: once after a delay, or repeating
// (first after a delay, then every interval). Each call belongs to an owner (a
// behaviour) so that it can be cancelled by name and ends with its owner.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TimedCalls {
 public:
  using Owner = std::uint64_t;

  /// Runs `fn` once after `delay` game seconds (interval <= 0) or first after
  /// `delay` and then every `interval` game seconds.
  void schedule(Owner owner, std::string name, double now, double delay, double interval,
                std::function<void()> fn);
  /// Removes every pending call of `owner` under `name`.
  void cancel(Owner owner, std::string_view name);
  /// Removes every pending call of `owner`.
  void cancelAll(Owner owner);
  /// True if `owner` has a pending call under `name`.
  bool pending(Owner owner, std::string_view name) const;
  /// Number of pending calls (all owners).
  std::size_t size() const;

  /// Runs every call due at game time `now`, earliest first.
  void run(double now);

 private:
  struct Entry {
    Owner owner = 0;
    std::string name;
    double due = 0.0;
    double interval = -1.0;
    std::function<void()> fn;
    std::uint64_t order = 0;
    bool cancelled = false;
  };
  std::vector<Entry> entries_;
  std::uint64_t nextOrder_ = 0;
  bool running_ = false;
};

}  // namespace engine
