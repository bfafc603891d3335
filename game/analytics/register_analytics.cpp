#include "game/analytics/register_analytics.h"

namespace game {

void registerAnalyticsTypes(engine::Registry&) {}

}  // namespace game
