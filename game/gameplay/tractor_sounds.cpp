#include "game/gameplay/tractor_sounds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/vehicle/vehicle_camera.h"
#include "engine/vehicle/vehicle_components.h"
#include "game/gameplay/level_records.h"

namespace {
constexpr float kChainFullKmh = 15.f;   // the rattle is at full loudness from here
constexpr float kImpactFullKmh = 20.f;  // a knock at this speed or faster is at full loudness
constexpr float kImpactLeast = 0.25f;   // share of the knock's loudness at a standstill
}  // namespace

float TractorSounds::engineSpeed(float speedFraction, float throttle) {
  // Mostly the road speed (the gearbox ties them), plus a rev under throttle from a standstill.
  const float s = std::clamp(std::fabs(speedFraction), 0.f, 1.f);
  const float t = std::clamp(std::fabs(throttle), 0.f, 1.f);
  // Full throttle at a standstill gives 0.3, half speed with full throttle 0.7; top speed with
  // full throttle would reach 1.1, hence the clamp.
  return std::clamp(0.8f * s + 0.3f * t, 0.f, 1.f);
}

std::array<float, 4> TractorSounds::layerWeights(float engineSpeed) {
  std::array<float, 4> w{};
  // The loops sit at 0, 1/3, 2/3 and 1; each fades out over the distance to its neighbours.
  const float at = std::clamp(engineSpeed, 0.f, 1.f) * 3.f;
  // An engine speed of 0.5 puts `at` at 1.5, giving weights 0, 0.5, 0.5, 0. The weights add up to
  // 1 at every speed, so a crossfade does not change the summed volume.
  for (int i = 0; i < 4; ++i) w[i] = std::max(0.f, 1.f - std::fabs(at - static_cast<float>(i)));
  return w;
}

engine::AudioSourceComponent& TractorSounds::makeSource(const engine::AudioClipRef& clip, bool loop) {
  auto& source = object().addComponent<engine::AudioSourceComponent>();
  source.clip = clip;
  source.loop = loop;
  source.playOnStart = false;
  // Silent until onFrame or a knock sets the real volume.
  source.volume = 0.f;
  return source;
}

void TractorSounds::onStart() {
  if (engineClips.size() != engine_.size())
    engine::Log::warning("TractorSounds: " + object().path() + " has " + std::to_string(engineClips.size()) +
                         " engine loops instead of 4; the missing ones stay silent");
  // Bounded by both sizes: extra clips are ignored, and a layer without a clip keeps an empty ref
  // that later code skips.
  for (std::size_t i = 0; i < engine_.size() && i < engineClips.size(); ++i) {
    engine::AudioSourceComponent& layer = makeSource(engineClips[i], true);
    layer.group = engine::SoundGroup::Vehicles;
    // The loops run all the time and only their volumes change, so a crossfade never has to start
    // one.
    layer.play();
    engine_[i] = &layer;
  }
  // The engine and the chain follow the vehicle volume; a knock is an effect like any other.
  engine::AudioSourceComponent& chain = makeSource(chainClip, true);
  chain.group = engine::SoundGroup::Vehicles;
  chain_ = &chain;
  impact_ = &makeSource(impactClip, false);
}

bool TractorSounds::towing() const {
  for (ObjectDefiner* d : object().getComponentsInChildren<ObjectDefiner>(false))
    if (d->object_Type == Object_Type::Chain) return true;
  return false;
}

void TractorSounds::onFrame() {
  auto* controller = object().getComponent<engine::VehicleController>();
  if (!controller) return;
  const float kmh = controller->speedKmh();
  lastKmh_ = std::fabs(kmh);
  const float top = std::max(1.f, controller->tuning.topSpeedKmh);
  const float throttle = controller->readInput().throttle;
  engineSpeed_ = engineSpeed(kmh / top, throttle);
  const std::array<float, 4> w = layerWeights(engineSpeed_);
  const float loudness =
      engineVolume * (idleShare + (1.f - idleShare) * std::clamp(std::fabs(throttle), 0.f, 1.f));
  for (std::size_t i = 0; i < engine_.size(); ++i)
    if (engine::AudioSourceComponent* layer = engine_[i].get()) layer->setVolume(loudness * w[i]);

  if (engine::AudioSourceComponent* chain = chain_.get()) {
    const float rattle = towing() ? chainVolume * std::clamp(std::fabs(kmh) / kChainFullKmh, 0.f, 1.f) : 0.f;
    const bool on = rattle > 0.01f;
    if (on && !chainOn_) chain->play();
    if (!on && chainOn_) chain->stop();
    chainOn_ = on;
    chain->setVolume(rattle);
  }
}

void TractorSounds::onCollisionEnter(const engine::Contact& contact) {
  (void)contact;
  engine::AudioSourceComponent* impact = impact_.get();
  if (!impact) return;
  const double now = runtime().clock().gameTime();
  if (now - lastImpact_ < impactGap) return;
  lastImpact_ = now;
  // How fast it went into the knock: by the time the contact is told, the hit has already
  // stopped it, so last frame's speed counts too.
  auto* controller = object().getComponent<engine::VehicleController>();
  const float kmh = std::max(lastKmh_, controller ? std::fabs(controller->speedKmh()) : 0.f);
  const float hard = std::clamp(kmh / kImpactFullKmh, kImpactLeast, 1.f);
  impact->setVolume(impactVolume * hard);
  impact->playOneShot(impactClip);
  // The cab jolts with the knock: the driving camera shakes as hard as the knock sounds.
  engine::VehicleCamera::jolt(context(), hard);
  ++impacts_;
}

float TractorSounds::layerVolume(int i) const {
  if (i < 0 || i >= static_cast<int>(engine_.size())) return 0.f;
  const engine::AudioSourceComponent* layer = engine_[i].get();
  return layer ? layer->volume : 0.f;
}

float TractorSounds::chainLoudness() const {
  const engine::AudioSourceComponent* chain = chain_.get();
  return chain && chainOn_ ? chain->volume : 0.f;
}

void TractorSounds::describe(engine::FieldTable<TractorSounds>& t) {
  t.field("engineClips", &TractorSounds::engineClips)
      .field("chainClip", &TractorSounds::chainClip)
      .field("impactClip", &TractorSounds::impactClip)
      .field("engineVolume", &TractorSounds::engineVolume)
      .field("idleShare", &TractorSounds::idleShare)
      .field("chainVolume", &TractorSounds::chainVolume)
      .field("impactVolume", &TractorSounds::impactVolume)
      .field("impactGap", &TractorSounds::impactGap);
}
