#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/content/catalogue.h"
#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/detail/gui_pass.h"
#include "engine/ui/focus.h"

namespace engine {
namespace {

// Labels smaller than this on screen are not drawn (pixels per em, default 1).
constexpr float kSmallestTextSize = 1.f;
// Width of each band of the focus ring, in UI units at the element's scale, and at least in pixels
// (defaults 6 units, 2 pixels).
constexpr float kFocusRingUnits = 6.f;
constexpr float kFocusRingMinPixels = 2.f;
// Spare cached labels beyond twice the elements on screen before unused ones are dropped (default 64).
constexpr std::size_t kTextCacheSlack = 64;

template <class T>
T* enabledComponent(const SceneObject& object) {
  T* t = object.getComponent<T>();
  return t && t->enabled() ? t : nullptr;
}

bool isRaycastTarget(const UiElement& e) {
  // An image with drawing switched off does not block the pointer, though a text on the same
  // object still can.
  if (e.image && e.image->isActiveAndEnabled() && e.image->enabledDrawing && e.image->raycastTarget)
    return true;
  return e.text && e.text->isActiveAndEnabled() && e.text->raycastTarget;
}

glm::vec4 buttonTint(const Button& b) {
  if (!b.interactable) return b.disabledColor;
  return b.pressed ? b.pressedColor : b.normalColor;
}

}  // namespace

UiSystem::UiSystem(Renderer* renderer, Window* window, UiOptions options)
    : renderer_(renderer), window_(window), options_(std::move(options)) {
  // Without a window and a renderer there is no GUI pass, yet layout, focus and clicks still work.
  if (!options_.gui || !window_ || !renderer_) return;
  gui_ = GuiPass::create(*window_, fontPath());
  if (gui_ && options_.hookWindowEvents)
    eventHook_ = window_->addEventHook([this](const SDL_Event& event) { handleEvent(event); });
}

UiSystem::~UiSystem() {
  leaveRuntime();
  // The hook captures this object, so it has to go before the members it uses are torn down.
  if (eventHook_ != 0) window_->removeEventHook(eventHook_);
  gui_.reset();
  if (!renderer_) return;
  // The placeholder belongs to the renderer and may be cached under several names, so it is left
  // alone.
  for (auto& [name, texture] : sprites_)
    if (texture && texture != renderer_->placeholderTexture()) renderer_->destroyTexture(texture);
  if (font_)
    for (const auto& atlas : font_->atlases())
      if (atlas->texture) renderer_->destroyTexture(atlas->texture);
}

void UiSystem::holdsChanged(Runtime&, const Holds& holds) { focusHeld_ = holds.focusHeld(); }

void UiSystem::attached(Context& context) {
  context.setUi(this);
  context_ = &context;
  catalogue_ = &Catalogue::of(context);
}

void UiSystem::detached(Context& context) {
  if (context.findUi() == this) context.setUi(nullptr);
  context_ = nullptr;
  catalogue_ = nullptr;
}

void UiSystem::setTextScale(float scale) {
  // A NaN or a scale out of range from a hand-edited file falls back to the nearest sensible one.
  constexpr float kLeast = 1.f, kMost = 1.5f;
  textScale_ = scale >= kLeast ? std::min(scale, kMost) : kLeast;
}

// ---- the frame ---------------------------------------------------------------------------------

void UiSystem::showNotice(std::string text, float seconds) {
  Log::info("ui: notice on screen: " + text);
  notice_ = std::move(text);
  noticeSeconds_ = seconds;
}

void UiSystem::showCaption(std::string text, float seconds) {
  Log::info("ui: caption: " + text);
  caption_ = std::move(text);
  captionSeconds_ = seconds;
}

void UiSystem::beginFrame(Runtime& rt) {
  const double now = rt.clock().realTime();
  if (captionSeconds_ > 0.f) {
    captionUntil_ = now + captionSeconds_;
    captionSeconds_ = 0.f;
  } else if (!caption_.empty() && now >= captionUntil_) {
    caption_.clear();
  }
  if (noticeSeconds_ > 0.f) {
    noticeUntil_ = now + noticeSeconds_;
    noticeSeconds_ = 0.f;
  } else if (!notice_.empty() && now >= noticeUntil_) {
    notice_.clear();
  }
  // Progress that cannot be saved is told on screen once a spell, not only in the log.
  if (const Store* store = rt.context().findStore(); store && store->problemSpells() != storeSpellsTold_) {
    storeSpellsTold_ = store->problemSpells();
    if (!store->writeProblem().empty())
      showNotice(translated(
          rt.context(),
          "Progress cannot be saved right now. The game keeps it and saves it as soon as it can."));
  }
  layout(rt);
  const Input& input = rt.context().input();
  handlePointer(input);
  handleFocus(input);
}

void UiSystem::lateFrame(Runtime& rt) {
  // Syncing changes fill amounts and handle anchors, which reach the screen only through the
  // layout that follows.
  syncSliders();
  layout(rt);
}

void UiSystem::render(Runtime& rt) {
  buildQuads();
  if (renderer_) renderer_->drawOverlay(quads_);
  if (!gui_) return;
  gui_->beginFrame();
  rt.callGui();
  gui_->endFrame();
  // The GUI draws straight over the finished frame, where the renderer cannot see whether it changed.
  if (renderer_ && gui_->hasDrawing()) renderer_->redrawThisFrame();
}

void UiSystem::endFrame(Runtime& rt) {
  // A frame the renderer left undrawn is already on screen as it is.
  const bool drawn = !renderer_ || renderer_->frameDrawn();
  if (drawn) drawGui();
  if (options_.present && window_) {
    if (drawn) {
      window_->swap();
    } else {
      window_->skipPresent();
    }
  }
  // Objects destroyed this frame are gone now: lay out again so queries between frames see the living.
  layout(rt);
  pruneTextCache();
}

void UiSystem::pruneTextCache() {
  // Labels come and go within a scene (popups, floating scores): drop what no element shows any more,
  // but only once the cache has clearly outgrown the labels on screen.
  if (textCache_.size() <= 2 * elements_.size() + kTextCacheSlack) return;
  // The key is compared only as an address and never followed, so an entry whose Text is already
  // gone can still be dropped.
  std::erase_if(textCache_, [this](const auto& entry) {
    return std::none_of(elements_.begin(), elements_.end(),
                        [&](const UiElement& e) { return e.text == entry.first; });
  });
}

void UiSystem::sceneUnloading(Runtime&) {
  elements_.clear();
  canvases_.clear();
  textCache_.clear();
  pressed_.reset();
  dragging_.reset();
  pressedButtons_.clear();
  fingerPresses_.clear();
  focused_.reset();
}

void UiSystem::handleEvent(const SDL_Event& event) {
  if (gui_) gui_->handleEvent(event);
}

void UiSystem::drawGui() {
  if (gui_) gui_->draw();
}

bool UiSystem::guiWantsPointer() const { return gui_ && gui_->wantsPointer(); }

// Without a window the stored size stands in for the drawable size.
glm::vec2 UiSystem::screenSize() const { return window_ ? glm::vec2(window_->drawableSize()) : screenSize_; }

// ---- layout ------------------------------------------------------------------------------------

void UiSystem::collectCanvases(Runtime& rt) {
  canvases_.clear();
  for (Canvas* c : Canvas::enabledCanvases(rt.context())) {
    if (!c->isActiveAndEnabled()) continue;
    bool nested = false;
    // A canvas below another active canvas is laid out as part of that one; listing it here as
    // well would add its elements twice.
    for (SceneObject* p = c->object().parent(); p && !nested; p = p->parent()) {
      const Canvas* outer = p->getComponent<Canvas>();
      nested = outer && outer->isActiveAndEnabled();
    }
    if (!nested) canvases_.push_back(c);
  }
  // A stable sort keeps canvases of equal sortOrder in the order they were listed.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
}

void UiSystem::layout(Runtime& rt) {
  elements_.clear();
  collectCanvases(rt);
  const glm::vec2 screen = screenSize();
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    SceneObject& root = canvases_[i]->object();
    const CanvasScaler* scaler = enabledComponent<CanvasScaler>(root);
    // A 1920 by 1080 screen at 2 pixels per unit gives an area of 960 by 540 units.
    const float pixelsPerUnit = scaler ? scaler->scaleFor(screen) : 1.f;
    // The canvas is the whole screen, measured in canvas units.
    const UiRect area{glm::vec2(0.f), screen / pixelsPerUnit};
    const UiMapping mapping = canvasToScreen(screen, pixelsPerUnit);
    const int canvas = static_cast<int>(i);
    addElement(root, mapping.apply(area), pixelsPerUnit, canvas);
    for (std::size_t c = 0; c < root.childCount(); ++c) layoutNode(*root.child(c), area, mapping, canvas);
  }
}

