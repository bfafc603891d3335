#pragma once
// Forwards the three moments of trigger contact (enter, every physics step
// while inside, leave) to three bound events, for any body whatever its tag.

#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"

namespace Vantrel::Utilities {

class TriggerHandler : public engine::Behaviour {
 public:
  // Kept so scenes that set it still load; every body counts, as the levels were built around.
  std::string comparingTag;
  engine::BoundEvent TriggerEnterEvent;  // fired when a body enters
  engine::BoundEvent TriggerStayEvent;   // fired every physics step, once per body inside
  engine::BoundEvent TriggerExitEvent;   // fired when a body leaves

  // Each moment writes its log line ("Trigger Enter", "Trigger Stay", "Trigger Exit") and fires its event.
  void onTriggerEnter(const engine::Contact& contact) override;
  void onTriggerStay(const engine::Contact& contact) override;
  void onTriggerExit(const engine::Contact& contact) override;

  static void describe(engine::FieldTable<TriggerHandler>& t);
};

}  // namespace Vantrel::Utilities
