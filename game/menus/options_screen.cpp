/*
 * Shows the player's options in a panel, changes them and waits for new key and pad bindings.
 * OptionsOpener makes the panel from a template once and then reuses it. A row finds its screen
 * through its parents; an option row steps its value and calls changed(), while a binding row
 * calls listen(). onFrame then waits for a key or control, and finishListening stores it or gives
 * up. changed() applies, saves and redraws. While open, the screen keeps a hold, and a state
 * shared through the context tells other code whether the keys belong to it.
 */
#include "game/menus/options_screen.h"

#include <array>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/sdk/ads/ads_sdk.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_controller.h"
#include "game/menus/screen_moves.h"
#include "game/settings/option_items.h"
#include "game/settings/player_options.h"

namespace Vantrel {
namespace {

// The position is the page number that ShowPage takes, and the name is the child looked up under
// both "Pages" and "Tabs". Reordering or renaming an entry has to go with the panel and its bound
// buttons.
constexpr std::array<const char*, 6> kPages = {"Sound", "Graphics", "Controls", "Keys", "Camera", "General"};
const glm::vec4 kTabOn{0.949f, 0.761f, 0.188f, 1.f};  // the game's yellow
const glm::vec4 kTabOff{1.f, 1.f, 1.f, 0.87f};

// What one game knows of its options screen: open or not, and the frame it last closed in.
struct ScreenState {
  // Kept in the context and not in the screen, so that ownsKeys can answer for code that has no
  // pointer to the screen.
  bool open = false;
  // The largest 64-bit value, which no frame count reaches in practice, so a screen that never
  // closed does not claim the current frame.
  std::uint64_t closedFrame = ~std::uint64_t{0};
};

// Does nothing when the object or its Text is missing, so callers can pass the result of find()
// directly.
void setText(engine::SceneObject* o, const std::string& text) {
  if (engine::Text* t = o ? o->getComponent<engine::Text>() : nullptr) t->text = text;
}

// Compares the name with that of each action in turn, which relies on the actions being numbered
// from 0 without gaps. An unknown name gives nothing.
std::optional<InputAction> actionNamed(std::string_view name) {
  for (std::size_t i = 0; i < kInputActionCount; ++i)
    if (actionName(static_cast<InputAction>(i)) == name) return static_cast<InputAction>(i);
  return std::nullopt;
}

std::string label(const engine::Catalogue& words, InputAction a) {
  return std::string(words.text(actionLabel(a)));
}

// Returns a reference into the options, so the text changes with the next rebind; copy it if the
// old name is needed.
const std::string& binding(const GameOptions& o, InputAction a, bool pad) {
  const auto i = static_cast<std::size_t>(a);
  return pad ? o.controls.pad[i] : o.controls.keys[i];
}

bool adOnScreen(const engine::Context& context) {
  const engine::AdsSdk* ads = context.findAds();
  return ads && (ads->showingAd() || ads->privacyDialogShowing());
}

}  // namespace

// ---- OptionRow ----

void OptionRow::onCreate() {
  // Said once here, because step and refresh pass over an unknown option without a word.
  if (!findOptionItem(option)) engine::Log::error("OptionRow: '" + option + "' is no option");
}

void OptionRow::Next() { step(+1); }
void OptionRow::Previous() { step(-1); }

// Changes the option in place first; the screen's changed() then applies, saves and redraws it,
// this row included.
void OptionRow::step(int direction) {
  const OptionItem* item = findOptionItem(option);
  if (!item) return;
  item->step(PlayerOptions::of(context()).options(), direction);
  screen::playClick();
  if (OptionsScreen* screen = OptionsScreen::of(*this)) screen->changed();
}

void OptionRow::refresh() {
  const OptionItem* item = findOptionItem(option);
  if (!item) return;
  const GameOptions& o = PlayerOptions::of(context()).options();
  setText(object().find("Value Box/Value"), item->text(o, engine::Catalogue::of(context())));
  // The bar is optional: a row without one shows only its text.
  if (engine::SceneObject* bar = object().find("Value Box/Bar"))
    if (engine::Image* image = bar->getComponent<engine::Image>()) image->setFillAmount(item->fraction(o));
}

void OptionRow::describe(engine::FieldTable<OptionRow>& t) {
  t.field("option", &OptionRow::option).op("Next", &OptionRow::Next).op("Previous", &OptionRow::Previous);
}

// ---- BindingRow ----

void BindingRow::onCreate() {
  if (!boundAction()) engine::Log::error("BindingRow: '" + action + "' is no action");
}

// Looked up from the name on each call, so there is no cached action to keep in step with the
// field.
std::optional<InputAction> BindingRow::boundAction() const { return actionNamed(action); }

void BindingRow::RebindKey() {
  // The action is tested before it is dereferenced, so a row with a wrong name never starts
  // listening.
  if (OptionsScreen* screen = OptionsScreen::of(*this); screen && boundAction())
    screen->listen(*boundAction(), false);
}

void BindingRow::RebindPad() {
  if (OptionsScreen* screen = OptionsScreen::of(*this); screen && boundAction())
    screen->listen(*boundAction(), true);
}

// Rewrites both labels from the options, which also clears the "..." that listen() puts there.
void BindingRow::refresh() {
  const std::optional<InputAction> a = boundAction();
  if (!a) return;
  const GameOptions& o = PlayerOptions::of(context()).options();
  const engine::Catalogue& words = engine::Catalogue::of(context());
  setText(object().find("Key/Label"), bindingText(binding(o, *a, false), false, words));
  setText(object().find("Pad/Label"), bindingText(binding(o, *a, true), true, words));
}

void BindingRow::describe(engine::FieldTable<BindingRow>& t) {
  t.field("action", &BindingRow::action)
      .op("RebindKey", &BindingRow::RebindKey)
      .op("RebindPad", &BindingRow::RebindPad);
}

// ---- OptionsOpener ----

void OptionsOpener::onStart() {
  if (openAtStart) Open();
}

// Makes the panel on the first call and opens the same one afterwards, so it comes back on the
// page it was left on.
void OptionsOpener::Open() {
  OptionsScreen* screen = panel_ ? panel_->getComponent<OptionsScreen>() : nullptr;
  if (!screen) {
    engine::SceneObject* made = runtime().instantiate(panelTemplate);
    screen = made ? made->getComponent<OptionsScreen>() : nullptr;
    if (!screen) {
      // A missing template has said why in its own line already.
      if (made)
        engine::Log::error("OptionsOpener: the template '" + panelTemplate + "' has no OptionsScreen");
      return;
    }
    // Kept only once an OptionsScreen was found, so a template without one is tried afresh on the
    // next call.
    panel_ = made;
    // Has to be set before the screen can close, as Close reads it. It replaces whatever value the
    // template carried.
    screen->sceneOnClose = sceneOnClose;
  }
  screen->Open();
}

void OptionsOpener::describe(engine::FieldTable<OptionsOpener>& t) {
  t.field("panelTemplate", &OptionsOpener::panelTemplate)
      .field("openAtStart", &OptionsOpener::openAtStart)
      .field("sceneOnClose", &OptionsOpener::sceneOnClose)
      .op("Open", &OptionsOpener::Open);
}

// ---- OptionsScreen ----

OptionsScreen* OptionsScreen::of(const engine::Behaviour& row) {
  // Starts at the row's own object and climbs; the nearest screen wins.
  for (engine::SceneObject* o = &row.object(); o; o = o->parent())
    if (OptionsScreen* s = o->getComponent<OptionsScreen>()) return s;
  engine::Log::error("options: a row outside any options screen");
  return nullptr;
}

// True while the screen is open and for the rest of the frame it closed in. Closed in frame 120,
// it still owns the keys for code asking later in 120, but not in 121.
bool OptionsScreen::ownsKeys(const engine::Behaviour& asker) {
  const ScreenState& s = asker.context().local<ScreenState>();
  // Closing by the back key must not also open the exit dialog behind, in the same frame.
  return s.open || s.closedFrame == asker.runtime().clock().frameCount();
}

// Open and Close switch this child and not the panel itself, which carries the component.
engine::SceneObject* OptionsScreen::screenObject() const { return object().find("Screen"); }

void OptionsScreen::onDestroy() {
  // The holds end with this screen by themselves.
  if (open_) context().local<ScreenState>().open = false;
}

// A second call while open does nothing, so the hold is not taken twice and the list of hidden
// natives is not overwritten.
void OptionsScreen::Open() {
  if (open_) return;
  engine::SceneObject* s = screenObject();
  if (!s) {
    engine::Log::error("options: the panel has no 'Screen' child");
    return;
  }
  s->setActive(true);
  open_ = true;
  // Over the pause screen or a menu, the game's own keys (the pause key) are the screen's.
  openHold_ = runtime().holds().take({.what = "options screen", .modal = true}, this);
  // Natives draw above every canvas: they stand aside while the screen is open.
  hiddenNatives_ = AdsController::hideVisibleNatives();
  context().local<ScreenState>().open = true;
  showPage(page_);
  refreshAll();
  showConflicts();
  screen::playClick();
}

void OptionsScreen::Close() {
  if (!open_) return;
  // Ends the wait first, while the screen still counts as open: the old binding stays and the
  // listening hold is released.
  if (listen_) finishListening(std::nullopt);
  if (engine::SceneObject* s = screenObject()) s->setActive(false);
  open_ = false;
  runtime().holds().release(openHold_);
  openHold_ = 0;
  // Gives back just the natives that Open put aside; the list is then cleared for the next
  // opening.
  AdsController::showNativesAgain(hiddenNatives_);
  hiddenNatives_.clear();
  ScreenState& state = context().local<ScreenState>();
  state.open = false;
  // Recorded with the flag, so that the press which closed the screen is not taken up by other
  // code in this frame.
  state.closedFrame = runtime().clock().frameCount();
  PlayerOptions::of(context()).save();
  screen::playClick();
  // Comes last, after the holds are released and the options saved. An empty name stays in the
  // current scene, as over the pause screen.
  if (!sceneOnClose.empty()) runtime().loadScene(sceneOnClose);
}

// The button's version, with a click; Open uses showPage directly and plays its own single click.
void OptionsScreen::ShowPage(int page) {
  screen::playClick();
  showPage(page);
}

// A number outside 0 to 5 is logged and the current page stays.
void OptionsScreen::showPage(int page) {
  if (page < 0 || page >= static_cast<int>(kPages.size())) {
    engine::Log::warning("options: no page " + std::to_string(page));
    return;
  }
  // The waiting row is about to be hidden, so its wait ends with the old binding kept.
  if (listen_) finishListening(std::nullopt);
  page_ = page;
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    const bool on = static_cast<int>(i) == page;
    if (engine::SceneObject* p = object().find(std::string("Screen/Card/Pages/") + kPages[i]))
      p->setActive(on);
    if (engine::SceneObject* tab = object().find(std::string("Screen/Card/Tabs/") + kPages[i]))
      if (engine::Image* image = tab->getComponent<engine::Image>()) image->color = on ? kTabOn : kTabOff;
  }
  // Replaces the line about a wait given up just above, so the status speaks of conflicts or is
  // empty.
  showConflicts();
  // The keys and the pad start on the page's first row, once it is laid out.
  focusFirstRow_ = true;
}

