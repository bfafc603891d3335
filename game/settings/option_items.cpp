/*
 * Builds the options table: a constant array of rows, each with a key, a label and three plain
 * function pointers that read or change one value of the GameOptions passed in. Number and on/off
 * rows get their functions from the Slider and Toggle templates, one instantiation per field,
 * while choice rows name theirs by hand. A step changes only the options object; saving and
 * applying are left to the caller. Steps on settings that belong to a graphics preset also mark
 * the preset as custom, so the Quality row stops naming a preset that no longer holds.
 */
#include "game/settings/option_items.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vantrel {
namespace {

using O = GameOptions;
using engine::Catalogue;
using engine::translated;

std::string whole(long v) { return std::to_string(v); }
std::string percent(float v, const Catalogue& c) {
  // Rounding matters because most tenths have no exact float form: a product just under 70 still
  // reads 70%, where a plain cast would show 69%.
  return translated(c, "{percent}%", {{"percent", whole(std::lround(v * 100.f))}});
}
std::string metres(float v, const Catalogue& c) {
  // Half metres show their half: "3.5 m", "4 m".
  const long tenths = std::lround(v * 10.f);
  // 40 tenths read "4 m" here, while 35 split into 3 and 5 below. Testing the rounded tenths means
  // 3.96 also reads "4 m", not "4.0 m".
  if (tenths % 10 == 0) return translated(c, "{metres} m", {{"metres", whole(tenths / 10)}});
  return translated(c, "{whole}.{tenths} m", {{"whole", whole(tenths / 10)}, {"tenths", whole(tenths % 10)}});
}
std::string perSecond(float v, const Catalogue& c) {
  return translated(c, "{count} / s", {{"count", whole(std::lround(v))}});
}
std::string onOff(bool v, const Catalogue& c) { return v ? translated(c, "On") : translated(c, "Off"); }

// A value on a grid of `step` between lo and hi; stepping snaps to the grid, so a hand-edited 0.73 steps to
// 0.8, never to 0.83.
float stepped(float v, int direction, float lo, float hi, float step) {
  // The position is counted in whole steps from lo, rounded first and moved after. With lo 0.25
  // and step 0.25, 0.6 lies 1.4 steps up, rounds to 1, and a step up gives 0.75. A value nearer
  // the next grid point counts as being there: 0.7 rounds to 2 and goes up to 1.0.
  const float n = std::round((v - lo) / step) + static_cast<float>(direction);
  // Rebuilding from lo instead of adding to v keeps float errors from piling up over many presses.
  // The clamp makes a slider stop at its ends, where a choice goes round.
  return std::clamp(lo + n * step, lo, hi);
}

// The ranges of the number rows: least, most and one step, in the option's own unit.
struct Fraction {
  static constexpr float lo = 0.f, hi = 1.f, step = 0.1f;
};
struct ViewScale {
  static constexpr float lo = 0.5f, hi = 1.f, step = 0.05f;
};
struct Sensitivity {
  static constexpr float lo = 0.25f, hi = 2.f, step = 0.25f;
};
struct DeadZone {
  static constexpr float lo = 0.f, hi = 0.5f, step = 0.05f;
};
struct Distance {
  static constexpr float lo = 4.f, hi = 16.f, step = 1.f;
};
struct Height {
  static constexpr float lo = 1.5f, hi = 8.f, step = 0.5f;
};
struct Swing {
  static constexpr float lo = 1.f, hi = 10.f, step = 1.f;
};

// A number row over one field of one section of the options.
template <auto Section, auto Field, class Range, std::string (*Format)(float, const Catalogue&),
          bool Custom = false>
struct Slider {
  // Section picks the sub-struct and Field the float inside it. Both are template arguments, so
  // these functions carry no state and their addresses fit the bare pointers of OptionItem.
  static float& ref(O& o) { return (o.*Section).*Field; }
  static float get(const O& o) { return (o.*Section).*Field; }
  static std::string text(const O& o, const Catalogue& c) { return Format(get(o), c); }
  static void step(O& o, int d) {
    ref(o) = stepped(get(o), d, Range::lo, Range::hi, Range::step);
    // Set for a row whose value belongs to the graphics preset, such as the render scale; a volume
    // leaves the preset alone.
    if (Custom) o.graphics.preset = GraphicsPreset::Custom;
  }
  // A distance of 7 in the range 4 to 16 gives 3 / 12, a bar a quarter full.
  static float fraction(const O& o) { return (get(o) - Range::lo) / (Range::hi - Range::lo); }
  static OptionItem item(std::string_view key, std::string_view label) {
    return {key, label, OptionKind::Slider, &text, &step, &fraction};
  }
};

template <auto Section, auto Field, bool Custom = false>
struct Toggle {
  static bool& ref(O& o) { return (o.*Section).*Field; }
  static std::string text(const O& o, const Catalogue& c) { return onOff((o.*Section).*Field, c); }
  // The direction goes unused because both arrows flip, but the parameter must stay for the
  // function to fit the row's step pointer.
  static void step(O& o, int) {
    ref(o) = !ref(o);
    if (Custom) o.graphics.preset = GraphicsPreset::Custom;
  }
  static float fraction(const O& o) { return (o.*Section).*Field ? 1.f : 0.f; }
  static OptionItem item(std::string_view key, std::string_view label) {
    return {key, label, OptionKind::Toggle, &text, &step, &fraction};
  }
};

// Goes round a list: the next entry after the current one, or the first past it when the current value
// is not in the list (a size typed into the file).
template <class T, std::size_t N>
T around(const std::array<T, N>& list, const T& now, int direction) {
  // Stepping back adds N - 1 instead of subtracting 1, as the index is unsigned and would wrap
  // below zero. With seven entries, down from the first is (0 + 6) % 7, the last.
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == now) return list[(i + (direction > 0 ? 1 : N - 1)) % N];
  // Looking for the first larger entry needs an ascending list. Among the frame caps, 100 finds
  // 120: up gives 120, down the entry before it, 90. Beyond the ends it goes round, so up from 300
  // gives 0, and down from a size below the smallest gives the largest.
  const auto past = std::find_if(list.begin(), list.end(), [&](const T& v) { return now < v; });
  if (direction > 0) return past == list.end() ? list.front() : *past;
  return past == list.begin() ? list.back() : *(past - 1);
}

