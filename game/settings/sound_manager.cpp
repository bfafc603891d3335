#include "game/settings/sound_manager.h"

#include "engine/content/catalogue.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_system.h"
#include "game/settings/game_settings.h"
#include "game/settings/player_options.h"

namespace Vantrel {

void SoundManager::onCreate() { Instance = this; }

void SoundManager::onStart() { makeChannels(); }

void SoundManager::makeChannels() {
  // A screen may ask for a sound from its own first frame, before this one's: the channels are
  // then made at that moment instead.
  if (buttonClickAudioSource && eventAudioSource) return;
  auto& click = object().addComponent<engine::AudioSourceComponent>();
  click.loop = false;
  click.playOnStart = false;
  click.clip = GameSettings::getButtonClickSound(context());
  buttonClickAudioSource = &click;
  auto& events = object().addComponent<engine::AudioSourceComponent>();
  events.loop = false;
  events.playOnStart = false;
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
  caption(clip);
}

// The two event sounds tell the player something (it worked; it cannot be done), so with captions on they
// show in words too. Clicks and coin counting only echo what the screen shows.
void SoundManager::caption(const engine::AudioClipRef& clip) {
  if (clip.empty() || !PlayerOptions::of(context()).options().general.captions) return;
  engine::UiSystem* ui = context().findUi();
  if (!ui) return;
  if (clip == GameSettings::getSuccessfulEventSound(context()))
    ui->showCaption(engine::translated(context(), "[Cheerful chime: success]"));
  else if (clip == GameSettings::getUnSuccessfulEventSound(context()))
    ui->showCaption(engine::translated(context(), "[Low buzz: not possible]"));
}

void SoundManager::describe(engine::FieldTable<SoundManager>& t) {
  t.op("playButtonClickSound", &SoundManager::playButtonClickSound);
}

}  // namespace Vantrel
