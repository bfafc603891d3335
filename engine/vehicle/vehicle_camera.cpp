// VehicleCamera: the chase camera behind the tractor.

#include "engine/vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/physics/components.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {

// Where the cameras of one game get their target.
struct Provider {
  VehicleCamera::TargetProvider get;
};

// The player's framing for the cameras of one game.
struct PlayerFraming {
  std::optional<ChaseFraming> framing;
};

// The knocks of one game: how many so far, and how hard the latest was (0..1).
struct Jolts {
  std::uint64_t count = 0;
  float strength = 0.0f;
};

// Farther than this many follow distances from its place, the camera jumps there (a teleport).
constexpr float kSnapFactor = 4.0f;

}  // namespace

void VehicleCamera::setTargetProvider(Context& context, TargetProvider p) {
  context.local<Provider>().get = std::move(p);
}

void VehicleCamera::setPlayerFraming(Context& context, std::optional<ChaseFraming> framing) {
  context.local<PlayerFraming>().framing = framing;
}

void VehicleCamera::jolt(Context& context, float strength) {
  if (!(strength > 0.0f)) return;
  Jolts& j = context.local<Jolts>();
  ++j.count;
  j.strength = std::min(strength, 1.0f);
}

// Starts the game's latest knock, when there is a new one: a stronger knock during one replaces it,
// a weaker one is lost in it.
void VehicleCamera::takeJolt(double now) {
  const Jolts& j = context().local<Jolts>();
  if (j.count == joltsSeen_) return;
  joltsSeen_ = j.count;
  if (now - joltAt_ < joltTime && joltStrength_ * shakeFade(now) > j.strength) return;
  joltAt_ = now;
  joltStrength_ = j.strength;
}

float VehicleCamera::shakeFade(double now) const {
  const double since = now - joltAt_;
  if (joltTime <= 0.0f || since < 0.0 || since >= joltTime) return 0.0f;
  const float f = 1.0f - static_cast<float>(since) / joltTime;
  return f * f;
}

// The jolt's offset now: a quick, dying wobble across and up the view.
glm::vec3 VehicleCamera::shake(double now) const {
  const float size = joltSize * joltStrength_ * shakeFade(now);
  if (size <= 0.0f) return glm::vec3(0.0f);
  const float s = static_cast<float>(now - joltAt_);
  constexpr float kTau = 6.2831853f;
  return transform().right() * (0.6f * size * std::sin(kTau * 11.0f * s)) +
         glm::vec3(0.0f, size * std::cos(kTau * 15.0f * s), 0.0f);
}

bool VehicleCamera::acquireTarget() {
  if (target) return true;
  const TargetProvider& provider = context().local<Provider>().get;
  if (!provider) return false;
  SceneObject* found = provider();
  if (found == nullptr || found->destroyed()) return false;
  target = Ref<SceneObject>(found);
  return true;
}

float VehicleCamera::targetYaw(const SceneObject& t) {
  glm::vec3 ahead = t.transform().forward();
  ahead.y = 0.0f;
  // Our forward is -z: the yaw that takes -z to the flat heading.
  if (glm::length(ahead) > 1e-3f) targetYaw_ = std::atan2(-ahead.x, -ahead.z);
  return targetYaw_;
}

float VehicleCamera::framingFactor(float aspect) const {
  if (!(aspect > 0.0f) || aspect >= tunedAspect) return 1.0f;
  // The vertical view angle is fixed, so the width seen at a distance shrinks with the aspect;
  // the square root splits the difference between keeping the width and keeping the height.
  return std::clamp(std::sqrt(tunedAspect / aspect), 1.0f, std::max(1.0f, maxPortraitFactor));
}

glm::vec3 VehicleCamera::offsetFor(float yaw) const {
  const glm::ivec2 screen = context().platform().screenSize();
  const float aspect =
      screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : tunedAspect;
  const float k = framingFactor(aspect);
  const glm::vec3 heading(-std::sin(yaw), 0.0f, -std::cos(yaw));
  return -heading * standingDistance() * k + glm::vec3(0.0f, standingHeight() * k, 0.0f);
}

void VehicleCamera::followLoad(float loadDistance, float loadHeight) {
  loadDistance_ = std::max(0.0f, loadDistance);
  loadHeight_ = std::max(0.0f, loadHeight);
}

