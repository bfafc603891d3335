/*
 * Keeps a list of looping music voices per Context and moves each one's level toward full or
 * silence. Starting a MusicTrack asks the deck for its clip, which sends the other voices out and
 * adds a new one at level 0. Its frames then advance the fades and drop voices that reached
 * silence. The deck belongs to the Context, not to the component that asked.
 */
#include "engine/audio/music_track.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {
namespace {

// One track on the deck: its looping source, how loud it plays now and where it is heading.
struct Voice {
  std::string clip;
  AudioSource source;
  float level = 0.f;   // 0..1 of the track's volume
  float volume = 1.f;  // the track's own volume
  float rate = 1.f;    // level per second it moves by
  bool leaving = false;
};

struct Deck {
  std::vector<Voice> voices;  // the last one is the track asked for; the others fade out

  Voice* current() { return voices.empty() || voices.back().leaving ? nullptr : &voices.back(); }

  void ask(Context& context, const AudioClipRef& clip, float volume, float fade, const std::string& who) {
    // Level per second: a fade of 1.5 s gives about 0.67. Without a fade the rate is so high that
    // one 0.016 s step covers the whole range.
    const float rate = fade > 0.f ? 1.f / fade : 1e6f;
    if (Voice* now = current(); now && now->clip == clip.name) {
      now->volume = volume;
      return;
    }
    // Voices already fading out take the new rate too. Asking again for a clip that is still
    // leaving adds a second voice for it, which is why levelOf() takes the loudest.
    for (Voice& v : voices) {
      v.leaving = true;
      v.rate = rate;
    }
    if (clip.empty()) return;
    Voice v;
    v.clip = clip.name;
    v.volume = volume;
    v.rate = rate;
    v.source.setClip(AudioSourceComponent::resolveClip(context, clip, who));
    v.source.setLoop(true);
    v.source.setGroup(SoundGroup::Music);
    v.source.setVolume(0.f);
    v.source.play();
    voices.push_back(std::move(v));
  }

  void advance(float dt) {
    for (Voice& v : voices) {
      const float target = v.leaving ? 0.f : 1.f;
      const float step = v.rate * dt;
      // The min and max stop the level exactly at its target, so a leaving voice reaches the 0
      // that the removal below tests for.
      v.level = v.level < target ? std::min(target, v.level + step) : std::max(target, v.level - step);
      v.source.setVolume(v.level * v.volume);
    }
    std::erase_if(voices, [](const Voice& v) { return v.leaving && v.level <= 0.f; });
  }
};

}  // namespace

std::string MusicTrack::nowPlaying(Context& context) {
  const Voice* v = context.local<Deck>().current();
  return v ? v->clip : "";
}

float MusicTrack::levelOf(Context& context, const std::string& clip) {
  float level = 0.f;
  for (const Voice& v : context.local<Deck>().voices)
    if (v.clip == clip) level = std::max(level, v.level);
  return level;
}

void MusicTrack::onStart() {
  context().local<Deck>().ask(context(), clip, std::clamp(volume, 0.f, 1.f), fadeSeconds, object().path());
}

void MusicTrack::onFrame() { context().local<Deck>().advance(runtime().clock().realDeltaTime()); }

void MusicTrack::describe(FieldTable<MusicTrack>& t) {
  t.field("clip", &MusicTrack::clip)
      .field("volume", &MusicTrack::volume)
      .field("fadeSeconds", &MusicTrack::fadeSeconds)
      .check([](const MusicTrack& m) -> std::optional<std::string> {
        // Written as a negated range so that NaN is refused as well.
        if (!(m.volume >= 0.f && m.volume <= 1.f)) return "volume must be 0 to 1";
        if (!(m.fadeSeconds >= 0.f)) return "fadeSeconds must be 0 s or more";
        return std::nullopt;
      });
}

}  // namespace engine
