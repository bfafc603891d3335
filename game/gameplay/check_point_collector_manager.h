#pragma once
// A chain of checkpoints shown one at a time. The checkpoints are the direct
// children of the manager's object, in order; only the active one is shown.
// The scene calls `CheckpointCovered` when the tractor reaches it (usually
// from a contact handler on the checkpoint); covering the last one fires
// `lastCheckPointCompletionEvent`; each one before it chimes. A UI text found by tag shows the counter
// as "<covered> / <count>", so the last one reads "5 / 5".

#include <string>
#include <vector>

#include "engine/audio/audio_source_component.h"
#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/ui/widgets.h"

namespace Vantrel::Utilities {

class CheckPointCollectorManager : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> checkpoints;  // the checkpoints in order, listed at start
  std::string checkPointCountTextTag;                         // tag of the UI object that shows the counter
  engine::BoundEvent lastCheckPointCompletionEvent;           // fired when the last checkpoint is covered
  engine::Ref<engine::Text> checkPointCountText;              // the counter text, found at start
  int currentCheckPoint = 0;                                  // index of the active checkpoint (default 0)
  engine::AudioClipRef passedSound{"checkpoint"};  // chimes as each checkpoint but the last is passed

  /// The tractor reached the active checkpoint: show the next one, or report the chain complete.
  void CheckpointCovered();

  /// First frame: lists the checkpoints, shows only the current one and finds the counter.
  void onStart() override;

  static void describe(engine::FieldTable<CheckPointCollectorManager>& t);

 private:
  void showOnly(int index);
  void findCounterText();
  void showCounter();
  int count() const { return static_cast<int>(checkpoints.size()); }
  // The checkpoints behind the tractor: those before the active one, and the last one once the chain is done.
  int covered() const { return currentCheckPoint + (chainComplete_ ? 1 : 0); }

  bool chainComplete_ = false;  // the last checkpoint was covered
};

}  // namespace Vantrel::Utilities
