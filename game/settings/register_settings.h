#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the settings-side behaviours (sound manager).
void registerSettingsTypes(engine::Registry& r);
}
