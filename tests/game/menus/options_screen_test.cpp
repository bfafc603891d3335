// The options screen, played with SDL mouse, key and pad events through the real input layer and the UI
// pass: every option changed on the screen is in the options file, and a game started afresh from that file
// has each of them in force on the engine.

#include "game/menus/options_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/content/catalogue.h"
#include "engine/log/log_output.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/vehicle/vehicle_camera.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/driving_controls.h"
#include "game/settings/player_options.h"
#include "tests/game/menus/menu_fixture.h"

namespace {

namespace fs = std::filesystem;
using Vantrel::GameOptions;
using Vantrel::InputAction;
using Vantrel::PlayerOptions;

const std::string kPanel = "Options Panel/Screen/Card/";

struct TempFolder {
  fs::path path = fs::temp_directory_path() / ("tractor-options-screen-" + std::to_string(::getpid()));
  TempFolder() { fs::create_directories(path); }
  ~TempFolder() { fs::remove_all(path); }
};

SDL_Event keyEvent(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(code);
  return e;
}

SDL_Event padEvent(SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

struct OptionsScreen : menu_test::Menu {
  TempFolder folder;
  fs::path file = folder.path / "options.toml";

  OptionsScreen() {
    engine::LogOutput::setEcho(false);
    PlayerOptions::of(ctx).load(file);
    PlayerOptions::of(ctx).useRenderer("AMD Radeon RX 6600");
  }
  ~OptionsScreen() override {
    // The screen puts its sound options on the process's one sound device: the next test hears everything.
    engine::AudioDevice& audio = engine::AudioDevice::instance();
    audio.setMasterVolume(1.f);
    audio.setMuted(false);
    audio.setGroupVolume(engine::SoundGroup::Effects, 1.f);
    audio.setGroupVolume(engine::SoundGroup::Vehicles, 1.f);
    engine::LogOutput::setEcho(true);
  }

  GameOptions& options() { return PlayerOptions::of(ctx).options(); }
  Vantrel::OptionsScreen* screen() { return component<Vantrel::OptionsScreen>("Options Panel"); }

  // A key or pad button pressed in one frame and released in the next, as the window delivers them.
  void tap(SDL_Scancode code) { downThenUp(keyEvent(code, true), keyEvent(code, false)); }
  void padTap(SDL_GameControllerButton b) { downThenUp(padEvent(b, true), padEvent(b, false)); }
  void downThenUp(const SDL_Event& down, const SDL_Event& up) {
    for (const SDL_Event* e : {&down, &up}) {
      input.beginFrame();
      input.handleEvent(*e);
      rt->tick(menu_test::kFrame);
    }
  }
  void press(const std::string& path) { ASSERT_TRUE(click(kPanel + path)) << path << " is not on screen"; }
  std::string fileText() {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Every option, changed through its own row: which arrow, and what the row shows afterwards.
struct Change {
  const char* page;
  const char* key;
  const char* arrow;
  const char* shows;
};
constexpr Change kChanges[] = {
    {"Sound", "sound.master", "Previous", "90%"},
    {"Sound", "sound.effects", "Previous", "90%"},
    {"Sound", "sound.engine", "Previous", "70%"},
    {"Sound", "sound.music", "Previous", "60%"},
    {"Sound", "sound.mute", "Next", "On"},
    {"Graphics", "graphics.preset", "Previous", "Medium"},
    {"Graphics", "graphics.render_scale", "Previous", "75%"},
    {"Graphics", "graphics.shadows", "Previous", "Off"},
    {"Graphics", "graphics.msaa", "Next", "2x"},
    {"Graphics", "graphics.fog", "Next", "Off"},
    {"Graphics", "graphics.snow", "Next", "Off"},
    {"Graphics", "graphics.fullscreen", "Next", "Fullscreen"},
    {"Graphics", "graphics.window_size", "Next", "1366 x 768"},
    {"Graphics", "graphics.vsync", "Next", "Off"},
    {"Graphics", "graphics.frame_cap", "Next", "90 fps"},
    {"Controls", "controls.scheme", "Next", "Steering wheel"},
    {"Controls", "controls.steering_sensitivity", "Next", "125%"},
    {"Controls", "controls.dead_zone", "Next", "25%"},
    {"Controls", "controls.invert_steering", "Next", "On"},
    {"Camera", "camera.distance", "Next", "10 m"},
    {"Camera", "camera.height", "Next", "4.5 m"},
    {"Camera", "camera.swing", "Previous", "6 / s"},
    // Back from the system's language to the last one: each language is named in its own letters.
    {"General", "general.language", "Previous", "Русский"},
    {"General", "general.text_size", "Next", "110%"},
    {"General", "general.captions", "Next", "On"},
    {"General", "general.reduce_motion", "Next", "On"},
};

// The whole screen played by the pointer, the keyboard and the pad; then the options file.
void changeEverything(OptionsScreen& t) {
  t.open("Options");
  t.frames(2);
  ASSERT_TRUE(t.screen()->isOpen());
  for (const Change& c : kChanges) {
    t.press(std::string("Tabs/") + c.page);
    const std::string row = std::string("Pages/") + c.page + "/" + c.key;
    t.press(row + "/" + c.arrow);
    EXPECT_EQ(t.text("Options Panel/Screen/Card/" + row + "/Value Box/Value"), c.shows) << c.key;
  }
  // Keys: the throttle onto I by the keyboard, confirm onto Y by the pad.
  t.press("Tabs/Keys");
  t.press("Pages/Keys/throttle/Key");
  EXPECT_TRUE(t.screen()->listening());
  t.tap(SDL_SCANCODE_I);
  EXPECT_FALSE(t.screen()->listening());
  t.press("Pages/Keys/confirm/Pad");
  t.padTap(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(t.text(kPanel + "Pages/Keys/throttle/Key/Label"), "I");
  EXPECT_EQ(t.text(kPanel + "Pages/Keys/confirm/Pad/Label"), "Y");
  t.press("Back");
}

TEST_F(OptionsScreen, EveryOptionChangedOnTheScreenIsInTheFile) {
  changeEverything(*this);
  frames(2);
  EXPECT_EQ(rt->activeSceneName(), "MainMenu") << "the Options scene closes to the main menu";

  GameOptions back;
  back.readFrom(engine::ConfigFile::load(file));
  EXPECT_FLOAT_EQ(back.sound.master, 0.9f);
  EXPECT_FLOAT_EQ(back.sound.effects, 0.9f);
  EXPECT_FLOAT_EQ(back.sound.engine, 0.7f);
  EXPECT_FLOAT_EQ(back.sound.music, 0.6f);
  EXPECT_TRUE(back.sound.mute);
  EXPECT_EQ(back.graphics.preset, Vantrel::GraphicsPreset::Custom);
  EXPECT_FLOAT_EQ(back.graphics.renderScale, 0.75f);
  EXPECT_EQ(back.graphics.shadows, Vantrel::ShadowQuality::Off);
  EXPECT_EQ(back.graphics.msaa, 2);
  EXPECT_FALSE(back.graphics.fog);
  EXPECT_FALSE(back.graphics.snow);
  EXPECT_TRUE(back.graphics.fullscreen);
  EXPECT_EQ(back.graphics.windowWidth, 1366);
  EXPECT_EQ(back.graphics.windowHeight, 768);
  EXPECT_FALSE(back.graphics.vsync);
  EXPECT_EQ(back.graphics.frameCap, 90);
  EXPECT_EQ(back.controls.scheme, Vantrel::ControlScheme::Wheel);
  EXPECT_FLOAT_EQ(back.controls.steeringSensitivity, 1.25f);
  EXPECT_FLOAT_EQ(back.controls.deadZone, 0.25f);
  EXPECT_TRUE(back.controls.invertSteering);
  EXPECT_EQ(back.controls.keys[static_cast<std::size_t>(InputAction::Throttle)], "I");
  EXPECT_EQ(back.controls.pad[static_cast<std::size_t>(InputAction::Confirm)], "y");
  EXPECT_FLOAT_EQ(back.camera.distance, 10.f);
  EXPECT_FLOAT_EQ(back.camera.height, 4.5f);
  EXPECT_FLOAT_EQ(back.camera.swing, 6.f);
  EXPECT_EQ(back.general.language, "ru");
  EXPECT_FLOAT_EQ(back.general.textScale, 1.1f);
  EXPECT_TRUE(back.general.captions);
  EXPECT_TRUE(back.general.reduceMotion);
}

TEST_F(OptionsScreen, ARebindThatTakesAnotherActionsKeySwapsThemAndSaysSo) {
  open("Options");
  frames(2);
  press("Tabs/Keys");
  press("Pages/Keys/brake/Key");
  tap(SDL_SCANCODE_W);
  EXPECT_EQ(options().controls.keys[static_cast<std::size_t>(InputAction::Brake)], "W");
  EXPECT_EQ(options().controls.keys[static_cast<std::size_t>(InputAction::Throttle)], "S");
  EXPECT_EQ(screen()->status(), "Brake / reverse is on W. Throttle had it and takes S.");
  EXPECT_EQ(text(kPanel + "Pages/Keys/throttle/Key/Label"), "S");

  // Escape gives up a rebind; the back key then closes the screen, and nothing opens behind it.
  press("Pages/Keys/pause/Key");
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(screen()->listening());
  EXPECT_EQ(options().controls.keys[static_cast<std::size_t>(InputAction::Pause)], "P");
  EXPECT_TRUE(screen()->isOpen());

  press("Pages/Keys/Reset Controls");
  EXPECT_EQ(options().controls.keys, GameOptions::Controls::defaultKeys());
  EXPECT_NE(fileText().find("brake = 'S'"), std::string::npos) << fileText();
}

TEST_F(OptionsScreen, TheKeysAndThePadMoveTheFocusAndPressTheArrows) {
  open("Options");
  frames(2);
  ASSERT_NE(ui.focused(), nullptr) << "the screen opens a focus layer";
  EXPECT_EQ(ui.focused()->object().path(), "Options Panel/Screen/Card/Pages/Sound/sound.master/Previous")
      << "the focus starts on the first row";
  // To the right arrow, and press it with the pad.
  tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(ui.focused()->object().path(), "Options Panel/Screen/Card/Pages/Sound/sound.master/Next");
  padTap(SDL_CONTROLLER_BUTTON_A);
  // Already at full volume: the arrow holds it there, and the left one lowers it.
  EXPECT_FLOAT_EQ(options().sound.master, 1.f);
  tap(SDL_SCANCODE_LEFT);
  tap(SDL_SCANCODE_RETURN);
  EXPECT_FLOAT_EQ(options().sound.master, 0.9f);
}

TEST_F(OptionsScreen, AFingerTapStepsARow) {
  open("Options");
  frames(2);
  press("Tabs/Camera");
  engine::SceneObject* next = rt->findByPath(kPanel + "Pages/Camera/camera.height/Next");
  ASSERT_NE(next, nullptr);
  const engine::UiElement* e = ui.find(*next);
  ASSERT_NE(e, nullptr);
  // Fingers arrive in 0..1 of the screen, as SDL gives them.
  const glm::vec2 at = e->rect.center() / glm::vec2(1280.f, 720.f);
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event f{};
    f.type = type;
    f.tfinger.touchId = 1;
    f.tfinger.fingerId = 7;
    f.tfinger.x = at.x;
    f.tfinger.y = at.y;
    input.beginFrame();
    input.handleEvent(f);
    rt->tick(menu_test::kFrame);
  }
  EXPECT_FLOAT_EQ(options().camera.height, 4.5f);
  EXPECT_EQ(text(kPanel + "Pages/Camera/camera.height/Value Box/Value"), "4.5 m");
}

TEST_F(OptionsScreen, TheMainMenuOpensItAndTheBackKeyClosesItWithoutTheExitDialog) {
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  open("MainMenu");
  frames(2);
  ASSERT_TRUE(click("Canvas/Options"));
  ASSERT_TRUE(screen()->isOpen());
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(screen()->isOpen());
  frames(2);
  int exitDialogs = 0;
  for (engine::SceneObject* o : rt->roots()) exitDialogs += o->name() == "Exit Dialog" && !o->destroyed();
  EXPECT_EQ(exitDialogs, 0) << "the back key that closed the options opened nothing else";
  EXPECT_EQ(rt->activeSceneName(), "MainMenu");
  tap(SDL_SCANCODE_ESCAPE);
  frames(1);
  for (engine::SceneObject* o : rt->roots()) exitDialogs += o->name() == "Exit Dialog" && !o->destroyed();
  EXPECT_EQ(exitDialogs, 1) << "with the options closed the back key asks to quit as before";
}

// A game started afresh from an options file, the way the program starts: the window opened as the options
// say, the renderer on it, the options put in force once the systems are up.
struct Restarted {
  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  engine::Input input;
  engine::Context ctx;
  std::unique_ptr<engine::RenderSystem> render;
  engine::UiSystem ui;
  std::unique_ptr<engine::Runtime> rt;

  explicit Restarted(const fs::path& file) {
    engine::Catalogue::of(ctx).setFolder(TRACTOR_LOCALE_DIR);
    PlayerOptions& player = PlayerOptions::of(ctx);
    player.load(file);
    engine::WindowOptions w;
    w.headless = true;
    w.width = player.options().graphics.windowWidth;
    w.height = player.options().graphics.windowHeight;
    std::string error;
    window = engine::Window::create(w, &error);
    EXPECT_NE(window, nullptr) << error;
    if (!window) return;
    renderer = engine::Renderer::create(*window, &error);
    EXPECT_NE(renderer, nullptr) << error;
    ctx.setContent(&library);
    ctx.setRegistry(&registry);
    ctx.setInput(&input);
    render = std::make_unique<engine::RenderSystem>(renderer.get(), window.get());
    rt = std::make_unique<engine::Runtime>(ctx);
    rt->addSystem(render.get());
    rt->addSystem(&ui);
    player.apply(ctx);
  }
  ~Restarted() { rt.reset(); }
  void frame(std::initializer_list<SDL_Event> events) {
    input.beginFrame();
    for (const SDL_Event& e : events) input.handleEvent(e);
    input.update(menu_test::kFrame);
    rt->tick(menu_test::kFrame);
  }
};

TEST_F(OptionsScreen, AfterARestartEveryOptionChangedOnTheScreenIsInForce) {
  changeEverything(*this);
  rt.reset();  // the first game quits

  Restarted game(file);
  ASSERT_TRUE(game.window && game.renderer);
  engine::AudioDevice& audio = game.ctx.audio();
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0.9f);
  EXPECT_FLOAT_EQ(audio.groupVolume(engine::SoundGroup::Effects), 0.9f);
  EXPECT_FLOAT_EQ(audio.groupVolume(engine::SoundGroup::Vehicles), 0.7f);
  EXPECT_FLOAT_EQ(audio.groupVolume(engine::SoundGroup::Music), 0.6f);
  EXPECT_TRUE(audio.muted());

  const engine::RenderQuality& q = game.render->quality();
  EXPECT_FALSE(q.shadows);
  EXPECT_FALSE(q.fog);
  EXPECT_FALSE(q.snow);
  EXPECT_NEAR(game.renderer->renderScale(), 0.75f, 0.01f) << "to the nearest whole pixel";
  EXPECT_EQ(game.window->drawableSize(), glm::ivec2(1366, 768));
  EXPECT_DOUBLE_EQ(game.window->frameCap(), 90.0);
  // The texts read in Russian, a size larger.
  EXPECT_EQ(engine::Catalogue::of(game.ctx).language(), "ru");
  EXPECT_EQ(engine::Catalogue::of(game.ctx).text("Options"), "Настройки");
  EXPECT_FLOAT_EQ(game.ui.textScale(), 1.1f);

  // The throttle is on I now and W drives no more; the pad's Y confirms.
  game.frame({keyEvent(SDL_SCANCODE_W, true)});
  EXPECT_EQ(game.input.axisRaw("Vertical"), 0.f);
  game.frame({keyEvent(SDL_SCANCODE_W, false), keyEvent(SDL_SCANCODE_I, true)});
  EXPECT_EQ(game.input.axisRaw("Vertical"), 1.f);
  game.frame({keyEvent(SDL_SCANCODE_I, false), padEvent(SDL_CONTROLLER_BUTTON_Y, true)});
  EXPECT_TRUE(game.input.buttonDown("Submit"));
  // Steering is inverted: D steers left.
  game.frame({padEvent(SDL_CONTROLLER_BUTTON_Y, false), keyEvent(SDL_SCANCODE_D, true)});
  EXPECT_LT(game.input.axisRaw("Horizontal"), 0.f);
  EXPECT_FLOAT_EQ(game.input.stickDeadZone(), 0.25f);

  // A driving camera stands where the player put it, and the tractor takes the steering wheel.
  engine::SceneObject& cam = game.rt->createObject("Camera");
  auto& chase = cam.addComponent<engine::VehicleCamera>();
  engine::SceneObject& hud = game.rt->createObject("Controls");
  hud.addComponent<CarControls>();
  game.frame({});
  EXPECT_FLOAT_EQ(chase.distance, 10.f);
  EXPECT_FLOAT_EQ(chase.height, 4.5f);
  EXPECT_FLOAT_EQ(chase.swingRate, 6.f);
  EXPECT_TRUE(engine::VehicleSettings::of(game.ctx).steerByWheel);
}

}  // namespace

namespace {

TEST_F(OptionsScreen, AWindowSizedByHandKeepsItsSizeWhileOtherOptionsChange) {
  Restarted game(file);
  ASSERT_TRUE(game.window && game.renderer);
  ASSERT_EQ(game.window->drawableSize(), glm::ivec2(1280, 720));
  // The player drags the window to another size, as a window manager resizes it.
  SDL_SetWindowSize(game.window->sdlWindow(), 900, 600);
  game.window->refreshSize();
  PlayerOptions& player = PlayerOptions::of(game.ctx);
  player.options().sound.master = 0.5f;
  player.apply(game.ctx);
  EXPECT_EQ(game.window->drawableSize(), glm::ivec2(900, 600)) << "a volume change leaves the window alone";
  // Changing the window size option itself does move it.
  player.options().graphics.windowWidth = 1024;
  player.options().graphics.windowHeight = 576;
  player.apply(game.ctx);
  EXPECT_EQ(game.window->drawableSize(), glm::ivec2(1024, 576));
}

}  // namespace
