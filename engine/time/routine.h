#pragma once
// Delayed routines on C++20 coroutines. A routine is a member function that
// returns `Routine` and suspends with
//   co_await nextFrame();          // resume in the next frame
//   co_await waitGame(seconds);    // game seconds (slowed by the time scale)
//   co_await waitReal(seconds);    // real seconds (runs on a paused game)
// Routines are started by a behaviour (`startRoutine`), run at once until their
// first wait, and stop when their scene object is deactivated or destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace engine {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  /// Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

/// The awaitable behind nextFrame / waitGame / waitReal.
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
  void await_resume() const noexcept {}
};

/// Resume in the next frame.
inline WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0.0}}; }
/// Resume after `seconds` of game time (never before the next frame).
inline WaitAwaiter waitGame(double seconds) { return {{WaitKind::GameSeconds, seconds}}; }
/// Resume after `seconds` of real time (never before the next frame).
inline WaitAwaiter waitReal(double seconds) { return {{WaitKind::RealSeconds, seconds}}; }

/// Owns the running routines and resumes them once per frame.
class RoutineScheduler {
 public:
  using Owner = std::uint64_t;
  using Id = std::uint64_t;

  /// Starts `routine` for `owner` (and `secondOwner`, 0 for none) and runs it until its first wait.
  /// stopAll() of either owner stops it. Returns its id (0 if it ended at once).
  Id start(Owner owner, Routine routine, double gameTime, double realTime, std::uint64_t frame,
           Owner secondOwner = 0);
  /// Stops one routine.
  void stop(Id id);
  /// Stops every routine of `owner` (first or second).
  void stopAll(Owner owner);
  /// Number of routines still running (all owners, or one).
  std::size_t count() const;
  std::size_t count(Owner owner) const;

  /// Resumes every routine whose wait is over.
  void resumeDue(double gameTime, double realTime, std::uint64_t frame);
  /// Destroys every routine (end of the run).
  void clear();
  ~RoutineScheduler() { clear(); }

 private:
  struct Entry {
    Id id = 0;
    Owner owner = 0;
    Owner secondOwner = 0;
    Routine::Handle handle{};
    std::uint64_t suspendedFrame = 0;
    double resumeAt = 0.0;  // game or real time, by the wait kind
    WaitKind kind = WaitKind::NextFrame;
    bool stopped = false;
  };
  void arm(Entry& e, double gameTime, double realTime, std::uint64_t frame);
  bool due(const Entry& e, double gameTime, double realTime, std::uint64_t frame) const;
  void sweep();

  std::vector<Entry> entries_;
  Id nextId_ = 1;
  Id running_ = 0;
};

}  // namespace engine
