#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the level spine (countdown, game controller, cutscenes, driving controls).
void registerLevelTypes(engine::Registry& r);
}  // namespace game
