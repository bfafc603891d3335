#pragma once
// The game's icon, a red tractor seen from the side, drawn at any size: the window icon is drawn at
// start-up and the desktop icons at build time (make_icons), so both always match.

#include <cstdint>
#include <vector>

namespace tractor_icon {

/// The icon as size x size pixels of 8-bit RGBA, rows top first, transparent around the tractor.
std::vector<std::uint8_t> draw(int size);

}  // namespace tractor_icon
