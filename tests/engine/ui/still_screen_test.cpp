// A still screen is not drawn again: a menu with nothing moving leaves its frames undrawn and
// unpresented, and the player's press (an SDL event through the window into the input layer), a
// behaviour that changes what is shown, or the immediate-mode GUI draws the next frame at once.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Fades its object's image out while `fading` is set, as a screen's animation would.
class Fader : public Behaviour {
 public:
  bool fading = false;
  void onFrame() override {
    if (Image* image = object().getComponent<Image>(); fading && image) image->color.a *= 0.9f;
  }
};

// Opens a developer window in the GUI pass while `open` is set.
class DevWindow : public Behaviour {
 public:
  bool open = false;
  void onGui() override {
    if (!open) return;
    ImGui::Begin("Developer");
    ImGui::Text("frame");
    ImGui::End();
  }
};

class StillScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogOutput::setEcho(false);
    registerUiTypes(registry_);
    registerRenderTypes(registry_);
    context_.setContent(&library_);
    context_.setRegistry(&registry_);
    context_.setInput(&input_);
    WindowOptions options;
    options.headless = true;
    options.width = kWidth;
    options.height = kHeight;
    options.msaaSamples = 0;
    std::string error;
    window_ = Window::create(options, &error);
    ASSERT_NE(window_, nullptr) << error;
    RendererOptions rendererOptions;
    rendererOptions.skipStillFrames = true;
    renderer_ = Renderer::create(*window_, &error, rendererOptions);
    ASSERT_NE(renderer_, nullptr) << error;
    window_->addEventHook([this](const SDL_Event& e) { input_.handleEvent(e); });
    // As the game wires them: the 3D frame first, then the UI, which presents.
    renderSystem_ = std::make_unique<RenderSystem>(renderer_.get(), window_.get());
    renderSystem_->setPresent(false);
    UiOptions uiOptions;
    uiOptions.present = true;
    ui_ = std::make_unique<UiSystem>(renderer_.get(), window_.get(), uiOptions);
    runtime_ = std::make_unique<Runtime>(context_);
    runtime_->setContentProvider(&library_);
    runtime_->addSystem(renderSystem_.get());
    runtime_->addSystem(ui_.get());
    load();
  }

  void TearDown() override {
    runtime_.reset();
    ui_.reset();
    renderSystem_.reset();
    renderer_.reset();
    window_.reset();
  }

  // A field under a camera, and a menu of one button over it.
  void load() {
    const std::string objects = R"(
      {"name": "Camera", "transform": {"position": [0, 2, 6]}, "components": [{"type": "Camera"}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight"}]},
      {"name": "Ground", "transform": {"scale": [50, 1, 50]},
       "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0.3, 0.6, 0.2, 1]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}],
       "children": [{"name": "Play", "rect": {"size": [120, 60]},
                     "components": [{"type": "Image", "color": [0.9, 0.8, 0.2, 1]}, {"type": "Button"}]}]})";
    std::vector<std::shared_ptr<SceneObject>> roots;
    std::vector<ContentError> errors;
    ASSERT_TRUE(library_.buildSceneFromText(runtime_.get(), "StillScreen", "{\"objects\": [" + objects + "]}",
                                            roots, errors))
        << (errors.empty() ? "" : errors.front().format());
    runtime_->adopt(roots);
    play_ = runtime_->findByPath("Canvas/Play");
    ASSERT_NE(play_, nullptr);
  }

  // One frame as the game's loop runs it: events, input, the runtime's frame. True if it was drawn.
  bool frame() {
    input_.beginFrame();
    window_->pollEvents();
    input_.setScreenSize(kWidth, kHeight);
    input_.update(1.f / 60.f);
    runtime_->tick(1.f / 60.f);
    return renderer_->frameDrawn();
  }

  // Runs frames until the screen has been still for two of them.
  void settle() {
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_FALSE(frame()) << "a menu with nothing moving is not drawn again";
    ASSERT_FALSE(frame());
  }

  void pushMouseButton(Uint32 type, glm::ivec2 at) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window_->sdlWindow());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
  }

  glm::ivec2 centreOf(SceneObject& o) const {
    const UiElement* e = ui_->find(o);
    EXPECT_NE(e, nullptr);
    return e ? glm::ivec2((e->rect.min + e->rect.max) * 0.5f) : glm::ivec2(0);
  }

  Registry registry_;
  Context context_;
  ContentLibrary library_{"/nonexistent", registry_};
  Input input_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<RenderSystem> renderSystem_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Runtime> runtime_;
  SceneObject* play_ = nullptr;
};

TEST_F(StillScreenTest, APressOnAButtonDrawsTheNextFrame) {
  settle();
  const glm::ivec2 centre = centreOf(*play_);
  pushMouseButton(SDL_MOUSEBUTTONDOWN, centre);
  EXPECT_TRUE(frame()) << "the pressed tint shows at once";
  EXPECT_TRUE(play_->getComponent<Button>()->pressed);
  EXPECT_FALSE(frame()) << "held still, the pressed button is still again";
  pushMouseButton(SDL_MOUSEBUTTONUP, centre);
  EXPECT_TRUE(frame()) << "the release takes the tint off";
}

TEST_F(StillScreenTest, AnEventThatChangesNothingLeavesTheScreenStill) {
  settle();
  // A press on the empty field beside the button changes nothing on screen.
  pushMouseButton(SDL_MOUSEBUTTONDOWN, {4, 4});
  EXPECT_FALSE(frame());
  pushMouseButton(SDL_MOUSEBUTTONUP, {4, 4});
  EXPECT_FALSE(frame());
}

TEST_F(StillScreenTest, AnAnimationDrawsEveryFrameItRuns) {
  Fader& fader = play_->addComponent<Fader>();
  settle();
  fader.fading = true;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(frame()) << "frame " << i << " of the fade";
  fader.fading = false;
  frame();
  EXPECT_FALSE(frame()) << "the fade over, the screen is still";
}

TEST_F(StillScreenTest, TheGuiOverlayIsDrawnEveryFrameItShows) {
  DevWindow& dev = play_->addComponent<DevWindow>();
  settle();
  dev.open = true;
  // The GUI sizes a new window on its first frame and shows it from the second.
  frame();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(frame()) << "frame " << i
                         << ": the renderer cannot tell whether the GUI changed, so it is drawn";
  dev.open = false;
  frame();
  frame();
  EXPECT_FALSE(frame());
}

TEST_F(StillScreenTest, AStillFrameStillGivesAScreenshot) {
  settle();
  const std::string path = ::testing::TempDir() + "still_screen.png";
  renderSystem_->requestScreenshot(path);
  EXPECT_FALSE(frame());
  EXPECT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine
