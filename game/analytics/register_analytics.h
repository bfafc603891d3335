#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the analytics gateway and its markers.
void registerAnalyticsTypes(engine::Registry& r);
}  // namespace game
