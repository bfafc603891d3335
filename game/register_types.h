#pragma once
// Registers every behaviour, record and settings asset of the game with the
// engine's component registry, so content can name them.

namespace game {
void registerTypes();
}
