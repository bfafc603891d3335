#include "game/register_types.h"

#include "engine/content/registry.h"
#include "engine/ui/widgets.h"
#include "game/gameplay/register_gameplay.h"
#include "game/settings/game_settings.h"

namespace game {

void registerTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Registry& r = engine::Registry::instance();
  engine::registerUiTypes(r);
  r.addSettings<Vantrel::GameSettings>("Vantrel.GameSettings");
  registerGameplayTypes(r);
}

}  // namespace game
