/*
 * Fills the registry with the behaviours of level play, binding each C++ class to the string name
 * passed beside it. The function holds no state of its own; everything goes into the registry the
 * caller hands in. Classes from Vantrel::Utilities carry that namespace in their name, written
 * with dots, which keeps them apart from global classes with the same short name.
 */
#include "game/gameplay/register_gameplay.h"

#include "game/gameplay/animator_state_handler.h"
#include "game/gameplay/check_point_collector_manager.h"
#include "game/gameplay/collision_and_trigger_handler.h"
#include "game/gameplay/driving_controls.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/level_records.h"
#include "game/gameplay/level_sequencers.h"
#include "game/gameplay/parking_handler.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/tractor_models.h"
#include "game/gameplay/tractor_sounds.h"
#include "game/gameplay/trigger_handler.h"

namespace game {

void registerGameplayTypes(engine::Registry& r) {
  r.addBehaviour<ParkingHandler>("ParkingHandler");
  // Shares its whole behaviour with the class above but starts with an empty comparingTag, so it
  // counts no body until one is set.
  r.addBehaviour<Vantrel::Utilities::ParkingHandler>("Vantrel.Utilities.ParkingHandler");
  r.addBehaviour<Vantrel::Utilities::CheckPointCollectorManager>(
      "Vantrel.Utilities.CheckPointCollectorManager");
  r.addBehaviour<CollisionAndTriggerHandler>("CollisionAndTriggerHandler");
  r.addBehaviour<Vantrel::Utilities::CollisionAndTriggerHandler>(
      "Vantrel.Utilities.CollisionAndTriggerHandler");
  r.addBehaviour<Vantrel::Utilities::TriggerHandler>("Vantrel.Utilities.TriggerHandler");
  // registerLevelTypes adds this class under the same name.
  r.addBehaviour<Timer>("Timer");
  r.addBehaviour<GameController>("GameController");
  r.addBehaviour<MultipleVehiclesHandler>("MultipleVehiclesHandler");
  r.addBehaviour<UIToggleHandler>("UIToggleHandler");
  r.addBehaviour<LevelAnimationController>("LevelAnimationController");
  r.addBehaviour<TimedObjectHandler>("TimedObjectHandler");
  r.addBehaviour<AnimatorStateHandler>("AnimatorStateHandler");
  r.addBehaviour<CarControls>("CarControls");
  r.addBehaviour<SteeringWheelRotation>("SteeringWheelRotation");
  r.addBehaviour<ObjectDefiner>("ObjectDefiner");
  r.addBehaviour<VehiclesDefiner>("VehiclesDefiner");
  r.addBehaviour<WeatherTypeDefiner>("WeatherTypeDefiner");
  r.addBehaviour<TractorSounds>("TractorSounds");
}

}  // namespace game
