/*
 * Ties the behaviours of the pause, result, exit and rating dialogs to the type names that content
 * uses for them.
 */
#include "game/menus/register_dialogs.h"

#include "game/menus/exit_dialogs.h"
#include "game/menus/game_complete_button_handler.h"
#include "game/menus/game_play_button_handler.h"
#include "game/menus/rate_us_dialog.h"

namespace game {

// The strings are the contract with content: a C++ class can be renamed freely while its string
// stays, but a changed string no longer matches content that was saved with the old one.
void registerDialogTypes(engine::Registry& r) {
  r.addBehaviour<Vantrel::GamePlayButtonHandler>("Vantrel.GamePlayButtonHandler");
  r.addBehaviour<Vantrel::GameCompleteButtonHandler>("Vantrel.GameCompleteButtonHandler");
  r.addBehaviour<Vantrel::GameBackHandler>("Vantrel.GameBackHandler");
  r.addBehaviour<Vantrel::ExitDialogButtonHandler>("Vantrel.ExitDialogButtonHandler");
  r.addBehaviour<Vantrel::ExitDialogButtonHandlerGamePlay>("Vantrel.ExitDialogButtonHandlerGamePlay");
  r.addBehaviour<Vantrel::MainMenuBackHandler>("Vantrel.MainMenuBackHandler");
  r.addBehaviour<Vantrel::GamePlayBackHandler>("Vantrel.GamePlayBackHandler");
  r.addBehaviour<Vantrel::RateUsDialog>("Vantrel.RateUsDialog");
  r.addBehaviour<Vantrel::RateDialogButtonHandler>("Vantrel.RateDialogButtonHandler");
}

}  // namespace game
