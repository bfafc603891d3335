/*
 * Adds the countdown behaviour to the registry under the name "Timer".
 */
#include "game/gameplay/register_level.h"

#include "game/gameplay/timer.h"

namespace game {

void registerLevelTypes(engine::Registry& r) { r.addBehaviour<Timer>("Timer"); }

}  // namespace game
