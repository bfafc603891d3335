// Writes the game's sound effects and music loops, synthesised from code, as 16-bit mono 44.1 kHz
// WAV files. Run again whenever a sound is retuned:
//   make_sounds content/sounds
// Every sound is made from a fixed seed, so the files come out the same each run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

Samples silence(double seconds) {
  return Samples(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0);
}

double timeOf(std::size_t i) { return static_cast<double>(i) / kRate; }

// Small deterministic noise source, -1..1.
class Noise {
 public:
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// A bell-like note: a few harmonics, a quick attack, an exponential decay.
void addNote(Samples& out, double start, double seconds, double hz, double gain, double decay) {
  const std::size_t first = static_cast<std::size_t>(start * kRate);
  const std::size_t count = static_cast<std::size_t>(seconds * kRate);
  // Attack and release in seconds: short enough to feel immediate, long enough not to click.
  const double attack = 0.006;
  const double release = 0.03;
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = timeOf(i);
    const double envelope = std::min({1.0, t / attack, (seconds - t) / release}) * std::exp(-t / decay);
    const double phase = kTwoPi * hz * t;
    out[first + i] +=
        gain * envelope * (std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase));
  }
}

// Fades the last `seconds` out to silence, so an ending never pops.
void fadeOut(Samples& s, double seconds) {
  const std::size_t count = std::min(s.size(), static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < count; ++i)
    s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(count);
}

// Scales the loudest sample to `peak` of full scale.
void normalise(Samples& s, double peak) {
  double loudest = 0.0;
  for (double v : s) loudest = std::max(loudest, std::abs(v));
  if (loudest <= 0.0) return;
  for (double& v : s) v *= peak / loudest;
}

Samples buttonClick() {
  // A soft "tock": a 40 ms low wooden click with a breath of noise on the front.
  Samples s = silence(0.04);
  Noise noise;
  double filtered = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    filtered += 0.25 * (noise.next() - filtered);
    const double body = std::sin(kTwoPi * 1150.0 * t) * std::exp(-t / 0.006);
    const double breath = filtered * std::exp(-t / 0.0015);
    const double fadeIn = std::min(1.0, t / 0.0005);
    s[i] = fadeIn * (body + 0.6 * breath);
  }
  normalise(s, 0.45);
  return s;
}

Samples coinTick() {
  // A bright metallic tick, short enough to repeat quickly while coins count up.
  Samples s = silence(0.07);
  addNote(s, 0.0, 0.07, 2637.0, 1.0, 0.018);  // E7
  addNote(s, 0.0, 0.07, 3951.0, 0.5, 0.010);  // B7 on top for the shine
  normalise(s, 0.6);
  return s;
}

Samples success() {
  // C major arpeggio upward, the last note held a little longer.
  Samples s = silence(1.0);
  const double notes[] = {523.25, 659.25, 783.99, 1046.50};  // C5 E5 G5 C6
  for (int n = 0; n < 4; ++n) {
    const bool last = n == 3;
    addNote(s, 0.14 * n, last ? 0.58 : 0.3, notes[n], 1.0, last ? 0.25 : 0.12);
  }
  normalise(s, 0.7);
  return s;
}

Samples failure() {
  // Three falling minor tones, the last one sagging in pitch.
  Samples s = silence(1.0);
  const double notes[] = {392.00, 311.13, 261.63};  // G4 Eb4 C4
  for (int n = 0; n < 3; ++n) addNote(s, 0.25 * n, n == 2 ? 0.5 : 0.28, notes[n], 1.0, 0.2);
  // The sag: bend the last tone down a semitone over its length by resampling it in place.
  const std::size_t from = static_cast<std::size_t>(0.5 * kRate);
  const Samples tail(s.begin() + static_cast<std::ptrdiff_t>(from), s.end());
  double read = 0.0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const double progress = static_cast<double>(i - from) / static_cast<double>(tail.size());
    read += 1.0 - 0.056 * progress;
    const std::size_t k = std::min(static_cast<std::size_t>(read), tail.size() - 1);
    s[i] = tail[k];
  }
  // The bend reads less than the whole tail, so its end is not the note's quiet end.
  fadeOut(s, 0.06);
  normalise(s, 0.7);
  return s;
}

