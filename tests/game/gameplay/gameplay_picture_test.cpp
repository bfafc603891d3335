// The gameplay frame as the player sees it (the level, its HUD, the driving camera behind the tractor),
// drawn on the offscreen driver with the renderer's cheaper paths and without them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/timer.h"
#include "game/register_types.h"
#include "game/settings/prefs_constants.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

struct GameplayPicture : ::testing::Test {
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    store = engine::Store::openInMemory();
    engine::WindowOptions o;
    o.headless = true;
    o.width = kWidth;
    o.height = kHeight;
    o.msaaSamples = 0;
    std::string error;
    window = engine::Window::create(o, &error);
    ASSERT_TRUE(window) << error;
    renderer = engine::Renderer::create(*window, &error);
    ASSERT_TRUE(renderer) << error;
    render = std::make_unique<engine::RenderSystem>(renderer.get(), window.get());
    render->setPresent(false);
    engine::UiOptions uiOptions;
    uiOptions.contentRoot = library.root();
    uiOptions.present = false;
    ui = std::make_unique<engine::UiSystem>(renderer.get(), window.get(), uiOptions);
    context.setStore(store.get());
    context.setContent(&library);
    context.setRegistry(&registry);
    context.onClose(&game::forgetSingletons);
    context.setPhysics(&physics);
    context.setRender(render.get());
    context.setUi(ui.get());
    runtime = std::make_unique<engine::Runtime>(context);
    runtime->setContentProvider(&library);
    runtime->addSystem(&physics);
    runtime->addSystem(render.get());
    runtime->addSystem(ui.get());
  }
  void TearDown() override {
    runtime.reset();
    ui.reset();
    render.reset();
  }

  // Starts level `level` and drives off for a second, so the camera is behind a moving tractor.
  void driveIn(int level) {
    store->setInt(PrefsConstants::SELECTED_LEVEL, level);
    std::string error;
    ASSERT_TRUE(runtime->loadSceneNow("GamePlay", &error)) << error;
    runtime->tick(1.f / 60.f);
    GameController* gc = GameController::Instance.get();
    ASSERT_NE(gc, nullptr);
    gc->objectiveOkClickListener();
    if (Timer* timer = Timer::Instance.get()) timer->StopTimer();
    auto* car = gc->currentVehicle ? gc->currentVehicle->getComponent<engine::VehicleController>() : nullptr;
    ASSERT_NE(car, nullptr);
    car->setDriverInput(1.f, 0.f, 0.3f);
    for (int i = 0; i < 60; ++i) runtime->tick(1.f / 60.f);
  }

  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  std::unique_ptr<engine::Store> store;
  engine::Context context;
  engine::PhysicsSystem physics;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::RenderSystem> render;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::Runtime> runtime;
};

// Largest channel difference over the picture, over its bottom half (rows are read from the top), and
// the share of pixels more than 2 apart.
struct Difference {
  int largest = 0;
  int largestBelow = 0;
  double shareOverTwo = 0;
};

Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Difference d;
  long over = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    int pixel = 0;
    for (int c = 0; c < 3; ++c) pixel = std::max(pixel, std::abs(int(a[i + c]) - int(b[i + c])));
    d.largest = std::max(d.largest, pixel);
    if (i / 4 >= static_cast<std::size_t>(kWidth) * kHeight / 2)
      d.largestBelow = std::max(d.largestBelow, pixel);
    over += pixel > 2 ? 1 : 0;
  }
  d.shareOverTwo = static_cast<double>(over) / (static_cast<double>(a.size()) / 4);
  return d;
}

// The same moment drawn both ways (time stands still between them): the tractor, its shadow and the
// ground near it are unchanged, and hardly a pixel far off moves.
TEST_F(GameplayPicture, CheapShadowsAndTheSplitGroundKeepTheFrame) {
  for (int level : {1, 4, 8}) {
    driveIn(level);
    runtime->tick(0.f);
    const std::vector<std::uint8_t> cheap = renderer->readPixels();
    renderer->setCheapShadows(false);
    render->setSplitPlanes(false);
    runtime->tick(0.f);
    const std::vector<std::uint8_t> full = renderer->readPixels();
    renderer->setCheapShadows(true);
    render->setSplitPlanes(true);
    ASSERT_EQ(cheap.size(), full.size());
    ASSERT_FALSE(cheap.empty());
    const Difference d = compare(cheap, full);
    EXPECT_LE(d.largestBelow, 2) << "level " << level;
    EXPECT_LT(d.shareOverTwo, 0.01) << "level " << level;
  }
}

}  // namespace
