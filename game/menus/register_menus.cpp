#include "game/menus/register_menus.h"

#include "game/menus/loading_manager.h"
#include "game/menus/placeholder_screen.h"

namespace game {

void registerMenuTypes(engine::Registry& r) {
  r.addBehaviour<Vantrel::LoadingManager>("Vantrel.LoadingManager");
  r.addBehaviour<PlaceholderScreen>("PlaceholderScreen");
}

}  // namespace game
