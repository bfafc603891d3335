/*
 * Shows the tractor model in a level that matches the player's vehicle and switches off the
 * gameplay UI along with it. At start the handler asks the GameController for the level and goes
 * on only if that level uses model tractors. The chosen model is kept in currentModelVehicle,
 * which the chain and hand-back operations read, so the selection has to run before them.
 */
#include "game/gameplay/tractor_models.h"

#include "engine/log/log.h"
#include "game/gameplay/game_controller.h"

void MultipleVehiclesHandler::onStart() {
  GameController* gc = GameController::Instance.get();
  const LevelInfo* level = gc ? gc->getCurrentLevelInfo() : nullptr;
  if (!level || !level->isModelTractors) return;
  turnOnSelectedTractorModel();
  if (UIToggleHandler* ui = UIToggleHandler::Instance.get())
    ui->disableUI();
  else
    engine::Log::error("MultipleVehiclesHandler: no UIToggleHandler in the scene; the UI stays up");
}

void MultipleVehiclesHandler::turnOnSelectedTractorModel() {
  GameController* gc = GameController::Instance.get();
  const LevelInfo* level = gc ? gc->getCurrentLevelInfo() : nullptr;
  const VehiclesWithTypes* player = gc ? gc->getCurrentVehicleWithType() : nullptr;
  // Cleared before the checks below, so a selection that gives up leaves no model from an earlier
  // run for turnOnChain or turnOffTractor to act on.
  vehiclesDefiners.clear();
  currentModelVehicle.reset();
  if (!level || !level->parentLevelObject || !player) return;
  for (VehiclesDefiner* d : level->parentLevelObject->getComponentsInChildren<VehiclesDefiner>(true)) {
    vehiclesDefiners.emplace_back(d);
    bool match = d->vehicle_Type == player->vehicle_Type;
    d->object().setActive(match);
    // If several definers match, each is shown, but the last one found becomes the current model.
    if (match) currentModelVehicle = ObjectRef(&d->object());
  }
  if (!currentModelVehicle)
    engine::Log::error("MultipleVehiclesHandler: the level has no model of " +
                       engine::enumName(player->vehicle_Type));
}

void MultipleVehiclesHandler::turnOnChain() {
  engine::SceneObject* model = currentModelVehicle.get();
  // Only the first ObjectDefiner found is tested, so the chain has to come before other markers
  // under the model.
  ObjectDefiner* first = model ? model->getComponentInChildren<ObjectDefiner>(true) : nullptr;
  if (first && first->object_Type == Object_Type::Chain) first->object().setActive(true);
}

void MultipleVehiclesHandler::turnOffTractor() {
  if (engine::SceneObject* model = currentModelVehicle.get()) model->setActive(false);
  GameController* gc = GameController::Instance.get();
  if (!gc) return;
  if (engine::SceneObject* cam = gc->vehicleCamera.get()) cam->setActive(true);
  int env = gc->currentEnvironment;
  // The camera is already on by now; an index outside the list only skips hiding the scenery's
  // marker.
  if (env < 0 || env >= static_cast<int>(gc->environmentSelections.size())) return;
  engine::SceneObject* scenery = gc->environmentSelections[env].environment.get();
  ObjectDefiner* marker = scenery ? scenery->getComponentInChildren<ObjectDefiner>(false) : nullptr;
  if (marker) marker->object().setActive(false);
}

void MultipleVehiclesHandler::describe(engine::FieldTable<MultipleVehiclesHandler>& t) {
  t.op("turnOnSelectedTractorModel", &MultipleVehiclesHandler::turnOnSelectedTractorModel)
      .op("turnOnChain", &MultipleVehiclesHandler::turnOnChain)
      .op("turnOffTractor", &MultipleVehiclesHandler::turnOffTractor);
}

void UIToggleHandler::disableUI() {
  for (const ObjectRef& o : objectsToDisable)
    if (o) o->setActive(false);
}

void UIToggleHandler::enableUI() {
  for (const ObjectRef& o : objectsToDisable)
    if (o) o->setActive(true);
}

void UIToggleHandler::describe(engine::FieldTable<UIToggleHandler>& t) {
  t.field("objectsToDisable", &UIToggleHandler::objectsToDisable)
      .op("disableUI", &UIToggleHandler::disableUI)
      .op("enableUI", &UIToggleHandler::enableUI);
}
