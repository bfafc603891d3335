#pragma once
// The clock of one run: real time, game time (real time times the global time
// scale) and the fixed physics step of 0.02 s of game time.

#include <cstdint>

namespace engine {

class Clock {
 public:
  /// Fixed physics step in seconds of game time (default 0.02).
  static constexpr float kFixedStep = 0.02f;
  /// Most physics steps one frame may take, so a long stall cannot snowball.
  static constexpr int kMaxStepsPerFrame = 8;
  /// Longest frame the game sees in real time, in seconds (a stall counts as this much).
  static constexpr float kMaxFrameTime = 0.25f;

  /// Starts a frame that took `realDt` seconds of real time.
  void advance(float realDt);
  /// Consumes one fixed step if one is due this frame; returns false when none is left.
  bool takePhysicsStep();

  /// Global time scale the game runs at: the game's own scale, lowered to what the holds allow (a
  /// dialog holds at 0.01, an ad at 0). Never negative.
  float timeScale() const { return heldScale_ < timeScale_ && heldScale_ < 1.f ? heldScale_ : timeScale_; }
  /// The game's own time scale (1 normal), whatever the holds allow.
  float ownTimeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
  /// The most the holds allow (set by the runtime from its holds; 1 with none).
  void setHeldScale(float scale) { heldScale_ = scale < 0.f ? 0.f : scale; }

  /// Game seconds of this frame, or the fixed step while a physics step runs.
  float deltaTime() const { return inPhysicsStep_ ? kFixedStep : gameDt_; }
  /// Game seconds of this frame, whatever is running.
  float frameDeltaTime() const { return gameDt_; }
  /// Real seconds of this frame, not affected by the time scale.
  float realDeltaTime() const { return realDt_; }
  /// Game seconds since the run began.
  double gameTime() const { return gameTime_; }
  /// Real seconds since the run began.
  double realTime() const { return realTime_; }
  /// Number of frames begun so far.
  std::uint64_t frameCount() const { return frame_; }
  /// True while the physics steps of this frame run.
  bool inPhysicsStep() const { return inPhysicsStep_; }
  void endPhysicsSteps() { inPhysicsStep_ = false; }

 private:
  float timeScale_ = 1.f;
  float heldScale_ = 1.f;
  float gameDt_ = 0.f;
  float realDt_ = 0.f;
  double gameTime_ = 0.0;
  double realTime_ = 0.0;
  double accumulator_ = 0.0;
  int stepsThisFrame_ = 0;
  bool inPhysicsStep_ = false;
  std::uint64_t frame_ = 0;
};

}  // namespace engine
