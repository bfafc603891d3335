#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the screens outside play: loading, main menu, level selection, garage.
void registerMenuTypes(engine::Registry& r);
}  // namespace game