void UiSystem::layoutNode(SceneObject& object, const UiRect& parent, const UiMapping& mapping, int canvas) {
  // An inactive or destroyed object takes its whole subtree out of layout, and so out of hits,
  // focus and drawing.
  if (!object.activeSelf() || object.destroyed()) return;
  const RectTransform* rect = object.rectTransform();
  UiRect local = rect ? placeRect(*rect, parent) : parent;
  // A transform position moves the element on from its anchored place (tweens slide panels this way).
  const glm::vec2 moved(object.transform().localPosition());
  local.min += moved;
  local.max += moved;
  const glm::vec2 pivot = rect ? pivotPoint(*rect, local) : local.center();
  const glm::vec2 scale(object.transform().localScale());
  // Scale goes into the mapping, not into local. Children are placed in the unscaled rectangle and
  // inherit the scale through placed, so nested scales multiply about their own pivots.
  const UiMapping placed = mapping.scaledAbout(pivot, scale);
  // The canvas mapping flips y, which makes scale.y negative; text sizes and ring widths need its
  // magnitude.
  addElement(object, placed.apply(local), std::abs(placed.scale.y), canvas);
  for (std::size_t c = 0; c < object.childCount(); ++c) layoutNode(*object.child(c), local, placed, canvas);
}

void UiSystem::addElement(SceneObject& object, const UiRect& screen, float pixelsPerUnit, int canvas) {
  UiElement e;
  e.object = &object;
  e.rect = screen;
  e.pixelsPerUnit = pixelsPerUnit;
  // Image and text are stored even when disabled and are tested again at use, while button and
  // slider are stored only when enabled.
  e.image = object.getComponent<Image>();
  e.text = object.getComponent<Text>();
  e.button = enabledComponent<Button>(object);
  e.slider = enabledComponent<Slider>(object);
  e.canvas = canvas;
  elements_.push_back(e);
}