// A four-cylinder diesel firing `firingHz` times a second (810 rpm idles at 27). Every part
// of the sound repeats a whole number of times in the 2 s loop (whole firing rates only), and
// the firing pulses wrap around the end of the buffer, so the loop point is just another sample.
// The tractor crossfades four of these as the engine speeds up.
Samples engineLoop(double firingHz, double knock) {
  const double loopSeconds = 2.0;
  Samples s = silence(loopSeconds);
  const std::size_t n = s.size();

  // The steady drone: firing frequency and its harmonics, with the half-order rumble of
  // one cylinder slightly stronger than the rest.
  for (std::size_t i = 0; i < n; ++i) {
    const double t = timeOf(i);
    const double f = kTwoPi * firingHz * t;
    s[i] = 0.5 * std::sin(f) + 0.35 * std::sin(2.0 * f + 0.7) + 0.25 * std::sin(3.0 * f + 1.9) +
           0.12 * std::sin(5.0 * f + 0.3) + 0.2 * std::sin(0.5 * f);
  }

  // Each combustion knock: a short burst of low-passed noise, rendered into the loop circularly.
  Noise noise;
  const int firings = static_cast<int>(firingHz * loopSeconds);
  const std::size_t burst = static_cast<std::size_t>(0.02 * kRate);
  for (int k = 0; k < firings; ++k) {
    const std::size_t start = static_cast<std::size_t>(std::lround(k * kRate / firingHz));
    // Every fourth knock is a little harder: one cylinder is never quite like the others.
    const double strength = (k % 4 == 0 ? 0.5 : 0.35) * knock;
    double filtered = 0.0;
    for (std::size_t i = 0; i < burst; ++i) {
      filtered += 0.08 * (noise.next() - filtered);
      const double t = timeOf(i);
      s[(start + i) % n] += strength * filtered * std::min(1.0, t / 0.001) * std::exp(-t / 0.004);
    }
  }
  normalise(s, 0.55);
  return s;
}

Samples engineHum() { return engineLoop(27.0, 1.0); }
// 1350, 1950 and 2550 rpm: the knock grows with the load the engine pulls.
Samples engineLow() { return engineLoop(45.0, 1.2); }
Samples engineMid() { return engineLoop(65.0, 1.4); }
Samples engineHigh() { return engineLoop(85.0, 1.6); }

Samples chainRattle() {
  // Links knocking on each other and on the drawbar: bright clinks at uneven times, looped
  // over 1.5 s (the clinks wrap around the end like the engine's knocks).
  Samples s = silence(1.5);
  const std::size_t n = s.size();
  Noise noise;
  double at = 0.0;
  while (at < 1.5) {
    const std::size_t start = static_cast<std::size_t>(at * kRate);
    const double hz = 1800.0 + 900.0 * (noise.next() + 1.0);
    const double gain = 0.5 + 0.25 * noise.next();
    const std::size_t len = static_cast<std::size_t>(0.05 * kRate);
    for (std::size_t i = 0; i < len; ++i) {
      const double t = timeOf(i);
      const double ring = std::sin(kTwoPi * hz * t) + 0.6 * std::sin(kTwoPi * hz * 1.47 * t);
      s[(start + i) % n] +=
          gain * std::min(1.0, t / 0.0008) * std::exp(-t / 0.009) * (ring + 0.5 * noise.next());
    }
    at += 0.045 + 0.05 * (noise.next() + 1.0);
  }
  normalise(s, 0.5);
  return s;
}

Samples impactThud() {
  // A soft, dull knock of metal on wood or a car body: a low falling tone under a puff of noise.
  Samples s = silence(0.35);
  Noise noise;
  double filtered = 0.0;
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = timeOf(i);
    phase += kTwoPi * (95.0 - 40.0 * std::min(1.0, t / 0.2)) / kRate;
    filtered += 0.05 * (noise.next() - filtered);
    const double body = std::sin(phase) * std::exp(-t / 0.07);
    const double puff = filtered * std::exp(-t / 0.02);
    s[i] = std::min(1.0, t / 0.002) * (body + 2.0 * puff);
  }
  fadeOut(s, 0.05);
  normalise(s, 0.6);
  return s;
}

Samples checkpointChime() {
  // Two quick rising bell notes (G5 then D6): a gate passed, brighter than a coin, shorter than a win.
  Samples s = silence(0.45);
  addNote(s, 0.0, 0.2, 783.99, 1.0, 0.08);
  addNote(s, 0.09, 0.36, 1174.66, 1.0, 0.12);
  fadeOut(s, 0.04);
  normalise(s, 0.6);
  return s;
}

// ---- music: short loops in which every note's tail wraps round the end, so they loop seamlessly.

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A plucked note (a few harmonics under a quick decay) added circularly into a loop.
void addPluck(Samples& loop, double start, double seconds, int note, double gain, double decay,
              double bright) {
  const std::size_t n = loop.size();
  const std::size_t first = static_cast<std::size_t>(std::lround(start * kRate));
  const std::size_t count = static_cast<std::size_t>(seconds * kRate);
  const double hz = midiHz(note);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = timeOf(i);
    const double env = std::min({1.0, t / 0.004, (seconds - t) / 0.03}) * std::exp(-t / decay);
    const double p = kTwoPi * hz * t;
    loop[(first + i) % n] +=
        gain * env * (std::sin(p) + bright * std::sin(2.0 * p) + 0.5 * bright * std::sin(3.0 * p));
  }
}

