/*
 * Binds the analytics gateway, the connectivity watch, its signal icon and the promotion marker to
 * registry names that spell out their class names.
 */
#include "game/analytics/register_analytics.h"

#include "game/analytics/analytics_events_handler.h"
#include "game/analytics/internet_check.h"
#include "game/analytics/promotion_definers.h"

namespace game {

void registerAnalyticsTypes(engine::Registry& r) {
  r.addBehaviour<AnalyticsEventsHandler>("AnalyticsEventsHandler");
  r.addBehaviour<PromotionDefiners>("PromotionDefiners");
  r.addBehaviour<InternetCheck>("InternetCheck");
  r.addBehaviour<WifiSignalAnimation>("WifiSignalAnimation");
}

}  // namespace game
