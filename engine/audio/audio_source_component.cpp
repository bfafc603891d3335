#include "engine/audio/audio_source_component.h"

#include <algorithm>

#include "engine/content/content_library.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {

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
}

void AudioSourceComponent::stop() { source_.stop(); }

void AudioSourceComponent::playOneShot(const AudioClipRef& oneShot) {
  source_.setVolume(volume);
  source_.setGroup(group);
  source_.playOneShot(resolveClip(context(), oneShot, object().path()));
}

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

void AudioSourceComponent::onDisable() { stop(); }

void AudioSourceComponent::describe(FieldTable<AudioSourceComponent>& t) {
  t.field("clip", &AudioSourceComponent::clip)
      .field("loop", &AudioSourceComponent::loop)
      .field("playOnStart", &AudioSourceComponent::playOnStart)
      .field("volume", &AudioSourceComponent::volume)
      .field("group", &AudioSourceComponent::group)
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

void registerAudioTypes(Registry& r) { r.addBehaviour<AudioSourceComponent>("AudioSource"); }

}  // namespace engine
