#pragma once
// Shows and hides a developer tool with a key, in test builds only (the
// settings' isTestBuild, or `--test-build` for one run): the screenshot
// camera in the gameplay scene, the console's panel in the start-up scene.

#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace Vantrel::Utilities {

class DevToolKey : public engine::Behaviour {
 public:
  std::string key = "f9";                 // the key that toggles the tool (scene)
  engine::Ref<engine::SceneObject> tool;  // the object shown and hidden (scene)

  void onStart() override;
  void onFrame() override;

  static void describe(engine::FieldTable<DevToolKey>& t);
};

}  // namespace Vantrel::Utilities