// Custom is left out, so the arrows never land on it.
constexpr std::array<GraphicsPreset, 3> kPresets = {GraphicsPreset::Low, GraphicsPreset::Medium,
                                                    GraphicsPreset::High};
constexpr std::array<ShadowQuality, 3> kShadows = {ShadowQuality::Off, ShadowQuality::Low,
                                                   ShadowQuality::High};
constexpr std::array<int, 3> kSamples = {0, 2, 4};
// Zero means no cap. It sorts below 30, so both a step down from 30 and a step up from 240 lift
// the cap.
constexpr std::array<int, 7> kFrameCaps = {0, 30, 60, 90, 120, 144, 240};
constexpr std::array<ControlScheme, 3> kSchemes = {ControlScheme::Buttons, ControlScheme::Wheel,
                                                   ControlScheme::Tilt};
// Common window sizes, smallest first, as pairs compared by width then height.
constexpr std::array<std::pair<int, int>, 7> kSizes = {
    {{1024, 576}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2340, 1080}, {2560, 1440}}};

std::string presetText(const O& o, const Catalogue& c) {
  switch (o.graphics.preset) {
    case GraphicsPreset::Low:
      return translated(c, "Low");
    case GraphicsPreset::Medium:
      return translated(c, "Medium");
    case GraphicsPreset::High:
      return translated(c, "High");
    // Custom leaves the switch for the return below, which also covers a number outside the enum,
    // so every path gives a text.
    case GraphicsPreset::Custom:
      break;
  }
  return translated(c, "Custom");
}
void presetStep(O& o, int d) {
  // From custom the arrows go to the nearest named preset: up to high, down to low.
  const GraphicsPreset now = o.graphics.preset;
  // The named presets go round among themselves, so up from high gives low. Custom must be caught
  // before the call to around, since kPresets does not hold it.
  o.applyPreset(now == GraphicsPreset::Custom ? (d > 0 ? GraphicsPreset::High : GraphicsPreset::Low)
                                              : around(kPresets, now, d));
}

std::string shadowText(const O& o, const Catalogue& c) {
  return o.graphics.shadows == ShadowQuality::Off   ? translated(c, "Off")
         : o.graphics.shadows == ShadowQuality::Low ? translated(c, "Low")
                                                    : translated(c, "High");
}
void shadowStep(O& o, int d) {
  o.graphics.shadows = around(kShadows, o.graphics.shadows, d);
  // Marked custom even if the new level happens to match a preset, as the settings are not
  // compared with the presets here.
  o.graphics.preset = GraphicsPreset::Custom;
}

std::string msaaText(const O& o, const Catalogue& c) {
  return o.graphics.msaa == 0 ? translated(c, "Off")
                              : translated(c, "{samples}x", {{"samples", whole(o.graphics.msaa)}});
}
void msaaStep(O& o, int d) {
  o.graphics.msaa = around(kSamples, o.graphics.msaa, d);
  o.graphics.preset = GraphicsPreset::Custom;
}

