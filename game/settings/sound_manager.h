#pragma once
// The UI feedback sounds of a screen: the button click on its own channel, so
// that a new click cuts the previous one off, and event sounds (a won or lost
// level, a purchase) as overlapping one-shots on a second channel.

#include "engine/audio/audio_source_component.h"
#include "engine/content/asset_ref.h"
#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

namespace Vantrel {

class SoundManager : public engine::Behaviour {
 public:
  /// The sound manager of the current scene: the last one created.
  static inline engine::Ref<SoundManager> Instance;

  engine::Ref<engine::AudioSourceComponent> buttonClickAudioSource;  // made on the first frame
  engine::Ref<engine::AudioSourceComponent> eventAudioSource;        // made on the first frame

  /// Plays the settings' button click, cutting off a click that is still sounding.
  void playButtonClickSound();
  /// Plays `clip` once on the event channel; event sounds may overlap.
  void PlayClip(const engine::AudioClipRef& clip);

  void onCreate() override;
  void onStart() override;
  static void describe(engine::FieldTable<SoundManager>& t);

 private:
  void makeChannels();
};

}  // namespace Vantrel
