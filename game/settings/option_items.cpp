#include "game/settings/option_items.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vantrel {
namespace {

using O = GameOptions;

std::string whole(long v) { return std::to_string(v); }
std::string percent(float v) { return whole(std::lround(v * 100.f)) + "%"; }
std::string metres(float v) {
  // Half metres show their half: "3.5 m", "4 m".
  const long tenths = std::lround(v * 10.f);
  std::string s = whole(tenths / 10);
  if (tenths % 10 != 0) s.append(".").append(whole(tenths % 10));
  return s.append(" m");
}
std::string perSecond(float v) { return whole(std::lround(v)) + " / s"; }
std::string onOff(bool v) { return v ? "On" : "Off"; }

// A value on a grid of `step` between lo and hi; stepping snaps to the grid, so a hand-edited 0.73 steps to
// 0.8, never to 0.83.
float stepped(float v, int direction, float lo, float hi, float step) {
  const float n = std::round((v - lo) / step) + static_cast<float>(direction);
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
template <auto Section, auto Field, class Range, std::string (*Format)(float), bool Custom = false>
struct Slider {
  static float& ref(O& o) { return (o.*Section).*Field; }
  static float get(const O& o) { return (o.*Section).*Field; }
  static std::string text(const O& o) { return Format(get(o)); }
  static void step(O& o, int d) {
    ref(o) = stepped(get(o), d, Range::lo, Range::hi, Range::step);
    if (Custom) o.graphics.preset = GraphicsPreset::Custom;
  }
  static float fraction(const O& o) { return (get(o) - Range::lo) / (Range::hi - Range::lo); }
  static OptionItem item(std::string_view key, std::string_view label) {
    return {key, label, OptionKind::Slider, &text, &step, &fraction};
  }
};

template <auto Section, auto Field, bool Custom = false>
struct Toggle {
  static bool& ref(O& o) { return (o.*Section).*Field; }
  static std::string text(const O& o) { return onOff((o.*Section).*Field); }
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
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == now) return list[(i + (direction > 0 ? 1 : N - 1)) % N];
  const auto past = std::find_if(list.begin(), list.end(), [&](const T& v) { return now < v; });
  if (direction > 0) return past == list.end() ? list.front() : *past;
  return past == list.begin() ? list.back() : *(past - 1);
}

constexpr std::array<GraphicsPreset, 3> kPresets = {GraphicsPreset::Low, GraphicsPreset::Medium,
                                                    GraphicsPreset::High};
constexpr std::array<ShadowQuality, 3> kShadows = {ShadowQuality::Off, ShadowQuality::Low,
                                                   ShadowQuality::High};
constexpr std::array<int, 3> kSamples = {0, 2, 4};
constexpr std::array<int, 7> kFrameCaps = {0, 30, 60, 90, 120, 144, 240};
constexpr std::array<ControlScheme, 3> kSchemes = {ControlScheme::Buttons, ControlScheme::Wheel,
                                                   ControlScheme::Tilt};
// Common window sizes, smallest first, as pairs compared by width then height.
constexpr std::array<std::pair<int, int>, 7> kSizes = {
    {{1024, 576}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2340, 1080}, {2560, 1440}}};

std::string presetText(const O& o) {
  switch (o.graphics.preset) {
    case GraphicsPreset::Low:
      return "Low";
    case GraphicsPreset::Medium:
      return "Medium";
    case GraphicsPreset::High:
      return "High";
    case GraphicsPreset::Custom:
      break;
  }
  return "Custom";
}
void presetStep(O& o, int d) {
  // From custom the arrows go to the nearest named preset: up to high, down to low.
  const GraphicsPreset now = o.graphics.preset;
  o.applyPreset(now == GraphicsPreset::Custom ? (d > 0 ? GraphicsPreset::High : GraphicsPreset::Low)
                                              : around(kPresets, now, d));
}

std::string shadowText(const O& o) {
  return o.graphics.shadows == ShadowQuality::Off   ? "Off"
         : o.graphics.shadows == ShadowQuality::Low ? "Low"
                                                    : "High";
}
void shadowStep(O& o, int d) {
  o.graphics.shadows = around(kShadows, o.graphics.shadows, d);
  o.graphics.preset = GraphicsPreset::Custom;
}

std::string msaaText(const O& o) { return o.graphics.msaa == 0 ? "Off" : whole(o.graphics.msaa) + "x"; }
void msaaStep(O& o, int d) {
  o.graphics.msaa = around(kSamples, o.graphics.msaa, d);
  o.graphics.preset = GraphicsPreset::Custom;
}

std::string modeText(const O& o) { return o.graphics.fullscreen ? "Fullscreen" : "Windowed"; }
void modeStep(O& o, int) { o.graphics.fullscreen = !o.graphics.fullscreen; }

std::string sizeText(const O& o) {
  return whole(o.graphics.windowWidth) + " x " + whole(o.graphics.windowHeight);
}
void sizeStep(O& o, int d) {
  const auto next = around(kSizes, std::pair{o.graphics.windowWidth, o.graphics.windowHeight}, d);
  o.graphics.windowWidth = next.first;
  o.graphics.windowHeight = next.second;
}

std::string capText(const O& o) {
  return o.graphics.frameCap == 0 ? "None" : whole(o.graphics.frameCap) + " fps";
}
void capStep(O& o, int d) { o.graphics.frameCap = around(kFrameCaps, o.graphics.frameCap, d); }

std::string schemeText(const O& o) {
  return o.controls.scheme == ControlScheme::Buttons ? "Buttons"
         : o.controls.scheme == ControlScheme::Wheel ? "Steering wheel"
                                                     : "Tilt";
}
void schemeStep(O& o, int d) { o.controls.scheme = around(kSchemes, o.controls.scheme, d); }

// Choices have no bar.
float noBar(const O&) { return 0.f; }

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
};

// SDL's names of pad controls, as the options file keeps them, and the words the screen shows.
struct PadWord {
  std::string_view control;
  std::string_view words;
};
constexpr std::array<PadWord, 27> kPadWords = {{
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "Left stick press"},
    {"rightstick", "Right stick press"},
    {"leftshoulder", "Left shoulder"},
    {"rightshoulder", "Right shoulder"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
    {"lefttrigger", "Left trigger"},
    {"righttrigger", "Right trigger"},
    {"leftx-", "Left stick left"},
    {"leftx+", "Left stick right"},
    {"lefty-", "Left stick up"},
    {"lefty+", "Left stick down"},
    {"rightx-", "Right stick left"},
    {"rightx+", "Right stick right"},
    {"righty-", "Right stick up"},
    {"righty+", "Right stick down"},
    {"misc1", "Share"},
    {"touchpad", "Touchpad"},
}};

}  // namespace

std::span<const OptionItem> optionItems() { return kItems; }

const OptionItem* findOptionItem(std::string_view key) {
  for (const OptionItem& item : optionItems())
    if (item.key == key) return &item;
  return nullptr;
}

std::string bindingText(const std::string& binding, bool pad) {
  if (binding.empty()) return "-";
  if (!pad) return binding;
  for (const PadWord& w : kPadWords)
    if (w.control == binding) return std::string(w.words);
  return binding;
}

}  // namespace Vantrel