std::string modeText(const O& o, const Catalogue& c) {
  return o.graphics.fullscreen ? translated(c, "Fullscreen") : translated(c, "Windowed");
}
// Mode, size, vertical sync and frame cap are not treated as part of the preset, so changing them
// does not mark it custom.
void modeStep(O& o, int) { o.graphics.fullscreen = !o.graphics.fullscreen; }

std::string sizeText(const O& o, const Catalogue& c) {
  return translated(c, "{width} x {height}",
                    {{"width", whole(o.graphics.windowWidth)}, {"height", whole(o.graphics.windowHeight)}});
}
void sizeStep(O& o, int d) {
  // An unlisted 1280 x 800 sorts between 1280 x 720 and 1366 x 768: down gives the former, up the
  // latter. Width and height are stepped as one pair, so the result is a listed size.
  const auto next = around(kSizes, std::pair{o.graphics.windowWidth, o.graphics.windowHeight}, d);
  o.graphics.windowWidth = next.first;
  o.graphics.windowHeight = next.second;
}

std::string capText(const O& o, const Catalogue& c) {
  return o.graphics.frameCap == 0 ? translated(c, "None")
                                  : translated(c, "{fps} fps", {{"fps", whole(o.graphics.frameCap)}});
}
void capStep(O& o, int d) { o.graphics.frameCap = around(kFrameCaps, o.graphics.frameCap, d); }

std::string schemeText(const O& o, const Catalogue& c) {
  return o.controls.scheme == ControlScheme::Buttons ? translated(c, "Buttons")
         : o.controls.scheme == ControlScheme::Wheel ? translated(c, "Steering wheel")
                                                     : translated(c, "Tilt");
}
void schemeStep(O& o, int d) { o.controls.scheme = around(kSchemes, o.controls.scheme, d); }

struct TextSize {
  static constexpr float lo = 1.f, hi = 1.5f, step = 0.1f;
};

std::string languageText(const O& o, const Catalogue& c) {
  // Names appear untranslated, so players can find their own language whatever is in force; only
  // the entry with an empty code is translated. A code not in the list falls through and is shown
  // as it stands.
  for (const LanguageChoice& l : languageChoices())
    if (l.code == o.general.language) return l.code.empty() ? translated(c, "System") : std::string(l.name);
  return o.general.language;
}
void languageStep(O& o, int d) {
  const std::span<const LanguageChoice> all = languageChoices();
  const auto at = std::find_if(all.begin(), all.end(),
                               [&](const LanguageChoice& l) { return l.code == o.general.language; });
  const auto n = static_cast<long>(all.size());
  // A code not in the list counts as the first entry, so up goes to the second and down to the
  // last.
  const long i = at == all.end() ? 0 : at - all.begin();
  // The % operator keeps the sign of its left side, so n is added before the second one: with 5
  // languages, down from 0 gives -1, then 4. This needs signed numbers, and a list that is not
  // empty, as n is the divisor.
  o.general.language = std::string(all[static_cast<std::size_t>(((i + d) % n + n) % n)].code);
}

// Choices have no bar.
float noBar(const O&) { return 0.f; }