// Tried each frame until the page is laid out and its first button takes the focus.
void OptionsScreen::focusFirstRow() {
  // Looks for "Previous", the first button of an option row, or "Key", that of a binding row. The
  // flag is cleared only when a button takes the focus, so a page not ready yet is tried again in
  // the next frame.
  engine::UiSystem* ui = context().findUi();
  engine::SceneObject* pageObject = object().find(std::string("Screen/Card/Pages/") + kPages[page_]);
  if (!ui || !pageObject) return;
  for (const auto& row : pageObject->children())
    for (const char* first : {"Previous", "Key"})
      if (engine::SceneObject* b = row->find(first))
        if (engine::Button* button = b->getComponent<engine::Button>(); button && ui->setFocus(button)) {
          focusFirstRow_ = false;
          return;
        }
}

void OptionsScreen::ResetControls() {
  if (listen_) finishListening(std::nullopt);
  PlayerOptions::of(context()).options().resetBindings();
  screen::playClick();
  changed();
  // Written last, so it replaces the line that a wait given up above has left.
  setStatus(engine::translated(context(), "Every key and pad control is back to its default."));
}

// Applies and saves on each change, not just on closing, so the effect is immediate and a game
// that is killed keeps it.
void OptionsScreen::changed() {
  PlayerOptions& player = PlayerOptions::of(context());
  player.apply(context());
  player.save();
  refreshAll();
}

