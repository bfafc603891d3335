#pragma once
// The game's types, registered with a game's component registry so that
// content can name them: one list per folder, beside the types it registers.

#include "engine/content/registry.h"

namespace game {

/// Registers every behaviour, record and settings asset of the game (not the engine's own types).
void registerTypes(engine::Registry& registry);

/// A registry of every type content may name: the engine's, then the game's.
engine::Registry allTypes();

/// Clears the game's class-level singletons (`Instance` members); the context that ran the game calls it
/// when it closes.
void forgetSingletons();

}  // namespace game
