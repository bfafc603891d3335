// Two games in one process, each on its own context: its own store file, its
// own content library and registry, its own scene objects and render lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/render/scene_render.h"
#include "engine/store/store.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/game_controller.h"
#include "game/register_types.h"
#include "game/settings/prefs_constants.h"

namespace fs = std::filesystem;

namespace {

// One whole game: what the app makes for a run, on a data folder of its own.
struct Game {
  // The folder has to exist before the store file is opened in it, and the context is filled with
  // store, content and registry before the runtime is built on it.
  explicit Game(const fs::path& data) {
    fs::create_directories(data);
    store = engine::Store::open(data / "store.db");
    context.setStore(store.get());
    context.setContent(&library);
    context.setRegistry(&registry);
    // The last test counts on this hook: it expects GameController::Instance to be empty once the
    // Game is gone.
    context.onClose(&game::forgetSingletons);
    runtime = std::make_unique<engine::Runtime>(context);
    runtime->setContentProvider(&library);
    runtime->addSystem(&physics);
  }
  // The runtime goes first, while the physics, context, store and library it works with are still
  // alive. Being the last member it would go first anyway; the reset keeps that true if members
  // are added after it.
  ~Game() { runtime.reset(); }

  // Member order matters. The library is built from the registry, so the registry comes first, and
  // the context comes after the store and library it points to, so it is destroyed before them.
  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  std::unique_ptr<engine::Store> store;
  engine::Context context;
  engine::PhysicsSystem physics;
  std::unique_ptr<engine::Runtime> runtime;
};

struct TwoGames : ::testing::Test {
  // The process id keeps test processes running side by side out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("tractor-two-games-" + std::to_string(::getpid()));
  void SetUp() override { engine::LogOutput::setEcho(false); }
  void TearDown() override {
    fs::remove_all(root);
    engine::LogOutput::setEcho(true);
  }
};

TEST_F(TwoGames, EachSeesOnlyItsOwnStoredKeysObjectsAndSettings) {
  {
    Game a(root / "a");
    Game b(root / "b");
    // The two stores get different keys, so a leak in either direction shows up as a key that
    // should be absent.
    a.store->setInt(PrefsConstants::TOTAL_COINS, 1500);
    a.store->setInt(PrefsConstants::SELECTED_LEVEL, 1);
    b.store->setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, "Garage");

    std::string error;
    ASSERT_TRUE(a.runtime->loadSceneNow("GamePlay", &error)) << error;
    ASSERT_TRUE(b.runtime->loadSceneNow("MainMenu", &error)) << error;
    a.runtime->tick(1.f / 60.f);
    b.runtime->tick(1.f / 60.f);

    EXPECT_EQ(a.context.store().getInt(PrefsConstants::TOTAL_COINS, 0), 1500);
    EXPECT_FALSE(b.context.store().hasKey(PrefsConstants::TOTAL_COINS));
    EXPECT_FALSE(a.context.store().hasKey(PrefsConstants::AFTER_LOADING_SCENE_NAME));

    // Each runtime finds only the objects of its own scene.
    EXPECT_FALSE(a.runtime->findAll<GameController>().empty());
    EXPECT_TRUE(b.runtime->findAll<GameController>().empty());
    EXPECT_EQ(a.runtime->activeSceneName(), "GamePlay");
    EXPECT_EQ(b.runtime->activeSceneName(), "MainMenu");

    // Cameras, physics and the vehicle settings are each game's own.
    engine::Camera* cameraA = engine::Camera::main(a.context);
    ASSERT_NE(cameraA, nullptr);
    EXPECT_EQ(&cameraA->runtime(), a.runtime.get());
    // A camera in the menu scene is optional here; if there is one, it must belong to the second
    // game.
    if (engine::Camera* cameraB = engine::Camera::main(b.context)) {
      EXPECT_EQ(&cameraB->runtime(), b.runtime.get());
    }
    EXPECT_EQ(a.context.findPhysics(), &a.physics);
    EXPECT_EQ(b.context.findPhysics(), &b.physics);
    // Written through one context and read through the other: settings shared by the process would
    // read true here.
    engine::VehicleSettings::of(a.context).steerByWheel = true;
    EXPECT_FALSE(engine::VehicleSettings::of(b.context).steerByWheel);
    EXPECT_NE(&a.context.platform(), &b.context.platform());
  }
  // Written through to each game's own file.
  auto a = engine::Store::open(root / "a" / "store.db");
  // Both games were closed at the end of the block above, so these values come from the files and
  // not from a live game.
  auto b = engine::Store::open(root / "b" / "store.db");
  EXPECT_EQ(a->getInt(PrefsConstants::TOTAL_COINS, 0), 1500);
  EXPECT_FALSE(b->hasKey(PrefsConstants::TOTAL_COINS));
  EXPECT_EQ(b->getString(PrefsConstants::AFTER_LOADING_SCENE_NAME, ""), "Garage");
  EXPECT_FALSE(a->hasKey(PrefsConstants::AFTER_LOADING_SCENE_NAME));
}

TEST_F(TwoGames, ClosingAGameClearsTheSingletonsItMade) {
  {
    Game a(root / "a");
    std::string error;
    ASSERT_TRUE(a.runtime->loadSceneNow("GamePlay", &error)) << error;
    a.runtime->tick(1.f / 60.f);
    EXPECT_TRUE(GameController::Instance);
  }
  // Instance is reached through the class, not through a runtime, so it can still be checked after
  // the game is destroyed.
  EXPECT_FALSE(GameController::Instance);
}

}  // namespace
