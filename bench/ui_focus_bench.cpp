// What keyboard and pad focus adds to a UI frame: a menu of 64 buttons laid
// out and hit-tested without a focus layer, the same menu over a full-screen
// backdrop (the focus layer is found and kept every frame), and the same with
// an arrow key pressed every frame (the nearest button searched each time).
// Goal: the focus layer costs under a quarter of a menu's UI frame, and a
// move under half; compare the three in one run.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace {

constexpr glm::vec2 kScreen{1920.f, 1080.f};
constexpr int kColumns = 8;
constexpr int kRows = 8;

struct Menu {
  engine::Input input;
  engine::Registry registry;
  engine::Context ctx;
  engine::Runtime rt{withInput()};
  engine::UiSystem ui;

  explicit Menu(bool focusLayer) {
    engine::registerUiTypes(registry);
    ui.setScreenSize(kScreen);
    rt.addSystem(&ui);
    engine::SceneObject& canvas = rt.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    if (focusLayer) {
      engine::SceneObject& backdrop = rt.createObject("Backdrop", &canvas);
      engine::RectTransform& r = backdrop.addRectTransform();
      r.anchorMin = glm::vec2(0.f);
      r.anchorMax = glm::vec2(1.f);
      backdrop.addComponent<engine::Image>();
    }
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        engine::SceneObject& o = rt.createObject("Button", &canvas);
        engine::RectTransform& r = o.addRectTransform();
        r.anchorMin = r.anchorMax = glm::vec2(0.f);
        r.anchoredPosition = {200.f + 200.f * column, 100.f + 120.f * row};
        r.sizeDelta = {180.f, 100.f};
        o.addComponent<engine::Image>();
        o.addComponent<engine::Button>();
        o.addComponent<engine::Text>().text = "Level";
      }
    }
    rt.tick(0.f);
  }
  engine::Context& withInput() {
    ctx.setInput(&input);
    return ctx;
  }
  void frame(SDL_Keycode key) {
    input.beginFrame();
    if (key != SDLK_UNKNOWN) {
      SDL_Event down{};
      down.type = SDL_KEYDOWN;
      down.key.keysym.sym = key;
      input.handleEvent(down);
      SDL_Event up = down;
      up.type = SDL_KEYUP;
      input.handleEvent(up);
    }
    rt.tick(1.f / 60.f);
  }
};

void BM_MenuFrameWithoutFocus(benchmark::State& state) {
  Menu menu(false);
  for (auto _ : state) menu.frame(SDLK_UNKNOWN);
}
BENCHMARK(BM_MenuFrameWithoutFocus);

void BM_MenuFrameWithFocus(benchmark::State& state) {
  Menu menu(true);
  for (auto _ : state) menu.frame(SDLK_UNKNOWN);
}
BENCHMARK(BM_MenuFrameWithFocus);

void BM_MenuFrameMovingFocus(benchmark::State& state) {
  Menu menu(true);
  bool right = true;
  for (auto _ : state) {
    // Back and forth along a row, so every frame moves.
    menu.frame(right ? SDLK_RIGHT : SDLK_LEFT);
    right = !right;
  }
}
BENCHMARK(BM_MenuFrameMovingFocus);

}  // namespace

BENCHMARK_MAIN();
