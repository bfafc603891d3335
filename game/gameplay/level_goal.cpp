/*
 * Picks the next driving target by scanning checkpoint chains before parking zones, and writes to
 * goal only when it finds one.
 */
#include "game/gameplay/level_goal.h"

#include "engine/core/runtime.h"
#include "game/gameplay/check_point_collector_manager.h"
#include "game/gameplay/parking_handler.h"

bool findLevelGoal(engine::Runtime& rt, LevelGoal& goal) {
  for (auto* chain : rt.findAll<Vantrel::Utilities::CheckPointCollectorManager>()) {
    if (!chain->object().activeInHierarchy()) continue;
    const int i = chain->currentCheckPoint;
    // An index equal to the list size, such as 3 of 3, has no checkpoint left, so the search moves
    // on to the next chain.
    if (i < 0 || i >= static_cast<int>(chain->checkpoints.size())) continue;
    if (engine::SceneObject* cp = chain->checkpoints[i].get(); cp && cp->activeInHierarchy()) {
      goal = {cp->transform().position(), false, i + 1, static_cast<int>(chain->checkpoints.size())};
      return true;
    }
  }
  for (game::ParkingZone* zone : rt.findAll<game::ParkingZone>()) {
    if (zone->isFillingComplete || !zone->object().activeInHierarchy()) continue;
    goal = {zone->transform().position(), true, 0, 0};
    return true;
  }
  return false;
}
