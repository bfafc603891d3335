#include "engine/audio/audio_source_component.h"

#include <algorithm>
#include <vector>

#include "engine/audio/music_track.h"
#include "engine/content/content_library.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Sources taken from disabled components whose one-shots play to their end, per game.
struct PlayingOut {
  std::vector<AudioSource> sources;
  void prune() {
    std::erase_if(sources, [](const AudioSource& s) { return !s.isPlaying(); });
  }
};

}  // namespace

int AudioSourceComponent::playingOut(Context& context) {
  PlayingOut& out = context.local<PlayingOut>();
  out.prune();
  return static_cast<int>(out.sources.size());
}

ClipHandle AudioSourceComponent::resolveClip(Context& context, const AudioClipRef& ref,
                                             const std::string& who) {
  // No clip set is a quiet choice of the content, not a fault.
  if (ref.empty()) return {};
  ContentLibrary* library = context.findContent();
  if (!library) {
    Log::error("audio: " + who + ": no content library to load the clip '" + ref.name + "' from");
    return {};
  }
  return context.audio().loadClip((library->root() / "sounds" / (ref.name + ".wav")).string());
}

ClipHandle AudioSourceComponent::mainClip() {
  // A failed name is remembered too, so a missing file logs once, not at every play.
  if (clip.name != loadedName_) {
    loadedName_ = clip.name;
    loaded_ = resolveClip(context(), clip, object().path());
  }
  return loaded_;
}

void AudioSourceComponent::play() {
  source_.setClip(mainClip());
  source_.setLoop(loop);
  source_.setVolume(volume);
  source_.setGroup(group);
  source_.play();
  SoundCaptions::of(context()).started(clip);
}

void AudioSourceComponent::stop() { source_.stop(); }

void AudioSourceComponent::playOneShot(const AudioClipRef& oneShot) {
  source_.setVolume(volume);
  source_.setGroup(group);
  source_.playOneShot(resolveClip(context(), oneShot, object().path()));
  SoundCaptions::of(context()).started(oneShot);
}

SoundCaptions& SoundCaptions::of(Context& context) { return context.local<SoundCaptions>(); }

bool AudioSourceComponent::isPlaying() const { return source_.isPlaying(); }

void AudioSourceComponent::setVolume(float v) {
  volume = std::clamp(v, 0.f, 1.f);
  source_.setVolume(volume);
}

void AudioSourceComponent::setGroup(SoundGroup g) {
  group = g;
  source_.setGroup(group);
}

void AudioSourceComponent::onEnable() {
  // The first enabling comes before the first frame; onStart plays then.
  if (started_ && playOnStart) play();
}

void AudioSourceComponent::onStart() {
  started_ = true;
  if (playOnStart) play();
}

void AudioSourceComponent::onDisable() {
  // A looping main clip has no end to play to.
  if (!playOut || loop || !source_.isPlaying()) {
    stop();
    return;
  }
  PlayingOut& out = context().local<PlayingOut>();
  out.prune();
  out.sources.push_back(std::move(source_));
  source_ = AudioSource();
}

void AudioSourceComponent::describe(FieldTable<AudioSourceComponent>& t) {
  t.field("clip", &AudioSourceComponent::clip)
      .field("loop", &AudioSourceComponent::loop)
      .field("playOnStart", &AudioSourceComponent::playOnStart)
      .field("volume", &AudioSourceComponent::volume)
      .field("group", &AudioSourceComponent::group)
      .field("playOut", &AudioSourceComponent::playOut)
      .op("play", &AudioSourceComponent::play)
      .op("stop", &AudioSourceComponent::stop)
      .op("setVolume", &AudioSourceComponent::setVolume)
      .check([](const AudioSourceComponent& s) -> std::optional<std::string> {
        if (s.volume < 0.f || s.volume > 1.f) return "volume must lie within 0 and 1";
        return std::nullopt;
      });
}

void AudioUpdateSystem::lateFrame(Runtime& runtime) {
  // Sounds run on real time, so they go on while a dialog holds the game.
  runtime.context().audio().update(runtime.clock().realDeltaTime());
}

void AudioUpdateSystem::holdsChanged(Runtime& runtime, const Holds& holds) {
  runtime.context().audio().setHeldVolume(holds.volume());
}

void AudioUpdateSystem::detached(Context& context) { context.audio().setHeldVolume(1.f); }

void registerAudioTypes(Registry& r) {
  r.addBehaviour<AudioSourceComponent>("AudioSource");
  r.addBehaviour<MusicTrack>("MusicTrack");
}

}  // namespace engine
