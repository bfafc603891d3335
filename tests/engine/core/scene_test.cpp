/*
 * Loads fixture scenes from a content directory into a Runtime and checks lookups, bound events,
 * scene switches and templates. Probe and Relay are registered before the first load because the
 * content names them, and the runtime then gets scenes and templates through the library set as
 * its content provider. The expected names, labels and positions therefore have to match the
 * fixture content. loadSceneNow takes effect at once and reports failure through a string, while
 * loadScene is a request that the next tick carries out.
 */
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "probe.h"

using engine::ContentLibrary;
using engine::Runtime;
using engine::SceneObject;
using test::Probe;
using test::Relay;

namespace {

// Passes a click on to whatever the scene bound.

struct Scenes : ::testing::Test {
  void SetUp() override {
    test::registerProbe(registry);
    engine::LogOutput::setEcho(false);
    rt.setContentProvider(&library);
    std::string error;
    ASSERT_TRUE(rt.loadSceneNow("First", &error)) << error;
  }
  // The order of these members matters: the library is constructed with the registry, and the
  // runtime is given the library's address. Destruction runs in reverse, so the runtime goes first
  // and the registry last.
  engine::Registry registry;
  ContentLibrary library{std::string(TRACTOR_TEST_DIR) + "/engine/core/content", registry};
  Runtime rt;
};

TEST_F(Scenes, LoadsObjectsComponentsTemplatesAndTheActiveName) {
  EXPECT_EQ(rt.activeSceneName(), "First");
  SceneObject* tree = rt.findByPath("Tree 1");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->tag(), "Scenery");
  EXPECT_FLOAT_EQ(tree->transform().position().x, 5.f);
  ASSERT_NE(rt.findByPath("Tree 1/Trunk"), nullptr);
  EXPECT_FLOAT_EQ(rt.findByPath("Tree 1/Trunk")->transform().localScale().y, 3.f);
  EXPECT_EQ(rt.findByPath("Manager")->getComponent<Probe>()->label, "manager");
}

TEST_F(Scenes, BoundEventsCallOperationsWithAndWithoutArguments) {
  auto* relay = rt.findByPath("Manager/Button")->getComponent<Relay>();
  auto* probe = rt.findByPath("Manager")->getComponent<Probe>();
  relay->Click();
  // One click gives two hits: Hit adds one, and HitWith adds the other while storing its argument,
  // 2.5.
  EXPECT_EQ(probe->hits, 2);
  EXPECT_FLOAT_EQ(probe->lastArg, 2.5f);
}

TEST_F(Scenes, FiringSkipsTargetsDestroyedMeanwhile) {
  auto* relay = rt.findByPath("Manager/Button")->getComponent<Relay>();
  engine::Ref<Relay> keep(relay);
  // The button is a child of Manager. Moving it out first lets the relay outlive its target;
  // otherwise it would be destroyed along with Manager.
  rt.findByPath("Manager/Button")->setParent(nullptr);
  rt.destroy(rt.findByPath("Manager"));
  // Destruction waits for the end of a frame, so the target is not gone until this tick has run.
  rt.tick(0.02f);
  engine::LogCapture log;
  keep->Click();
  EXPECT_TRUE(log.contains("is gone"));
}

TEST_F(Scenes, LookupsByTagByComponentAndByType) {
  EXPECT_EQ(rt.findWithTag("GameController"), rt.findByPath("Manager"));
  EXPECT_EQ(rt.findWithTag("Nobody"), nullptr);
  SceneObject* manager = rt.findByPath("Manager");
  EXPECT_EQ(manager->getComponentsInChildren<Probe>(false).size(), 1u);
  auto all = manager->getComponentsInChildren<Probe>(true);
  ASSERT_EQ(all.size(), 2u) << "inactive descendants are found when asked";
  EXPECT_EQ(all[1]->label, "hidden");
  // Without an argument findAll leaves out the probe on the inactive object, hence 1 here and 2
  // with true.
  EXPECT_EQ(rt.findAll<Probe>().size(), 1u);
  EXPECT_EQ(rt.findAll<Probe>(true).size(), 2u);
}

TEST_F(Scenes, SwitchHappensAfterTheCurrentFrameAndKeptObjectsSurvive) {
  SceneObject& keeper = rt.createObject("Keeper");
  rt.keepAcrossScenes(&keeper);
  // Manager is not marked as kept, so this reference shows when the objects of the first scene go
  // away.
  engine::Ref<SceneObject> manager(rt.findByPath("Manager"));
  rt.loadScene("Second");
  EXPECT_EQ(rt.activeSceneName(), "First");
  EXPECT_TRUE(manager);
  rt.tick(0.02f);
  EXPECT_EQ(rt.activeSceneName(), "Second");
  EXPECT_FALSE(manager);
  EXPECT_NE(rt.findByPath("Keeper"), nullptr);
  EXPECT_NE(rt.findByPath("Other"), nullptr);
}

TEST_F(Scenes, TemplatesAreCopiedAtRunTime) {
  SceneObject* a = rt.instantiate("Tree");
  SceneObject* b = rt.instantiate("Tree", rt.findByPath("Manager"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->parent(), rt.findByPath("Manager"));
  engine::LogCapture log;
  EXPECT_EQ(rt.instantiate("NoSuchTemplate"), nullptr);
  EXPECT_TRUE(log.contains("unknown object template 'NoSuchTemplate'"));
}

TEST_F(Scenes, AMissingSceneFailsWithAMessageAndKeepsTheCurrentOne) {
  std::string error;
  EXPECT_FALSE(rt.loadSceneNow("Nowhere", &error));
  EXPECT_NE(error.find("no scene named 'Nowhere'"), std::string::npos);
  EXPECT_EQ(rt.activeSceneName(), "First");
  EXPECT_NE(rt.findByPath("Manager"), nullptr);
}

}  // namespace
