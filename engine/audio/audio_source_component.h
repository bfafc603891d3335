#pragma once
// The audio source as a component of a scene object: a clip by name from the
// content's sounds/ folder, played on its first frame or when asked, looping
// or once, plus one-shots that overlap. The global listener volume lives on
// AudioDevice (setListenerVolume) and applies to every source.

#include <array>
#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/content/asset_ref.h"
#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/runtime.h"

namespace engine {

template <>
struct EnumNames<SoundGroup> {
  static constexpr std::array<const char*, 3> names = {"Effects", "Vehicles", "Music"};
};

/// A sound channel on a scene object ("AudioSource" in content).
/// Tells a listener which clip each source of a game starts (a main clip or a one-shot), so the game can
/// put the sounds that carry meaning into words on screen. One per game, reached as
/// SoundCaptions::of(context).
class SoundCaptions {
 public:
  static SoundCaptions& of(Context& context);
  /// The listener, or an empty function for none (the default).
  void setListener(std::function<void(const AudioClipRef&)> listener) { listener_ = std::move(listener); }
  void started(const AudioClipRef& clip) const {
    if (listener_ && !clip.empty()) listener_(clip);
  }

 private:
  std::function<void(const AudioClipRef&)> listener_;
};

class AudioSourceComponent : public Behaviour {
 public:
  AudioClipRef clip;        // main clip by name: content/sounds/<name>.wav; empty plays nothing
  bool loop = false;        // the main clip starts over at its end
  bool playOnStart = true;  // play the main clip on the first frame and on every later enabling
  float volume = 1.f;       // 0..1, default 1; applied at every play and by setVolume()
  SoundGroup group = SoundGroup::Effects;  // whose volume control it follows ("Effects", "Vehicles", "Music")
  // One-shots still sounding when it is disabled or its scene ends play to their end instead of
  // being cut (a button's click as the screen changes). Default false.
  bool playOut = false;

  /// Starts the main clip from its beginning (restarting it); one-shots go on.
  void play();
  /// Stops the main clip and every one-shot of this source.
  void stop();
  /// Plays `oneShot` once on top of whatever this source plays.
  void playOneShot(const AudioClipRef& oneShot);
  /// True while the main clip or a one-shot of this source is playing.
  bool isPlaying() const;
  /// Sets the volume (clamped to 0..1) at once, also for what is playing now.
  void setVolume(float v);
  /// Moves the source to another group at once, also for what is playing now.
  void setGroup(SoundGroup g);
  /// The group the sounds playing now follow.
  SoundGroup playingGroup() const { return source_.group(); }
  /// The volume the mixer applies to this source now (see AudioSource::audibleVolume()).
  float audibleVolume() const { return source_.audibleVolume(); }

  /// How many cut-short one-shots of the game `context` runs are still playing out.
  static int playingOut(Context& context);
  /// The loaded clip for a name in the sounds/ folder of the content of `context` (silent if none).
  static ClipHandle resolveClip(Context& context, const AudioClipRef& ref, const std::string& who);

  void onEnable() override;
  void onStart() override;
  void onDisable() override;
  static void describe(FieldTable<AudioSourceComponent>& t);

 private:
  ClipHandle mainClip();

  AudioSource source_;
  std::string loadedName_;  // the name mainClip() last resolved
  ClipHandle loaded_;
  bool started_ = false;
};

/// Moves the sound device's clock on by each frame's real time; add it to the runtime once.
class AudioUpdateSystem : public System {
 public:
  ~AudioUpdateSystem() override { leaveRuntime(); }
  void lateFrame(Runtime& runtime) override;
  /// The device follows the volume the holds allow.
  void holdsChanged(Runtime& runtime, const Holds& holds) override;
  /// A game that ends held (paused, an ad up) leaves the device at full volume for the next.
  void detached(Context& context) override;
};

/// Registers the audio components ("AudioSource") with the registry; safe to call twice.
void registerAudioTypes(Registry& r);

}  // namespace engine
