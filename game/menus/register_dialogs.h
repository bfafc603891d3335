#pragma once
#include "engine/content/registry.h"

namespace game {
/// Registers the pause and result screens' handlers and the exit and rating dialogs.
void registerDialogTypes(engine::Registry& r);
}  // namespace game
