#include "game/gameplay/timer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "game/gameplay/game_controller.h"

namespace {

constexpr const char* kStepCall = "TimerTickMS";
// Seconds per step when the scene's Interval is unusable (default 1).
constexpr float kDefaultInterval = 1.f;
// Game seconds after the timer object starts before the warning may be raised (default 5).
constexpr float kHurryHoldBack = 5.f;
// Remaining seconds at or below which the warning shows (default 10) and is hidden again (default 1).
constexpr float kHurryFrom = 10.f;
constexpr float kHurryUntil = 1.f;

// "mm:ss", or "hh:mm:ss" with hours; the seconds are rounded to the nearest millisecond and each
// field is truncated. Time past zero shows as zero.
std::string formatRemaining(float seconds, bool withHours) {
  long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  long long whole = ms > 0 ? ms / 1000 : 0;
  int s = static_cast<int>(whole % 60);
  int m = static_cast<int>(whole / 60 % 60);
  int h = static_cast<int>(whole / 3600 % 24);
  char text[16];
  if (withHours)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  else
    std::snprintf(text, sizeof text, "%02d:%02d", m, s);
  return text;
}

}  // namespace

void Timer::describe(engine::FieldTable<Timer>& t) {
  t.field("MaxTime", &Timer::MaxTime)
      .field("Interval", &Timer::Interval)
      .field("TimerText", &Timer::TimerText)
      .field("HurryText", &Timer::HurryText)
      .field("isCheckPointFormat", &Timer::isCheckPointFormat)
      .op("StartTimer", &Timer::StartTimer)
      .op("StopTimer", &Timer::StopTimer)
      .op("PauseTimer", &Timer::PauseTimer)
      .op("ResumeTimer", &Timer::ResumeTimer)
      .op("ResetTimer", &Timer::ResetTimer)
      .op("HideHurry", &Timer::HideHurry)
      .op("TimeOver", &Timer::TimeOver);
}

void Timer::onCreate() { Instance = this; }

void Timer::onStart() {
  if (HurryText) HurryText->setActive(false);
  // A short level must not open with the warning: hold it back for the first seconds.
  isHurry = true;
  callLater("InitHuury", kHurryHoldBack, [this] { InitHuury(); });
}

void Timer::StartTimer(float startTime) {
  if (isRunning) cancelCalls(kStepCall);
  scheduleSteps();
  CurrentTime = startTime;
  showText(GetTImeValueFormated());
}

void Timer::StopTimer() {
  if (!isRunning) return;
  isRunning = false;
  cancelCalls(kStepCall);
}

void Timer::PauseTimer() { StopTimer(); }

void Timer::ResumeTimer() {
  if (!isRunning) scheduleSteps();
}

void Timer::ResetTimer() { CurrentTime = MaxTime; }

void Timer::HideHurry() {
  if (HurryText) HurryText->setActive(false);
  isHurry = false;
}

void Timer::TimeOver() {
  if (CurrentTime > 0.f) return;
  engine::Log::info("Time's Up . . . . .. . . . .  .");
  cancelCalls(kStepCall);
  if (onTimeUp)
    onTimeUp();
  else if (GameController* gc = GameController::Instance.get())
    gc->timeRanOut();
  else
    engine::Log::warning("Timer on " + object().path() +
                         ": the time is up but no GameController runs to lose the level");
}

float Timer::stepSeconds() const { return Interval > 0.f ? Interval : kDefaultInterval; }

void Timer::scheduleSteps() {
  // A step of zero or less would never count down: count in default steps instead.
  if (Interval <= 0.f)
    engine::Log::error("Timer on " + object().path() + ": an Interval of " + std::to_string(Interval) +
                       " s cannot count down; counting in steps of 1 s");
  callRepeating(kStepCall, stepSeconds(), stepSeconds(), [this] { TimerTickMS(); });
  isRunning = true;
}

void Timer::TimerTickMS() {
  CurrentTime -= stepSeconds();
  formatedTime = GetTImeValueFormated();
  if (TimerText)
    TimerText->text = GetTImeValueFormated();
  else
    engine::Log::error("Timer Text Missing!!!");
  TimeOver();
}

std::string Timer::GetTImeValueFormated() {
  std::string text = formatRemaining(CurrentTime, isCheckPointFormat);
  const float t = CurrentTime;
  if (t <= kHurryUntil && isHurry) {
    engine::Log::info(std::string("Hide Hurry") + (isHurry ? "True" : "False"));
    HideHurry();
  } else if (t > kHurryUntil && t <= kHurryFrom && !isHurry) {
    isHurry = true;
    if (HurryText) HurryText->setActive(true);
  } else if (t > kHurryFrom && isHurry) {
    HideHurry();
  }
  return text;
}

void Timer::InitHuury() { isHurry = false; }

void Timer::showText(std::string text) {
  if (TimerText)
    TimerText->text = std::move(text);
  else
    engine::Log::error("Timer Text Missing!!!");
}
