#include "game/settings/sound_manager.h"

#include "engine/content/catalogue.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_system.h"
#include "game/settings/game_settings.h"
#include "game/settings/player_options.h"

namespace Vantrel {

namespace {

// The event sounds tell the player something (it worked; it cannot be done, or the level is lost), so with
// captions on they show in words too, wherever they play: through the sound manager or a source of their own
// (the outcome cards' jingles). Clicks, coin counting and engines only echo what the screen shows.
void captionSound(engine::Context& context, const engine::AudioClipRef& clip) {
  if (!PlayerOptions::of(context).options().general.captions) return;
  engine::UiSystem* ui = context.findUi();
  if (!ui) return;
  if (clip == GameSettings::getSuccessfulEventSound(context))
    ui->showCaption(engine::translated(context, "[Cheerful chime: success]"));
  else if (clip == GameSettings::getUnSuccessfulEventSound(context))
    ui->showCaption(engine::translated(context, "[Low buzz: no luck]"));
}

}  // namespace

void SoundManager::onCreate() {
  Instance = this;
  engine::Context* game = &context();
  engine::SoundCaptions::of(context()).setListener(
      [game](const engine::AudioClipRef& clip) { captionSound(*game, clip); });
}

void SoundManager::onStart() { makeChannels(); }

void SoundManager::makeChannels() {
  // A screen may ask for a sound from its own first frame, before this one's: the channels are
  // then made at that moment instead.
  if (buttonClickAudioSource && eventAudioSource) return;
  auto& click = object().addComponent<engine::AudioSourceComponent>();
  click.loop = false;
  click.playOnStart = false;
  click.clip = GameSettings::getButtonClickSound(context());
  // A button that changes the screen ends this scene on its frame: its click plays out regardless.
  click.playOut = true;
  buttonClickAudioSource = &click;
  auto& events = object().addComponent<engine::AudioSourceComponent>();
  events.loop = false;
  events.playOnStart = false;
  events.playOut = true;
  eventAudioSource = &events;
}

void SoundManager::playButtonClickSound() {
  makeChannels();
  if (buttonClickAudioSource->isPlaying()) buttonClickAudioSource->stop();
  // Read at each press, so the click follows the settings asset.
  buttonClickAudioSource->playOneShot(GameSettings::getButtonClickSound(context()));
}

void SoundManager::PlayClip(const engine::AudioClipRef& clip) {
  makeChannels();
  eventAudioSource->playOneShot(clip);
}

void SoundManager::describe(engine::FieldTable<SoundManager>& t) {
  t.op("playButtonClickSound", &SoundManager::playButtonClickSound);
}

}  // namespace Vantrel