// Gives null for an object the latest layout left out. The pointer it returns lasts only until the
// next layout.
const UiElement* UiSystem::find(const SceneObject& object) const {
  for (const UiElement& e : elements_)
    if (e.object == &object) return &e;
  return nullptr;
}

void UiSystem::syncSliders() {
  for (const UiElement& e : elements_) {
    if (!e.slider || !e.slider->isActiveAndEnabled()) continue;
    const float t = e.slider->normalizedValue();
    if (Image* fill = e.slider->fillImage.get()) fill->setFillAmount(t);
    if (SceneObject* handle = e.slider->handle.get())
      if (RectTransform* r = handle->rectTransform()) r->anchorMin.x = r->anchorMax.x = t;
  }
}

// ---- the pointer -------------------------------------------------------------------------------

SceneObject* UiSystem::hitTest(glm::vec2 pointer) const {
  // Later elements are drawn on top, so the first match from the end is the one the user sees.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->rect.contains(pointer) && isRaycastTarget(*it)) return it->object;
  return nullptr;
}

SceneObject* UiSystem::eventTarget(SceneObject* hit) const {
  // A press on a button's label or a slider's handle belongs to the button or slider.
  for (SceneObject* o = hit; o; o = o->parent()) {
    if (enabledComponent<Button>(*o) || enabledComponent<Slider>(*o)) return o;
    // The canvas object itself is checked for a button or slider before the climb stops. If none
    // is found, the object that was hit stays the target.
    if (o->getComponent<Canvas>()) break;
  }
  return hit;
}

