#pragma once
// Small builders shared by the physics tests.

#include <algorithm>
#include <vector>

#include "engine/log/log_output.h"
#include "engine/physics/physics_world.h"

namespace engine::test {

constexpr float kStep = 0.02f;  // the game's fixed step, s

inline ColliderDesc boxCollider(glm::vec3 half, std::uint64_t key, bool trigger = false,
                                glm::vec3 offset = glm::vec3(0.0f)) {
  ColliderDesc c;
  c.shape = ShapeType::Box;
  c.halfExtents = half;
  c.userKey = key;
  c.isTrigger = trigger;
  c.localPosition = offset;
  return c;
}

inline BodyDesc bodyAt(glm::vec3 position, float mass, std::vector<ColliderDesc> colliders) {
  BodyDesc d;
  d.name = "test body";
  d.position = position;
  d.mass = mass;
  d.colliders = std::move(colliders);
  return d;
}

// A 200 m static slab whose top face is y = 0.
inline BodyId makeGround(PhysicsWorld& world, std::uint64_t key) {
  return world.createBody(bodyAt({0, -0.5f, 0}, 0.0f, {boxCollider({100, 0.5f, 100}, key)})).id;
}

inline int countEvents(const std::vector<ContactEvent>& events, ContactType type, std::uint64_t self,
                       std::uint64_t other) {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const ContactEvent& e) {
    return e.type == type && e.selfKey == self && e.otherKey == other;
  }));
}

// Keeps expected refusals out of the test output.
struct QuietLog {
  QuietLog() { LogOutput::setEcho(false); }
  ~QuietLog() { LogOutput::setEcho(true); }
};

}  // namespace engine::test
