#pragma once
// The random draws of one game (environment, lighting, camera shake, UI
// jitter). Seeded once per run: `--seed N` makes a run repeat exactly; tests
// seed it or queue the values they want.

#include <cstdint>
#include <deque>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = std::random_device{}()) : engine_(seed), seed_(seed) {}

  void seed(std::uint32_t seed) {
    engine_.seed(seed);
    seed_ = seed;
  }
  std::uint32_t seedValue() const { return seed_; }

  /// A whole number in [0, n); 0 when n <= 0. Queued values come first (tests).
  int range(int n) {
    if (n <= 0) return 0;
    if (!queued_.empty()) {
      int v = queued_.front();
      queued_.pop_front();
      return v < 0 || v >= n ? 0 : v;
    }
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
  }
  /// A number in [lo, hi].
  float range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(engine_);
  }
  /// Makes the next whole-number draws return these values, in turn (tests).
  void queue(std::initializer_list<int> values) { queued_.insert(queued_.end(), values); }

 private:
  std::mt19937 engine_;
  std::uint32_t seed_ = 0;
  std::deque<int> queued_;
};

}  // namespace engine