void UiSystem::handlePointer(const Input& input) {
  if (guiWantsPointer()) {
    pressed_.reset();
    dragging_.reset();
    fingerPresses_.clear();
    setPressedButtons({});
    return;
  }
  const glm::vec2 pointer = input.pointerPosition();
  SceneObject* target = eventTarget(hitTest(pointer));
  if (input.pointerDown()) {
    pressed_ = Ref<SceneObject>(target);
    // The pointer and the keys share one focus: a press on a button leaves the focus there.
    if (target) setFocus(enabledComponent<Button>(*target));
    Slider* slider = target ? enabledComponent<Slider>(*target) : nullptr;
    dragging_ =
        slider && slider->interactable && slider->isActiveAndEnabled() ? Ref<Slider>(slider) : nullptr;
  }
  if (Slider* slider = dragging_.get();
      slider && (input.pointerHeld() || input.pointerDown() || input.pointerUp()))
    dragSlider(*slider, pointer);
  if (input.pointerUp()) {
    SceneObject* pressed = pressed_.get();
    pressed_.reset();
    dragging_.reset();
    if (pressed && pressed == target) click(*pressed);
  }
  SceneObject* held = input.pointerHeld() ? pressed_.get() : nullptr;
  held_.clear();
  handleOtherFingers(input, held_);
  if (held && held == target)
    if (Button* b = enabledComponent<Button>(*held)) held_.push_back(b);
  setPressedButtons(held_);
}

// A pedal and a steer button are held at once: every finger besides the pointer's presses the
// button it went down on while it stays over it, and clicks it when lifted there. Focus and slider
// drags stay the pointer's.
void UiSystem::handleOtherFingers(const Input& input, std::vector<Button*>& held) {
  const std::optional<std::int64_t> pointerFinger = input.pointerFinger();
  for (const Touch& t : input.touches()) {
    if (t.phase != TouchPhase::Began || t.id == pointerFinger) continue;
    const bool known = std::any_of(fingerPresses_.begin(), fingerPresses_.end(),
                                   [&](const auto& f) { return f.first == t.id; });
    if (!known) fingerPresses_.emplace_back(t.id, Ref<SceneObject>(eventTarget(hitTest(t.position))));
  }
  for (auto it = fingerPresses_.begin(); it != fingerPresses_.end();) {
    const auto touch = std::find_if(input.touches().begin(), input.touches().end(),
                                    [&](const Touch& t) { return t.id == it->first; });
    SceneObject* pressed = it->second.get();
    SceneObject* under = touch == input.touches().end() ? nullptr : eventTarget(hitTest(touch->position));
    if (touch == input.touches().end() || touch->phase == TouchPhase::Ended) {
      // Lifted where it went down: a click, as the pointer's.
      if (pressed && pressed == under) click(*pressed);
      it = fingerPresses_.erase(it);
      continue;
    }
    if (pressed && pressed == under)
      if (Button* b = enabledComponent<Button>(*pressed)) held.push_back(b);
    ++it;
  }
}

// ---- keyboard and pad focus --------------------------------------------------------------------

void UiSystem::collectFocusLayer(std::vector<const UiElement*>& out) const {
  out.clear();
  const glm::vec2 screen = screenSize();
  // The topmost element that covers the screen and blocks the pointer opens the layer.
  auto layer = elements_.rend();
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const bool covers = it->rect.min.x <= 0.5f && it->rect.min.y <= 0.5f &&
                        it->rect.max.x >= screen.x - 0.5f && it->rect.max.y >= screen.y - 0.5f;
    if (covers && isRaycastTarget(*it) && !it->button) {
      layer = it;
      break;
    }
  }
  if (layer == elements_.rend()) return;
  for (auto it = layer.base(); it != elements_.end(); ++it) {
    const Button* b = it->button;
    if (b && b->interactable && b->focusable && b->isActiveAndEnabled() && it->rect.size().x > 0.f &&
        it->rect.size().y > 0.f)
      out.push_back(&*it);
  }
}

std::vector<Button*> UiSystem::focusable() const {
  std::vector<const UiElement*> layer;
  collectFocusLayer(layer);
  std::vector<Button*> out;
  for (const UiElement* e : layer) out.push_back(e->button);
  return out;
}

bool UiSystem::setFocus(Button* button) {
  // A null button, or one outside the current layer, is refused and leaves the present focus as it
  // was.
  if (!button) return false;
  std::vector<const UiElement*> layer;
  collectFocusLayer(layer);
  for (const UiElement* e : layer) {
    if (e->button != button) continue;
    focused_ = Ref<Button>(button);
    return true;
  }
  return false;
}

