#pragma once
// A stand-in for the physics module: the test says which collider enters or
// leaves which trigger (or hits which object), and the stand-in delivers it
// the way the physics module does, after a physics step: the step's queued
// enters, exits and collisions in the order asked, then one stay per collider
// still inside. Objects that are inactive or gone receive nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/ui/widgets.h"
#include "game/gameplay/register_gameplay.h"

namespace gameplay_test {

/// A collider on a body; it only marks the object as solid for the tests.
class Collider : public engine::Behaviour {};

/// One collider of a body: its object (whose tag the contact carries) and the collider component.
struct Body {
  engine::SceneObject* object = nullptr;
  Collider* collider = nullptr;
};

class FakeContacts : public engine::System {
 public:
  int steps = 0;  // physics steps taken so far

  void enter(engine::Behaviour& zone, Body body) {
    queue_.push_back({Kind::Enter, &zone, body.object, body.collider});
  }
  void leave(engine::Behaviour& zone, Body body) {
    queue_.push_back({Kind::Exit, &zone, body.object, body.collider});
  }
  void collide(engine::Behaviour& target, Body body) {
    queue_.push_back({Kind::Collision, &target, body.object, body.collider});
  }

  void physicsStep(engine::Runtime&, float) override {
    ++steps;
    std::vector<Pending> queued;
    queued.swap(queue_);
    for (const Pending& p : queued) deliver(p);
    std::vector<Inside> inside = inside_;
    for (const Inside& i : inside)
      if (engine::Behaviour* zone = live(i.zone); zone && i.body)
        zone->onTriggerStay(contactOf(i.body.get(), i.collider.get()));
    std::erase_if(inside_, [](const Inside& i) { return !i.zone || !i.body; });
  }

 private:
  enum class Kind { Enter, Exit, Collision };
  struct Pending {
    Kind kind;
    engine::Ref<engine::Behaviour> zone;
    engine::Ref<engine::SceneObject> body;
    engine::Ref<engine::Behaviour> collider;
  };
  struct Inside {
    engine::Ref<engine::Behaviour> zone;
    engine::Ref<engine::SceneObject> body;
    engine::Ref<engine::Behaviour> collider;
  };

  static engine::Behaviour* live(const engine::Ref<engine::Behaviour>& ref) {
    engine::Behaviour* b = ref.get();
    return b && b->object().activeInHierarchy() ? b : nullptr;
  }
  static engine::Contact contactOf(engine::SceneObject* body, engine::Behaviour* collider) {
    return engine::Contact{body, collider, body->tag(), nullptr};
  }

  void deliver(const Pending& p) {
    engine::Behaviour* zone = live(p.zone);
    if (!zone || !p.body) return;
    engine::Contact contact = contactOf(p.body.get(), p.collider.get());
    switch (p.kind) {
      case Kind::Enter:
        inside_.push_back({p.zone, p.body, p.collider});
        zone->onTriggerEnter(contact);
        break;
      case Kind::Exit:
        std::erase_if(inside_, [&](const Inside& i) { return i.zone == p.zone && i.collider == p.collider; });
        zone->onTriggerExit(contact);
        break;
      case Kind::Collision:
        zone->onCollisionEnter(contact);
        break;
    }
  }

  std::vector<Pending> queue_;
  std::vector<Inside> inside_;
};

inline void registerGameplay(engine::Registry& registry) {
  engine::registerUiTypes(registry);
  game::registerGameplayTypes(registry);
}

/// A runtime with the contact stand-in, ticked one physics step per frame.
struct Level : ::testing::Test {
  engine::Registry registry;
  engine::Context context;
  FakeContacts contacts;  // declared before the runtime, so it outlives it
  engine::Runtime rt{context};
  engine::LogCapture log;

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    registerGameplay(registry);
    rt.addSystem(&contacts);
  }
  void TearDown() override { rt.removeSystem(&contacts); }

  /// Runs frames until `n` more physics steps have been taken.
  void steps(int n) {
    for (int target = contacts.steps + n; contacts.steps < target;) rt.tick(engine::Clock::kFixedStep);
  }
  /// Runs `s` seconds of game time.
  void seconds(double s) { steps(static_cast<int>(s / engine::Clock::kFixedStep + 0.5)); }

  /// A body with one collider, tagged `tag`.
  Body body(const std::string& name, const std::string& tag = "Player") {
    engine::SceneObject& o = rt.createObject(name);
    o.setTag(tag);
    return {&o, &o.addComponent<Collider>()};
  }
  /// A second collider on the same body.
  Body secondCollider(const Body& b) { return {b.object, &b.object->addComponent<Collider>()}; }

  /// Counts the firings of a bound event.
  static std::shared_ptr<int> counter(engine::BoundEvent& event) {
    auto n = std::make_shared<int>(0);
    event.addListener([n] { ++*n; });
    return n;
  }
};

}  // namespace gameplay_test
