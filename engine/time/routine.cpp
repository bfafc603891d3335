#include "engine/time/routine.h"

#include <algorithm>

namespace engine {

void RoutineScheduler::arm(Entry& e, double gameTime, double realTime, std::uint64_t frame) {
  WaitRequest w = e.handle.promise().wait;
  e.kind = w.kind == WaitKind::None ? WaitKind::NextFrame : w.kind;
  e.suspendedFrame = frame;
  if (e.kind == WaitKind::GameSeconds) e.resumeAt = gameTime + w.seconds;
  if (e.kind == WaitKind::RealSeconds) e.resumeAt = realTime + w.seconds;
}

// Game and real time add up float frame times, so a wait may fall short of its end by a hair:
// a microsecond's tolerance keeps 50 frames of 0.02 s from missing a 1 s wait.
bool RoutineScheduler::due(const Entry& e, double gameTime, double realTime, std::uint64_t frame) const {
  if (frame <= e.suspendedFrame) return false;
  switch (e.kind) {
    case WaitKind::GameSeconds:
      return gameTime + 1e-6 >= e.resumeAt;
    case WaitKind::RealSeconds:
      return realTime + 1e-6 >= e.resumeAt;
    default:
      return true;
  }
}

RoutineScheduler::Id RoutineScheduler::start(Owner owner, Routine routine, double gameTime, double realTime,
                                             std::uint64_t frame, Owner secondOwner) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  Id id = nextId_++;
  entries_.push_back(Entry{id, owner, secondOwner, h, frame, 0.0, WaitKind::NextFrame, false});
  Id outer = std::exchange(running_, id);
  h.resume();
  running_ = outer;
  // The vector may have grown while the routine ran: find the entry again.
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
  if (h.done() || it->stopped) {
    // Read before the sweep: it destroys the coroutine.
    bool finished = h.done();
    it->stopped = true;
    sweep();
    return finished ? 0 : id;
  }
  arm(*it, gameTime, realTime, frame);
  return id;
}

void RoutineScheduler::stop(Id id) {
  for (Entry& e : entries_)
    if (e.id == id) e.stopped = true;
  sweep();
}

void RoutineScheduler::stopAll(Owner owner) {
  for (Entry& e : entries_)
    if (e.owner == owner || (owner != 0 && e.secondOwner == owner)) e.stopped = true;
  sweep();
}

std::size_t RoutineScheduler::count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; });
}

std::size_t RoutineScheduler::count(Owner owner) const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.stopped && e.owner == owner; });
}

void RoutineScheduler::sweep() {
  // A routine that is running right now (it stopped itself or its object) is
  // destroyed once it has suspended, never from inside its own body.
  for (Entry& e : entries_) {
    if (e.stopped && e.handle && e.id != running_) {
      e.handle.destroy();
      e.handle = {};
    }
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::resumeDue(double gameTime, double realTime, std::uint64_t frame) {
  // Routines started during this pass wait for the next frame: walk only the ids present now.
  std::vector<Id> ids;
  ids.reserve(entries_.size());
  for (const Entry& e : entries_) ids.push_back(e.id);
  for (Id id : ids) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end() || it->stopped || !due(*it, gameTime, realTime, frame)) continue;
    Routine::Handle h = it->handle;
    Id outer = std::exchange(running_, id);
    h.resume();
    running_ = outer;
    it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (h.done())
      it->stopped = true;
    else if (!it->stopped)
      arm(*it, gameTime, realTime, frame);
  }
  sweep();
}

void RoutineScheduler::clear() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

}  // namespace engine