void UiSystem::handleFocus(const Input& input) {
  collectFocusLayer(focusLayer_);
  const std::vector<const UiElement*>& layer = focusLayer_;
  // Dropping the focus here also removes its ring, since drawing reads the same handle.
  if (layer.empty()) {
    focused_.reset();
    return;
  }
  auto current = std::find_if(layer.begin(), layer.end(),
                              [this](const UiElement* e) { return e->button == focused_.get(); });
  // A new layer (a dialog opened, a panel switched) focuses its first button in draw order.
  if (current == layer.end()) {
    current = layer.begin();
    focused_ = Ref<Button>((*current)->button);
  }
  // Holding stops moves and confirmation only; the steps above have already kept the focus on a
  // button of the current layer.
  if (focusHeld_) return;
  const glm::vec2 direction = focusDirection(input, stickLatched_);
  if (direction != glm::vec2(0.f)) {
    focusRects_.clear();
    // The rectangles are in the same order as layer, so the index found below is valid for both.
    for (const UiElement* e : layer) focusRects_.push_back(e->rect);
    const auto from = static_cast<std::size_t>(current - layer.begin());
    if (const std::optional<std::size_t> next = nearestInDirection(focusRects_, from, direction)) {
      // Returning means a confirm in the same frame as a move is ignored. With no neighbour in
      // that direction, confirm is still looked at.
      focused_ = Ref<Button>(layer[*next]->button);
      return;
    }
  }
  if (focusConfirmPressed(input)) click(focused_->object());
}

void UiSystem::click(SceneObject& target) {
  if (Button* button = enabledComponent<Button>(target)) {
    // A button that is not interactable swallows the click: neither onClick nor the object's
    // behaviours hear of it.
    if (!button->interactable || !button->isActiveAndEnabled()) return;
    button->onClick.fire();
  }
  // A copy: click handlers may add or remove components.
  const std::vector<std::shared_ptr<Behaviour>> behaviours = target.components();
  // State is tested just before each call, because an earlier handler may have destroyed or
  // disabled a later behaviour. The copied shared pointers keep the objects alive until the loop
  // ends.
  for (const auto& b : behaviours)
    if (!b->destroyed() && b->isActiveAndEnabled()) b->onPointerClick();
}

void UiSystem::dragSlider(Slider& slider, glm::vec2 pointer) {
  const UiElement* e = find(slider.object());
  // The width is a divisor below, so an empty rectangle has to be turned away.
  if (!e || e->rect.size().x <= 0.f) return;
  // On a slider from x = 100 to 300, a pointer at 150 gives 0.25, which is 2.5 in a range of 0 to
  // 10. Past either end the value stays at the limit.
  const float t = std::clamp((pointer.x - e->rect.min.x) / e->rect.size().x, 0.f, 1.f);
  slider.setValue(slider.minValue + (slider.maxValue - slider.minValue) * t);
}

void UiSystem::setPressedButtons(const std::vector<Button*>& buttons) {
  for (const Ref<Button>& old : pressedButtons_)
    if (Button* b = old.get()) b->pressed = false;
  pressedButtons_.clear();
  for (Button* b : buttons) {
    b->pressed = true;
    pressedButtons_.emplace_back(b);
  }
}

// ---- drawing -----------------------------------------------------------------------------------

void UiSystem::buildQuads() {
  quads_.clear();
  learnCharacters();
  const Button* focused = focused_.get();
  for (const UiElement& e : elements_) {
    if (e.image) appendImage(e);
    if (e.text) appendText(e);
    if (focused && e.button == focused)
      appendFocusRing(e.rect, std::max(kFocusRingUnits * e.pixelsPerUnit, kFocusRingMinPixels), quads_);
  }
  if (!notice_.empty()) appendBand(notice_, false, {0.55f, 0.08f, 0.06f, 0.92f});
  // Captions read white on near-black (17:1 and more), whatever the scene behind.
  if (!caption_.empty()) appendBand(caption_, true, {0.05f, 0.05f, 0.05f, 0.88f});
}

