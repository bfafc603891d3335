#include "game/gameplay/register_gameplay.h"

namespace game {

void registerGameplayTypes(engine::Registry&) {}

}  // namespace game
