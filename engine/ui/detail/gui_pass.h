#pragma once
// The immediate-mode GUI on the game window: one GUI context bound to the
// window's SDL events and drawn with OpenGL ES 3 over the finished frame.

#include <memory>
#include <string>

union SDL_Event;

namespace engine {

class Window;

class GuiPass {
 public:
  /// Binds the GUI to the window's context; null (and one error line) if it cannot, or if a GUI already runs.
  static std::unique_ptr<GuiPass> create(Window& window, const std::string& fontPath);
  ~GuiPass();
  GuiPass(const GuiPass&) = delete;
  GuiPass& operator=(const GuiPass&) = delete;

  /// Hands one SDL event to the GUI.
  void handleEvent(const SDL_Event& event);
  /// Starts a GUI frame; the caller then runs the behaviours' onGui.
  void beginFrame();
  /// Ends the GUI frame started by beginFrame() into draw data.
  void endFrame();
  /// Draws the last ended frame into the current framebuffer, once.
  void draw();
  /// The last ended frame has something to draw (a window, a tooltip).
  bool hasDrawing() const;
  /// The GUI is under the pointer or holds it.
  bool wantsPointer() const;

 private:
  GuiPass() = default;
  bool frameOpen_ = false;
  bool drawPending_ = false;
};

}  // namespace engine
