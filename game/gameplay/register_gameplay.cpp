#include "game/gameplay/register_gameplay.h"

#include "game/gameplay/check_point_collector_manager.h"
#include "game/gameplay/collision_and_trigger_handler.h"
#include "game/gameplay/parking_handler.h"
#include "game/gameplay/tractor_sounds.h"
#include "game/gameplay/trigger_handler.h"

namespace game {

void registerGameplayTypes(engine::Registry& r) {
  r.addBehaviour<ParkingHandler>("ParkingHandler");
  r.addBehaviour<Vantrel::Utilities::ParkingHandler>("Vantrel.Utilities.ParkingHandler");
  r.addBehaviour<Vantrel::Utilities::CheckPointCollectorManager>(
      "Vantrel.Utilities.CheckPointCollectorManager");
  r.addBehaviour<CollisionAndTriggerHandler>("CollisionAndTriggerHandler");
  r.addBehaviour<Vantrel::Utilities::CollisionAndTriggerHandler>(
      "Vantrel.Utilities.CollisionAndTriggerHandler");
  r.addBehaviour<Vantrel::Utilities::TriggerHandler>("Vantrel.Utilities.TriggerHandler");
  r.addBehaviour<TractorSounds>("TractorSounds");
}

}  // namespace game
