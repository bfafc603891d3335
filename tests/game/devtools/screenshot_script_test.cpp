#include "game/devtools/screenshot_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "game/register_types.h"

using Vantrel::Utilities::ScreenShotScript;

namespace {

constexpr float kStep = engine::Clock::kFixedStep;  // one frame of exactly one physics step

// One run of the tool on a camera object, with its own input and a store shared across runs.
struct ToolRun {
  engine::Context ctx;
  engine::Input input;
  std::unique_ptr<engine::Runtime> rt;
  ScreenShotScript* tool = nullptr;

  explicit ToolRun(engine::Store& store) {
    ctx.setStore(&store);
    ctx.setInput(&input);
    rt = std::make_unique<engine::Runtime>(ctx);
    tool = &rt->createObject("Screenshot Camera").addComponent<ScreenShotScript>();
  }
  // One frame of `dt` with the keys pressed and released before it.
  void frame(float dt = kStep, std::initializer_list<const char*> down = {},
             std::initializer_list<const char*> up = {}) {
    input.beginFrame();
    for (const char* k : down) input.injectKeyDown(k);
    for (const char* k : up) input.injectKeyUp(k);
    input.update(dt);
    rt->tick(dt);
  }
  // Presses and releases a key: down in one frame, up in the next.
  void tap(const char* key, float dt = kStep) {
    frame(dt, {key});
    frame(dt, {}, {key});
  }
  float timeScale() { return rt->clock().timeScale(); }
};

struct Tool : ::testing::Test {
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::LogCapture logs;
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    // Sequence frames call "TakeScreenShot" by name, through the registry.
    game::registerTypes(registry);
  }
  engine::Registry registry;
  void TearDown() override { engine::LogOutput::setEcho(true); }
};

TEST_F(Tool, TheFirstPictureIsNumberOneAndNumberingGoesOnInTheNextRun) {
  {
    ToolRun run(*store);
    run.frame();
    EXPECT_EQ(run.tool->imageName, 0);
    run.tool->TakeScreenShot();
    EXPECT_EQ(run.tool->imageName, 1);
    EXPECT_EQ(store->getInt("ImageName", 0), 1) << "stored at once";
    EXPECT_EQ(run.tool->fileFor(1).filename(), "Image 1.png");
  }
  ToolRun next(*store);
  next.frame();
  EXPECT_EQ(next.tool->imageName, 1);
  next.tool->TakeScreenShot();
  EXPECT_EQ(store->getInt("ImageName", 0), 2);
}

// Keys are read once a frame: a frame with two physics steps in it, or none, still makes one picture
// of one press (reading them per step too once wrote two identical pictures).
TEST_F(Tool, OneReleaseOfFIsOnePictureHoweverManyPhysicsStepsTheFrameHolds) {
  for (float dt : {kStep * 0.5f, kStep, kStep * 2.f, kStep * 3.f}) {
    auto own = engine::Store::openInMemory();
    ToolRun run(*own);
    run.frame(kStep, {"f"});
    run.frame(dt, {}, {"f"});
    run.frame(dt);
    EXPECT_EQ(run.tool->imageName, 1) << "frame of " << dt << " s";
  }
}

TEST_F(Tool, PTogglesTheToolsOwnPause) {
  ToolRun run(*store);
  run.tap("p");
  EXPECT_TRUE(run.tool->paused);
  EXPECT_EQ(run.timeScale(), 0.f);
  EXPECT_EQ(logs.count("Pause"), 1);
  run.tap("p");
  EXPECT_FALSE(run.tool->paused);
  EXPECT_EQ(run.timeScale(), 1.f);
  EXPECT_EQ(logs.count("Resume"), 1);
}

// The tool once forced the time scale to 1 at every physics step, so countdowns ran on behind dialogs.
TEST_F(Tool, TheGamesTimeScaleAndItsHoldsAreLeftAlone) {
  ToolRun run(*store);
  run.rt->clock().setTimeScale(0.3f);
  const engine::Holds::Id dialog = run.rt->holds().take({.what = "dialog", .timeScale = 0.01f});
  for (int i = 0; i < 20; ++i) run.frame(kStep * 2.f);
  EXPECT_FLOAT_EQ(run.timeScale(), 0.01f);
  run.rt->holds().release(dialog);
  run.tap("f");
  EXPECT_FLOAT_EQ(run.timeScale(), 0.3f);
}

