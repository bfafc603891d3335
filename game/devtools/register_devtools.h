#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the developer tools: the screenshot camera, the log console and their key.
void registerDevtoolsTypes(engine::Registry& r);
}  // namespace game
