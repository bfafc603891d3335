/*
 * Flips the tool object's active state on the frame the key is released, if the settings report a
 * test build. A missing tool or an unknown key name is reported at start.
 */
#include "game/devtools/dev_tool_key.h"

#include "engine/core/context.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "game/settings/game_settings.h"

namespace Vantrel::Utilities {

void DevToolKey::describe(engine::FieldTable<DevToolKey>& t) {
  t.field("key", &DevToolKey::key).field("tool", &DevToolKey::tool);
}

void DevToolKey::onStart() {
  if (!tool) engine::Log::error("DevToolKey on '" + object().name() + "': tool is not set");
  if (engine::Input::keyFromName(key) == SDLK_UNKNOWN)
    engine::Log::error("DevToolKey on '" + object().name() + "': unknown key '" + key + "'");
}

void DevToolKey::onFrame() {
  engine::SceneObject* target = tool.get();
  if (!target || !context().input().keyUp(key)) return;
  if (!Vantrel::GameSettings::getIsTestBuild(context())) return;
  target->setActive(!target->activeSelf());
  // activeSelf is read again after the flip, so the log line names the new state.
  engine::Log::info("DevToolKey: " + target->name() + (target->activeSelf() ? " shown" : " hidden"));
}

}  // namespace Vantrel::Utilities
