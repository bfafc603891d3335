#pragma once
// A game of its own for the menu screens' tests: a context with an in-memory
// store, the real content folder, the real input layer and the UI pass (no
// renderer: it lays out and hit-tests, so a click is an SDL mouse event at a
// button's place on the screen).

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "game/settings/prefs_constants.h"

namespace menu_test {

constexpr float kFrame = 1.f / 64.f;  // seconds per frame

struct Menu : ::testing::Test {
  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::Input input;
  engine::UiSystem ui;
  engine::Context ctx;
  std::unique_ptr<engine::Runtime> rt;
  engine::LogCapture logs;

  Menu() {
    ctx.setStore(store.get());
    ctx.setContent(&library);
    ctx.setRegistry(&registry);
    ctx.platform().setApplicationId("org.vantrel.tractor");
    ctx.setInput(&input);
    ctx.setUi(&ui);
    rt = std::make_unique<engine::Runtime>(ctx);
    rt->setContentProvider(&library);
    ui.setScreenSize({1280.f, 720.f});
    input.setScreenSize(1280, 720);
    rt->addSystem(&ui);
  }
  ~Menu() override { rt.reset(); }

  engine::Store& prefs() { return *store; }

  void open(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(rt->loadSceneNow(scene, &error)) << error;
  }
  void frame() {
    input.beginFrame();
    rt->tick(kFrame);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  template <class T>
  T* component(const std::string& path) {
    engine::SceneObject* o = rt->findByPath(path);
    EXPECT_NE(o, nullptr) << "no object at " << path;
    return o ? o->getComponent<T>() : nullptr;
  }
  bool shown(const std::string& path) {
    engine::SceneObject* o = rt->findByPath(path);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& path) {
    engine::SceneObject* o = rt->findByPath(path);
    engine::Text* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no label at " + path + ">";
  }

  // A left click as the window would deliver it: press and release over the element's centre, on two
  // frames. False if the element was not laid out (hidden, or not on a canvas).
  bool click(const std::string& path) {
    engine::SceneObject* o = rt->findByPath(path);
    const engine::UiElement* e = o ? ui.find(*o) : nullptr;
    if (!e) return false;
    const glm::vec2 c = e->rect.min + e->rect.size() * 0.5f;
    mouse(SDL_MOUSEBUTTONDOWN, c);
    frameKeepingEvents();
    mouse(SDL_MOUSEBUTTONUP, c);
    frameKeepingEvents();
    return true;
  }

  int errorLines(std::string_view containing) const {
    int n = 0;
    for (const engine::LogEntry& e : logs.entries())
      n += e.type == engine::LogType::Error && e.text.find(containing) != std::string::npos;
    return n;
  }
  int lines(std::string_view exactly) const {
    int n = 0;
    for (const engine::LogEntry& e : logs.entries()) n += e.text == exactly;
    return n;
  }

 private:
  void mouse(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    input.beginFrame();
    input.handleEvent(e);
  }
  void frameKeepingEvents() { rt->tick(kFrame); }
};

}  // namespace menu_test
