/*
 * Turns the player's options into text keys and back, and keeps the rules that tie options
 * together. Reading goes through small helpers that check one value each and write only a good
 * one, so the caller's GameOptions never holds a half-parsed entry. Enum values travel as words
 * from name tables indexed by the enum's number, which ties the order of those tables to the order
 * of the enums. A preset sets several graphics options at once, so it is applied before the single
 * options that may override it. Key and pad bindings share one swap routine and one conflict
 * search, both built on liveTogether.
 */
#include "game/settings/game_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/config/config_file.h"
#include "engine/log/log.h"

namespace Vantrel {
namespace {

// Entries stand in InputAction order, since an action's number is its index here, in kActionLabels
// and in both binding tables. These words are also the tail of the file's keys, as in
// "controls.keyboard.steer_left", so changing one makes the binding already saved under the old
// word go unread.
constexpr std::array<std::string_view, kInputActionCount> kActionNames = {
    "throttle", "brake",     "steer_left", "steer_right", "handbrake", "pause",
    "menu_up",  "menu_down", "menu_left",  "menu_right",  "confirm",   "back",
};
constexpr std::array<std::string_view, kInputActionCount> kActionLabels = {
    "Throttle", "Brake / reverse", "Steer left", "Steer right", "Handbrake", "Pause",
    "Menu up",  "Menu down",       "Menu left",  "Menu right",  "Confirm",   "Back",
};

// The enum's number is the index into `names`. A number outside the table gives "?" instead of
// reading past its end; a negative one does too, because it becomes a huge size_t.
template <class E, std::size_t N>
std::string_view nameOf(E value, const std::array<std::string_view, N>& names) {
  const auto i = static_cast<std::size_t>(value);
  return i < N ? names[i] : std::string_view("?");
}

// In GraphicsPreset order: readChoice casts the index of the matching word straight to the enum,
// so "high" at index 2 becomes High. The shadow and scheme tables follow their enums the same way.
constexpr std::array<std::string_view, 4> kPresetNames = {"low", "medium", "high", "custom"};
constexpr std::array<std::string_view, 3> kShadowNames = {"off", "low", "high"};
constexpr std::array<std::string_view, 3> kSchemeNames = {"buttons", "wheel", "tilt"};
// The languages po/LINGUAS ships, after the system's choice and English.
constexpr std::array<LanguageChoice, 4> kLanguages = {
    {{"", ""}, {"en", "English"}, {"de", "Deutsch"}, {"ru", "Русский"}}};

// The reads below warn once per bad value, naming the key, and leave the default in place.
void readNumber(const engine::ConfigFile& f, std::string_view key, float& into, float lo, float hi) {
  std::optional<double> v = f.number(key);
  if (!v) return;
  // The finite test is needed for NaN, which compares false with both bounds and would otherwise
  // pass as in range. Both bounds are themselves allowed.
  if (!std::isfinite(*v) || *v < lo || *v > hi) {
    engine::Log::warning("options: '" + std::string(key) + "' must lie within " + std::to_string(lo) +
                         " and " + std::to_string(hi) + "; its default stands");
    return;
  }
  into = static_cast<float>(*v);
}

void readWhole(const engine::ConfigFile& f, std::string_view key, int& into, int lo, int hi) {
  std::optional<double> v = f.number(key);
  if (!v) return;
  // A fraction such as 2.5 differs from its floor and is refused rather than rounded. The range
  // test also makes the later cast to int well defined, since the value is known to fit by then.
  if (!std::isfinite(*v) || *v != std::floor(*v) || *v < lo || *v > hi) {
    engine::Log::warning("options: '" + std::string(key) + "' must be a whole number within " +
                         std::to_string(lo) + " and " + std::to_string(hi) + "; its default stands");
    return;
  }
  into = static_cast<int>(*v);
}

void readFlag(const engine::ConfigFile& f, std::string_view key, bool& into) {
  if (std::optional<bool> v = f.boolean(key)) into = *v;
}

// Matches the text exactly, case included, so "High" is refused where "high" is accepted. `count`
// limits both the words accepted and the words listed in the warning to the first ones of the
// table; it must not exceed N.
template <class E, std::size_t N>
void readChoice(const engine::ConfigFile& f, std::string_view key, E& into,
                const std::array<std::string_view, N>& names, std::size_t count = N) {
  std::optional<std::string> v = f.text(key);
  if (!v) return;
  for (std::size_t i = 0; i < count; ++i)
    if (*v == names[i]) {
      into = static_cast<E>(i);
      return;
    }
  std::string choices;
  for (std::size_t i = 0; i < count; ++i) choices += (i ? ", " : "") + std::string(names[i]);
  engine::Log::warning("options: '" + std::string(key) + "' must be one of " + choices +
                       "; its default stands");
}

// A binding is a short name of letters, digits, spaces and a few marks; anything else is junk from an edit.
bool plausibleBinding(const std::string& name) {
  // The limit of 32 counts bytes, not characters.
  if (name.empty() || name.size() > 32) return false;
  // Accepts printable ASCII from space to '~'. The unsigned char parameter keeps bytes of 0x80 and
  // above from turning negative where char is signed; they fail the upper bound instead.
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

// Gives `what` to `action` by swapping with a live action that holds it. With the default keys,
// binding "S" to Throttle hands "W" to Brake and returns Brake. Binding "S" to MenuUp displaces
// nobody, because Brake is not live in the menus, and the result is empty.
template <std::size_t N>
std::optional<InputAction> bind(std::array<std::string, N>& table, InputAction action,
                                const std::string& what) {
  const auto i = static_cast<std::size_t>(action);
  std::optional<InputAction> displaced;
  for (std::size_t j = 0; j < N; ++j) {
    // Skipping the action itself makes binding a key it already has a change of nothing, with no
    // displaced action reported.
    if (j != i && table[j] == what && liveTogether(action, static_cast<InputAction>(j))) {
      table[j] = table[i];
      displaced = static_cast<InputAction>(j);
    }
  }
  // Has to come after the loop, which still needs the action's old key to pass on.
  table[i] = what;
  return displaced;
}

}  // namespace

// In InputAction order, as the name tables are. The first six drive and the rest serve the menus,
// with Escape for Back, which is live in both.
std::array<std::string, kInputActionCount> GameOptions::Controls::defaultKeys() {
  return {"W", "S", "A", "D", "Space", "P", "Up", "Down", "Left", "Right", "Return", "Escape"};
}

std::array<std::string, kInputActionCount> GameOptions::Controls::defaultPad() {
  return {"righttrigger", "lefttrigger", "leftx-", "leftx+",  "x", "start",
          "dpup",         "dpdown",      "dpleft", "dpright", "a", "b"};
}

std::string_view actionName(InputAction action) { return nameOf(action, kActionNames); }
std::string_view actionLabel(InputAction action) { return nameOf(action, kActionLabels); }

// Leans on the enum's order: everything up to Pause is for driving. A new driving action has to be
// placed before Pause, or it would count as a menu action and be allowed to share a driving key.
bool drivingAction(InputAction action) { return action <= InputAction::Pause || action == InputAction::Back; }

bool liveTogether(InputAction a, InputAction b) {
  // Back is live everywhere; the others only in their own part of the game.
  return a == InputAction::Back || b == InputAction::Back || drivingAction(a) == drivingAction(b);
}
std::string_view presetName(GraphicsPreset preset) { return nameOf(preset, kPresetNames); }
std::span<const LanguageChoice> languageChoices() { return kLanguages; }

// Sets the quality options only; window size, fullscreen, vsync and frame cap keep their values.
// Custom changes nothing but the preset's own name, leaving the parts as they stand. Low and
// Medium look at softwareDriver, so that flag must be set before this call, and before readFrom,
// which calls it too.
void GameOptions::applyPreset(GraphicsPreset p) {
  graphics.preset = p;
  switch (p) {
    case GraphicsPreset::Low:
      graphics.renderScale = graphics.softwareDriver ? 1.f : 0.6f;
      graphics.shadows = ShadowQuality::Off;
      graphics.msaa = 0;
      graphics.fog = true;
      graphics.snow = false;
      break;
    case GraphicsPreset::Medium:
      graphics.renderScale = graphics.softwareDriver ? 1.f : 0.8f;
      graphics.shadows = ShadowQuality::Low;
      graphics.msaa = 0;
      graphics.fog = true;
      graphics.snow = true;
      break;
    case GraphicsPreset::High:
      graphics.renderScale = 1.f;
      graphics.shadows = ShadowQuality::High;
      graphics.msaa = 4;
      graphics.fog = true;
      graphics.snow = true;
      break;
    case GraphicsPreset::Custom:
      break;
  }
}

// Looks for each word anywhere in the driver's name, case included, so "llvmpipe (LLVM)" gives
// Low. Any other name, an empty one too, gives High.
GraphicsPreset GameOptions::presetForRenderer(std::string_view renderer) {
  // Drivers that rasterise on the processor name themselves so.
  for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
    if (renderer.find(soft) != std::string_view::npos) return GraphicsPreset::Low;
  return GraphicsPreset::High;
}

// Options that are missing or refused keep what this object held before the call, which is the
// default only for a freshly made one.
void GameOptions::readFrom(const engine::ConfigFile& f) {
  readNumber(f, "sound.master", sound.master, 0.f, 1.f);
  readNumber(f, "sound.effects", sound.effects, 0.f, 1.f);
  readNumber(f, "sound.engine", sound.engine, 0.f, 1.f);
  readNumber(f, "sound.music", sound.music, 0.f, 1.f);
  readFlag(f, "sound.mute", sound.mute);

  // The preset first: its parts, where the file gives them, override it (and make it custom in the screen).
  readChoice(f, "graphics.preset", graphics.preset, kPresetNames);
  // With "low" and a separate msaa of 4 in the file, shadows and snow go off but msaa ends at 4.
  // Applying the preset after the parts would wipe such choices out. For Custom there is nothing
  // to apply, and parts the file lacks keep their present values.
  if (graphics.preset != GraphicsPreset::Custom) applyPreset(graphics.preset);
  readNumber(f, "graphics.render_scale", graphics.renderScale, 0.5f, 1.f);
  readChoice(f, "graphics.shadows", graphics.shadows, kShadowNames);
  readWhole(f, "graphics.msaa", graphics.msaa, 0, 4);
  // 1 and 3 lie within the range readWhole accepts, so they have to be caught separately.
  if (graphics.msaa == 1 || graphics.msaa == 3) {
    engine::Log::warning("options: 'graphics.msaa' must be 0, 2 or 4; it is 0");
    graphics.msaa = 0;
  }
  readFlag(f, "graphics.fog", graphics.fog);
  readFlag(f, "graphics.snow", graphics.snow);
  readFlag(f, "graphics.fullscreen", graphics.fullscreen);
  readWhole(f, "graphics.window_width", graphics.windowWidth, 320, 7680);
  readWhole(f, "graphics.window_height", graphics.windowHeight, 240, 4320);
  readFlag(f, "graphics.vsync", graphics.vsync);
  readWhole(f, "graphics.frame_cap", graphics.frameCap, 0, 360);
  // 0 means no cap, so the lower limit of 20 cannot be given to readWhole as a plain range. A cap
  // of 10 passes there and becomes 60 here.
  if (graphics.frameCap > 0 && graphics.frameCap < 20) {
    engine::Log::warning("options: 'graphics.frame_cap' must be 0 or at least 20; it is 60");
    graphics.frameCap = 60;
  }

  readChoice(f, "controls.scheme", controls.scheme, kSchemeNames);
  readNumber(f, "controls.steering_sensitivity", controls.steeringSensitivity, 0.25f, 2.f);
  readNumber(f, "controls.dead_zone", controls.deadZone, 0.f, 0.5f);
  readFlag(f, "controls.invert_steering", controls.invertSteering);
  for (std::size_t i = 0; i < kInputActionCount; ++i) {
    const std::string name(kActionNames[i]);
    // The pairs hold pointers to the tables, so the copies made by the loop still write into this
    // object's own bindings.
    for (auto [table, prefix] :
         {std::pair{&controls.keys, "controls.keyboard."}, std::pair{&controls.pad, "controls.pad."}}) {
      const std::string key = prefix + name;
      std::optional<std::string> v = f.text(key);
      if (!v) continue;
      if (!plausibleBinding(*v)) {
        engine::Log::warning("options: '" + key + "' is not a key name; its default stands");
        continue;
      }
      (*table)[i] = *v;
    }
  }
  // Runs once all bindings are in, because a clash can come from a default the file left alone:
  // with only throttle set to "S", it collides with Brake's default. The clash is reported and
  // both bindings stay.
  for (auto [a, b] : keyConflicts())
    engine::Log::warning("options: " + std::string(actionName(a)) + " and " + std::string(actionName(b)) +
                         " share the key " + controls.keys[static_cast<std::size_t>(a)] +
                         "; rebind one of them in the options");

  readNumber(f, "camera.distance", camera.distance, 4.f, 16.f);
  readNumber(f, "camera.height", camera.height, 1.5f, 8.f);
  readNumber(f, "camera.swing", camera.swing, 1.f, 10.f);

  if (std::optional<std::string> v = f.text("general.language")) {
    // "system" in the file is the empty choice: follow the locale.
    const std::string chosen = *v == "system" ? std::string() : *v;
    // The first entry's code is empty, so "system" passes this test like any shipped language.
    if (std::any_of(kLanguages.begin(), kLanguages.end(),
                    [&](const LanguageChoice& l) { return l.code == chosen; }))
      general.language = chosen;
    else
      engine::Log::warning(
          "options: 'general.language' names no language the game has; it follows the system");
  }
  readNumber(f, "general.text_size", general.textScale, 1.f, 1.5f);
  readFlag(f, "general.captions", general.captions);
  readFlag(f, "general.reduce_motion", general.reduceMotion);
}

namespace {
// A fraction as a person would type it: 0.9, not the 0.899999976 a float widens to.
double tidy(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }
}  // namespace

// The keys and words must match those readFrom looks up, or a saved option would not come back.
// softwareDriver is left out, being found afresh on each run.
void GameOptions::writeTo(engine::ConfigFile& f) const {
  f.set("sound.master", tidy(sound.master));
  f.set("sound.effects", tidy(sound.effects));
  f.set("sound.engine", tidy(sound.engine));
  f.set("sound.music", tidy(sound.music));
  f.set("sound.mute", sound.mute);
  f.set("graphics.preset", std::string(presetName(graphics.preset)));
  f.set("graphics.render_scale", tidy(graphics.renderScale));
  f.set("graphics.shadows", std::string(nameOf(graphics.shadows, kShadowNames)));
  f.set("graphics.msaa", static_cast<double>(graphics.msaa));
  f.set("graphics.fog", graphics.fog);
  f.set("graphics.snow", graphics.snow);
  f.set("graphics.fullscreen", graphics.fullscreen);
  f.set("graphics.window_width", static_cast<double>(graphics.windowWidth));
  f.set("graphics.window_height", static_cast<double>(graphics.windowHeight));
  f.set("graphics.vsync", graphics.vsync);
  f.set("graphics.frame_cap", static_cast<double>(graphics.frameCap));
  f.set("controls.scheme", std::string(nameOf(controls.scheme, kSchemeNames)));
  f.set("controls.steering_sensitivity", tidy(controls.steeringSensitivity));
  f.set("controls.dead_zone", tidy(controls.deadZone));
  f.set("controls.invert_steering", controls.invertSteering);
  for (std::size_t i = 0; i < kInputActionCount; ++i) {
    f.set("controls.keyboard." + std::string(kActionNames[i]), controls.keys[i]);
    f.set("controls.pad." + std::string(kActionNames[i]), controls.pad[i]);
  }
  f.set("camera.distance", tidy(camera.distance));
  f.set("camera.height", tidy(camera.height));
  f.set("camera.swing", tidy(camera.swing));
  // Mirrors readFrom, which turns "system" back into the empty choice.
  f.set("general.language", general.language.empty() ? std::string("system") : general.language);
  f.set("general.text_size", tidy(general.textScale));
  f.set("general.captions", general.captions);
  f.set("general.reduce_motion", general.reduceMotion);
}

std::optional<InputAction> GameOptions::bindKey(InputAction action, const std::string& key) {
  return bind(controls.keys, action, key);
}

std::optional<InputAction> GameOptions::bindPad(InputAction action, const std::string& control) {
  return bind(controls.pad, action, control);
}

// Touches the two binding tables only; scheme, sensitivity, dead zone and inversion stay as the
// player set them.
void GameOptions::resetBindings() {
  controls.keys = Controls::defaultKeys();
  controls.pad = Controls::defaultPad();
}

namespace {
// Starting j after i reports each pair once, with the earlier action first, and never an action
// against itself. Three driving actions on one key give three pairs.
std::vector<std::pair<InputAction, InputAction>> conflicts(
    const std::array<std::string, kInputActionCount>& table) {
  std::vector<std::pair<InputAction, InputAction>> out;
  for (std::size_t i = 0; i < kInputActionCount; ++i)
    for (std::size_t j = i + 1; j < kInputActionCount; ++j) {
      const auto a = static_cast<InputAction>(i), b = static_cast<InputAction>(j);
      if (table[i] == table[j] && liveTogether(a, b)) out.emplace_back(a, b);
    }
  return out;
}
}  // namespace

std::vector<std::pair<InputAction, InputAction>> GameOptions::keyConflicts() const {
  return conflicts(controls.keys);
}

std::vector<std::pair<InputAction, InputAction>> GameOptions::padConflicts() const {
  return conflicts(controls.pad);
}

// Only builds the path; no folder or file is created here. A variable that is set but empty counts
// as unset, so an empty XDG_CONFIG_HOME falls through to HOME.
std::filesystem::path optionsFilePath() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "tractor/options.toml";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config/tractor/options.toml";
  // With neither variable usable, the options sit in the working directory, so the place then
  // depends on where the game was started.
  return std::filesystem::current_path() / "tractor-options.toml";
}

}  // namespace Vantrel
