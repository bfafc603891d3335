#pragma once
// The options screen: sound, graphics, controls, keys and camera, one page
// each behind a row of tabs. Every row steps its option with two arrows; the
// keys page rebinds each action for the keyboard and for the pad (press the
// binding, then the new key). A change is in force at once and written to the
// options file straight away.
//
// Content: the screen is the "Options Panel" template, a root object with its
// own canvas carrying an OptionsScreen, made by an OptionsOpener when first
// opened; its child "Screen" (hidden until opened) holds "Card/Tabs/<Page>", "Card/Pages/<Page>",
// "Card/Status". Rows are objects under a page carrying an OptionRow (children "Value", and "Bar" for
// numbers) or a BindingRow (children "Key/Label" and "Pad/Label").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/holds.h"
#include "engine/core/ref.h"
#include "game/settings/game_options.h"

namespace Vantrel {

class OptionsScreen;

/// A row of one option: its name, its value and two arrows.
class OptionRow : public engine::Behaviour {
 public:
  std::string option;  // the options file key: "sound.master"

  void onCreate() override;
  void Next();
  void Previous();
  /// Shows the option's value as it is now.
  void refresh();
  static void describe(engine::FieldTable<OptionRow>& t);

 private:
  void step(int direction);
};

/// A row of one action: its keyboard key and its pad control, each a button that rebinds it.
class BindingRow : public engine::Behaviour {
 public:
  std::string action;  // as in the options file: "throttle"

  void onCreate() override;
  void RebindKey();
  void RebindPad();
  void refresh();
  /// The action this row binds, if its name is one.
  std::optional<InputAction> boundAction() const;
  static void describe(engine::FieldTable<BindingRow>& t);
};

/// Opens the options screen from its template over whatever the scene shows (the main menu, the pause
/// screen), making it on the first open only: scenes that may never show it do not carry it.
class OptionsOpener : public engine::Behaviour {
 public:
  std::string panelTemplate = "Options Panel";
  /// Opens the screen when its scene starts (the Options scene).
  bool openAtStart = false;
  /// Handed to the screen: where closing goes (empty: stay in the scene).
  std::string sceneOnClose;

  void onStart() override;
  void Open();
  static void describe(engine::FieldTable<OptionsOpener>& t);

 private:
  engine::Ref<engine::SceneObject> panel_;
};

class OptionsScreen : public engine::Behaviour {
 public:
  /// Where closing goes: empty stays in the scene (the main menu and the pause screen), a scene name loads
  /// it.
  std::string sceneOnClose;
  /// Seconds a rebind waits for the new key before it gives up (real time; default 6).
  float listenSeconds = 6.f;

  void onFrame() override;
  void onDestroy() override;

  void Open();
  void Close();
  /// Shows the page at this tab index (0 sound, 1 graphics, 2 controls, 3 keys, 4 camera).
  void ShowPage(int page);
  /// Puts every key and pad binding back to its default.
  void ResetControls();

  bool isOpen() const { return open_; }
  /// True while a rebind waits for its key or pad control.
  bool listening() const { return listen_.has_value(); }
  /// The line under the pages: conflicts, what a rebind moved, what a rebind waits for.
  std::string status() const;

  /// True while an options screen of the asker's game is open, or in the frame it closed: the back key and
  /// the pause key are the screen's then, so the screens under it leave them alone.
  static bool ownsKeys(const engine::Behaviour& asker);

  // Used by the rows.
  void changed();
  void listen(InputAction action, bool pad);
  static OptionsScreen* of(const engine::Behaviour& row);

  static void describe(engine::FieldTable<OptionsScreen>& t);

 private:
  struct Listen {
    InputAction action;
    bool pad = false;
    std::uint64_t fromFrame = 0;  // the press that started it is not the new key
    float secondsLeft = 0.f;
  };

  void showPage(int page);
  void focusFirstRow();
  void refreshAll();
  void setStatus(const std::string& text);
  void showConflicts();
  std::string conflictText();
  void finishListening(const std::optional<std::string>& binding);
  engine::SceneObject* screenObject() const;

  bool open_ = false;
  engine::Holds::Id openHold_ = 0;    // the game's keys, while open
  engine::Holds::Id listenHold_ = 0;  // the UI focus, while a key is awaited
  int page_ = 0;
  bool focusFirstRow_ = false;
  std::vector<int> hiddenNatives_;  // native ad placements taken off while open
  std::optional<Listen> listen_;
};

}  // namespace Vantrel
