/*
 * Ties the menu behaviours, and the one settings asset among them, to the type names that content
 * uses for them.
 */
#include "game/menus/register_menus.h"

#include "game/menus/garage_manager.h"
#include "game/menus/loading_manager.h"
#include "game/menus/main_menu.h"
#include "game/menus/options_screen.h"
#include "game/menus/selection_screens.h"
#include "game/menus/store_links.h"
#include "game/menus/tractor_paint.h"

namespace game {

void registerMenuTypes(engine::Registry& r) {
  r.addBehaviour<Vantrel::LoadingManager>("Vantrel.LoadingManager");
  r.addBehaviour<Vantrel::MainMenuButtonHandler>("Vantrel.MainMenuButtonHandler");
  r.addBehaviour<Vantrel::WelcomeBonus>("Vantrel.WelcomeBonus");
  r.addBehaviour<Vantrel::SelectionScreensManager>("Vantrel.SelectionScreensManager");
  r.addBehaviour<Vantrel::LevelManager>("Vantrel.LevelManager");
  // This class and TractorPaint live in the global namespace, so their registered names carry no
  // "Vantrel." prefix.
  r.addBehaviour<GarageManager>("GarageManager");
  r.addBehaviour<TractorPaint>("TractorPaint");
  r.addBehaviour<Vantrel::OptionsScreen>("Vantrel.OptionsScreen");
  r.addBehaviour<Vantrel::OptionsOpener>("Vantrel.OptionsOpener");
  r.addBehaviour<Vantrel::OptionRow>("Vantrel.OptionRow");
  r.addBehaviour<Vantrel::BindingRow>("Vantrel.BindingRow");
  // StoreLinks is a settings asset, not a behaviour, hence the different call; StoreLinks::load
  // later casts what the content library returns to this type.
  r.addSettings<Vantrel::StoreLinks>("Vantrel.StoreLinks");
}

}  // namespace game
