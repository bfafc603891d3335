#pragma once
// What stops or slows the game, with one owner: the time scale, the listener
// volume and the keys. Pause, each dialog, full-screen ads, the options screen,
// the loading moment and the screenshot camera take a hold and give it back;
// the game runs at what the remaining holds allow, whatever order they come
// and go in. A hold taken for a behaviour ends when that behaviour is
// destroyed (with its object, or with its scene), so nothing a screen held
// leaks into the next one. Nobody saves and restores another's value.
//
// The runtime owns the holds of its game; it applies the time scale to its
// clock and tells its systems (audio, UI) whenever what the holds allow changes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Behaviour;

/// What one hold asks of the game while it lasts.
struct HoldDesc {
  /// Who holds, for log lines and tests ("pause", "exit dialog").
  std::string what;
  /// The game runs at this time scale at most while held (0..1; default 1 leaves time alone).
  float timeScale = 1.f;
  /// The listener volume is this at most while held (0..1; default 1 leaves sound alone).
  float volume = 1.f;
  /// Keys and the pad neither move the UI focus nor press the focused button (default false).
  bool holdsFocus = false;
  /// The game's own keys under it are off: the pause key, driving (default false). Dialogs and the
  /// flying screenshot camera set it.
  bool modal = false;
};

class Holds {
 public:
  /// Names one hold; 0 is no hold.
  using Id = std::uint64_t;

  /// Takes a hold. With an `owner`, the hold also ends when the owner is destroyed (its object or
  /// its scene gone); without one, only release() ends it.
  Id take(HoldDesc desc, Behaviour* owner = nullptr);
  /// Gives a hold back; false (and nothing changes) for 0 or a hold already gone.
  bool release(Id id);
  /// True while the hold is in force.
  bool held(Id id) const;

  /// The time scale the holds allow: the lowest asked, 1 with none.
  float timeScale() const;
  /// The listener volume the holds allow: the lowest asked, 1 with none.
  float volume() const;
  /// True while some hold keeps the keys and pad off the UI focus.
  bool focusHeld() const;
  /// True while a modal hold other than `except` is in force.
  bool modalHeld(Id except = 0) const;
  /// What each hold in force is, in the order taken.
  std::vector<std::string> what() const;

  /// Ends the holds whose owner is gone (the runtime calls it after each frame's destructions).
  void dropOrphans();
  /// Ends every hold (the game closes).
  void clear();
  /// Called whenever the holds in force change (the runtime's, set once).
  void onChange(std::function<void()> handler) { onChange_ = std::move(handler); }

 private:
  struct Hold {
    Id id = 0;
    HoldDesc desc;
    Ref<Behaviour> owner;
    bool owned = false;
  };
  void changed();

  std::vector<Hold> holds_;
  Id lastId_ = 0;
  std::function<void()> onChange_;
};

}  // namespace engine
