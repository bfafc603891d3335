// The UI showcase scene end to end: it passes the content check, and drawn
// headless through the window, the renderer, the render system and the UI
// pass, it shows the title's colours, a 60% fill, the dialog over the locked
// button, sprites with see-through corners, a radial sweep, and the GUI pass
// on top. The frames are also written to ui_showcase.png and ui_showcase_gui.png
// (in the test's working folder) for a look by eye.

#include <gtest/gtest.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <string>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log_output.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Pixel {
  int r = 0, g = 0, b = 0;
};

float distance(const Pixel& p, glm::vec3 color) {
  return glm::distance(glm::vec3(p.r, p.g, p.b), color * 255.f);
}

glm::vec3 hex(unsigned rgb) { return glm::vec3((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) / 255.f; }

class ShowcaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiTypes(registry);
    registerRenderTypes(registry);
    context.setContent(&library_);
    context.setInput(&input_);
    WindowOptions options;
    options.headless = true;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.msaaSamples = 0;
    std::string error;
    window_ = Window::create(options, &error);
    ASSERT_NE(window_, nullptr) << error;
    renderer_ = Renderer::create(*window_, &error);
    ASSERT_NE(renderer_, nullptr) << error;
    renderSystem_ = std::make_unique<RenderSystem>(renderer_.get(), window_.get());
    renderSystem_->setPresent(false);
    ui_ = std::make_unique<UiSystem>(renderer_.get(), window_.get());
    runtime_ = std::make_unique<Runtime>(context);
    runtime_->setContentProvider(&library_);
    runtime_->addSystem(renderSystem_.get());
    runtime_->addSystem(ui_.get());
  }

  void TearDown() override {
    runtime_.reset();
    ui_.reset();
    renderSystem_.reset();
    renderer_.reset();
    window_.reset();
  }

  void load() {
    std::string error;
    ASSERT_TRUE(runtime_->loadSceneNow("UiShowcase", &error)) << error;
  }

  // Draws a few frames of the loaded scene; keeps the pixels of the last one.
  void draw(int frames = 2) {
    for (int i = 0; i < frames; ++i) {
      input_.beginFrame();
      runtime_->tick(1.f / 60.f);
    }
    pixels_ = renderer_->readPixels();
    ASSERT_EQ(pixels_.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  }

  Pixel at(glm::vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, kWidth - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, kHeight - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

  UiRect rectOf(const std::string& path) const {
    SceneObject* o = runtime_->findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    const UiElement* e = o ? ui_->find(*o) : nullptr;
    EXPECT_NE(e, nullptr) << path;
    return e ? e->rect : UiRect{};
  }

  Registry registry;
  Context context;
  ContentLibrary library_{TRACTOR_CONTENT_DIR, registry};
  Input input_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<RenderSystem> renderSystem_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Runtime> runtime_;
  std::vector<std::uint8_t> pixels_;
};

TEST_F(ShowcaseTest, PassesTheContentCheck) {
  for (const ContentError& e : library_.validate())
    EXPECT_EQ(e.file.find("UiShowcase"), std::string::npos) << e.format();
}

TEST_F(ShowcaseTest, TitleShowsItsRichTextColoursInOrder) {
  load();
  draw();
  ASSERT_TRUE(renderer_->saveScreenshot((std::filesystem::current_path() / "ui_showcase.png").string()));
  const UiRect title = rectOf("Canvas/Title");
  struct Expected {
    const char* name;
    glm::vec3 color;
    int count = 0;
    double sumX = 0.0;
  };
  Expected colours[] = {
      {"yellow", {1, 1, 0}}, {"red", {1, 0, 0}}, {"sky blue", hex(0x4FC3F7)}, {"lawn green", hex(0x7CFC00)}};
  for (int y = static_cast<int>(title.min.y); y < static_cast<int>(title.max.y); ++y)
    for (int x = static_cast<int>(title.min.x); x < static_cast<int>(title.max.x); ++x)
      for (Expected& c : colours)
        if (distance(at({x, y}), c.color) < 30.f) {
          ++c.count;
          c.sumX += x;
        }
  for (std::size_t i = 0; i < std::size(colours); ++i) {
    EXPECT_GT(colours[i].count, 400) << colours[i].name << " glyph pixels in the title";
    if (i > 0 && colours[i].count > 0 && colours[i - 1].count > 0) {
      EXPECT_GT(colours[i].sumX / colours[i].count, colours[i - 1].sumX / colours[i - 1].count)
          << colours[i].name << " must come after " << colours[i - 1].name;
    }
  }
}

TEST_F(ShowcaseTest, FuelBarIsSixtyPercentFilledOverItsBackground) {
  load();
  draw();
  const UiRect fill = rectOf("Canvas/FuelBar/Fill");
  const UiRect bar = rectOf("Canvas/FuelBar");
  ASSERT_GT(fill.size().x, 100.f);
  const float y = fill.center().y;
  int filled = 0;
  for (int x = static_cast<int>(fill.min.x); x < static_cast<int>(fill.max.x); ++x)
    if (distance(at({x, y}), hex(0xFF9A1F)) < 12.f) ++filled;
  EXPECT_NEAR(filled / fill.size().x, 0.6f, 0.01f) << filled << " of " << fill.size().x << " pixels";
  // Past the fill, and around it, the bar's own colour shows.
  EXPECT_LT(distance(at({fill.min.x + 0.8f * fill.size().x, y}), {0.2f, 0.23f, 0.29f}), 6.f);
  EXPECT_LT(distance(at({bar.min.x + 2.f, y}), {0.2f, 0.23f, 0.29f}), 6.f);
}

TEST_F(ShowcaseTest, DialogCoversTheLockedButtonWhichShowsItsDisabledTint) {
  load();
  draw();
  const UiRect shop = rectOf("Canvas/ShopButton");
  const UiRect dialog = rectOf("Canvas/Dialog");
  ASSERT_LT(dialog.min.x, shop.max.x) << "the dialog must overlap the button";
  // Inside the dialog's left margin, where it overlaps the button.
  const glm::vec2 overlap{dialog.min.x + 6.f, (dialog.min.y + shop.max.y) * 0.5f};
  EXPECT_LT(distance(at(overlap), {0.96f, 0.95f, 0.9f}), 6.f) << "the dialog is drawn over the button";
  // The free part of the button: its colour times the disabled tint, half see-through over the backdrop.
  const Pixel free = at({shop.min.x + 20.f, shop.min.y + 10.f});
  EXPECT_GT(distance(free, {0.25f, 0.47f, 0.85f}), 60.f) << "a locked button must not look like a live one";
  EXPECT_GT(free.b, free.r + 40) << "but it keeps its hue";
  // And the pointer agrees with the eye.
  EXPECT_EQ(ui_->hitTest(overlap), runtime_->findByPath("Canvas/Dialog"));
}

TEST_F(ShowcaseTest, SpritesAndTheRadialSweepDrawWithTheirShapes) {
  load();
  draw();
  const UiRect knob = rectOf("Canvas/Volume/Handle");
  EXPECT_LT(distance(at(knob.center()), hex(0xF4F6FA)), 6.f) << "the handle's disc";
  EXPECT_GT(distance(at(knob.min + glm::vec2(2.f)), hex(0xF4F6FA)), 60.f)
      << "the disc's corner is see-through";
  // The handle sits at the slider's value (0.35 of the way along).
  const UiRect slider = rectOf("Canvas/Volume");
  EXPECT_NEAR(knob.center().x, slider.min.x + 0.35f * slider.size().x, 1.f);

  const UiRect sweep = rectOf("Canvas/Timer/Sweep");
  const glm::vec2 c = sweep.center();
  const float r = 0.3f * sweep.size().x;
  // 70% of a clockwise turn from the top: the right half and the lower left are swept, the upper left is not.
  EXPECT_LT(distance(at(c + glm::vec2(r, -r)), hex(0xFFD23F)), 8.f);
  EXPECT_LT(distance(at(c + glm::vec2(-r, r)), hex(0xFFD23F)), 8.f);
  EXPECT_GT(distance(at(c + glm::vec2(-r, -r)), hex(0xFFD23F)), 60.f);
}

TEST_F(ShowcaseTest, AMissingPictureShowsThePlaceholderAndLogsOnce) {
  load();
  Image* image = runtime_->findByPath("Canvas/PlayButton")->getComponent<Image>();
  image->sprite = "no_such_picture";
  LogCapture log;
  LogOutput::setEcho(false);
  draw(3);
  LogOutput::setEcho(true);
  int lines = 0;
  for (const LogEntry& e : log.entries())
    if (e.text.find("no_such_picture") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1) << "one line, not one per frame";
  const bool placeholderDrawn =
      std::any_of(ui_->quads().begin(), ui_->quads().end(),
                  [&](const OverlayQuad& q) { return q.texture == renderer_->placeholderTexture(); });
  EXPECT_TRUE(placeholderDrawn);
}

class GuiPanel : public Behaviour {
 public:
  void onGui() override {
    ++calls;
    ImGui::SetNextWindowPos(ImVec2(20.f, 20.f));
    ImGui::SetNextWindowSize(ImVec2(240.f, 120.f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.9f, 0.1f, 0.8f, 1.f));
    ImGui::Begin("Tuning", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoDecoration);
    ImGui::Text("engine rpm");
    ImGui::End();
    ImGui::PopStyleColor();
  }
  int calls = 0;
};

TEST_F(ShowcaseTest, GuiPassDrawsOnTopOfTheCanvas) {
  ASSERT_TRUE(ui_->guiActive());
  load();
  GuiPanel& panel = runtime_->createObject("Tools").addComponent<GuiPanel>();
  draw(3);
  EXPECT_GE(panel.calls, 3);
  // The back buffer holds the GUI too (a renderer screenshot redraws the scene without it).
  const std::string shot = (std::filesystem::current_path() / "ui_showcase_gui.png").string();
  EXPECT_NE(stbi_write_png(shot.c_str(), kWidth, kHeight, 4, pixels_.data(), kWidth * 4), 0);
  // Inside the GUI window, away from its text: the window colour over the canvas backdrop.
  EXPECT_LT(distance(at({200.f, 120.f}), {0.9f, 0.1f, 0.8f}), 6.f);
  EXPECT_GT(distance(at({300.f, 120.f}), {0.9f, 0.1f, 0.8f}), 100.f);
}

}  // namespace
}  // namespace engine
