#pragma once
// The game's types, registered with a game's component registry so that
// content can name them: one list per folder, beside the types it registers.

namespace engine {
class Registry;
}

namespace game {

/// Registers every behaviour, record and settings asset of the game (not the engine's own types).
void registerTypes(engine::Registry& registry);

/// Clears the game's class-level singletons (`Instance` members); the context that ran the game calls it
/// when it closes.
void forgetSingletons();

}  // namespace game
