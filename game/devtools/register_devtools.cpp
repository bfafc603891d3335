/*
 * Ties three behaviour classes to the dotted type names passed as strings; these are separate from
 * the C++ names, so renaming a class leaves them unchanged.
 */
#include "game/devtools/register_devtools.h"

#include "game/devtools/console_log_handler.h"
#include "game/devtools/dev_tool_key.h"
#include "game/devtools/screenshot_script.h"

namespace game {

void registerDevtoolsTypes(engine::Registry& r) {
  r.addBehaviour<Vantrel::Utilities::ScreenShotScript>("Vantrel.Utilities.ScreenShotScript");
  r.addBehaviour<Vantrel::ConsoleLogHandler>("Vantrel.ConsoleLogHandler");
  r.addBehaviour<Vantrel::Utilities::DevToolKey>("Vantrel.Utilities.DevToolKey");
}

}  // namespace game