void OptionsScreen::refreshAll() {
  engine::SceneObject* s = screenObject();
  if (!s) return;
  // All rows are redrawn and not just the changed one, because a rebind can move another action's
  // binding too.
  for (OptionRow* row : s->getComponentsInChildren<OptionRow>(true)) row->refresh();
  for (BindingRow* row : s->getComponentsInChildren<BindingRow>(true)) row->refresh();
}

void OptionsScreen::setStatus(const std::string& text) { setText(object().find("Screen/Card/Status"), text); }

// Gives an empty text when the panel has no status line.
std::string OptionsScreen::status() const {
  const engine::SceneObject* s = object().find("Screen/Card/Status");
  const engine::Text* t = s ? s->getComponent<engine::Text>() : nullptr;
  return t ? t->text : std::string();
}

// The status line is whole sentences, one after another.
std::string OptionsScreen::conflictText() {
  const GameOptions& o = PlayerOptions::of(context()).options();
  const engine::Catalogue& words = engine::Catalogue::of(context());
  std::string text;
  // Keys first, then the pad. Two shared bindings give two sentences, with a space before the
  // second, and then the single request to rebind.
  for (bool pad : {false, true})
    for (auto [a, b] : pad ? o.padConflicts() : o.keyConflicts())
      text.append(text.empty() ? "" : " ")
          .append(engine::translated(words, "{action} and {other} share {binding}.",
                                     {{"action", label(words, a)},
                                      {"other", label(words, b)},
                                      {"binding", bindingText(binding(o, a, pad), pad, words)}}));
  return text.empty() ? text : text.append(" ").append(engine::translated(words, "Rebind one of them."));
}

