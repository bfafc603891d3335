#pragma once
// A behaviour that writes down every trigger and collision callback it hears, for the
// physics-component and vehicle tests; it can also destroy its own object on the first enter.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/components.h"
#include "engine/physics/physics_system.h"

namespace engine::test {

enum class Heard { Enter, Stay, Exit, Collision };

struct HeardContact {
  Heard kind = Heard::Enter;
  // The other collider's object name, or "" when it is gone.
  std::string other;
  std::string otherTag;
  const Behaviour* otherCollider = nullptr;
  const Behaviour* selfCollider = nullptr;
};

class ContactProbe : public Behaviour {
 public:
  // Destroys its own object on the first trigger enter (from inside the callback).
  bool destroyOwnObjectOnEnter = false;
  std::vector<HeardContact> heard;

  void onTriggerEnter(const Contact& c) override {
    note(Heard::Enter, c);
    if (destroyOwnObjectOnEnter) runtime().destroy(&object());
  }
  void onTriggerStay(const Contact& c) override { note(Heard::Stay, c); }
  void onTriggerExit(const Contact& c) override { note(Heard::Exit, c); }
  void onCollisionEnter(const Contact& c) override { note(Heard::Collision, c); }

  int count(Heard kind) const {
    return static_cast<int>(
        std::count_if(heard.begin(), heard.end(), [&](const HeardContact& h) { return h.kind == kind; }));
  }
  int count(Heard kind, const Behaviour* otherCollider) const {
    return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](const HeardContact& h) {
      return h.kind == kind && h.otherCollider == otherCollider;
    }));
  }

  static void describe(FieldTable<ContactProbe>& t) {
    t.field("destroyOwnObjectOnEnter", &ContactProbe::destroyOwnObjectOnEnter);
  }

 private:
  void note(Heard kind, const Contact& c) {
    heard.push_back({kind, c.other ? c.other->name() : std::string(), std::string(c.otherTag),
                     c.otherCollider, c.selfCollider});
  }
};

inline void registerContactProbe(Registry& r) {
  registerPhysicsTypes(r);
  r.addBehaviour<ContactProbe>("ContactProbe");
}

}  // namespace engine::test
