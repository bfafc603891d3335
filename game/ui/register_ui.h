#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the UI presentation behaviours (entrance animations, text effects, fades, screen components).
void registerUiBehaviours(engine::Registry& r);
}  // namespace game
