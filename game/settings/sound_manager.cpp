#include "game/settings/sound_manager.h"

#include "engine/core/scene_object.h"
#include "game/settings/game_settings.h"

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
