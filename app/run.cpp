#include "app/run.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/content_lookup.h"
#include "app/script.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source_component.h"
#include "engine/audio/wav.h"
#include "engine/content/catalogue.h"
#include "engine/content/content_library.h"
#include "engine/content/registry.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/network_status.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/sdk/analytics/analytics_sdk.h"
#include "engine/store/store.h"
#include "engine/store/store_system.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"
#include "game/devtools/autoplay_driver.h"
#include "game/devtools/input_script.h"
#include "game/devtools/scene_dump.h"
#include "game/register_types.h"
#include "game/settings/game_options.h"
#include "game/settings/game_settings.h"
#include "game/settings/player_options.h"
#include "tractor_icon.h"

namespace fs = std::filesystem;

namespace {

// Who the game is to the desktop and the stores.
constexpr const char* kApplicationId = "org.vantrel.tractor";
constexpr const char* kWindowTitle = "Tractor";
// The title of the box that says why the game did not start.
constexpr const char* kRefusedTitle = "Tractor cannot start";

fs::path dataDirectory(const Options& o) {
  if (!o.dataDir.empty()) return o.dataDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "tractor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/tractor";
  return fs::current_path() / "tractor-data";
}

// Shader programs the driver built in an earlier run, kept as its binaries.
fs::path cacheDirectory() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return fs::path(xdg) / "tractor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache/tractor";
  return {};
}

ContentLookup contentDirectory(const Options& o) {
  ContentPlaces places;
  places.option = o.contentDir;
  if (const char* env = std::getenv("TRACTOR_CONTENT"); env != nullptr) places.environment = env;
  places.programFolder = programFolder();
  places.installedRelative = TRACTOR_INSTALLED_CONTENT;
  places.buildTree = TRACTOR_CONTENT_DIR;
  return findContent(places);
}

// $XDG_STATE_HOME/tractor, else ~/.local/state/tractor: logs are state, not data the player keeps.
fs::path stateDirectory() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) return fs::path(xdg) / "tractor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/state/tractor";
  return {};
}

// The log file: one run's worth up to 1 MiB, the two runs before it kept as tractor.log.1 and .2.
constexpr std::uintmax_t kLogFileBytes = 1u << 20;
constexpr int kLogFilesKept = 3;

// Log set-up that undoes itself, so a second run in one process (tests) starts clean. The file is opened
// (and the last run's rotated) only once this run holds the data folder: a second game refused at the
// lock, or a content check, must not unlink the log a running game is writing.
struct LogSetup {
  explicit LogSetup(const Options& o) { engine::LogOutput::setEchoVerbose(o.verbose); }
  void openFile() {
    const fs::path folder = stateDirectory();
    std::string error;
    if (folder.empty()) {
      engine::Log::warning("log: neither XDG_STATE_HOME nor HOME is set, so there is no log file");
    } else if (!engine::LogOutput::openFile(folder / "tractor.log", kLogFileBytes, kLogFilesKept, &error)) {
      engine::Log::warning(error);
    }
  }
  ~LogSetup() {
    engine::LogOutput::closeFile();
    engine::LogOutput::setEchoVerbose(true);
  }
  LogSetup(const LogSetup&) = delete;
  LogSetup& operator=(const LogSetup&) = delete;
};

// A start the game refuses. Started from a desktop menu, nobody reads standard error, so the player is
// shown the reason in a message box too; with a terminal attached, or headless, the line is enough.
int refuseStart(const Options& o, const std::string& reason, int status) {
  std::fprintf(stderr, "tractor: %s\n", reason.c_str());
  if (!o.headless && ::isatty(STDERR_FILENO) == 0) {
    std::string text = reason;
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kRefusedTitle, text.c_str(), nullptr) != 0)
      std::fprintf(stderr, "tractor: cannot show a message box either: %s\n", SDL_GetError());
  }
  return status;
}

