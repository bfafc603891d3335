/*
 * Builds the registry through which content names its types, and resets the class-level state of a
 * finished game. allTypes fills a new registry with the engine's types and then runs the game's
 * lists, one call per area.
 */
#include "game/register_types.h"

#include "engine/content/registry.h"
#include "engine/engine_types.h"
#include "game/ads/register_ads.h"
#include "game/analytics/analytics_events_handler.h"
#include "game/analytics/register_analytics.h"
#include "game/devtools/register_devtools.h"
#include "game/gameplay/driving_controls.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/register_gameplay.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/tractor_models.h"
#include "game/menus/register_dialogs.h"
#include "game/menus/register_menus.h"
#include "game/settings/register_settings.h"
#include "game/settings/sound_manager.h"
#include "game/ui/black_out_fade.h"
#include "game/ui/register_ui.h"

namespace game {

void registerTypes(engine::Registry& r) {
  registerSettingsTypes(r);
  registerGameplayTypes(r);
  registerMenuTypes(r);
  registerDialogTypes(r);
  registerUiBehaviours(r);
  registerAnalyticsTypes(r);
  registerAdsTypes(r);
  registerDevtoolsTypes(r);
}

engine::Registry allTypes() {
  engine::Registry registry;
  engine::registerEngineTypes(registry);
  registerTypes(registry);
  return registry;
}

// Static members outlive the context that ran the game, so they have to be cleared by hand.
// RateUsDialog::Instance is not in this list because its own onCreate registers a reset for
// closing.
void forgetSingletons() {
  AnalyticsEventsHandler::Instance = nullptr;
  CarControls::Instance = nullptr;
  GameController::Instance = nullptr;
  // This is a plain value rather than a reference; left alone, a later game in the same process
  // would start with the previous outcome.
  GameController::levelCompleteStatus = LevelCompleteStatus::Successful;
  Timer::Instance = nullptr;
  UIToggleHandler::Instance = nullptr;
  Vantrel::SoundManager::Instance = nullptr;
  BlackOutFadeInOut::Instance = nullptr;
}

}  // namespace game
