/*
 * Carries the player's options between their file and the running engine. The order is load, then
 * useRenderer with the renderer's name, then apply, which can run again after each change; save
 * writes the options back through the loaded document. Run overrides are consulted only while
 * applying, so they do not enter the options or get saved. Sound, graphics, controls, camera and
 * general settings are handed out whole each time, while the window gets only the differences from
 * the choice kept in windowApplied_.
 */
#include "game/settings/player_options.h"

#include <algorithm>
#include <array>

#include "engine/audio/audio.h"
#include "engine/content/catalogue.h"
#include "engine/core/context.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"
#include "engine/vehicle/vehicle_camera.h"
#include "game/gameplay/driving_controls.h"

namespace Vantrel {
namespace {

// Shadow quality in the renderer's terms: low draws a smaller map over a shorter stretch of the view.
constexpr int kLowShadowMap = 512;
// Shortened along with the map: 512 over 35 m leaves about 15 texels for each metre of distance,
// close to the 17 of 1024 over 60 m.
constexpr float kLowShadowDistance = 35.f;  // m
constexpr int kHighShadowMap = 1024;
constexpr float kHighShadowDistance = 60.f;  // m

void applySound(const GameOptions::Sound& s, engine::AudioDevice& audio) {
  audio.setMasterVolume(s.master);
  audio.setGroupVolume(engine::SoundGroup::Effects, s.effects);
  audio.setGroupVolume(engine::SoundGroup::Vehicles, s.engine);
  audio.setGroupVolume(engine::SoundGroup::Music, s.music);
  audio.setMuted(s.mute);
}

void applyGraphics(const GameOptions::Graphics& g, const RunOverrides& run, engine::RenderSystem& render) {
  engine::RenderQuality quality;
  quality.shadows = g.shadows != ShadowQuality::Off;
  // Both tests ask for low, so off takes the high numbers together with a false shadows flag.
  quality.shadowMapSize = g.shadows == ShadowQuality::Low ? kLowShadowMap : kHighShadowMap;
  quality.shadowDistance = g.shadows == ShadowQuality::Low ? kLowShadowDistance : kHighShadowDistance;
  quality.fog = g.fog;
  quality.snow = g.snow;
  render.setQuality(quality);
  if (engine::Renderer* renderer = render.renderer()) {
    renderer->setRenderScale(run.renderScale.value_or(g.renderScale));
    // Headless runs use no multisampling whatever the options say.
    renderer->setMsaaSamples(run.headless ? 0 : g.msaa);
  }
}

void applyScheme(ControlScheme scheme) {
  // The enumerator's number is passed as the control's index, so the order of ControlScheme must
  // match what useControl expects. With no instance alive, nothing happens.
  if (CarControls* controls = CarControls::Instance.get()) controls->useControl(static_cast<int>(scheme));
}

void applyGeneral(const GameOptions::General& g, engine::Context& context) {
  // Comes before the interface is looked up, so the language changes even when there is none.
  engine::Catalogue::of(context).use(g.language, engine::LocaleEnvironment::current());
  if (engine::UiSystem* ui = context.findUi()) {
    ui->setTextScale(g.textScale);
    // The language row names every language in its own letters, so the labels' font needs them all,
    // whatever language is in force.
    for (const LanguageChoice& l : languageChoices()) ui->alsoShow(l.name);
  }
}

}  // namespace

WindowChoice WindowChoice::of(const GameOptions::Graphics& g, const RunOverrides& run) {
  // Vertical sync and the frame cap have no override and come straight from the options.
  return {run.windowWidth.value_or(g.windowWidth), run.windowHeight.value_or(g.windowHeight),
          run.fullscreen.value_or(g.fullscreen), g.vsync, g.frameCap};
}

PlayerOptions& PlayerOptions::of(engine::Context& context) { return context.local<PlayerOptions>(); }

void PlayerOptions::load(const std::filesystem::path& file) {
  file_ = file;
  std::error_code ec;
  // This overload does not throw: a check that fails reads as no file, and so as a first start.
  // The answer is kept because a later save creates the file.
  firstStart_ = !std::filesystem::exists(file, ec);
  document_ = engine::ConfigFile::load(file);
  options_ = GameOptions{};
  if (!firstStart_) options_.readFrom(document_);
}

void PlayerOptions::useRenderer(std::string_view rendererName) {
  const GraphicsPreset suited = GameOptions::presetForRenderer(rendererName);
  // Set before the early return, so each start records the driver in use. A load after this would
  // replace the whole options object and lose the flag.
  options_.graphics.softwareDriver = suited == GraphicsPreset::Low;
  // Later starts keep what the file says; only a first start takes the suited preset.
  if (!firstStart_ || !loaded()) return;
  options_.applyPreset(suited);
  engine::Log::info("options: first start on '" + std::string(rendererName) + "': the " +
                    std::string(presetName(options_.graphics.preset)) + " preset");
  save();
}

bool PlayerOptions::save() {
  if (!loaded()) return false;
  options_.writeTo(document_);
  return document_.save(file_);
}

void PlayerOptions::apply(engine::Context& context) {
  applySound(options_.sound, context.audio());
  if (engine::RenderSystem* render = context.findRender()) {
    applyGraphics(options_.graphics, overrides_, *render);
    if (engine::Window* window = render->window()) applyWindow(*window);
  }
  applyControls(options_.controls, context.input());
  applyScheme(options_.controls.scheme);
  const GameOptions::Camera& c = options_.camera;
  engine::VehicleCamera::setPlayerFraming(context, engine::ChaseFraming{c.distance, c.height, c.swing});
  applyGeneral(options_.general, context);
}

// Only what changed since the last time goes to the window: a window the player dragged to another size,
// or switched with F11, keeps that while another option changes.
void PlayerOptions::applyWindow(engine::Window& window) {
  const WindowChoice now = WindowChoice::of(options_.graphics, overrides_);
  // Copied before the next line overwrites it. It is empty on the first call, which therefore
  // sends every setting.
  const std::optional<WindowChoice> was = windowApplied_;
  // Recorded in headless runs too, which still get their size. With 1280 x 720 recorded, a window
  // dragged to 1500 x 900 keeps that size when the frame cap changes, because the chosen size
  // still equals the record.
  windowApplied_ = now;
  if (!was || was->width != now.width || was->height != now.height)
    window.setWindowedSize(now.width, now.height);
  // Offscreen windows are never shown or held back.
  if (overrides_.headless) return;
  if (!was || was->fullscreen != now.fullscreen) window.setFullscreen(now.fullscreen);
  if (!was || was->vsync != now.vsync) window.setVsync(now.vsync);
  if (!was || was->frameCap != now.frameCap) window.setFrameCap(now.frameCap);
}

namespace {

// The keys that also drive, whatever the player bound, as long as no action live beside this one has them:
// the arrows for the four directions, and the left stick's up and down beside the triggers.
struct Extra {
  InputAction action;
  const char* key;
  // Null when the extra is a key alone.
  const char* pad;
};
constexpr std::array<Extra, 7> kExtras = {{
    {InputAction::Throttle, "Up", "lefty-"},
    {InputAction::Brake, "Down", "lefty+"},
    {InputAction::SteerLeft, "Left", nullptr},
    {InputAction::SteerRight, "Right", nullptr},
    {InputAction::Confirm, "Keypad Enter", nullptr},
    {InputAction::Confirm, "Space", nullptr},
    {InputAction::Back, "AC Back", "back"},
}};

bool boundBeside(const std::array<std::string, kInputActionCount>& table, InputAction action,
                 const std::string& name) {
  for (std::size_t j = 0; j < kInputActionCount; ++j) {
    const auto other = static_cast<InputAction>(j);
    // The table is indexed by the action's number, so j serves as both. Sharing a name counts only
    // between actions live at the same time, and the action's own entry is no clash.
    if (other != action && table[j] == name && liveTogether(action, other)) return true;
  }
  return false;
}

engine::Binding bindingOf(const GameOptions::Controls& c, InputAction action) {
  const auto i = static_cast<std::size_t>(action);
  engine::Binding b;
  // A name without a scancode is logged and leaves the action without its own key, though the
  // extras below can still give it one.
  if (engine::Scancode key = engine::Input::scancodeFromName(c.keys[i]); key != SDL_SCANCODE_UNKNOWN)
    b.keys.push_back(key);
  else
    engine::Log::warning("options: '" + c.keys[i] + "' is no key this keyboard has; " +
                         std::string(actionName(action)) + " has none");
  if (std::optional<engine::PadControl> pad = engine::PadControl::fromName(c.pad[i])) b.pad.push_back(*pad);
  for (const Extra& e : kExtras) {
    if (e.action != action) continue;
    // If Brake is bound to "Up" and is live beside Throttle, Throttle does not get "Up" as an
    // extra, so one key does not drive both.
    if (!boundBeside(c.keys, action, e.key)) b.keys.push_back(engine::Input::scancodeFromName(e.key));
    // The null test must come first, as building a std::string from a null pointer is undefined.
    if (e.pad && !boundBeside(c.pad, action, e.pad))
      if (std::optional<engine::PadControl> pad = engine::PadControl::fromName(e.pad)) b.pad.push_back(*pad);
  }
  return b;
}

}  // namespace

void applyControls(const GameOptions::Controls& c, engine::Input& input) {
  // The two directions go in a fixed order, right before left and throttle before brake; swapping
  // them would reverse the axis.
  input.setAxisBinding("Horizontal", bindingOf(c, InputAction::SteerRight),
                       bindingOf(c, InputAction::SteerLeft));
  input.setAxisBinding("Vertical", bindingOf(c, InputAction::Throttle), bindingOf(c, InputAction::Brake));
  input.setButtonBinding("Handbrake", bindingOf(c, InputAction::Handbrake));
  input.setButtonBinding("Pause", bindingOf(c, InputAction::Pause));
  input.setButtonBinding("UI Up", bindingOf(c, InputAction::MenuUp));
  input.setButtonBinding("UI Down", bindingOf(c, InputAction::MenuDown));
  input.setButtonBinding("UI Left", bindingOf(c, InputAction::MenuLeft));
  input.setButtonBinding("UI Right", bindingOf(c, InputAction::MenuRight));
  input.setButtonBinding("Submit", bindingOf(c, InputAction::Confirm));
  input.setButtonBinding("Cancel", bindingOf(c, InputAction::Back));
  input.setStickDeadZone(c.deadZone);
  // Sensitivity and inversion go to the steering axis alone, under the same name it was bound with
  // above.
  input.setAxisResponse("Horizontal", c.steeringSensitivity, c.invertSteering);
}

}  // namespace Vantrel