// The files of one content folder with one of these extensions, in name order.
std::vector<fs::path> assetFiles(const fs::path& folder, std::initializer_list<std::string_view> extensions) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string ext = e.path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The asset files the loaders read at run time, checked as those loaders would take them: fonts, images
// and sounds. One error per file that would not load.
std::vector<engine::ContentError> validateAssets(const fs::path& root) {
  std::vector<engine::ContentError> errors;
  const auto check = [&](const fs::path& file, const std::string& problem) {
    if (!problem.empty()) errors.push_back({fs::relative(file, root).string(), "", "", problem, true});
  };
  for (const fs::path& font : assetFiles(root / "fonts", {".ttf", ".otf", ".TTF", ".OTF"}))
    check(font, engine::Font::problemWith(font.string()));
  for (const fs::path& image : assetFiles(root / "images", {".png", ".jpg", ".jpeg", ".tga", ".bmp"}))
    check(image, engine::Renderer::imageProblem(image.string()));
  for (const fs::path& sound : assetFiles(root / "sounds", {".wav"})) {
    std::string why;
    check(sound, engine::readWavInfo(sound.string(), &why) ? std::string() : why);
  }
  return errors;
}

int validate(engine::ContentLibrary& library) {
  std::vector<engine::ContentError> errors = library.validate();
  for (engine::ContentError& e : validateAssets(library.root())) errors.push_back(std::move(e));
  for (const engine::ContentError& e : errors) std::printf("%s\n", e.format().c_str());
  if (errors.empty()) {
    std::printf("content in %s: no errors\n", library.root().string().c_str());
    return 0;
  }
  std::printf("%zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
  return 2;
}

// Keeps the window as the player left it for the next start: its mode (F11 switches it) and the size they
// dragged it to, unless this run's came from the command line; offscreen windows leave the options alone.
void rememberWindow(Vantrel::PlayerOptions& player, const engine::Window& window) {
  if (window.headless()) return;
  Vantrel::GameOptions::Graphics& g = player.options().graphics;
  const Vantrel::GameOptions::Graphics before = g;
  if (!player.overrides().fullscreen) g.fullscreen = window.isFullscreen();
  const glm::ivec2 size = window.size();
  if (!window.isFullscreen() && !player.overrides().windowWidth && size.x > 0 && size.y > 0) {
    g.windowWidth = size.x;
    g.windowHeight = size.y;
  }
  if (g.fullscreen != before.fullscreen || g.windowWidth != before.windowWidth ||
      g.windowHeight != before.windowHeight)
    player.save();
}

// The frame loop: events, input and audio on real time, then one runtime frame. A desktop calls
// step() until it says stop; a browser calls it once per animation frame, since a page must give
// the browser back its thread between frames.
class FrameLoop {
 public:
  FrameLoop(const Options& options, engine::Runtime& runtime, engine::Window& window, engine::Input& input,
            engine::Platform& platform, const AutoplayDriver* driver, Script* script,
            std::function<int(int)> finish)
      : options_(options),
        runtime_(runtime),
        window_(window),
        input_(input),
        platform_(platform),
        driver_(driver),
        script_(script),
        finish_(std::move(finish)),
        last_(SDL_GetPerformanceCounter()),
        ticksPerSecond_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

  /// Runs one frame; false once the run is over (no frame was run then).
  bool step() {
    if (options_.frames >= 0 && frame_ >= options_.frames) return false;
    ++frame_;
    // The script's keys and pad go into SDL's queue, so this frame's poll hands them to the input layer.
    if (script_) {
      script_->beforeFrame(runtime_, options_.fixedDt > 0.f ? options_.fixedDt : 1.f / 60.f);
      if (script_->finished()) return false;
    }
    input_.beginFrame();
    if (!window_.pollEvents()) return false;
    Uint64 now = SDL_GetPerformanceCounter();
    float measured = static_cast<float>((now - last_) / ticksPerSecond_);
    last_ = now;
    float dt = options_.fixedDt > 0.f ? options_.fixedDt : measured;
    glm::ivec2 size = window_.drawableSize();
    input_.setScreenSize(size.x, size.y);
    glm::ivec2 points = window_.size();
    if (points.x > 0 && points.y > 0) input_.setPointScale(glm::vec2(size) / glm::vec2(points));
    platform_.setScreenSize(size);
    input_.update(dt);
    runtime_.tick(dt);
    return !(runtime_.quitRequested() || (driver_ && driver_->finished()));
  }

  /// Frames run so far.
  int frames() const { return frame_; }

  /// Once step() has said stop: what the run leaves behind, and its exit status.
  int finish() {
    int status = 0;
    if (script_ && script_->failed()) {
      status = 3;
    } else if (script_ && !script_->finished()) {
      std::fprintf(stderr, "script: the run ended before the last step\n");
      status = 3;
    }
    return finish_ ? finish_(status) : status;
  }

 private:
  const Options& options_;
  engine::Runtime& runtime_;
  engine::Window& window_;
  engine::Input& input_;
  engine::Platform& platform_;
  const AutoplayDriver* driver_;
  Script* script_;
  std::function<int(int)> finish_;
  int frame_ = 0;
  Uint64 last_ = 0;
  double ticksPerSecond_ = 1.0;
};

#if defined(__EMSCRIPTEN__)
// The page learns how the run ended (its tests wait for this); the tab itself stays open.
EM_JS(void, tellPageRunEnded, (int status), {
  if (Module.onRunEnded) Module.onRunEnded(status);
});

// The page learns each scene once its first frame is drawn (its loading bar and figures use this),
// and the count of frames (scripts count their waits in frames, so its tests can keep time with them).
EM_JS(void, tellPageSceneDrawn, (const char* name), {
  if (Module.onSceneDrawn) Module.onSceneDrawn(UTF8ToString(name));
});
EM_JS(void, tellPageFrames, (int frames), { Module.tractorFrames = frames; });

struct BrowserRun {
  FrameLoop& frames;
  const engine::Runtime& runtime;
  std::string drawnScene;
};

void browserFrame(void* run) {
  BrowserRun& r = *static_cast<BrowserRun*>(run);
  const bool more = r.frames.step();
  tellPageFrames(r.frames.frames());
  if (r.runtime.activeSceneName() != r.drawnScene) {
    r.drawnScene = r.runtime.activeSceneName();
    tellPageSceneDrawn(r.drawnScene.c_str());
  }
  if (more) return;
  emscripten_cancel_main_loop();
  tellPageRunEnded(r.frames.finish());
}
#endif

// Runs the frames, then `finish` with the loop's status; the run's status is what finish returns.
int runFrames(const Options& options, engine::Runtime& runtime, engine::Window& window, engine::Input& input,
              engine::Platform& platform, const AutoplayDriver* driver, Script* script,
              const std::function<int(int)>& finish) {
  FrameLoop loop(options, runtime, window, input, platform, driver, script, finish);
#if defined(__EMSCRIPTEN__)
  // The browser calls the frame on each animation frame from here on. This call does not return:
  // it leaves the stack as it is (the web build catches no exceptions, so no cleanup runs on the
  // way out), and everything the frames use stays alive for the page's life.
  BrowserRun run{loop, runtime, {}};
  emscripten_set_main_loop_arg(&browserFrame, &run, 0, 1);
#else
  while (loop.step()) {
  }
#endif
  return loop.finish();
}

}  // namespace

