#include "game/register_types.h"

#include "engine/content/registry.h"
#include "game/settings/game_settings.h"

namespace game {

void registerTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Registry& r = engine::Registry::instance();
  r.addSettings<Vantrel::GameSettings>("Vantrel.GameSettings");
}

}  // namespace game
