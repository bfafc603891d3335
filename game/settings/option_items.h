#pragma once
// The options a player steps through on the options screen, one row each:
// what the row shows and what its arrows do. The file keys double as the
// rows' names in content ("sound.master"), so a screen names its rows and
// the table says how each behaves.

#include <span>
#include <string>
#include <string_view>

#include "engine/content/catalogue.h"
#include "game/settings/game_options.h"

namespace Vantrel {

enum class OptionKind {
  Slider,  // a number on a bar, stepped by the arrows
  Toggle,  // on or off; either arrow flips it
  Choice,  // one of a few named values, stepped round
};

struct OptionItem {
  std::string_view key;    // as in the options file: "sound.master"
  std::string_view label;  // as on the screen: "Master volume"
  OptionKind kind;
  /// The value as the row shows it ("80%", "On", "1280 x 720"), in the catalogue's language.
  std::string (*text)(const GameOptions&, const engine::Catalogue&);
  /// One step up (+1) or down (-1); toggles flip, choices go round.
  void (*step)(GameOptions&, int direction);
  /// Where the value stands between its least and its most, 0..1 (sliders' bars).
  float (*fraction)(const GameOptions&);
};

/// The row for a file key, or null for a key no row has.
const OptionItem* findOptionItem(std::string_view key);

/// Every row, in screen order.
std::span<const OptionItem> optionItems();

/// How a key or pad binding is shown: SDL's key names as they are ("W", "Return"), pad controls in words
/// ("A", "Right trigger", "Left stick left") of the catalogue's language.
std::string bindingText(const std::string& binding, bool pad,
                        const engine::Catalogue& words = engine::Catalogue::english());

}  // namespace Vantrel