// The folder of compiled translations, where an install puts them beside the program (the build tree
// lays its own out the same way). Missing, the game speaks English.
static fs::path localeDirectory() { return programFolder() / TRACTOR_INSTALLED_LOCALE; }

int runGame(const Options& options) {
  int status = 0;
  // Progress the store could not write by the end outranks every other outcome: the player lost it.
  bool saved = true;
  LogSetup logSetup(options);
  // Docks match a window to its desktop entry by the window's class (X11) or app id (Wayland): both are
  // the entry's id, unless the environment names another.
  ::setenv("SDL_VIDEO_X11_WMCLASS", kApplicationId, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId, 0);
  const ContentLookup content = contentDirectory(options);
  if (content.folder.empty()) return refuseStart(options, content.error, 2);
  // The types content may name: the engine's, then the game's.
  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library(content.folder, registry);
  // A content check prints its findings and leaves the log file, and the data folder, alone.
  if (options.validate) return validate(library);

  std::optional<Vantrel::Utilities::InputScript> script;
  if (!options.script.empty()) {
    std::string scriptError;
    script = Vantrel::Utilities::InputScript::load(options.script, scriptError);
    if (!script) {
      std::fprintf(stderr, "tractor: %s\n", scriptError.c_str());
      return 2;
    }
  }
  // A bad QA script is bad usage too: it fails before anything opens.
  std::unique_ptr<Script> checkScript;
  if (!options.checkScript.empty()) {
    std::string scriptError;
    checkScript = Script::load(options.checkScript, scriptError);
    if (!checkScript) {
      std::fprintf(stderr, "tractor: %s\n", scriptError.c_str());
      return 2;
    }
  }

  fs::path data = dataDirectory(options);
  std::error_code ec;
  fs::create_directories(data, ec);
  const std::string folderProblem = ec ? ec.message() : std::string();
  // Two games on one folder would write over each other's progress: the second is refused.
  std::string lockProblem;
  bool heldByAnother = false;
  std::unique_ptr<engine::DataFolderLock> lock =
      engine::DataFolderLock::acquire(data, lockProblem, heldByAnother);
  if (heldByAnother)
    return refuseStart(
        options,
        "the data folder " + data.string() + " is in use by another game; only one may use it at a time", 1);
  // A lock file that is no file (a FIFO, a folder, a link) would let two games in: none starts until it goes.
  const fs::file_type lockType = fs::symlink_status(data / "game.lock", ec).type();
  if (!lock && lockType != fs::file_type::not_found && lockType != fs::file_type::regular)
    return refuseStart(options,
                       "the data folder " + data.string() +
                           " cannot be locked: its game.lock is not a regular file (" + lockProblem +
                           "); remove it to play",
                       1);
  logSetup.openFile();
  engine::Log::info(std::string("tractor ") + TRACTOR_VERSION + " starting");
  engine::Log::info("content: " + content.folder.string() + " (" + content.source + ")");
  if (!folderProblem.empty())
    engine::Log::error("data: cannot make the data folder " + data.string() + ": " + folderProblem);
  if (!lock)
    engine::Log::warning("data: cannot lock the data folder " + data.string() + " (" + lockProblem + ")");
  std::unique_ptr<engine::Store> store = engine::Store::open(data / "store.db");
  // Test hook for the kill tests: KEY or KEY@N stops the game dead right after the (Nth) commit that
  // carries KEY, as a player's kill at that moment would.
  if (const char* hook = std::getenv("TRACTOR_TEST_KILL_AFTER_COMMIT_OF"); hook != nullptr && *hook != '\0') {
    const std::string_view target = hook;
    const std::size_t at = target.rfind('@');
    int nth = 1;
    if (at != std::string_view::npos)
      nth = std::max(1, std::atoi(std::string(target.substr(at + 1)).c_str()));
    store->killAfterCommitOf(std::string(target.substr(0, at)), nth);
  }
  engine::AnalyticsSdk analytics;
  analytics.setLogFile(data / "analytics-events.jsonl");
  engine::Platform platform;
  platform.setApplicationId(kApplicationId);
  platform.setDataDirectory(data);
  engine::AdsSdk adsSdk;
  adsSdk.loadSettings(content.folder, data);
  std::string error;

  // The player's options, apart from the progress: the window opens as they say, unless the command line
  // says otherwise for this run.
  Vantrel::PlayerOptions playerOptions;
  playerOptions.load(Vantrel::optionsFilePath());
  const Vantrel::GameOptions::Graphics& chosen = playerOptions.options().graphics;
  Vantrel::RunOverrides overrides;
  if (options.sizeGiven) {
    overrides.windowWidth = options.width;
    overrides.windowHeight = options.height;
  }
  overrides.fullscreen = options.fullscreen;
  if (options.renderScale > 0.f) overrides.renderScale = options.renderScale;
  overrides.headless = options.headless;
  playerOptions.setOverrides(overrides);

  // The window comes first: without a GL context there is nothing to run.
  engine::WindowOptions windowOptions;
  windowOptions.headless = options.headless;
  // Headless frames are never shown; screenshots render again with their own multisampling.
  windowOptions.msaaSamples = options.headless ? 0 : chosen.msaa;
  windowOptions.vsync = chosen.vsync;
  windowOptions.title = kWindowTitle;
  windowOptions.width = overrides.windowWidth.value_or(chosen.windowWidth);
  windowOptions.height = overrides.windowHeight.value_or(chosen.windowHeight);
  windowOptions.fullscreen = !options.headless && overrides.fullscreen.value_or(chosen.fullscreen);
  std::unique_ptr<engine::Window> window = engine::Window::create(windowOptions, &error);
  if (!window) return refuseStart(options, "cannot open a window with OpenGL ES 3: " + error, 1);
  engine::RendererOptions rendererOptions;
  rendererOptions.programCacheFolder = cacheDirectory().string();
  // A still screen (a menu nobody touches) is neither drawn again nor presented.
  rendererOptions.skipStillFrames = true;
  std::unique_ptr<engine::Renderer> renderer = engine::Renderer::create(*window, &error, rendererOptions);
  if (!renderer) return refuseStart(options, "cannot start the renderer: " + error, 1);
  platform.setScreenSize(window->drawableSize());
  // Drawn at the size window managers show best; they scale it for the title bar and the switcher.
  constexpr int kWindowIconSize = 64;
  window->setIcon(tractor_icon::draw(kWindowIconSize), kWindowIconSize);
  // A first start picks the graphics preset for this machine's driver.
  playerOptions.useRenderer(window->rendererName());

  engine::Input input;
  input.setScreenSize(window->drawableSize().x, window->drawableSize().y);
  // SDL drops pad events while no window of ours has the keyboard focus, and nobody focuses an
  // offscreen window: headless runs take them regardless.
  if (options.headless) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  input.startGamepads();
  // Pads SDL does not know, mapped by the player in the SDL game-controller database format.
  const int mappings =
      input.loadControllerMappings(Vantrel::optionsFilePath().parent_path() / "gamecontrollerdb.txt");
  if (mappings > 0)
    engine::Log::info("input: " + std::to_string(mappings) + " pad mappings from the config folder");
  window->addEventHook([&](const SDL_Event& e) {
    input.handleEvent(e);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window->toggleFullscreen();
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      adsSdk.applicationFocus(true);
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      adsSdk.applicationFocus(false);
  });
  engine::AudioDevice& audio = engine::AudioDevice::instance();
  audio.open(options.headless);

  {
    // The services of this game. The context is made before the systems and the runtime, so that it outlives
    // both; systems are made before the runtime so that they outlive the objects it tears down.
    engine::Context context;
    // One seed for every draw of the run: given, it makes a run repeat; otherwise it is logged, so a
    // run worth repeating can be.
    if (options.seed) context.random().seed(*options.seed);
    engine::Log::info("random: seed " + std::to_string(context.random().seedValue()));
    context.setStore(store.get());
    context.setContent(&library);
    context.setRegistry(&registry);
    context.setInput(&input);
    context.setAudio(&audio);
    context.setAnalytics(&analytics);
    context.setPlatform(&platform);
    context.onClose(&game::forgetSingletons);
    // The translations: installed beside the program, else the build tree's; the options pick the language.
    engine::Catalogue::of(context).setFolder(localeDirectory());
    // The UI draws over the 3D frame and presents it, after its immediate-mode GUI pass.
    engine::PhysicsSystem physicsSystem;
    engine::RenderSystem renderSystem(renderer.get(), window.get());
    renderSystem.setPresent(false);
    engine::UiOptions uiOptions;
    uiOptions.contentRoot = library.root();
    uiOptions.present = true;
    engine::UiSystem uiSystem(renderer.get(), window.get(), uiOptions);
    if (!playerOptions.unreadable().empty())
      uiSystem.showNotice("Your options file cannot be read. Changes you make last until the game closes.");
    engine::AudioUpdateSystem audioSystem;
    engine::StoreSystem storeSystem;
    context.local<engine::NetworkStatus>().setOffline(options.offline);
    // The settings' shared instance, changed for this run only; the asset on disk stays as it is.
    if (options.testBuild) Vantrel::GameSettings().SetIsTestBuild(context, true);
    context.setAds(&adsSdk);
    // The ads know what the connectivity watch knows: offline, nothing fills.
    adsSdk.setNetworkCheck([&context] {
      return context.local<engine::NetworkStatus>().reachability() != engine::Reachability::NotReachable;
    });
    engine::Runtime runtime(context);
    runtime.setContentProvider(&library);
    platform.onQuit([&runtime] { runtime.requestQuit(); });
    runtime.addSystem(&physicsSystem);
    runtime.addSystem(&renderSystem);
    runtime.addSystem(&uiSystem);
    runtime.addSystem(&audioSystem);
    runtime.addSystem(&storeSystem);
    // Every option in force before the first scene: sound, graphics, window, keys and pad, camera.
    Vantrel::PlayerOptions& inForce = Vantrel::PlayerOptions::of(context);
    inForce = std::move(playerOptions);
    inForce.apply(context);
    // After the UI pass, so a press on an ad's close control is seen in the same frame.
    adsSdk.attach(runtime);

    std::string scene =
        options.scene.empty() ? Vantrel::GameSettings::getStartupLoadingSceneName(context) : options.scene;
    if (!runtime.loadSceneNow(scene, &error)) {
      std::fprintf(stderr, "tractor: %s\n", error.c_str());
      status = 2;
    } else {
      AutoplayDriver* driver = nullptr;
      if (options.autoplay) {
        engine::SceneObject& holder = runtime.createObject("Autoplay");
        runtime.keepAcrossScenes(&holder);
        driver = &holder.addComponent<AutoplayDriver>();
      }
      Vantrel::Utilities::InputScriptPlayer* player = nullptr;
      if (script) {
        engine::SceneObject& holder = runtime.createObject("Script");
        runtime.keepAcrossScenes(&holder);
        player = &holder.addComponent<Vantrel::Utilities::InputScriptPlayer>();
        player->play(std::move(*script));
      }
      auto finish = [&](int loopStatus) {
        int runStatus = loopStatus;
        // The virtual pad goes before the input layer closes the controller subsystem.
        checkScript.reset();
        // The window opens next time as the player left it.
        rememberWindow(inForce, *window);
        // Whatever the store still holds gets one last try before the game goes.
        saved = store->flush();
        if (!saved)
          std::fprintf(stderr, "tractor: progress could not be saved to %s: %s\n",
                       store->file().string().c_str(), store->writeProblem().c_str());
        // A script cut short by --frames or a closed window did not do what it says.
        if (player) player->cutShort();
        if (player && player->failed()) runStatus = 3;
        if (!options.dumpScene.empty()) {
          std::string dumpError;
          if (!Vantrel::Utilities::writeSceneDump(runtime, options.dumpScene, dumpError)) {
            std::fprintf(stderr, "tractor: %s\n", dumpError.c_str());
            if (runStatus == 0) runStatus = 1;
          }
        }
        if (!options.screenshot.empty() && !renderer->saveScreenshot(options.screenshot, 1)) {
          std::fprintf(stderr, "tractor: could not write the screenshot %s\n", options.screenshot.c_str());
          runStatus = 1;
        }
        return runStatus;
      };
      status = runFrames(options, runtime, *window, input, platform, driver, checkScript.get(), finish);
    }
    platform.onQuit({});
    adsSdk.setNetworkCheck({});
  }
  audio.close();
  renderer.reset();
  // Progress is committed on every write, so the last window needs no tearing down at exit.
  window->leaveToExit();
  window.reset();
  return saved ? status : kExitProgressNotSaved;
}
