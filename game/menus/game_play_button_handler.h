#pragma once
// The pause screen of the gameplay scene: pause, resume, restart and home.
// Pausing shows the screen and takes a hold: the game silent at the settings'
// paused time scale; resuming gives the hold back. Start or P toggle the pause
// (not while a dialog, an ad or the options screen is above), and losing the window's focus,
// minimising it or the app going to the background pause it; only the player
// resumes.

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/holds.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace Vantrel {

class GamePlayButtonHandler : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> pauseScreen;  // shown while paused (scene)

  void PauseBtnClicked();
  void ResumeBtnClicked();
  void RestartBtnClicked();
  void BackToHomeBtnClicked();
  /// True from a pause until the resume.
  bool isPaused() const { return paused_; }

  void onFrame() override;
  static void describe(engine::FieldTable<GamePlayButtonHandler>& t);

 private:
  void leave(const std::string& scene);

  bool paused_ = false;
  bool pauseWhenFree_ = false;  // the focus went while a dialog was up: pause once it has gone
  // Held from a pause until the resume; it ends with the scene by itself (the move after an outcome,
  // the exit dialog's yes), so the next screen never starts silent or held.
  engine::Holds::Id pauseHold_ = 0;
};

}  // namespace Vantrel