float VehicleCamera::sweep(glm::vec3 from, glm::vec3 to) const {
  PhysicsSystem* physics = runtime().context().findPhysics();
  if (physics == nullptr) return -1.0f;
  RayOptions options;
  if (target)
    if (const RigidBody* body = target->getComponent<RigidBody>()) options.ignore = body->bodyId();
  // A ball, not a thin ray: a tree crown or a barn's edge that only grazes the line still hides
  // most of the tractor.
  const std::optional<RayHit> hit = probeRadius > 0.0f
                                        ? physics->world().sphereCast(from, to, probeRadius, options)
                                        : physics->world().raycast(from, to, options);
  return hit ? hit->distance : -1.0f;
}

glm::vec3 VehicleCamera::lookPoint(const SceneObject& t) const {
  return t.transform().position() + glm::vec3(0.0f, lookHeight, 0.0f);
}

// The least climb, in quarters of `rise`, from which the looked-at point is in plain sight; all of
// `rise` when none is (the camera is then pulled in as well).
float VehicleCamera::clearRise(glm::vec3 look, glm::vec3 wanted) const {
  constexpr int kSteps = 4;
  const float most = std::max(0.0f, rise);
  for (int i = 0; i <= kSteps; ++i) {
    const float up = most * static_cast<float>(i) / kSteps;
    if (sweep(look, wanted + glm::vec3(0.0f, up, 0.0f)) < 0.0f) return up;
    if (most <= 0.0f) break;
  }
  return most;
}

// Swept from the looked-at point out to the wanted place: a solid in between pulls the camera
// in front of it.
glm::vec3 VehicleCamera::unblocked(glm::vec3 look, glm::vec3 wanted) const {
  const glm::vec3 out = wanted - look;
  const float reach = glm::length(out);
  if (reach < 1e-3f) return wanted;
  const float blocked = sweep(look, wanted);
  if (blocked < 0.0f) return wanted;
  const float keep = std::clamp(blocked - wallMargin, std::min(minDistance, reach), reach);
  return look + out * (keep / reach);
}

