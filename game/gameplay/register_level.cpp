#include "game/gameplay/register_level.h"

namespace game {

void registerLevelTypes(engine::Registry&) {}

}  // namespace game
