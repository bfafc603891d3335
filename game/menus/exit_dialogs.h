#pragma once
// The back key (Escape, the system back key, pad B or Back) and the exit
// dialog it opens: in the main menu the dialog asks whether to quit the game,
// on any other screen whether to go back to the main menu. While it is open
// the game is held at the settings' paused time scale.
//
// GameBackHandler opens the dialog and closes it on a second press; the two
// simple watchers open one more dialog per press. The dialog itself is an
// object template carrying ExitDialogButtonHandler (or its gameplay variant).

#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/holds.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"

namespace Vantrel {

/// What the exit dialog's yes does: quit the game, or return to the main menu.
enum class ExitDialogScene { MainMenu = 0, OtherScene = 1 };

class GameBackHandler : public engine::Behaviour {
 public:
  /// The back handler of the current scene.
  static inline engine::Ref<GameBackHandler> Instance;

  std::string exitDialogTemplate;               // object template of the dialog (scene)
  engine::Ref<engine::SceneObject> exitDialog;  // the open dialog
  bool isDialogOpen = false;

  /// Opens the exit dialog, or closes it if it is open.
  void showBackDialog();
  /// The open dialog went (its no or yes): gives back its hold and the native ads it took off.
  void dialogClosed();

  void onCreate() override;
  void onFrame() override;
  static void describe(engine::FieldTable<GameBackHandler>& t);

 private:
  void hideNatives();
  void showNativesAgain();

  engine::Holds::Id dialogHold_ = 0;
  std::vector<int> hiddenNatives_;  // native placements (numbered from 1) the dialog took off
};

class ExitDialogButtonHandler : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> mainText;                             // the dialog's question (template)
  ExitDialogScene exitDialogScene = ExitDialogScene::OtherScene;  // set by GameBackHandler

  void ExitYesPressed();
  void ExitNoPressed();

  void onStart() override;
  static void describe(engine::FieldTable<ExitDialogButtonHandler>& t);
};

/// The exit dialog of a gameplay screen: yes always leads to the main menu.
class ExitDialogButtonHandlerGamePlay : public engine::Behaviour {
 public:
  void ExitYesPressed();
  void ExitNoPressed();
  static void describe(engine::FieldTable<ExitDialogButtonHandlerGamePlay>& t);
};

/// A back-key watcher that opens one more dialog per press and holds the game at 0.001.
class MainMenuBackHandler : public engine::Behaviour {
 public:
  std::string exitDialogTemplate;
  engine::Ref<engine::SceneObject> exitDialog;  // the last dialog made

  void showBackDialog();
  void onFrame() override;
  static void describe(engine::FieldTable<MainMenuBackHandler>& t);
};

/// The gameplay scene's form of MainMenuBackHandler.
class GamePlayBackHandler : public engine::Behaviour {
 public:
  std::string exitDialogTemplate;
  engine::Ref<engine::SceneObject> exitDialog;  // the last dialog made

  void showBackDialog();
  void onFrame() override;
  static void describe(engine::FieldTable<GamePlayBackHandler>& t);
};

}  // namespace Vantrel

template <>
struct engine::EnumNames<Vantrel::ExitDialogScene> {
  static constexpr std::array<const char*, 2> names = {"MainMenu", "OtherScene"};
};