void UiSystem::appendBand(const std::string& text, bool bottom, glm::vec4 color) {
  // A band across the top (notices) or the bottom (captions) of the screen, over every canvas, sized to
  // the screen's height and the player's text size.
  constexpr float kTextShare = 1.f / 32.f;     // text height per screen height
  constexpr float kSmallestNoticeText = 14.f;  // px
  const glm::vec2 screen = screenSize();
  const float size = std::max(kSmallestNoticeText, screen.y * kTextShare) * textScale_;
  const float top = bottom ? screen.y - size * 3.4f : size * 0.6f;
  const UiRect band{{screen.x * 0.08f, top}, {screen.x * 0.92f, top + size * 2.8f}};
  OverlayQuad background;
  background.min = band.min;
  background.max = band.max;
  background.color = color;
  quads_.push_back(background);
  Font& f = font();
  if (!f.valid()) return;
  uploadAtlas(f.atlasFor(size));
  const TextRun run{text, glm::vec4(1.f)};
  const UiRect inner{band.min + glm::vec2(size * 0.6f, size * 0.3f),
                     band.max - glm::vec2(size * 0.6f, size * 0.3f)};
  layouter_.layout(f, std::span<const TextRun>(&run, 1), size, inner, TextAlignment::MiddleCenter, true,
                   quads_);
}

// A font size's glyph atlas goes to the renderer the first time a label of that size draws.
void UiSystem::uploadAtlas(FontAtlas& atlas) {
  // A texture handle already set means this size was uploaded before. An atlas with no width has
  // nothing to upload.
  if (!renderer_ || atlas.texture || atlas.width <= 0) return;
  TextureOptions crisp;
  crisp.repeat = false;
  crisp.mipmaps = false;
  atlas.texture = renderer_->createTexture(atlas.width, atlas.height, 1, atlas.coverage.data(), crisp);
}

void UiSystem::appendImage(const UiElement& e) {
  const Image& image = *e.image;
  if (!image.isActiveAndEnabled() || !image.enabledDrawing) return;
  glm::vec4 color = image.color;
  if (e.button && e.button->isActiveAndEnabled()) color *= buttonTint(*e.button);
  // A fully transparent image adds no quads but still catches the pointer, because hit tests
  // ignore colour.
  if (color.a <= 0.f) return;
  const TextureHandle texture = image.hasSprite() ? spriteTexture(image.sprite) : TextureHandle{};
  appendImageQuads(image, e.rect, color, texture, quads_);
}

void UiSystem::appendText(const UiElement& e) {
  const Text& text = *e.text;
  const float ownSize = text.fontSize * e.pixelsPerUnit;
  if (!text.isActiveAndEnabled() || text.text.empty() || ownSize < kSmallestTextSize) return;
  Font& f = font();
  if (!f.valid()) return;
  const std::vector<TextRun>& runs = runsOf(text);
  const float size = fittedSize(text, e.rect, ownSize);
  uploadAtlas(f.atlasFor(size));
  layouter_.layout(f, runs, size, e.rect, text.alignment, text.wrap, quads_);
}

UiSystem::LabelSetting UiSystem::labelSetting(const UiElement& e) {
  LabelSetting setting;
  if (!e.text) return setting;
  const Text& text = *e.text;
  const float ownSize = text.fontSize * e.pixelsPerUnit;
  setting.shown = catalogue_ ? std::string(catalogue_->text(text.text)) : text.text;
  Font& f = font();
  if (text.text.empty() || !f.valid() || ownSize < kSmallestTextSize) return setting;
  learnCharacters();
  const std::vector<TextRun>& runs = runsOf(text);
  setting.size = fittedSize(text, e.rect, ownSize);
  setting.block = layouter_.measure(f, runs, setting.size, e.rect, text.wrap);
  return setting;
}

// Every label's text is looked up in the catalogue as it is drawn: a text the scene or the game set in
// English shows in the player's language, and a change of language shows on the next frame.
const std::vector<TextRun>& UiSystem::runsOf(const Text& text) {
  CachedText& cached = textCache_[&text];
  const std::uint64_t generation = catalogue_ ? catalogue_->generation() : 0;
  if (cached.runs.empty() || cached.source != text.text || cached.color != text.color ||
      cached.rich != text.richText || cached.generation != generation) {
    cached.source = text.text;
    cached.color = text.color;
    cached.rich = text.richText;
    cached.generation = generation;
    const std::string_view shown = catalogue_ ? catalogue_->text(text.text) : std::string_view(text.text);
    cached.runs = text.richText ? parseRichText(shown, text.color)
                                : std::vector<TextRun>{TextRun{std::string(shown), text.color}};
    cached.fitFor = glm::vec4(-1.f);
  }
  return cached.runs;
}

