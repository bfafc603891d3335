#pragma once
// Turns the dispatcher's contact manifolds into enter / stay / exit events after a step,
// remembering which collider pairs touched on the step before. Internal to engine/physics.

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/detail/body_record.h"
#include "engine/physics/physics_world.h"

namespace engine::detail {

class ContactTracker {
 public:
  /// Reads every manifold after a step and appends this step's events.
  void collect(btDispatcher& dispatcher, std::vector<ContactEvent>& out);
  /// Ends every pair the body takes part in (TriggerExit for overlaps) and appends those events.
  void forgetBody(const BodyRec& body, std::vector<ContactEvent>& out);

 private:
  struct PairState {
    // Keys of the lower-uid collider (a) and the other (b).
    std::uint64_t keyA = 0;
    std::uint64_t keyB = 0;
    std::uint32_t seenStep = 0;
    bool aIsTrigger = false;
    bool bIsTrigger = false;
    bool isTrigger() const { return aIsTrigger || bIsTrigger; }
  };

  void visitPoint(const btPersistentManifold& manifold, const btManifoldPoint& point,
                  std::vector<ContactEvent>& out);
  static void emitTrigger(const PairState& pair, ContactType type, std::vector<ContactEvent>& out);

  std::unordered_map<std::uint64_t, PairState> pairs_;
  std::uint32_t step_ = 0;
};

}  // namespace engine::detail
