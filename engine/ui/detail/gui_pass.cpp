#include "engine/ui/detail/gui_pass.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <filesystem>

#include "engine/log/log.h"
#include "engine/render/window.h"
#include "engine/ui/font.h"

namespace engine {
namespace {

// GUI text size (pixels, default 16).
constexpr float kGuiFontSize = 16.f;

// The GUI library keeps one global context: one pass at a time.
bool gGuiRunning = false;

}  // namespace

std::unique_ptr<GuiPass> GuiPass::create(Window& window, const std::string& fontPath) {
  if (gGuiRunning) {
    Log::error("ui: a GUI pass already runs; this UI system draws no GUI");
    return nullptr;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No settings file next to the game: window positions start fresh each run.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // FreeType rasterises the GUI's glyphs: the GUI library's own stb_truetype path would bind to
  // whichever stb_truetype copy the program exports, which need not match its rectangle packer.
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  std::error_code ec;
  // A file that is no font would stop the GUI's atlas build; the GUI's own font is used instead.
  if (!fontPath.empty() && std::filesystem::is_regular_file(fontPath, ec) &&
      Font::problemWith(fontPath).empty())
    io.Fonts->AddFontFromFileTTF(fontPath.c_str(), kGuiFontSize);
  if (!ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext())) {
    Log::error("ui: the GUI could not bind to the window's events");
    ImGui::DestroyContext();
    return nullptr;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
    Log::error("ui: the GUI could not set up its OpenGL ES drawing");
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return nullptr;
  }
  gGuiRunning = true;
  return std::unique_ptr<GuiPass>(new GuiPass());
}

GuiPass::~GuiPass() {
  if (frameOpen_) ImGui::EndFrame();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  gGuiRunning = false;
}

void GuiPass::handleEvent(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void GuiPass::beginFrame() {
  if (frameOpen_) ImGui::EndFrame();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  frameOpen_ = true;
  drawPending_ = false;
}

void GuiPass::endFrame() {
  if (!frameOpen_) return;
  ImGui::Render();
  frameOpen_ = false;
  drawPending_ = true;
}

void GuiPass::draw() {
  if (!drawPending_) return;
  drawPending_ = false;
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // The GUI's desktop-GL state queries are not all valid on OpenGL ES; leave no error for the renderer.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

bool GuiPass::hasDrawing() const {
  const ImDrawData* data = ImGui::GetDrawData();
  return drawPending_ && data != nullptr && data->TotalVtxCount > 0;
}

bool GuiPass::wantsPointer() const { return ImGui::GetIO().WantCaptureMouse; }

}  // namespace engine
