// The driving camera among the levels' own scenery: a tree as the gameplay scene places it (its
// template and its shapes, read from the real content) stands between the camera and the tractor
// while the tractor drives away from it; the camera never loses sight of the tractor.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/physics/components.h"
#include "engine/physics/physics_system.h"
#include "engine/vehicle/vehicle_camera.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/register_types.h"

namespace {

using Json = nlohmann::json;
constexpr float kStep = 0.02f;

// The first tree the gameplay scene places in its woods, as it stands there.
Json firstPlacedTree() {
  std::ifstream in(std::string(TRACTOR_CONTENT_DIR) + "/scenes/GamePlay.json");
  const Json scene = Json::parse(in, nullptr, false);
  Json found;
  auto walk = [&](auto& self, const Json& o) -> bool {
    for (const Json& c : o.value("children", Json::array())) {
      if (c.value("name", "").rfind("Tree ", 0) == 0 && c.contains("template")) return found = c, true;
      if (self(self, c)) return true;
    }
    return false;
  };
  for (const Json& o : scene["objects"])
    if (walk(walk, o)) break;
  return found;
}

TEST(CameraAmongScenery, ATreeOfTheLevelsBetweenCameraAndTractorNeverHidesIt) {
  engine::LogOutput::setEcho(false);
  Json tree = firstPlacedTree();
  ASSERT_TRUE(tree.is_object()) << "no placed tree in the gameplay scene";
  // Right behind the tractor, where the chase camera looks from.
  tree["transform"]["position"] = {0, 0, 6};
  tree["transform"].erase("scale");
  const Json yard = {
      {"objects",
       {{{"name", "Ground"},
         {"transform", {{"position", {0, -0.5, 0}}}},
         {"components", {{{"type", "BoxCollider"}, {"size", {600, 1, 600}}}}}},
        tree,
        {{"name", "Tractor"},
         {"tag", "Player"},
         {"transform", {{"position", {0, 0.05, 0}}}},
         {"components",
          {{{"type", "RigidBody"}, {"mass", 3000}},
           {{"type", "BoxCollider"}, {"center", {0, 1.1, -0.3}}, {"size", {1.6, 1.2, 3.4}}},
           {{"type", "VehicleController"}}}}},
        {{"name", "Driving Camera"},
         {"transform", {{"position", {0, 4, 9}}}},
         {"components",
          {{{"type", "VehicleCamera"}, {"target", "Tractor"}, {"distance", 9}, {"height", 4}}}}}}}};

  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  engine::PhysicsSystem physics;
  engine::Context ctx;
  engine::Runtime rt{ctx};
  ctx.setContent(&library);
  ctx.setRegistry(&registry);
  ctx.setPhysics(&physics);
  rt.addSystem(&physics);
  std::vector<engine::ContentError> errors;
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  library.buildSceneFromText(&rt, "scenes/Yard.json", yard.dump(), roots, errors);
  ASSERT_TRUE(errors.empty()) << errors.front().format();
  rt.adopt(roots);
  engine::SceneObject* tractor = rt.findByPath("Tractor");
  engine::SceneObject* camera = rt.findByPath("Driving Camera");
  auto* chase = camera->getComponent<engine::VehicleCamera>();
  auto* driver = tractor->getComponent<engine::VehicleController>();
  ASSERT_TRUE(chase && driver);

  // The tree does stand in the way of the plain view from behind (the tractor's own body aside).
  const glm::vec3 plainView(0.f, 4.f, 9.f);
  rt.tick(kStep);
  engine::RayOptions options;
  options.ignore = tractor->getComponent<engine::RigidBody>()->bodyId();
  ASSERT_TRUE(physics.world()
                  .sphereCast(plainView, glm::vec3(0.f, chase->lookHeight, 0.f), 0.2f, options)
                  .has_value())
      << "the placed tree is not solid to the camera";

  driver->setDriverInput(0.6f, 0.f, 0.f);
  for (int i = 0; i < static_cast<int>(4.f / kStep); ++i) {
    rt.tick(kStep);
    const glm::vec3 look = tractor->transform().position() + glm::vec3(0.f, chase->lookHeight, 0.f);
    ASSERT_FALSE(physics.world().sphereCast(camera->transform().position(), look, 0.2f, options).has_value())
        << "the tree hid the tractor at step " << i;
  }
  EXPECT_LT(tractor->transform().position().z, -5.f) << "the tractor should have driven away from the tree";
}

}  // namespace
