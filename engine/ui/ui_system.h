#pragma once
// The UI pass: lays out every enabled canvas over the screen, turns pointer
// presses into clicks and slider drags, draws images and labels as overlay
// quads, and runs the immediate-mode GUI (behaviours' onGui) on top.
//
// Each frame, as a runtime system:
//   beginFrame  lay out, then pointer events: the topmost raycast target under
//               the pointer takes them (clicks fire before onFrame); then the
//               keyboard and pad focus (engine/ui/focus.h): arrows, d-pad or
//               stick move it, Enter, Space or pad A press the focused button
//   lateFrame   sliders' fills and handles follow their values; lay out again,
//               so what onFrame changed shows this frame
//   render      queue the overlay quads; build the GUI frame (onGui)
//   endFrame    draw the GUI over the finished frame; present if asked
//
// Wiring in the app (the render system begins and ends the renderer's frame):
//   RenderSystem renderSystem(renderer, window);  renderSystem.setPresent(false);
//   UiSystem ui(renderer, window, {.present = true});
//   runtime.addSystem(&renderSystem);  runtime.addSystem(&ui);   // this order
// The UI pass must come after the render system, so its quads join the frame
// the render system began, and it presents, so the GUI is drawn before the swap.
// Without a renderer it still lays out and handles the pointer (logic tests).

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/runtime.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/widgets.h"

union SDL_Event;

namespace engine {

class Window;
class GuiPass;
class Input;
class Catalogue;

/// How the UI pass is set up.
struct UiOptions {
  /// Font for labels; empty: content/fonts/DejaVuSans.ttf if present, else the system DejaVu Sans.
  std::string fontPath;
  /// Content folder for pictures (images/<name>.png) and the font; empty: the current content library's.
  std::filesystem::path contentRoot;
  /// Runs the immediate-mode GUI pass (needs a window and a renderer).
  bool gui = true;
  /// Takes the window's events for the GUI by itself; off: the app calls handleEvent().
  bool hookWindowEvents = true;
  /// Swaps the window at the end of the frame, after the GUI is drawn (the render system must not).
  bool present = false;
};

/// One laid-out element of the current frame.
struct UiElement {
  SceneObject* object = nullptr;
  /// On screen, in pixels from the top-left.
  UiRect rect;
  /// Screen pixels per UI unit here: the canvas scale times the scales of the element and its parents.
  float pixelsPerUnit = 1.f;
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  /// Position of its canvas in draw order.
  int canvas = 0;
};

class UiSystem : public System {
 public:
  /// `renderer` and `window` may be null: then nothing is drawn and the screen size is setScreenSize()'s.
  /// Both must outlive the UI system (it frees its textures and GUI on the way out).
  explicit UiSystem(Renderer* renderer = nullptr, Window* window = nullptr, UiOptions options = {});
  ~UiSystem() override;
  /// Publishes this system as the context's UI while it is added to the context's runtime.
  void attached(Context& context) override;
  void detached(Context& context) override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void beginFrame(Runtime& rt) override;
  void lateFrame(Runtime& rt) override;
  void render(Runtime& rt) override;
  void endFrame(Runtime& rt) override;
  void sceneUnloading(Runtime& rt) override;
  /// While a hold keeps the focus (a screen that waits for the key a player wants to bind), the keys and
  /// the pad neither move the focus nor press the focused button; the pointer works as ever.
  void holdsChanged(Runtime& rt, const Holds& holds) override;

  /// Hands one SDL event to the GUI (only needed with hookWindowEvents off).
  void handleEvent(const SDL_Event& event);
  /// Draws the GUI frame built in render(); for apps that present by themselves: call it after the
  /// renderer's endFrame() and before the swap. Does nothing if already drawn this frame.
  void drawGui();
  /// True while the GUI runs.
  bool guiActive() const { return gui_ != nullptr; }
  /// True if the GUI is under the pointer or dragging: canvases then ignore the pointer.
  bool guiWantsPointer() const;

  /// The screen size in pixels when there is no window (default 1280 x 720).
  void setScreenSize(glm::vec2 pixels) { screenSize_ = pixels; }
  /// The screen size the layout uses, in pixels.
  glm::vec2 screenSize() const;

  /// The elements laid out last, in draw order (canvases by sort order, each in hierarchy order).
  const std::vector<UiElement>& elements() const { return elements_; }
  /// The laid-out element of an object, or null if it was not laid out.
  const UiElement* find(const SceneObject& object) const;
  /// The topmost raycast target under a point (pixels from the top-left), or null.
  SceneObject* hitTest(glm::vec2 pointer) const;
  /// The overlay quads of the last render(), in drawing order.
  std::span<const OverlayQuad> quads() const { return quads_; }
  /// The labels' font (loaded on first use).
  Font& font();

  /// The player's text size: every label's size times this, 1 to 1.5 (default 1). A label whose text
  /// would not fit its box at that size shrinks until it does, though never below kLeastFit of its own.
  void setTextScale(float scale);
  float textScale() const { return textScale_; }
  /// Characters the labels' font holds whatever language is in force (language names in their own letters).
  void alsoShow(std::string_view text);
  /// The least a label shrinks to fit its box, as a share of its own size (default 0.75).
  static constexpr float kLeastFit = 0.75f;
  /// How a laid-out label is set: the text shown (its translation, tags and all), the size in pixels per
  /// em and what the layout made of it. The label must be one of elements().
  struct LabelSetting {
    std::string shown;
    float size = 0.f;
    TextBlock block;
  };
  LabelSetting labelSetting(const UiElement& element);

