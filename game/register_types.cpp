#include "game/register_types.h"

#include "engine/content/registry.h"
#include "engine/physics/components.h"
#include "engine/render/scene_render.h"
#include "engine/vehicle/vehicle_components.h"
#include "engine/ui/widgets.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "game/ads/register_ads.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/register_gameplay.h"
#include "game/menus/register_menus.h"
#include "game/analytics/register_analytics.h"
#include "game/gameplay/register_level.h"
#include "game/settings/game_settings.h"
#include "game/settings/register_settings.h"
#include "game/ui/register_ui.h"

namespace game {

void registerTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Registry& r = engine::Registry::instance();
  engine::registerUiTypes(r);
  engine::registerRenderTypes(r);
  engine::registerPhysicsTypes(r);
  engine::registerVehicleTypes(r);
  engine::registerAdsSdkTypes(r);
  r.addSettings<Vantrel::GameSettings>("Vantrel.GameSettings");
  registerGameplayTypes(r);
  registerLevelTypes(r);
  registerGameControllerTypes(r);
  registerMenuTypes(r);
  registerSettingsBehaviours(r);
  registerUiBehaviours(r);
  registerAnalyticsTypes(r);
  registerAdsTypes(r);
}

}  // namespace game
