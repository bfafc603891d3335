#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the settings-side behaviours (sound manager, wallet, counting labels).
void registerSettingsBehaviours(engine::Registry& r);
}  // namespace game