// A sequence runs at VideoRecordingFPS pictures per second of game time from I until O.
TEST_F(Tool, ASequenceTakesPicturesAtItsRateUntilO) {
  struct Case {
    float fps;
    float frame;  // seconds per frame
  };
  for (Case c : {Case{12.f, kStep}, Case{12.f, kStep * 3.f}, Case{5.f, kStep}}) {
    auto own = engine::Store::openInMemory();
    ToolRun run(*own);
    run.tool->VideoRecordingFPS = c.fps;
    run.tap("i", c.frame);
    EXPECT_TRUE(run.tool->TakingScreenShots);
    const int first = run.tool->imageName;
    EXPECT_EQ(first, 1) << "the release of I is the first picture";
    const int frames = static_cast<int>(std::lround(2.0 / c.frame));  // two seconds
    for (int i = 0; i < frames; ++i) run.frame(c.frame);
    EXPECT_NEAR(run.tool->imageName - first, 2.f * c.fps, 1.f)
        << c.fps << " per second, frames of " << c.frame;
    EXPECT_FLOAT_EQ(run.timeScale(), 1.f) << "recording does not stop the game";
    run.tap("o", c.frame);
    EXPECT_FALSE(run.tool->TakingScreenShots);
    const int taken = run.tool->imageName;
    for (int i = 0; i < 20; ++i) run.frame(c.frame);
    EXPECT_EQ(run.tool->imageName, taken) << "O stops the sequence";
  }
}

// While the camera flies, W A S D and P are the tool's: the game's own keys are off.
TEST_F(Tool, FlyingHoldsTheGamesKeysUntilTheToolIsOffOrStill) {
  ToolRun run(*store);
  run.frame();
  EXPECT_FALSE(run.rt->holds().modalHeld());
  run.tool->AllowMovement = true;
  run.frame();
  EXPECT_TRUE(run.rt->holds().modalHeld());
  run.tool->AllowMovement = false;
  run.frame();
  EXPECT_FALSE(run.rt->holds().modalHeld());
  run.tool->AllowMovement = true;
  run.tap("p");
  EXPECT_FLOAT_EQ(run.timeScale(), 0.f);
  run.tool->setEnabled(false);
  run.frame();
  EXPECT_FALSE(run.rt->holds().modalHeld()) << "switched off, it holds nothing";
  EXPECT_FLOAT_EQ(run.timeScale(), 1.f);
}

TEST_F(Tool, WFliesAlongTheViewAxisAtMoveSpeed) {
  ToolRun run(*store);
  run.tool->AllowMovement = true;
  run.tool->transform().setLocalEulerAngles({0.f, 90.f, 0.f});  // looking along -x
  run.frame(kStep, {"w"});
  for (int i = 0; i < 49; ++i) run.frame();
  run.frame(kStep, {}, {"w"});
  glm::vec3 p = run.tool->transform().position();
  // 50 frames held at 20 m/s of 0.02 s: 20 m.
  EXPECT_NEAR(p.x, -20.f, 0.05f);
  EXPECT_NEAR(p.z, 0.f, 0.05f);
}

TEST_F(Tool, MouseLookStopsAtTheVerticalLimits) {
  ToolRun run(*store);
  run.tool->AllowMovement = true;
  run.input.injectAxis("Mouse Y", 1.f);
  for (int i = 0; i < 10; ++i) run.frame();
  EXPECT_FLOAT_EQ(run.tool->rotationY, 60.f);
  EXPECT_NEAR(std::remainder(run.tool->transform().localEulerAngles().x, 360.f), -60.f, 0.01f);
  run.input.injectAxis("Mouse Y", -1.f);
  for (int i = 0; i < 20; ++i) run.frame();
  EXPECT_FLOAT_EQ(run.tool->rotationY, -60.f);
}

TEST_F(Tool, ScrollingStopsOnceTheZoomReachesItsBound) {
  ToolRun run(*store);
  run.tool->AllowMovement = true;
  run.tool->MaxZoom = 2.5f;
  run.input.injectAxis("Mouse ScrollWheel", 1.f);
  // A step is the notch, cut to what is left of the bound after adding it: 1, then 0.5 (2 of 2.5
  // reached), then 0; at ZoomSpeed 10 m a notch that is 15 m, and nothing after.
  for (int i = 0; i < 5; ++i) run.frame();
  EXPECT_FLOAT_EQ(run.tool->ZoomAmount, 2.5f);
  EXPECT_NEAR(run.tool->transform().position().z, -15.f, 1e-3f);
  run.input.injectAxis("Mouse ScrollWheel", -1.f);
  run.frame();
  EXPECT_FLOAT_EQ(run.tool->ZoomAmount, 1.5f);
  EXPECT_NEAR(run.tool->transform().position().z, -5.f, 1e-3f) << "back by a whole notch";
  EXPECT_FALSE(logs.contains("Zoom Value")) << "no log line per frame";
}

}  // namespace
