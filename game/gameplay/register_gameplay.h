#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers every behaviour and record of level play: the controller, the timer, tractors, levels,
/// parking zones, checkpoints, contact handlers, intro cameras and driving controls.
void registerGameplayTypes(engine::Registry& r);
}  // namespace game
