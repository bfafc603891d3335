/*
 * Collects an object's direct children into a list sized by the child count, packing the accepted
 * ones to the front.
 */
#include "game/ui/child_listing.h"

namespace Vantrel::Utilities {

std::vector<engine::Ref<engine::SceneObject>> HelperFunctions::GetAllChildObjects(
    engine::SceneObject* getChildsOfObj, bool includeInActive) {
  if (!getChildsOfObj) return {};
  std::vector<engine::Ref<engine::SceneObject>> slots(getChildsOfObj->childCount());
  std::size_t next = 0;
  // With A, inactive B and C, leaving out inactive ones gives A, C, empty.
  for (const auto& child : getChildsOfObj->children())
    if (includeInActive || child->activeSelf()) slots[next++] = engine::Ref<engine::SceneObject>(child);
  return slots;
}

}  // namespace Vantrel::Utilities
