#pragma once
// Sound for the game: one process-wide device, clips loaded from WAV files and
// cheap sources that play them.
//
// The device plays through SDL_mixer when a sound device opens. With no device
// (a server, a test, or open(true)) it runs a silent back end that keeps each
// sound's playing state on the clock advanced by update(), so tests see the
// same playing/stopped answers a listener would hear.
//
// Main thread only. Until open() succeeds on a real device, the silent back end
// is active, so sources and clips work in any order at start-up.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

/// A loaded sound. The default handle is the silent clip: it plays nothing and has length 0.
struct ClipHandle {
  std::uint32_t id = 0;

  /// True for the silent clip (never loaded, failed to load, or freed by AudioDevice::close()).
  bool isSilent() const { return id == 0; }
  friend bool operator==(ClipHandle, ClipHandle) = default;
};

class AudioSource;

/// Which volume control of the options a sound follows besides the master volume.
enum class SoundGroup { Effects, Vehicles, Music };

/// The sound device. SDL_mixer drives one output device per process, so there is one
/// AudioDevice: games reach it through their context (`context().audio()`), which
/// hands out this one unless its owner set another. It is never destroyed, so sources
/// held by static objects may outlive main() safely.
class AudioDevice {
 public:
  /// The one device of the process (the hardware); game code goes through its context.
  static AudioDevice& instance();

  /// Opens SDL_mixer on a real device, or the silent back end when `headless` is true or no
  /// device opens (one log line says so). Reopening closes first. Returns true for a real device.
  bool open(bool headless);
  /// Stops every sound, frees every clip and releases the device; the silent back end stays active.
  /// Call before SDL_Quit().
  void close();
  /// True while the silent back end is active (before open(), after close(), or with no device).
  bool isHeadless() const;

  /// Advances the silent back end's clock by `realDt` seconds (unscaled time; sounds go on
  /// while the game is paused). Prunes finished sounds in both back ends. Once per frame.
  void update(float realDt);

  /// Loads a WAV file; loading the same path again returns the same clip. A missing or bad
  /// file logs one error line and returns the silent clip.
  ClipHandle loadClip(const std::string& wavPath);
  /// Playing time of a clip in seconds; 0 for the silent clip.
  float clipLength(ClipHandle clip) const;

  /// Global volume over every source, clamped to 0..1 (default 1); 0 mutes everything. The game's
  /// sound on/off switch sets it.
  void setListenerVolume(float volume);
  /// The global volume, 0..1.
  float listenerVolume() const;
  /// The most the game's holds allow (pause and full-screen ads hold it at 0), clamped to 0..1
  /// (default 1), on top of the listener volume. The runtime's audio system sets it from the holds.
  void setHeldVolume(float volume);
  /// What the holds allow, 0..1.
  float heldVolume() const;
  /// The listener volume as heard: the listener volume times what the holds allow.
  float audibleVolume() const;

  /// The player's master volume over every source, clamped to 0..1 (default 1), on top of the listener
  /// volume; applies at once to what is playing.
  void setMasterVolume(float volume);
  /// The master volume, 0..1.
  float masterVolume() const;
  /// Silences every sound (true) or lets it be heard again (false), keeping every volume as it was.
  void setMuted(bool muted);
  /// True while muted.
  bool muted() const;
  /// Volume of one group of sources, clamped to 0..1 (default 1); applies at once to what it plays.
  void setGroupVolume(SoundGroup group, float volume);
  /// The volume of a group, 0..1.
  float groupVolume(SoundGroup group) const;

  /// Number of sounds playing right now over all sources (one-shots count one each).
  int playingSoundCount() const;

  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

 private:
  friend class AudioSource;
  struct State;

  AudioDevice();
  ~AudioDevice();

  std::unique_ptr<State> state_;
};

/// A channel that plays clips: one main clip (play/stop, may loop) plus any number of
/// overlapping one-shots. Small (one index into the device's table); many may exist.
/// Destroying a source stops everything it plays. Move-only.
class AudioSource {
 public:
  /// Registers a new, silent source with the sound device.
  AudioSource();
  ~AudioSource();
  AudioSource(AudioSource&& other) noexcept;
  AudioSource& operator=(AudioSource&& other) noexcept;
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  /// Sets the main clip used by play(); takes effect at the next play().
  void setClip(ClipHandle clip);
  /// The main clip.
  ClipHandle clip() const;

  /// Starts the main clip from its beginning (restarting it if it plays); one-shots go on.
  void play();
  /// Plays `clip` once on top of whatever this source plays; one-shots overlap freely.
  void playOneShot(ClipHandle clip);
  /// Stops the main clip and every one-shot of this source.
  void stop();
  /// True while the main clip or any one-shot of this source is playing.
  bool isPlaying() const;

  /// Whether the main clip loops (default false); takes effect at the next play().
  void setLoop(bool loop);
  /// Whether the main clip loops.
  bool loop() const;

  /// This source's volume, clamped to 0..1 (default 1); applies at once to what it plays.
  void setVolume(float volume);
  /// This source's volume, 0..1.
  float volume() const;
  /// The group whose volume this source follows (default Effects); applies at once to what it plays.
  void setGroup(SoundGroup group);
  /// The group of this source.
  SoundGroup group() const;
  /// What the mixer applies: this source's volume times its group's, the master and the listener
  /// volumes; 0 while muted.
  float audibleVolume() const;

 private:
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  static AudioDevice::State& state();
  std::uint32_t slot_ = kNoSlot;
};

}  // namespace engine
