#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the settings-side types: the settings asset, the sound manager, the wallet and counting labels.
void registerSettingsTypes(engine::Registry& r);
}  // namespace game
