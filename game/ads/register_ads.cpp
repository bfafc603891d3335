/*
 * Binds the advertising classes to the string names the registry knows them by, the settings
 * asset's with its namespace prefix.
 */
#include "game/ads/register_ads.h"

#include "game/ads/ads_controller.h"
#include "game/ads/ads_handler.h"
#include "game/ads/ads_settings.h"

namespace game {

void registerAdsTypes(engine::Registry& r) {
  r.addBehaviour<AdsController>("AdsController");
  r.addBehaviour<AdsHandler>("AdsHandler");
  r.addSettings<Vantrel::AdsSettings>("Vantrel.AdsSettings");
}

}  // namespace game
