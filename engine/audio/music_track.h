#pragma once
// Background music that carries on from scene to scene: each scene names its track with a
// MusicTrack ("MusicTrack" in content). One deck per game plays it on a loop in the Music group;
// a scene with another track crossfades to it over `fadeSeconds`, a scene with the same track
// leaves it playing undisturbed, and a scene with none keeps what plays. The fade runs on real
// time, so it goes on while the game is paused.

#include <string>

#include "engine/audio/audio_source_component.h"
#include "engine/core/behaviour.h"

namespace engine {

class MusicTrack : public Behaviour {
 public:
  AudioClipRef clip;         // the loop: content/sounds/<name>.wav; empty fades the music out
  float volume = 0.5f;       // 0..1, under the Music group's volume. Default 0.5
  float fadeSeconds = 1.5f;  // how long a crossfade from the track before takes, s. Default 1.5

  /// The track the game `context` runs is playing or fading in; "" for none.
  static std::string nowPlaying(Context& context);
  /// How loud the deck of `context` plays `clip` now, 0..1 of full (fades included); 0 if it does not.
  static float levelOf(Context& context, const std::string& clip);

  void onStart() override;
  void onFrame() override;
  static void describe(FieldTable<MusicTrack>& t);
};

}  // namespace engine
