#pragma once
// The level's countdown. The game controller starts it with the level's time;
// it then counts down in steps of `Interval` on game time, shows the remaining
// time as text, raises the hurry warning during the last ten seconds and
// tells the running GameController that the level is lost when the time is used up. Its stop,
// pause, resume and reset operations are public for bound events in the scene.

#include <functional>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/widgets.h"

class Timer : public engine::Behaviour {
 public:
  float MaxTime = 0.f;                  // seconds restored by ResetTimer (scene)
  float CurrentTime = 0.f;              // seconds remaining
  float Interval = 1.f;                 // seconds per countdown step, and before the first one (default 1)
  std::string formatedTime;             // the text of the latest step
  engine::Ref<engine::Text> TimerText;  // where the remaining time shows (scene, required)
  engine::Ref<engine::SceneObject> HurryText;  // the hurry warning (scene, optional)
  bool isHurry = false;                        // the warning is up (or held back); it is not raised again
  bool isRunning = false;                      // the countdown steps are scheduled
  bool isCheckPointFormat = false;             // show hours too: "01:01:01" (scene)

  /// The countdown of the running gameplay scene.
  /// Who hears that the time is up; empty: the running GameController loses the level.
  std::function<void()> onTimeUp;
  static inline engine::Ref<Timer> Instance;
  /// Called when the time is used up. The game controller sets it to report the level as lost; it should go
  /// through the controller's `Instance` rather than capture a controller that a later scene replaces.

  /// (Re)starts the countdown from `startTime` seconds.
  void StartTimer(float startTime);
  /// Stops the steps if running; the remaining time stays.
  void StopTimer();
  /// The same as StopTimer.
  void PauseTimer();
  /// Schedules the steps again from the remaining time, if not running.
  void ResumeTimer();
  /// Puts the remaining time back to MaxTime; schedules nothing and leaves the text.
  void ResetTimer();
  /// Hides the warning and clears isHurry.
  void HideHurry();
  /// If the time is used up: stops the steps and reports the loss.
  void TimeOver();

  /// Publishes this timer as Instance.
  void onCreate() override;
  /// Hides the warning and holds it back for the first five seconds.
  void onStart() override;

  static void describe(engine::FieldTable<Timer>& t);

 private:
  float stepSeconds() const;
  void scheduleSteps();
  void TimerTickMS();
  std::string GetTImeValueFormated();
  void InitHuury();
  void showText(std::string text);
};
