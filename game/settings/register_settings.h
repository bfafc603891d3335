#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the settings-side behaviours (sound manager).
void registerSettingsBehaviours(engine::Registry& r);
}