  /// Shows an engine notice over every canvas for `seconds` of real time from the next frame
  /// (progress that cannot be saved). A newer notice replaces the one shown.
  void showNotice(std::string text, float seconds = kNoticeSeconds);
  /// The notice on screen, or "" when none is.
  const std::string& notice() const { return notice_; }
  /// Shows a caption for a sound (already in the player's language) along the bottom of the screen for
  /// `seconds` of real time from the next frame. A newer caption replaces the one shown.
  void showCaption(std::string text, float seconds = kCaptionSeconds);
  /// The caption on screen, or "" when none is.
  const std::string& caption() const { return caption_; }
  /// How long a caption stays by default, in seconds of real time (default 2.5).
  static constexpr float kCaptionSeconds = 2.5f;
  /// How long a notice stays by default, in seconds of real time (default 8).
  static constexpr float kNoticeSeconds = 8.f;
  /// The button that has the keyboard and pad focus, or null (no focus layer on screen).
  Button* focused() const { return focused_.get(); }
  /// The buttons focus moves among now, in draw order (see engine/ui/focus.h).
  std::vector<Button*> focusable() const;
  /// Gives the focus to `button` if it is one of focusable(); false otherwise.
  bool setFocus(Button* button);

 private:
  struct CachedText {
    std::string source;
    glm::vec4 color{1.f};
    bool rich = true;
    std::uint64_t generation = 0;  // of the catalogue the runs were translated with
    std::vector<TextRun> runs;
    // The size the label was fitted at, and for what: its box, its own size and the text scale.
    glm::vec4 fitFor{-1.f};
    float fitSize = 0.f;
  };

  void layout(Runtime& rt);
  void collectCanvases(Runtime& rt);
  void layoutNode(SceneObject& object, const UiRect& parent, const UiMapping& mapping, int canvas);
  void addElement(SceneObject& object, const UiRect& screen, float pixelsPerUnit, int canvas);
  void handlePointer(const Input& input);
  void handleFocus(const Input& input);
  void collectFocusLayer(std::vector<const UiElement*>& out) const;
  SceneObject* eventTarget(SceneObject* hit) const;
  void click(SceneObject& target);
  void dragSlider(Slider& slider, glm::vec2 pointer);
  void setPressedButtons(const std::vector<Button*>& buttons);
  // The fingers beyond the pointer's: each holds the button it went down on.
  void handleOtherFingers(const Input& input, std::vector<Button*>& held);
  void syncSliders();
  void buildQuads();
  void appendBand(const std::string& text, bool bottom, glm::vec4 color);
  void appendImage(const UiElement& e);
  void appendText(const UiElement& e);
  void uploadAtlas(FontAtlas& atlas);
  const std::vector<TextRun>& runsOf(const Text& text);
  float fittedSize(const Text& text, const UiRect& rect, float ownSize);
  void learnCharacters();
  void pruneTextCache();
  TextureHandle spriteTexture(const std::string& name);
  std::filesystem::path contentRoot() const;

  std::string fontPath() const;

  Renderer* renderer_;
  Window* window_;
  Context* context_ = nullptr;  // of the runtime this system is added to
  UiOptions options_;
  int eventHook_ = 0;  // the window's id for our event hook; 0: none
  glm::vec2 screenSize_{1280.f, 720.f};
  std::unique_ptr<GuiPass> gui_;
  std::unique_ptr<Font> font_;
  TextLayouter layouter_;
  const Catalogue* catalogue_ = nullptr;  // the context's translations
  std::uint64_t charactersLearnt_ = 0;    // the catalogue generation the font's characters come from
  std::string alsoShown_;                 // characters wanted beside the catalogue's
  bool charactersWanted_ = false;         // alsoShown_ gained some since the font learnt
  float textScale_ = 1.f;

  std::vector<Canvas*> canvases_;
  std::vector<UiElement> elements_;
  std::vector<OverlayQuad> quads_;
  std::string caption_;
  float captionSeconds_ = 0.f;  // still to start counting, in s; 0 once counting
  double captionUntil_ = 0.0;   // real time it goes, in s
  std::string notice_;
  float noticeSeconds_ = 0.f;  // still to start counting, in s; 0 once counting
  double noticeUntil_ = 0.0;   // real time it goes, in s
  int storeSpellsTold_ = 0;    // the store's failing spells already shown
  std::unordered_map<const Text*, CachedText> textCache_;
  std::unordered_map<std::string, TextureHandle> sprites_;

  // The pointer's press: the element that took it, and the slider it drags.
  Ref<SceneObject> pressed_;
  Ref<Slider> dragging_;
  std::vector<Ref<Button>> pressedButtons_;
  // Each finger other than the pointer's, with the element it went down on.
  std::vector<std::pair<std::int64_t, Ref<SceneObject>>> fingerPresses_;
  std::vector<Button*> held_;
  // The keyboard and pad focus, and whether the stick has moved it and not yet come back.
  Ref<Button> focused_;
  bool focusHeld_ = false;
  bool stickLatched_ = false;
  // Reused every frame, so a frame without a dialog change allocates nothing.
  std::vector<const UiElement*> focusLayer_;
  std::vector<UiRect> focusRects_;
};

}  // namespace engine