// A soft brushed hit of filtered noise, for the off-beats.
void addBrush(Samples& loop, double start, double gain, Noise& noise) {
  const std::size_t n = loop.size();
  const std::size_t first = static_cast<std::size_t>(std::lround(start * kRate));
  double low = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.08 * kRate); ++i) {
    const double t = timeOf(i);
    const double white = noise.next();
    low += 0.3 * (white - low);
    loop[(first + i) % n] += gain * (white - low) * std::min(1.0, t / 0.002) * std::exp(-t / 0.025);
  }
}

struct Chord {
  int root;      // the bass note (MIDI)
  int tones[3];  // the chord's notes for the arpeggio (MIDI)
};

// Four bars of four beats over `chords` (one a bar): bass on the beats the style asks, an arpeggio
// in eighths, brushes on the off-beats, and a tune of `melody` notes (0 rests) one per beat.
Samples musicLoop(double bpm, const Chord (&chords)[4], const int (&melody)[16], bool drive) {
  const double beat = 60.0 / bpm;
  Samples s = silence(16 * beat);
  Noise noise;
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = chords[bar];
    for (int b = 0; b < 4; ++b) {
      const double at = (bar * 4 + b) * beat;
      // Bass: root and fifth in turn on every beat when driving, root on 1 and 3 in the menus.
      if (drive || b % 2 == 0)
        addPluck(s, at, beat * 0.95, c.root + (drive && b % 2 ? 7 : 0), 0.9, 0.25, 0.3);
      for (int e = 0; e < 2; ++e)
        addPluck(s, at + e * beat / 2, beat * 0.6, c.tones[(b * 2 + e) % 3] + 12, drive ? 0.32 : 0.28, 0.12,
                 0.5);
      if (drive || b % 2 == 1) addBrush(s, at + (drive ? beat / 2 : 0.0), drive ? 0.35 : 0.2, noise);
      if (const int m = melody[bar * 4 + b]; m != 0)
        addPluck(s, at, beat * 1.1, m, 0.55, drive ? 0.3 : 0.45, 0.25);
    }
  }
  normalise(s, 0.5);
  return s;
}

Samples menuMusic() {
  // C, A minor, F, G at an easy 96 beats a minute; a calm tune over it.
  const Chord chords[4] = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {53, 57, 60}}, {43, {55, 59, 62}}};
  const int tune[16] = {72, 0, 76, 74, 72, 0, 69, 0, 69, 72, 77, 76, 74, 0, 71, 0};
  return musicLoop(96.0, chords, tune, false);
}

Samples driveMusic() {
  // G, C, D, G at a brisk 126 beats a minute, bass walking root and fifth: a farm-road shuffle.
  const Chord chords[4] = {{43, {55, 59, 62}}, {48, {60, 64, 67}}, {50, {62, 66, 69}}, {43, {55, 59, 62}}};
  const int tune[16] = {79, 81, 83, 0, 84, 83, 81, 79, 81, 78, 81, 83, 79, 0, 74, 0};
  return musicLoop(126.0, chords, tune, true);
}

void put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool writeWav(const std::filesystem::path& path, const Samples& samples) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);         // fmt chunk size
  put16(out, 1);          // integer PCM
  put16(out, 1);          // mono
  put32(out, kRate);      // frames per second
  put32(out, kRate * 2);  // bytes per second
  put16(out, 2);          // bytes per frame
  put16(out, 16);         // bits per sample
  out.write("data", 4);
  put32(out, dataBytes);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    engine::Log::error("make_sounds: usage: make_sounds <output folder>");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    engine::Log::error("make_sounds: cannot create '" + folder.string() + "': " + ec.message());
    return 1;
  }
  struct Sound {
    const char* file;
    Samples (*make)();
  };
  const Sound sounds[] = {{"button_click.wav", buttonClick},
                          {"coin_tick.wav", coinTick},
                          {"success.wav", success},
                          {"failure.wav", failure},
                          {"engine_hum.wav", engineHum},
                          {"engine_low.wav", engineLow},
                          {"engine_mid.wav", engineMid},
                          {"engine_high.wav", engineHigh},
                          {"chain_rattle.wav", chainRattle},
                          {"impact.wav", impactThud},
                          {"checkpoint.wav", checkpointChime},
                          {"music_menu.wav", menuMusic},
                          {"music_drive.wav", driveMusic}};
  for (const Sound& sound : sounds) {
    const std::filesystem::path path = folder / sound.file;
    const Samples samples = sound.make();
    if (!writeWav(path, samples)) {
      engine::Log::error("make_sounds: cannot write '" + path.string() + "'");
      return 1;
    }
    engine::Log::info("make_sounds: wrote " + path.string() + " (" + std::to_string(samples.size()) +
                      " samples)");
  }
  return 0;
}
