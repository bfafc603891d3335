#include "game/settings/register_settings.h"

namespace game {

void registerSettingsBehaviours(engine::Registry&) {}

}  // namespace game
