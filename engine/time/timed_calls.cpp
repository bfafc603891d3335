/*
 * Keeps game-time callbacks in one unsorted list and fires the due ones in time order. Scheduling
 * appends an entry, cancelling only marks it, and run() picks the earliest due entry on each pass,
 * then drops the marked ones at its end. Callbacks may therefore schedule and cancel while run()
 * is looping.
 */
#include "engine/time/timed_calls.h"

#include <algorithm>

namespace engine {

void TimedCalls::schedule(Owner owner, std::string name, double now, double delay, double interval,
                          std::function<void()> fn) {
  Entry e;
  e.owner = owner;
  e.name = std::move(name);
  e.due = now + std::max(0.0, delay);
  e.interval = interval;
  e.fn = std::move(fn);
  e.order = nextOrder_++;
  entries_.push_back(std::move(e));
}

void TimedCalls::cancel(Owner owner, std::string_view name) {
  for (Entry& e : entries_)
    if (e.owner == owner && e.name == name) e.cancelled = true;
}

void TimedCalls::cancelAll(Owner owner) {
  for (Entry& e : entries_)
    if (e.owner == owner) e.cancelled = true;
}

bool TimedCalls::pending(Owner owner, std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return !e.cancelled && e.owner == owner && e.name == name; });
}

std::size_t TimedCalls::size() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.cancelled; });
}

void TimedCalls::run(double now) {
  if (running_) return;
  running_ = true;
  // Each pass runs the single earliest due call; calls may schedule or cancel others.
  // A repeating call that fell behind catches up, bounded so a tiny interval cannot hang a frame.
  for (int guard = 0; guard < 10000; ++guard) {
    Entry* next = nullptr;
    for (Entry& e : entries_) {
      if (e.cancelled || e.due > now + 1e-6) continue;
      if (!next || e.due < next->due || (e.due == next->due && e.order < next->order)) next = &e;
    }
    if (!next) break;
    // Copied, and the entry updated, before the call: fn may schedule, which can reallocate
    // entries_ and leave next dangling.
    std::function<void()> fn = next->fn;
    if (next->interval > 0.0) {
      // Steps from the old due time, so lateness does not accumulate: due 1.0, interval 0.5 and
      // now 2.2 give runs for 1.0, 1.5 and 2.0, leaving 2.5.
      next->due += next->interval;
      next->order = nextOrder_++;
    } else {
      next->cancelled = true;
    }
    fn();
  }
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
  running_ = false;
}

}  // namespace engine