void OptionsScreen::showConflicts() { setStatus(conflictText()); }

// Starts the wait for a new binding. Called for another button during a wait, it switches to that
// one with the full time again, and the first action keeps its binding.
void OptionsScreen::listen(InputAction action, bool pad) {
  // The same button again gives up.
  if (listen_ && listen_->action == action && listen_->pad == pad) {
    finishListening(std::nullopt);
    return;
  }
  screen::playClick();
  // The frame is noted so that onFrame can pass over the press that started the wait.
  listen_ = Listen{action, pad, runtime().clock().frameCount(), listenSeconds};
  // Switching buttons during a wait keeps the hold already taken, so finishListening has just one
  // to release.
  if (!runtime().holds().held(listenHold_))
    listenHold_ = runtime().holds().take({.what = "key binding", .holdsFocus = true}, this);
  const engine::Catalogue& words = engine::Catalogue::of(context());
  setStatus(pad ? engine::translated(words, "Press the pad control for {action} (B gives up).",
                                     {{"action", label(words, action)}})
                : engine::translated(words, "Press the key for {action} (Escape gives up).",
                                     {{"action", label(words, action)}}));
  // Must come before the "..." below: it restores the label of a row that waited earlier and would
  // wipe the new mark if it ran afterwards.
  refreshAll();
  // The row shows that it waits.
  for (BindingRow* row : screenObject()->getComponentsInChildren<BindingRow>(true))
    if (row->boundAction() == action) setText(row->object().find(pad ? "Pad/Label" : "Key/Label"), "...");
}

