#include "game/ui/register_ui.h"

namespace game {

void registerUiBehaviours(engine::Registry&) {}

}  // namespace game