void VehicleCamera::lookAt(const SceneObject& t) {
  const glm::vec3 dir = lookPoint(t) - transform().position();
  if (glm::length(dir) < 1e-4f) return;
  // glm's look-at turns -z (our forward) towards the direction.
  transform().setRotation(glm::quatLookAt(glm::normalize(dir), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void VehicleCamera::snap() {
  const SceneObject* t = target.get();
  if (t == nullptr) return;
  yaw_ = targetYaw(*t);
  lastYaw_ = yaw_;
  yawRate_ = 0.0f;
  base_ = t->transform().position();
  lastAt_ = base_;
  velocity_ = glm::vec3(0.0f);
  backing_ = stopped_ = 0.0f;
  reversing_ = false;
  joltsSeen_ = context().local<Jolts>().count;  // knocks from before it followed this target are over
  const glm::vec3 look = lookPoint(*t);
  const glm::vec3 wanted = base_ + offsetFor(yaw_);
  risen_ = clearRise(look, wanted);
  transform().setPosition(unblocked(look, wanted + glm::vec3(0.0f, risen_, 0.0f)));
  lookAt(*t);
}

// How the target moves: its smoothed velocity and turn rate, and whether it has backed up long
// enough for the view to turn round. A reversing target that stops keeps the view turned for a
// while (a driver backing into a spot brakes and goes on); driving forward turns it back at once.
void VehicleCamera::watchMotion(const SceneObject& t, float dt) {
  const glm::vec3 at = t.transform().position();
  const float ty = targetYaw_;
  if (dt <= 0.0f) return;
  const float smooth = 1.0f - std::exp(-10.0f * dt);
  velocity_ += ((at - lastAt_) / dt - velocity_) * smooth;
  const float turned = std::remainder(ty - lastYaw_, 2.0f * 3.14159265f);
  yawRate_ += (turned / dt - yawRate_) * smooth;
  lastAt_ = at;
  lastYaw_ = ty;
  glm::vec3 ahead = t.transform().forward();
  ahead.y = 0.0f;
  const float forward = glm::length(ahead) > 1e-3f ? glm::dot(velocity_, glm::normalize(ahead)) : 0.0f;
  const float fast = std::max(0.05f, reverseSpeed);
  constexpr float kStandLook = 1.5f;  // s a stopped reversing target keeps the view turned
  if (forward < -fast) {
    backing_ += dt;
    stopped_ = 0.0f;
    if (backing_ >= reverseDelay) reversing_ = true;
  } else if (forward > 0.5f * fast) {
    backing_ = 0.0f;
    reversing_ = false;
  } else {
    backing_ = 0.0f;
    stopped_ += dt;
    if (stopped_ > kStandLook) reversing_ = false;
  }
}

void VehicleCamera::onLateFrame() {
  // The player's framing, while there is one; the scene's comes back when it goes.
  if (const std::optional<ChaseFraming>& player = context().local<PlayerFraming>().framing) {
    if (!sceneFraming_) sceneFraming_ = ChaseFraming{distance, height, swingRate};
    distance = player->distance;
    height = player->height;
    swingRate = player->swingRate;
  } else if (sceneFraming_) {
    distance = sceneFraming_->distance;
    height = sceneFraming_->height;
    swingRate = sceneFraming_->swingRate;
    sceneFraming_.reset();
  }
  if (!acquireTarget()) return;
  const SceneObject& t = *target;
  if (&t != followed_) {
    followed_ = &t;
    snap();
    return;
  }
  const glm::vec3 at = t.transform().position();
  if (glm::distance(base_, at) > kSnapFactor * (std::max(distance, loadDistance_) + height)) {
    snap();
    return;
  }
  const float dt = runtime().clock().frameDeltaTime();
  const float follow = 1.0f - std::exp(-std::fmax(0.0f, damping) * dt);
  base_ += (at - base_) * follow;
  targetYaw(t);
  watchMotion(t, dt);
  // Round to look the way a reversing target goes; a little ahead of a turning one.
  const float lead = std::clamp(yawRate_ * std::max(0.0f, turnLead), -0.6f, 0.6f);
  const float wantYaw = targetYaw_ + (reversing_ ? 3.14159265f : 0.0f) + lead;
  // The shorter way round to the wanted heading.
  const float turn = std::remainder(wantYaw - yaw_, 2.0f * 3.14159265f);
  yaw_ += turn * (1.0f - std::exp(-std::fmax(0.0f, swingRate) * dt));
  const glm::vec3 look = lookPoint(t);
  const glm::vec3 wanted = base_ + offsetFor(yaw_);
  // Up at once when something comes in the way, back down gently once it has passed; the pull-in
  // below covers the frames while it climbs.
  const float needed = clearRise(look, wanted);
  const float rate = needed > risen_ ? 8.0f : 1.5f;
  risen_ += (needed - risen_) * (1.0f - std::exp(-rate * dt));
  const double now = runtime().clock().gameTime();
  takeJolt(now);
  lastFade_ = shakeFade(now);
  transform().setPosition(unblocked(look, wanted + glm::vec3(0.0f, risen_, 0.0f)) + shake(now));
  lookAt(t);
}

void VehicleCamera::describe(FieldTable<VehicleCamera>& t) {
  t.field("target", &VehicleCamera::target)
      .field("distance", &VehicleCamera::distance)
      .field("height", &VehicleCamera::height)
      .field("damping", &VehicleCamera::damping)
      .field("lookHeight", &VehicleCamera::lookHeight)
      .field("swingRate", &VehicleCamera::swingRate)
      .field("wallMargin", &VehicleCamera::wallMargin)
      .field("minDistance", &VehicleCamera::minDistance)
      .field("tunedAspect", &VehicleCamera::tunedAspect)
      .field("maxPortraitFactor", &VehicleCamera::maxPortraitFactor)
      .field("rise", &VehicleCamera::rise)
      .field("probeRadius", &VehicleCamera::probeRadius)
      .field("reverseDelay", &VehicleCamera::reverseDelay)
      .field("reverseSpeed", &VehicleCamera::reverseSpeed)
      .field("turnLead", &VehicleCamera::turnLead)
      .field("joltSize", &VehicleCamera::joltSize)
      .field("joltTime", &VehicleCamera::joltTime)
      .check([](const VehicleCamera& c) -> std::optional<std::string> {
        if (!(c.distance >= 0.0f)) return "distance must be 0 m or more";
        if (!(c.damping >= 0.0f)) return "damping must be 0 or more per second";
        if (!(c.swingRate >= 0.0f)) return "swingRate must be 0 or more per second";
        if (!(c.tunedAspect > 0.0f)) return "tunedAspect must be above 0";
        if (!(c.rise >= 0.0f)) return "rise must be 0 m or more";
        if (!(c.probeRadius >= 0.0f)) return "probeRadius must be 0 m or more";
        if (!(c.reverseDelay >= 0.0f)) return "reverseDelay must be 0 s or more";
        if (!(c.joltSize >= 0.0f)) return "joltSize must be 0 m or more";
        return std::nullopt;
      });
}

}  // namespace engine
