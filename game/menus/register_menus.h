#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the screens outside play (the loading screen and the stand-in menus).
void registerMenuTypes(engine::Registry& r);
}
