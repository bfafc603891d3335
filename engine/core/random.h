#pragma once
// The random draws of one game (environment, lighting, camera shake, UI
// jitter). Seeded once per run: `--seed N` makes a run repeat exactly; tests
// seed it or install pickers that hand out the values they want.

#include <cstdint>
#include <functional>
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

  /// A whole number in [0, n); 0 when n <= 0.
  int range(int n) {
    if (n <= 0) return 0;
    if (intPicker_) return intPicker_(n);
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
  }
  /// A number in [lo, hi].
  float range(float lo, float hi) {
    if (rangePicker_) return rangePicker_(lo, hi);
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(engine_);
  }

  /// Hands every whole-number draw to `pick` instead (tests); null goes back to the generator.
  void setIntPicker(std::function<int(int n)> pick) { intPicker_ = std::move(pick); }
  /// Hands every range draw to `pick` instead (tests); null goes back to the generator.
  void setRangePicker(std::function<float(float lo, float hi)> pick) { rangePicker_ = std::move(pick); }

 private:
  std::mt19937 engine_;
  std::uint32_t seed_ = 0;
  std::function<int(int)> intPicker_;
  std::function<float(float, float)> rangePicker_;
};

}  // namespace engine
