// VehicleCamera: the chase camera behind the tractor.

#include "engine/vehicle/vehicle_camera.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Where the cameras of one game get their target.
struct Provider {
  VehicleCamera::TargetProvider get;
};

// Farther than this many follow distances from its place, the camera jumps there (a teleport).
constexpr float kSnapFactor = 4.0f;

}  // namespace

void VehicleCamera::setTargetProvider(Context& context, TargetProvider p) {
  context.local<Provider>().get = std::move(p);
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

glm::vec3 VehicleCamera::wantedPosition(const SceneObject& t) {
  glm::vec3 ahead = t.transform().forward();
  ahead.y = 0.0f;
  if (glm::length(ahead) > 1e-3f) heading_ = glm::normalize(ahead);
  return t.transform().position() - heading_ * distance + glm::vec3(0.0f, height, 0.0f);
}

void VehicleCamera::lookAt(const SceneObject& t) {
  const glm::vec3 look = t.transform().position() + glm::vec3(0.0f, lookHeight, 0.0f);
  const glm::vec3 dir = look - transform().position();
  if (glm::length(dir) < 1e-4f) return;
  // glm's look-at turns -z (our forward) towards the direction.
  transform().setRotation(glm::quatLookAt(glm::normalize(dir), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void VehicleCamera::snap() {
  const SceneObject* t = target.get();
  if (t == nullptr) return;
  transform().setPosition(wantedPosition(*t));
  lookAt(*t);
}

void VehicleCamera::onLateFrame() {
  if (!acquireTarget()) return;
  const SceneObject& t = *target;
  if (&t != followed_) {
    followed_ = &t;
    snap();
    return;
  }
  const glm::vec3 wanted = wantedPosition(t);
  glm::vec3 at = transform().position();
  if (glm::distance(at, wanted) > kSnapFactor * (distance + height)) {
    at = wanted;
  } else {
    const float dt = runtime().clock().frameDeltaTime();
    const float follow = 1.0f - std::exp(-std::fmax(0.0f, damping) * dt);
    at += (wanted - at) * follow;
  }
  transform().setPosition(at);
  lookAt(t);
}

void VehicleCamera::describe(FieldTable<VehicleCamera>& t) {
  t.field("target", &VehicleCamera::target)
      .field("distance", &VehicleCamera::distance)
      .field("height", &VehicleCamera::height)
      .field("damping", &VehicleCamera::damping)
      .field("lookHeight", &VehicleCamera::lookHeight)
      .check([](const VehicleCamera& c) -> std::optional<std::string> {
        if (!(c.distance >= 0.0f)) return "distance must be 0 m or more";
        if (!(c.damping >= 0.0f)) return "damping must be 0 or more per second";
        return std::nullopt;
      });
}

}  // namespace engine
