#pragma once
// A game of its own for the screens around play: a context with an
// in-memory store, the real input layer fed SDL events, the sound device, the
// real dialog templates of the game's content, and two small scenes beside
// these tests ("MainMenu" and "Arena", each with a back handler).

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source_component.h"
#include "engine/content/content_library.h"
#include "engine/content/registry.h"
#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "game/register_types.h"
#include "game/settings/prefs_constants.h"

namespace menus_test {

constexpr float kFrame = 1.f / 64.f;  // real seconds per frame

// Scenes from one folder, object templates (and operations) from another.
struct TwoFolders : engine::ContentProvider {
  engine::ContentLibrary& scenes;
  engine::ContentLibrary& templates;
  TwoFolders(engine::ContentLibrary& s, engine::ContentLibrary& t) : scenes(s), templates(t) {}
  bool buildScene(engine::Runtime& rt, std::string_view name,
                  std::vector<std::shared_ptr<engine::SceneObject>>& roots, std::string& error) override {
    return scenes.buildScene(rt, name, roots, error);
  }
  std::shared_ptr<engine::SceneObject> buildTemplate(engine::Runtime& rt, std::string_view name,
                                                     std::string& error) override {
    return templates.buildTemplate(rt, name, error);
  }
};

inline engine::Context& services(engine::Context& ctx, engine::Store& store, engine::Input& input,
                                 engine::ContentLibrary& content, engine::UiSystem& ui,
                                 engine::Registry& registry) {
  ctx.setStore(&store);
  ctx.setInput(&input);
  ctx.setContent(&content);
  ctx.setUi(&ui);
  ctx.setRegistry(&registry);
  ctx.setAudio(&engine::AudioDevice::instance());
  return ctx;
}

struct Menus : ::testing::Test {
  engine::Registry registry = game::allTypes();
  engine::ContentLibrary content{TRACTOR_CONTENT_DIR, registry};
  engine::ContentLibrary testScenes{TRACTOR_TEST_DIR "/game/menus/content", registry};
  TwoFolders provider{testScenes, content};
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::Input input;
  engine::UiSystem ui;
  engine::AudioUpdateSystem audioSystem;  // the device follows the volume the holds allow
  engine::Context ctx;
  engine::Runtime rt{services(ctx, *store, input, content, ui, registry)};
  engine::LogCapture logs;

  Menus() {
    engine::LogOutput::setEcho(false);
    rt.setContentProvider(&provider);
    rt.addSystem(&ui);
    rt.addSystem(&audioSystem);
    ctx.audio().setListenerVolume(1.f);
  }
  ~Menus() override {
    // The sound device serves the whole process: the next test starts from full volume.
    ctx.audio().setListenerVolume(1.f);
    engine::LogOutput::setEcho(true);
  }

  // One frame with these SDL events fed through the input layer.
  void frame(std::initializer_list<SDL_Event> events = {}) {
    input.beginFrame();
    for (const SDL_Event& e : events) input.handleEvent(e);
    rt.tick(kFrame);
  }
  // A key pressed in one frame and released in the next.
  void tap(SDL_Keycode key) {
    frame({keyEvent(key, true)});
    frame({keyEvent(key, false)});
  }
  static SDL_Event keyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
  }
  static SDL_Event padEvent(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
  }
  // Roots named `name` that are alive.
  int count(const std::string& name) const {
    int n = 0;
    for (engine::SceneObject* o : rt.roots()) n += o->name() == name && !o->destroyed();
    return n;
  }
  float timeScale() { return rt.clock().timeScale(); }
  float volume() { return ctx.audio().audibleVolume(); }
  std::string sceneToLoad() { return store->getString(PrefsConstants::AFTER_LOADING_SCENE_NAME, ""); }
};

}  // namespace menus_test