// Needs a wait in progress, as it reads listen_ unchecked. No name means given up: the binding
// stays and the status says so.
void OptionsScreen::finishListening(const std::optional<std::string>& name) {
  // Copied, because the reset on the next line destroys the original and the action is still
  // needed below.
  const Listen l = *listen_;
  listen_.reset();
  runtime().holds().release(listenHold_);
  listenHold_ = 0;
  GameOptions& o = PlayerOptions::of(context()).options();
  const engine::Catalogue& words = engine::Catalogue::of(context());
  if (!name) {
    setStatus(engine::translated(words, "{action} keeps {binding}.",
                                 {{"action", label(words, l.action)},
                                  {"binding", bindingText(binding(o, l.action, l.pad), l.pad, words)}}));
    refreshAll();
    return;
  }
  // Yields the action that lost this binding, if there was one. Its new binding is read from the
  // options afterwards for the status line.
  const std::optional<InputAction> moved = l.pad ? o.bindPad(l.action, *name) : o.bindKey(l.action, *name);
  changed();
  std::string text =
      engine::translated(words, "{action} is on {binding}.",
                         {{"action", label(words, l.action)}, {"binding", bindingText(*name, l.pad, words)}});
  if (moved)
    text.append(" ").append(
        engine::translated(words, "{action} had it and takes {binding}.",
                           {{"action", label(words, *moved)},
                            {"binding", bindingText(binding(o, *moved, l.pad), l.pad, words)}}));
  // A swap can leave the moved key on a third action: that shows too.
  const std::string conflicts = conflictText();
  setStatus(conflicts.empty() ? text : text + " " + conflicts);
}

// While nothing is being bound, the back key closes the screen unless an ad or its privacy dialog
// is up. During a wait that check is skipped, so the press goes to the binding instead.
void OptionsScreen::onFrame() {
  if (!open_) return;
  if (focusFirstRow_) focusFirstRow();
  const engine::Input& input = context().input();
  if (!listen_) {
    if (!adOnScreen(context()) && input.backPressed()) Close();
    return;
  }
  // The press on the row's button would otherwise be read as the new binding. A wait begun in
  // frame 50 looks at input from 51 on.
  if (runtime().clock().frameCount() <= listen_->fromFrame) return;
  // Escape and the pad's b give up a wait, except when Back itself is being bound; otherwise Back
  // could not be put on them again.
  const bool bindingBack = listen_->action == InputAction::Back;
  if (!listen_->pad) {
    if (std::optional<engine::Scancode> key = input.firstKeyDown()) {
      const std::string name = engine::Input::scancodeName(*key);
      finishListening(name == "Escape" && !bindingBack ? std::nullopt : std::optional(name));
      return;
    }
  } else if (std::optional<engine::PadControl> control = input.firstPadControlDown()) {
    const std::string name = control->name();
    finishListening(name == "b" && !bindingBack ? std::nullopt : std::optional(name));
    return;
  }
  // Real time, so the wait lasts the same over a paused game whose time scale is changed. A press
  // in the last frame still counts, since it returns before this line.
  listen_->secondsLeft -= runtime().clock().realDeltaTime();
  if (listen_->secondsLeft <= 0.f) finishListening(std::nullopt);
}

// The running state is left out; only the values a scene may set and the actions a button may call
// are listed.
void OptionsScreen::describe(engine::FieldTable<OptionsScreen>& t) {
  t.field("sceneOnClose", &OptionsScreen::sceneOnClose)
      .field("listenSeconds", &OptionsScreen::listenSeconds)
      .op("Open", &OptionsScreen::Open)
      .op("Close", &OptionsScreen::Close)
      .op("ShowPage", &OptionsScreen::ShowPage)
      .op("ResetControls", &OptionsScreen::ResetControls);
}

}  // namespace Vantrel