// The label's size times the text scale, made smaller step by step while the text overflows its box.
float UiSystem::fittedSize(const Text& text, const UiRect& rect, float ownSize) {
  CachedText& cached = textCache_[&text];
  const glm::vec4 key(rect.size(), ownSize, textScale_);
  if (cached.fitFor == key) return cached.fitSize;
  constexpr float kStep = 0.94f;  // each try's share of the last
  const float least = ownSize * kLeastFit;
  float size = ownSize * textScale_;
  // A box without room (a label that only anchors its text) has nothing to fit.
  if (rect.size().x >= 1.f && rect.size().y >= 1.f)
    while (size > least && layouter_.measure(font(), cached.runs, size, rect, text.wrap).overflows(rect))
      size = std::max(least, size * kStep);
  cached.fitFor = key;
  cached.fitSize = size;
  return size;
}

// The font learns the letters of the language in force; the atlases baked before are dropped with their
// textures and bake again with them on first use.
void UiSystem::alsoShow(std::string_view text) {
  if (alsoShown_.find(text) != std::string::npos) return;
  alsoShown_.append(text);
  charactersWanted_ = true;
}

void UiSystem::learnCharacters() {
  const std::uint64_t generation = catalogue_ ? catalogue_->generation() : 0;
  if (generation == charactersLearnt_ && !charactersWanted_) return;
  charactersLearnt_ = generation;
  charactersWanted_ = false;
  Font& f = font();
  std::vector<char32_t> characters;
  const auto take = [&](std::string_view text) {
    const std::string s(text);
    for (std::size_t i = 0; i < s.size();) characters.push_back(nextCodepoint(s, i));
  };
  take(alsoShown_);
  if (catalogue_)
    for (std::string_view text : catalogue_->translations()) take(text);
  if (renderer_)
    for (const auto& atlas : f.atlases())
      if (atlas->texture) {
        renderer_->destroyTexture(atlas->texture);
        atlas->texture = TextureHandle{};
      }
  if (f.addCharacters(characters))
    Log::info("ui: the labels' atlases take the letters of '" + (catalogue_ ? catalogue_->language() : "") +
              "'");
}

TextureHandle UiSystem::spriteTexture(const std::string& name) {
  if (!renderer_) return {};
  // Whatever loadTexture returned is remembered, the placeholder included, so a missing picture is
  // not looked for again on each frame.
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  std::filesystem::path file = contentRoot() / "images" / name;
  // "coin" becomes coin.png, while a name that already has an extension is used as it is.
  if (!file.has_extension()) file += ".png";
  // A missing picture comes back as the renderer's placeholder, with one error line from it.
  const TextureHandle texture = renderer_->loadTexture(file.string());
  sprites_.emplace(name, texture);
  return texture;
}

// ---- files -------------------------------------------------------------------------------------

std::filesystem::path UiSystem::contentRoot() const {
  // An explicit option wins over the content library's root, and a relative "content" folder is
  // the last resort.
  if (!options_.contentRoot.empty()) return options_.contentRoot;
  if (const ContentLibrary* library = context_ ? context_->findContent() : nullptr) return library->root();
  return "content";
}

std::string UiSystem::fontPath() const {
  if (!options_.fontPath.empty()) return options_.fontPath;
  const std::filesystem::path copy = contentRoot() / "fonts" / "DejaVuSans.ttf";
  // The error_code overload reports trouble instead of throwing, so a path that cannot be examined
  // falls back to the system font.
  std::error_code ec;
  return std::filesystem::is_regular_file(copy, ec) ? copy.string() : std::string(kSystemUiFont);
}

Font& UiSystem::font() {
  // The font is loaded on first use and kept. Callers check valid() before drawing with it.
  if (!font_) font_ = Font::load(fontPath());
  return *font_;
}

}  // namespace engine
