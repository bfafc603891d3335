#pragma once
// How many levels and tractors the gameplay scene holds, read from its content
// file, so that the level grid and the garage can refuse buttons the gameplay
// scene cannot honour. Read once per game and kept in the context.

#include <optional>

#include "engine/core/context.h"

namespace Vantrel::Menus {

struct GameplayCounts {
  int levels = 0;    // entries of the game controller's levelInfo
  int tractors = 0;  // entries of the game controller's vehicleArray
};

/// The counts of the gameplay scene named in the settings, or nothing when it cannot be read.
std::optional<GameplayCounts> gameplayCounts(engine::Context& context);

}  // namespace Vantrel::Menus
