#pragma once
// The pause screen of the gameplay scene: pause, resume, restart and home.
// Pausing shows the screen, mutes the listener and holds the game at the
// settings' paused time scale; resuming gives back the time scale the game
// had before. Start or P toggle the pause, and losing the window's focus,
// minimising it or the app going to the background pause it; only the player
// resumes.

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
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
  void onDestroy() override;
  static void describe(engine::FieldTable<GamePlayButtonHandler>& t);

 private:
  void leave(const std::string& scene);

  bool paused_ = false;
  float timeScaleBeforePause_ = 1.f;
};

}  // namespace Vantrel
