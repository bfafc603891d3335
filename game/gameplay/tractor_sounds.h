#pragma once
// The sounds of a drivable tractor: the engine, a chain rattle while it tows and a soft knock
// when it bumps into something. The engine is four looping recordings of the same diesel at
// rising speeds, crossfaded by the engine speed (so its pitch rises as the tractor speeds up)
// and louder under throttle. Put it on the tractor's object, beside its VehicleController.

#include <array>
#include <vector>

#include "engine/audio/audio_source_component.h"
#include "engine/content/asset_ref.h"
#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

class TractorSounds : public engine::Behaviour {
 public:
  // The engine loops from idle to full speed (four), content/sounds/<name>.wav.
  std::vector<engine::AudioClipRef> engineClips{
      engine::AudioClipRef{"engine_hum"}, engine::AudioClipRef{"engine_low"},
      engine::AudioClipRef{"engine_mid"}, engine::AudioClipRef{"engine_high"}};
  engine::AudioClipRef chainClip{"chain_rattle"};
  engine::AudioClipRef impactClip{"impact"};
  // Engine loudness at full throttle, 0..1. Default 0.35: under the UI clicks and the level jingles.
  float engineVolume = 0.35f;
  // Share of the engine loudness left with the pedal up, 0..1. Default 0.55.
  float idleShare = 0.55f;
  // Chain rattle loudness at 15 km/h and above, 0..1. Default 0.3.
  float chainVolume = 0.3f;
  // Knock loudness at 20 km/h and above, 0..1. Default 0.5; slower bumps are quieter.
  float impactVolume = 0.5f;
  // Shortest time between two knocks, s. Default 0.3: a scrape along a wall is not a drum roll.
  float impactGap = 0.3f;

  void onStart() override;
  void onFrame() override;
  void onCollisionEnter(const engine::Contact& contact) override;

  /// How fast the engine turns, 0 (idle) to 1 (top speed), from the speed and the throttle.
  static float engineSpeed(float speedFraction, float throttle);
  /// The loudness share of each engine loop at an engine speed: neighbouring loops crossfade.
  static std::array<float, 4> layerWeights(float engineSpeed);

  /// The engine's current engine speed, 0..1 (tests).
  float currentEngineSpeed() const { return engineSpeed_; }
  /// The loudness each engine loop plays at now (tests).
  float layerVolume(int i) const;
  /// The chain rattle's loudness now, 0 when it is silent (tests).
  float chainLoudness() const;
  /// The knocks played so far (tests).
  int impacts() const { return impacts_; }

  static void describe(engine::FieldTable<TractorSounds>& t);

 private:
  engine::AudioSourceComponent& makeSource(const engine::AudioClipRef& clip, bool loop);
  bool towing() const;

  std::array<engine::Ref<engine::AudioSourceComponent>, 4> engine_;
  engine::Ref<engine::AudioSourceComponent> chain_;
  engine::Ref<engine::AudioSourceComponent> impact_;
  float engineSpeed_ = 0.f;
  bool chainOn_ = false;  // the rattle was started and not stopped since
  double lastImpact_ = -1e9;
  int impacts_ = 0;
  float lastKmh_ = 0.f;  // speed at the last frame, km/h
};
