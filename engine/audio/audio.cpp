/*
 * Plays clips through SDL_mixer or, with no device open, counts down each sound's remaining time
 * so that playing and stopped still have answers. A source is an index into a shared slot table;
 * its slot holds the settings and the voices it started. Starting a sound resolves the clip
 * handle, claims a mixer channel if there is a mixer, and records a voice; a volume change
 * recomputes the gain and pushes it to live voices. update() drops finished voices, so it must run
 * regularly. open() begins with close(), which invalidates clip handles but leaves slots and their
 * settings in place.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/wav.h"
#include "engine/core/context.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Mixer output: CD rate, stereo, 1024-frame buffers (about 23 ms of latency).
constexpr int kMixRate = 44100;
constexpr int kMixOutputChannels = 2;
constexpr int kMixBufferFrames = 1024;
// Mixer channels to start with, and the most we grow to when every one is busy.
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 512;
// A silent-back-end sound ends once less than this much of it is left, in seconds, so
// that a frame-stepped clock lands on a clip's end despite float steps.
constexpr double kEndEpsilon = 1e-6;

float clamp01(float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as 0

// Rounds to the nearest step of SDL_mixer's 0 to 128 scale: 0.4 gives 51.2, so 51.
int mixVolume(float v) { return static_cast<int>(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }

struct Clip {
  std::string path;
  double seconds = 0.0;
  // Null for a clip loaded on the silent back end; otherwise owned by the clip table until close()
  // frees it.
  Mix_Chunk* chunk = nullptr;
};

// One sound a source is playing: its main clip or a one-shot.
struct Voice {
  std::uint32_t clip = 0;
  // Silent back end: seconds left to play.
  double remaining = 0.0;
  // Mixer back end: the channel, and the tag that proves the channel still plays this voice.
  int channel = -1;
  // nextTag starts at 1, so a channel whose tag is 0 matches no voice that was started on the
  // mixer.
  std::uint64_t tag = 0;
  // Copied when the voice starts, so a later setLoop() leaves a playing voice as it is.
  bool loop = false;
  bool main = false;
};

// Groups of sources with a volume of their own.
constexpr std::size_t kGroupCount = 3;

std::size_t groupIndex(SoundGroup group) {
  // A value outside the enum falls back to the first group instead of indexing past the volume
  // array.
  const auto i = static_cast<std::size_t>(group);
  return i < kGroupCount ? i : 0;
}

// Settings and voices of one source. The slot stays in the table when its source is destroyed and
// is handed to a later one.
struct Slot {
  ClipHandle clip;
  float volume = 1.0f;
  SoundGroup group = SoundGroup::Effects;
  bool loop = false;
  std::vector<Voice> voices;
};

}  // namespace

struct AudioDevice::State {
  bool mixer = false;
  float listener = 1.0f;
  float held = 1.0f;
  float master = 1.0f;
  bool muted = false;
  float groups[kGroupCount] = {1.0f, 1.0f, 1.0f};

  // The volume a slot's sounds are mixed at.
  float gain(const Slot& slot) const {
    if (muted) return 0.0f;
    // A slot at 0.5 in a group at 0.8, with the other factors at 1, gives 0.4. A factor of 0
    // silences the sound but does not stop it.
    return slot.volume * groups[groupIndex(slot.group)] * master * listener * held;
  }

  void applyAll() {
    for (const Slot& slot : slots) applyVolume(slot);
  }

  // Clip ids are never reused: clips[i] has id clipBase + i, and close() moves clipBase on.
  std::vector<Clip> clips;
  // Starts at 1 so that id 0 stays the silent clip. With three clips loaded the ids are 1 to 3;
  // close() moves the base to 4, and an old handle 2 then finds nothing.
  std::uint32_t clipBase = 1;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  // The tag of the voice each mixer channel last started; a channel reused by another voice
  // gets a new tag, so a finished voice never stops or reads someone else's sound.
  std::vector<std::uint64_t> channelTags;
  std::uint64_t nextTag = 1;

  const Clip* findClip(ClipHandle h) const {
    // Ids below the base are the silent clip and handles from before a close(). The returned
    // pointer is good only until the clip table grows or is cleared.
    if (h.id < clipBase || h.id - clipBase >= clips.size()) return nullptr;
    return &clips[h.id - clipBase];
  }

  bool alive(const Voice& v) const {
    if (!mixer) return v.loop || v.remaining > kEndEpsilon;
    // Both tests are needed: the tag stays on the channel after the sound ends, and Mix_Playing
    // alone could be reporting another voice's sound.
    return v.channel >= 0 && channelTags[static_cast<std::size_t>(v.channel)] == v.tag &&
           Mix_Playing(v.channel) != 0;
  }

  void halt(const Voice& v) {
    // A finished voice's channel may already play for another source, so it is left alone. On the
    // silent back end this does nothing; callers drop the voice themselves.
    if (mixer && alive(v)) {
      Mix_HaltChannel(v.channel);
      channelTags[static_cast<std::size_t>(v.channel)] = 0;
    }
  }

  void prune(Slot& slot) {
    std::erase_if(slot.voices, [this](const Voice& v) { return !alive(v); });
  }

  // A free mixer channel, growing the mixer when every channel is busy; -1 at the limit.
  int freeChannel() {
    const int free = Mix_GroupAvailable(-1);
    if (free >= 0) return free;
    const int count = Mix_AllocateChannels(-1);
    if (count >= kMaxChannels) return -1;
    // The old count is the index of the first new channel: growing from 32 to 64 returns 32. The
    // tag table must grow along with the mixer, because alive() and startOnMixer() index it by
    // channel.
    Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
    channelTags.resize(static_cast<std::size_t>(Mix_AllocateChannels(-1)), 0);
    return count;
  }

  bool startOnMixer(Voice& v, const Clip& clip, float volume) {
    const int channel = freeChannel();
    if (channel < 0) {
      Log::warning("audio: all " + std::to_string(kMaxChannels) + " channels busy, dropped '" + clip.path +
                   "'");
      return false;
    }
    // Set before playing, so the sound does not begin at the level the channel's last user left
    // behind.
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, clip.chunk, v.loop ? -1 : 0) < 0) {
      Log::warning("audio: cannot play '" + clip.path + "': " + Mix_GetError());
      return false;
    }
    v.channel = channel;
    v.tag = nextTag++;
    channelTags[static_cast<std::size_t>(channel)] = v.tag;
    return true;
  }

  // Adds a voice to the slot, leaving those already there alone. The silent clip, a stale handle
  // or a clip of no length starts nothing, and a voice the mixer refuses is not recorded.
  void start(Slot& slot, ClipHandle clipHandle, bool loop, bool main) {
    const Clip* clip = findClip(clipHandle);
    if (clip == nullptr || clip->seconds <= 0.0) return;
    Voice v;
    v.clip = clipHandle.id;
    v.loop = loop;
    v.main = main;
    v.remaining = clip->seconds;
    if (mixer && !startOnMixer(v, *clip, gain(slot))) return;
    slot.voices.push_back(v);
  }

  void applyVolume(const Slot& slot) {
    if (!mixer) return;
    for (const Voice& v : slot.voices) {
      // Without the alive() test, a finished voice would change the volume of whichever sound now
      // uses its channel.
      if (alive(v)) Mix_Volume(v.channel, mixVolume(gain(slot)));
    }
  }

  void stopAll(Slot& slot) {
    // Halt before clearing: the voices hold the channel numbers needed to stop them.
    for (const Voice& v : slot.voices) halt(v);
    slot.voices.clear();
  }
};

// ---- device ----

AudioDevice::AudioDevice() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State type to delete it.
AudioDevice::~AudioDevice() = default;

AudioDevice& Context::audio() {
  // Falls back to the process-wide device when none was set, and remembers it.
  if (!audio_) audio_ = &AudioDevice::instance();
  return *audio_;
}

AudioDevice& AudioDevice::instance() {
  // Never destroyed: sources in static objects may be released after main() returns.
  static AudioDevice* device = new AudioDevice();
  return *device;
}

bool AudioDevice::open(bool headless) {
  // Also drops clips loaded on the silent back end, which have no chunk to play, so clips must be
  // loaded again after this call.
  close();
  if (headless) {
    Log::info("audio: headless, running silent");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::warning(std::string("audio: no sound device, running silent (") + SDL_GetError() + ")");
    return false;
  }
  if (Mix_OpenAudio(kMixRate, MIX_DEFAULT_FORMAT, kMixOutputChannels, kMixBufferFrames) != 0) {
    Log::warning(std::string("audio: no sound device, running silent (") + Mix_GetError() + ")");
    // Balances the successful SDL_InitSubSystem above, as close() will not do it while mixer is
    // false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kInitialChannels);
  state_->channelTags.assign(kInitialChannels, 0);
  state_->mixer = true;
  Log::info(std::string("audio: sound device open (") + SDL_GetCurrentAudioDriver() + ")");
  return true;
}

void AudioDevice::close() {
  State& s = *state_;
  // Runs while mixer is still true, since halt() does nothing once it is false. The slots remain,
  // because living sources still index them.
  for (Slot& slot : s.slots) s.stopAll(slot);
  if (s.mixer) {
    Mix_HaltChannel(-1);
    // Chunks are freed after all channels have halted, so none is still being played, and before
    // the mixer that loaded them closes.
    for (Clip& clip : s.clips) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.mixer = false;
  }
  s.clipBase += static_cast<std::uint32_t>(s.clips.size());
  s.clips.clear();
  s.channelTags.clear();
}

bool AudioDevice::isHeadless() const { return !state_->mixer; }

void AudioDevice::update(float realDt) {
  State& s = *state_;
  const double dt = realDt > 0.0f ? realDt : 0.0;  // NaN and negative steps do not run the clock
  for (Slot& slot : s.slots) {
    if (slot.voices.empty()) continue;
    if (!s.mixer) {
      for (Voice& v : slot.voices) {
        if (!v.loop) v.remaining -= dt;
      }
    }
    // This is also where the end of a mixer sound is noticed: alive() polls the channel, with no
    // callback involved.
    s.prune(slot);
  }
}

ClipHandle AudioDevice::loadClip(const std::string& wavPath) {
  State& s = *state_;
  for (std::size_t i = 0; i < s.clips.size(); ++i) {
    // Paths are compared as text, so two spellings of one file load two clips.
    if (s.clips[i].path == wavPath) return ClipHandle{s.clipBase + static_cast<std::uint32_t>(i)};
  }
  std::string why;
  // The length comes from the file on both back ends, so clipLength() does not depend on the
  // mixer.
  const std::optional<WavInfo> info = readWavInfo(wavPath, &why);
  // Failures are not stored: asking for the same path again reads the file and logs again.
  if (!info) {
    Log::error("audio: cannot load clip '" + wavPath + "': " + why);
    return {};
  }
  Clip clip{wavPath, info->seconds(), nullptr};
  if (s.mixer) {
    clip.chunk = Mix_LoadWAV(wavPath.c_str());
    if (clip.chunk == nullptr) {
      Log::error("audio: cannot load clip '" + wavPath + "': " + Mix_GetError());
      return {};
    }
  }
  s.clips.push_back(std::move(clip));
  return ClipHandle{s.clipBase + static_cast<std::uint32_t>(s.clips.size() - 1)};
}

float AudioDevice::clipLength(ClipHandle clip) const {
  const Clip* c = state_->findClip(clip);
  return c ? static_cast<float>(c->seconds) : 0.0f;
}

void AudioDevice::setListenerVolume(float volume) {
  State& s = *state_;
  s.listener = clamp01(volume);
  s.applyAll();
}

float AudioDevice::listenerVolume() const { return state_->listener; }

void AudioDevice::setHeldVolume(float volume) {
  state_->held = clamp01(volume);
  state_->applyAll();
}

float AudioDevice::heldVolume() const { return state_->held; }

float AudioDevice::audibleVolume() const { return state_->listener * state_->held; }

void AudioDevice::setMasterVolume(float volume) {
  state_->master = clamp01(volume);
  state_->applyAll();
}

float AudioDevice::masterVolume() const { return state_->master; }

void AudioDevice::setMuted(bool muted) {
  if (state_->muted == muted) return;
  // Voices keep running at volume 0, so unmuting picks a sound up further along, not where it was
  // silenced.
  state_->muted = muted;
  state_->applyAll();
}

bool AudioDevice::muted() const { return state_->muted; }

void AudioDevice::setGroupVolume(SoundGroup group, float volume) {
  State& s = *state_;
  s.groups[groupIndex(group)] = clamp01(volume);
  for (const Slot& slot : s.slots) {
    if (slot.group == group) s.applyVolume(slot);
  }
}

float AudioDevice::groupVolume(SoundGroup group) const { return state_->groups[groupIndex(group)]; }

int AudioDevice::playingSoundCount() const {
  const State& s = *state_;
  int count = 0;
  for (const Slot& slot : s.slots) {
    // Counted with alive() because finished voices can remain in the list until the next update().
    count += static_cast<int>(
        std::count_if(slot.voices.begin(), slot.voices.end(), [&s](const Voice& v) { return s.alive(v); }));
  }
  return count;
}

// ---- source ----

AudioDevice::State& AudioSource::state() { return *AudioDevice::instance().state_; }

AudioSource::AudioSource() {
  AudioDevice::State& s = state();
  if (!s.freeSlots.empty()) {
    slot_ = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(s.slots.size());
    // Growing the table can move every slot, so a Slot reference must not be kept while another
    // source is constructed.
    s.slots.emplace_back();
  }
  // A reused slot starts fresh but keeps its voice storage.
  Slot& slot = s.slots[slot_];
  slot.clip = ClipHandle{};
  slot.volume = 1.0f;
  slot.group = SoundGroup::Effects;
  slot.loop = false;
  slot.voices.clear();
}

AudioSource::~AudioSource() {
  // A moved-from source has no slot left to release.
  if (slot_ == kNoSlot) return;
  AudioDevice::State& s = state();
  s.stopAll(s.slots[slot_]);
  s.freeSlots.push_back(slot_);
}

AudioSource::AudioSource(AudioSource&& other) noexcept : slot_(other.slot_) { other.slot_ = kNoSlot; }

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
  if (this != &other) {
    // Takes over the slot held so far; its destructor at the end of this block stops those sounds
    // and frees the slot.
    AudioSource gone(std::move(*this));
    slot_ = other.slot_;
    other.slot_ = kNoSlot;
  }
  return *this;
}

void AudioSource::setClip(ClipHandle clip) {
  if (slot_ != kNoSlot) state().slots[slot_].clip = clip;
}

ClipHandle AudioSource::clip() const { return slot_ != kNoSlot ? state().slots[slot_].clip : ClipHandle{}; }

void AudioSource::play() {
  if (slot_ == kNoSlot) return;
  AudioDevice::State& s = state();
  Slot& slot = s.slots[slot_];
  // Main voices are halted first and then erased, while one-shots stay. If the new clip cannot
  // start, the source is left with no main sound.
  for (const Voice& v : slot.voices) {
    if (v.main) s.halt(v);
  }
  std::erase_if(slot.voices, [](const Voice& v) { return v.main; });
  s.start(slot, slot.clip, slot.loop, true);
}

void AudioSource::playOneShot(ClipHandle clip) {
  if (slot_ == kNoSlot) return;
  AudioDevice::State& s = state();
  s.start(s.slots[slot_], clip, false, false);
}

void AudioSource::stop() {
  if (slot_ != kNoSlot) state().stopAll(state().slots[slot_]);
}

bool AudioSource::isPlaying() const {
  if (slot_ == kNoSlot) return false;
  const AudioDevice::State& s = state();
  const std::vector<Voice>& voices = s.slots[slot_].voices;
  return std::any_of(voices.begin(), voices.end(), [&s](const Voice& v) { return s.alive(v); });
}

void AudioSource::setLoop(bool loop) {
  if (slot_ != kNoSlot) state().slots[slot_].loop = loop;
}

bool AudioSource::loop() const { return slot_ != kNoSlot && state().slots[slot_].loop; }

void AudioSource::setVolume(float volume) {
  if (slot_ == kNoSlot) return;
  Slot& slot = state().slots[slot_];
  slot.volume = clamp01(volume);
  state().applyVolume(slot);
}

float AudioSource::volume() const { return slot_ != kNoSlot ? state().slots[slot_].volume : 0.0f; }

void AudioSource::setGroup(SoundGroup group) {
  if (slot_ == kNoSlot) return;
  Slot& slot = state().slots[slot_];
  if (slot.group == group) return;
  slot.group = group;
  state().applyVolume(slot);
}

SoundGroup AudioSource::group() const {
  return slot_ != kNoSlot ? state().slots[slot_].group : SoundGroup::Effects;
}

float AudioSource::audibleVolume() const {
  // The gain includes the held volume too, so this reads 0 while the holds allow nothing.
  return slot_ != kNoSlot ? state().gain(state().slots[slot_]) : 0.0f;
}

}  // namespace engine
