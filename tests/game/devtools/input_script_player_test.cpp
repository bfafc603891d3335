// The script player on a runtime of its own, with its key and pad steps going
// through SDL's event queue into a real input layer, as the app's frame loop
// hands them over. Clicks and screenshots are covered by the end-to-end runs.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "game/devtools/input_script.h"
#include "tests/game/devtools/scenes.h"

using Vantrel::Utilities::InputScript;
using Vantrel::Utilities::InputScriptPlayer;

namespace {

constexpr float kFrame = 1.f / 60.f;  // seconds per frame

struct Player : ::testing::Test {
  engine::Context ctx;
  engine::Input input;
  engine::Runtime rt{ctx};
  devtools_test::Scenes scenes;
  engine::LogCapture logs;
  InputScriptPlayer* player = nullptr;

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ctx.setInput(&input);
    scenes.scenes["Menu"] = [](engine::Runtime& r, auto& roots) {
      roots.push_back(r.newDetachedObject("Canvas"));
    };
    scenes.scenes["Garage"] = [](engine::Runtime& r, auto& roots) {
      auto door = r.newDetachedObject("Door");
      door->setActive(false);
      roots.push_back(door);
    };
    rt.setContentProvider(&scenes);
    ASSERT_TRUE(rt.loadSceneNow("Menu"));
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    engine::LogOutput::setEcho(true);
  }
  void play(const std::string& text) {
    std::string error;
    auto script = InputScript::parse(text, "qa.txt", error);
    ASSERT_TRUE(script) << error;
    engine::SceneObject& holder = rt.createObject("Script");
    rt.keepAcrossScenes(&holder);
    player = &holder.addComponent<InputScriptPlayer>();
    player->play(std::move(*script));
  }
  // One frame as the app runs it: events into the input layer, then the runtime.
  void frame() {
    input.beginFrame();
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) input.handleEvent(e);
    input.update(kFrame);
    rt.tick(kFrame);
  }
  // Frames until the run ends (at most `limit`); the number of frames run.
  int runToEnd(int limit = 600) {
    int n = 0;
    while (n < limit && !rt.quitRequested()) {
      frame();
      ++n;
    }
    return n;
  }
};

TEST_F(Player, AKeyPressGoesDownInOneFrameAndUpInTheNext) {
  play("key press space\n");
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    frame();
    seen.push_back(std::string(input.keyDown("space") ? "down" : "") + (input.keyUp("space") ? "up" : "") +
                   (input.keyHeld("space") ? "+held" : ""));
  }
  // Events posted in a frame reach the input layer at the next frame's start.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "down+held", "up", ""}));
  EXPECT_TRUE(player->finished());
}

TEST_F(Player, PressesInARowGetAFrameEach) {
  play("key press space\nkey press space\n");
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    frame();
    seen.push_back(std::string(input.keyDown("space") ? "down" : "") + (input.keyUp("space") ? "up" : ""));
  }
  // Were the second press posted with the first one's release, the game would see one press.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "down", "up", "down", "up", ""}));
}

TEST_F(Player, AHeldKeyStaysDownThroughAWait) {
  play("key down w\nwait 0.5\nkey up w\n");
  int held = 0;
  for (int i = 0; i < 60; ++i) {
    frame();
    held += input.keyHeld("w") ? 1 : 0;
  }
  EXPECT_NEAR(held, 30, 2) << "half a second of frames";
  EXPECT_FALSE(input.keyHeld("w"));
  EXPECT_TRUE(player->finished());
}

TEST_F(Player, PadStepsReachTheInputLayerAsControllerEvents) {
  play("pad down a\npad axis righttrigger 1\nwait 0.1\npad up a\npad axis leftx -0.5\n");
  frame();
  frame();
  EXPECT_TRUE(input.gamepadButtonDown(SDL_CONTROLLER_BUTTON_A));
  EXPECT_NEAR(input.gamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 1.f, 1e-3f);
  runToEnd();
  frame();
  EXPECT_FALSE(input.gamepadButtonHeld(SDL_CONTROLLER_BUTTON_A));
  // The value is the device's raw reading: the input layer's dead zone applies as for a real stick.
  engine::Input stick;
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = -16384;
  stick.handleEvent(e);
  EXPECT_LT(input.gamepadAxis(SDL_CONTROLLER_AXIS_LEFTX), 0.f);
  EXPECT_NEAR(input.gamepadAxis(SDL_CONTROLLER_AXIS_LEFTX), stick.gamepadAxis(SDL_CONTROLLER_AXIS_LEFTX),
              1e-3f);
}

TEST_F(Player, AxisAndTiltAreHeldOnTheInputLayer) {
  play("axis Horizontal -0.75\ntilt 0.5 0 -0.8\n");
  frame();
  EXPECT_FLOAT_EQ(input.axisRaw("Horizontal"), -0.75f);
  EXPECT_FLOAT_EQ(input.tilt().x, 0.5f);
  EXPECT_FLOAT_EQ(input.tilt().z, -0.8f);
}

TEST_F(Player, WaitsFollowScenesAndObjects) {
  play("wait-scene Garage 2\nwait-active Door 2\nquit\n");
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(player->current(), 0u) << "still waiting for the garage";
  rt.loadScene("Garage");
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(player->current(), 1u) << "now waiting for the door";
  rt.findByPath("Door")->setActive(true);
  runToEnd();
  EXPECT_TRUE(player->finished());
  EXPECT_FALSE(player->failed());
}

TEST_F(Player, ATimedOutWaitFailsWithItsLineAndEndsTheRun) {
  play("# waits for a scene that never comes\nwait 0.1\nwait-scene Garage 0.5\nquit\n");
  int frames = runToEnd();
  EXPECT_TRUE(player->failed());
  EXPECT_FALSE(player->finished());
  EXPECT_EQ(player->failure(), "qa.txt:3: timed out after 0.5 s waiting for the scene Garage");
  EXPECT_EQ(logs.count(engine::LogType::Error, "script: " + player->failure()), 1);
  EXPECT_NEAR(frames, 36, 2) << "0.1 s and then 0.5 s of frames";
}

TEST_F(Player, AClickOnAMissingObjectFailsAtOnce) {
  play("click Canvas/Play\n");
  runToEnd();
  EXPECT_EQ(player->failure(), "qa.txt:1: no object at 'Canvas/Play'");
}

TEST_F(Player, TheLastStepEndsTheRun) {
  play("wait 0.2\n");
  int frames = runToEnd();
  EXPECT_TRUE(player->finished());
  EXPECT_TRUE(rt.quitRequested());
  EXPECT_NEAR(frames, 13, 1);
}

TEST_F(Player, ARunCutShortFailsTheStepItStoppedAtAndOnlyThen) {
  play("wait 0.05\nwait 5\n");
  for (int i = 0; i < 10; ++i) frame();
  player->cutShort();
  EXPECT_EQ(player->failure(), "qa.txt:2: the run ended before this step was done");

  // The first run asked to quit; a second player on the same runtime plays to its end.
  rt.destroy(&player->object());
  play("wait 0.05\n");
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_TRUE(player->finished());
  player->cutShort();
  EXPECT_FALSE(player->failed()) << "a finished script was not cut short";
}

}  // namespace
