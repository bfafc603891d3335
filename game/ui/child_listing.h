#pragma once
// Lists the direct children of a scene object, optionally skipping inactive
// ones. The result always has one slot per child; skipped children leave
// empty slots at the end.

#include <vector>

#include "engine/core/scene_object.h"

namespace Vantrel::Utilities {

class HelperFunctions {
 public:
  /// Direct children in order; only each child's own active flag counts.
  static std::vector<engine::Ref<engine::SceneObject>> GetAllChildObjects(engine::SceneObject* getChildsOfObj,
                                                                          bool includeInActive);
};

}  // namespace Vantrel::Utilities

/// The same listing, kept under its second name for the scenes that use it.
class MyUtilityFunctionsHandler {
 public:
  static std::vector<engine::Ref<engine::SceneObject>> GetAllChildObjects(engine::SceneObject* getChildsOfObj,
                                                                          bool includeInActive) {
    return Vantrel::Utilities::HelperFunctions::GetAllChildObjects(getChildsOfObj, includeInActive);
  }
};