// Rows appear on the screen in this order. Keys must be unique, since a lookup stops at the first
// match. A setting that belongs to the preset has to mark it custom: through the last template
// argument for sliders and toggles, inside the step function for choices.
const OptionItem kItems[] = {
    Slider<&O::sound, &O::Sound::master, Fraction, percent>::item("sound.master", "Master volume"),
    Slider<&O::sound, &O::Sound::effects, Fraction, percent>::item("sound.effects", "Effects"),
    Slider<&O::sound, &O::Sound::engine, Fraction, percent>::item("sound.engine", "Tractor engines"),
    Slider<&O::sound, &O::Sound::music, Fraction, percent>::item("sound.music", "Music"),
    Toggle<&O::sound, &O::Sound::mute>::item("sound.mute", "Mute"),

    OptionItem{"graphics.preset", "Quality", OptionKind::Choice, &presetText, &presetStep, &noBar},
    Slider<&O::graphics, &O::Graphics::renderScale, ViewScale, percent, true>::item("graphics.render_scale",
                                                                                    "Render scale"),
    OptionItem{"graphics.shadows", "Shadows", OptionKind::Choice, &shadowText, &shadowStep, &noBar},
    OptionItem{"graphics.msaa", "Anti-aliasing", OptionKind::Choice, &msaaText, &msaaStep, &noBar},
    Toggle<&O::graphics, &O::Graphics::fog, true>::item("graphics.fog", "Fog"),
    Toggle<&O::graphics, &O::Graphics::snow, true>::item("graphics.snow", "Falling snow"),
    OptionItem{"graphics.fullscreen", "Window mode", OptionKind::Choice, &modeText, &modeStep, &noBar},
    OptionItem{"graphics.window_size", "Window size", OptionKind::Choice, &sizeText, &sizeStep, &noBar},
    Toggle<&O::graphics, &O::Graphics::vsync>::item("graphics.vsync", "Vertical sync"),
    OptionItem{"graphics.frame_cap", "Frame cap", OptionKind::Choice, &capText, &capStep, &noBar},

    OptionItem{"controls.scheme", "On-screen controls", OptionKind::Choice, &schemeText, &schemeStep, &noBar},
    Slider<&O::controls, &O::Controls::steeringSensitivity, Sensitivity, percent>::item(
        "controls.steering_sensitivity", "Steering sensitivity"),
    Slider<&O::controls, &O::Controls::deadZone, DeadZone, percent>::item("controls.dead_zone",
                                                                          "Stick dead zone"),
    Toggle<&O::controls, &O::Controls::invertSteering>::item("controls.invert_steering", "Invert steering"),

    Slider<&O::camera, &O::Camera::distance, Distance, metres>::item("camera.distance", "Distance"),
    Slider<&O::camera, &O::Camera::height, Height, metres>::item("camera.height", "Height"),
    Slider<&O::camera, &O::Camera::swing, Swing, perSecond>::item("camera.swing", "Swing speed"),

    OptionItem{"general.language", "Language", OptionKind::Choice, &languageText, &languageStep, &noBar},
    Slider<&O::general, &O::General::textScale, TextSize, percent>::item("general.text_size", "Text size"),
    Toggle<&O::general, &O::General::captions>::item("general.captions", "Captions"),
    Toggle<&O::general, &O::General::reduceMotion>::item("general.reduce_motion", "Reduce motion"),
};

// SDL's names of pad controls, as the options file keeps them, and the words the screen shows.
struct PadWord {
  std::string_view control;
  std::string_view words;
};
// An axis name ends in the sign of the half it means; SDL's y axes grow downwards, so "lefty-" is
// up. The words are marked for translation here and looked up when shown, so a change of language
// needs no new table. Keep the count equal to the number of rows, as missing ones would become
// empty entries.
constexpr std::array<PadWord, 27> kPadWords = {{
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", engine::translateLater("Back")},
    {"guide", engine::translateLater("Guide")},
    {"start", engine::translateLater("Start")},
    {"leftstick", engine::translateLater("Left stick press")},
    {"rightstick", engine::translateLater("Right stick press")},
    {"leftshoulder", engine::translateLater("Left shoulder")},
    {"rightshoulder", engine::translateLater("Right shoulder")},
    {"dpup", engine::translateLater("D-pad up")},
    {"dpdown", engine::translateLater("D-pad down")},
    {"dpleft", engine::translateLater("D-pad left")},
    {"dpright", engine::translateLater("D-pad right")},
    {"lefttrigger", engine::translateLater("Left trigger")},
    {"righttrigger", engine::translateLater("Right trigger")},
    {"leftx-", engine::translateLater("Left stick left")},
    {"leftx+", engine::translateLater("Left stick right")},
    {"lefty-", engine::translateLater("Left stick up")},
    {"lefty+", engine::translateLater("Left stick down")},
    {"rightx-", engine::translateLater("Right stick left")},
    {"rightx+", engine::translateLater("Right stick right")},
    {"righty-", engine::translateLater("Right stick up")},
    {"righty+", engine::translateLater("Right stick down")},
    {"misc1", engine::translateLater("Share")},
    {"touchpad", engine::translateLater("Touchpad")},
}};

}  // namespace

std::span<const OptionItem> optionItems() { return kItems; }

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const OptionItem* findOptionItem(std::string_view key) {
  for (const OptionItem& item : optionItems())
    if (item.key == key) return &item;
  return nullptr;
}

std::string bindingText(const std::string& binding, bool pad, const Catalogue& words) {
  // An action without a binding shows a dash, so its cell is not blank.
  if (binding.empty()) return "-";
  // Key names return before the search, so only pad controls are turned into words and translated.
  if (!pad) return binding;
  for (const PadWord& w : kPadWords)
    if (w.control == binding) return std::string(words.text(w.words));
  // A control the table lacks keeps its stored name.
  return binding;
}

}  // namespace Vantrel
