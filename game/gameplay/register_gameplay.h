#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the level-play behaviours (parking zones, checkpoints, contact handlers).
void registerGameplayTypes(engine::Registry& r);
}  // namespace game
