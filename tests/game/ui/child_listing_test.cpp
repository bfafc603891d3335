/*
 * Checks how an object's direct children are listed, with inactive ones kept or skipped. The tests
 * share one fixture, a parent with five children of which two are switched off. The result has one
 * slot per child and is filled from the front, so skipped children show up as empty references at
 * the end.
 */
#include "game/ui/child_listing.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"

using Vantrel::Utilities::HelperFunctions;

namespace {

struct Listing : ::testing::Test {
  engine::Runtime rt;
  engine::SceneObject& parent = rt.createObject("Levels");
  // Five children; the second and fourth are inactive.
  void SetUp() override {
    for (int i = 0; i < 5; ++i) {
      auto& c = rt.createObject(std::string("L").append(std::to_string(i)), &parent);
      c.setActive(i != 1 && i != 3);
    }
  }
  static std::vector<std::string> names(const std::vector<engine::Ref<engine::SceneObject>>& v) {
    std::vector<std::string> out;
    // An empty reference has no name to read, so it becomes a dash and its slot stays visible in
    // the comparison.
    for (auto& r : v) out.push_back(r ? r->name() : "-");
    return out;
  }
};

TEST_F(Listing, SkippedChildrenLeaveEmptySlotsAtTheEnd) {
  auto active = HelperFunctions::GetAllChildObjects(&parent, false);
  EXPECT_EQ(names(active), (std::vector<std::string>{"L0", "L2", "L4", "-", "-"}));
  auto all = HelperFunctions::GetAllChildObjects(&parent, true);
  EXPECT_EQ(names(all), (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4"}));
}

TEST_F(Listing, OnlyTheChildsOwnFlagCountsNotItsParents) {
  // With the parent off no child is active in the hierarchy, yet L0, L2 and L4 must still be
  // listed.
  parent.setActive(false);
  EXPECT_EQ(names(HelperFunctions::GetAllChildObjects(&parent, false)),
            (std::vector<std::string>{"L0", "L2", "L4", "-", "-"}));
}

TEST_F(Listing, NoChildrenNoGrandchildrenAndBothClassesAgree) {
  rt.createObject("grandchild", parent.child(0));
  EXPECT_EQ(HelperFunctions::GetAllChildObjects(parent.child(0), true).size(), 1u);
  EXPECT_TRUE(HelperFunctions::GetAllChildObjects(parent.child(0)->child(0), true).empty());
  EXPECT_EQ(HelperFunctions::GetAllChildObjects(&parent, true).size(), 5u) << "grandchildren are not listed";
  EXPECT_EQ(names(MyUtilityFunctionsHandler::GetAllChildObjects(&parent, false)),
            names(HelperFunctions::GetAllChildObjects(&parent, false)));
}

}  // namespace
