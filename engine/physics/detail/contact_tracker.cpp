#include "engine/physics/detail/contact_tracker.h"

#include "engine/physics/bullet_bridge.h"

namespace engine::detail {
namespace {

// A new pair counts once the gap closes to this, metres: triggers must truly overlap,
// solids may rest a hair apart.
constexpr btScalar kTriggerEnterGap = 0.0f;
constexpr btScalar kSolidEnterGap = 0.005f;
// A known pair lasts while some point is closer than this, metres, so resting contacts
// that hover around zero do not flicker in and out.
constexpr btScalar kKeepGap = 0.01f;

std::uint64_t pairKey(std::uint32_t low, std::uint32_t high) {
  return (static_cast<std::uint64_t>(low) << 32) | high;
}

}  // namespace

void ContactTracker::collect(btDispatcher& dispatcher, std::vector<ContactEvent>& out) {
  ++step_;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
    const int points = manifold.getNumContacts();
    for (int p = 0; p < points; ++p) visitPoint(manifold, manifold.getContactPoint(p), out);
  }
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.seenStep == step_) {
      ++it;
      continue;
    }
    if (it->second.isTrigger()) emitTrigger(it->second, ContactType::TriggerExit, out);
    it = pairs_.erase(it);
  }
}

void ContactTracker::visitPoint(const btPersistentManifold& manifold, const btManifoldPoint& point,
                                std::vector<ContactEvent>& out) {
  const ColliderRec* a = resolveCollider(manifold.getBody0(), point.m_index0);
  const ColliderRec* b = resolveCollider(manifold.getBody1(), point.m_index1);
  if (a == nullptr || b == nullptr) return;
  const bool lowFirst = a->uid < b->uid;
  const ColliderRec& low = lowFirst ? *a : *b;
  const ColliderRec& high = lowFirst ? *b : *a;
  const std::uint64_t key = pairKey(low.uid, high.uid);
  const btScalar gap = point.getDistance();

  auto found = pairs_.find(key);
  if (found != pairs_.end()) {
    PairState& pair = found->second;
    if (pair.seenStep == step_ || gap >= kKeepGap) return;
    pair.seenStep = step_;
    if (pair.isTrigger()) emitTrigger(pair, ContactType::TriggerStay, out);
    return;
  }

  const bool trigger = a->isTrigger || b->isTrigger;
  if (gap > (trigger ? kTriggerEnterGap : kSolidEnterGap)) return;
  PairState pair{low.userKey, high.userKey, step_, low.isTrigger, high.isTrigger};
  pairs_.emplace(key, pair);
  if (trigger) {
    emitTrigger(pair, ContactType::TriggerEnter, out);
    return;
  }
  // The manifold's normal points from body 1 towards body 0.
  const glm::vec3 where = bullet::toGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
  const glm::vec3 normal = bullet::toGlm(point.m_normalWorldOnB);
  out.push_back({ContactType::CollisionEnter, a->userKey, b->userKey, where, normal});
  out.push_back({ContactType::CollisionEnter, b->userKey, a->userKey, where, -normal});
}

void ContactTracker::forgetBody(const BodyRec& body, std::vector<ContactEvent>& out) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    const auto low = static_cast<std::uint32_t>(it->first >> 32);
    const auto high = static_cast<std::uint32_t>(it->first & 0xffffffffu);
    if (!body.ownsUid(low) && !body.ownsUid(high)) {
      ++it;
      continue;
    }
    if (it->second.isTrigger()) emitTrigger(it->second, ContactType::TriggerExit, out);
    it = pairs_.erase(it);
  }
}

void ContactTracker::emitTrigger(const PairState& pair, ContactType type, std::vector<ContactEvent>& out) {
  // The trigger's own side is told first, then the collider that met it.
  const bool aFirst = pair.aIsTrigger;
  const std::uint64_t first = aFirst ? pair.keyA : pair.keyB;
  const std::uint64_t second = aFirst ? pair.keyB : pair.keyA;
  out.push_back({type, first, second, glm::vec3(0.0f), glm::vec3(0.0f)});
  out.push_back({type, second, first, glm::vec3(0.0f), glm::vec3(0.0f)});
}

}  // namespace engine::detail
