/*
 * Paints chosen parts of the tractor on show in the garage. Paint first reads the colour, then
 * finds the model through GarageManager, and only then touches the renderers, so a failure in the
 * first two steps changes nothing.
 */
#include "game/menus/tractor_paint.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/render/scene_render.h"
#include "game/menus/garage_manager.h"

void TractorPaint::Paint(std::string colour) {
  glm::vec4 rgba{1.f};
  if (!engine::readHexColour(colour, rgba)) {
    engine::Log::error("TractorPaint: '" + colour + "' is not a colour (\"#RRGGBB\"); nothing painted");
    return;
  }
  GarageManager* garage = GarageManager::Instance.get();
  engine::SceneObject* model = garage ? garage->selectedCarWithProps.carModel.get() : nullptr;
  if (!model) {
    engine::Log::error("TractorPaint: no tractor on show to paint");
    return;
  }
  int painted = 0;
  for (engine::MeshRenderer* part : model->getComponentsInChildren<engine::MeshRenderer>(true)) {
    const std::string& name = part->object().name();
    // Names must match a paintedParts entry exactly, including case; other parts keep their
    // colour.
    if (std::find(paintedParts.begin(), paintedParts.end(), name) == paintedParts.end()) continue;
    part->color = rgba;
    ++painted;
  }
  // Zero matches usually means that the model's part names and paintedParts differ, so it is
  // logged rather than passed over.
  if (painted == 0)
    engine::Log::warning("TractorPaint: " + model->path() + " has none of the parts to paint");
}

void TractorPaint::describe(engine::FieldTable<TractorPaint>& t) {
  t.field("paintedParts", &TractorPaint::paintedParts).op("Paint", &TractorPaint::Paint);
}
