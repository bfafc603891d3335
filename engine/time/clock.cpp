/*
 * Banks each frame's scaled time in an accumulator, which takePhysicsStep() pays out in fixed
 * steps until it returns false.
 */
#include "engine/time/clock.h"

#include <algorithm>

namespace engine {

void Clock::advance(float realDt) {
  realDt_ = std::clamp(realDt, 0.f, kMaxFrameTime);
  gameDt_ = realDt_ * timeScale();
  realTime_ += realDt_;
  gameTime_ += gameDt_;
  accumulator_ += gameDt_;
  stepsThisFrame_ = 0;
  ++frame_;
}

bool Clock::takePhysicsStep() {
  // A tiny epsilon keeps 0.02 + 0.02 + ... from missing a step through rounding.
  if (accumulator_ + 1e-9 < kFixedStep || stepsThisFrame_ >= kMaxStepsPerFrame) {
    // At scale 1, a 0.25 s frame leaves 0.09 s after eight steps; keeping only 0.02 drops the
    // backlog.
    if (stepsThisFrame_ >= kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, double(kFixedStep));
    inPhysicsStep_ = false;
    return false;
  }
  accumulator_ -= kFixedStep;
  ++stepsThisFrame_;
  inPhysicsStep_ = true;
  return true;
}

}  // namespace engine
