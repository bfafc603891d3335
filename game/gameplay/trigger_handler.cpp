/*
 * Turns each trigger callback into a log line and a bound event, without looking at the contact or
 * keeping any state between calls.
 */
#include "game/gameplay/trigger_handler.h"

#include "engine/log/log.h"

namespace Vantrel::Utilities {

void TriggerHandler::describe(engine::FieldTable<TriggerHandler>& t) {
  t.field("comparingTag", &TriggerHandler::comparingTag)
      .field("TriggerEnterEvent", &TriggerHandler::TriggerEnterEvent)
      .field("TriggerStayEvent", &TriggerHandler::TriggerStayEvent)
      .field("TriggerExitEvent", &TriggerHandler::TriggerExitEvent);
}

void TriggerHandler::onTriggerEnter(const engine::Contact&) {
  // Logged before firing, so this line comes ahead of anything the event's listeners log.
  engine::Log::info("Trigger Enter");
  TriggerEnterEvent.fire();
}

void TriggerHandler::onTriggerStay(const engine::Contact&) {
  engine::Log::info("Trigger Stay");
  TriggerStayEvent.fire();
}

void TriggerHandler::onTriggerExit(const engine::Contact&) {
  engine::Log::info("Trigger Exit");
  TriggerExitEvent.fire();
}

}  // namespace Vantrel::Utilities
