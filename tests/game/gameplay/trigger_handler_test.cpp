#include "game/gameplay/trigger_handler.h"

#include "contact_fixture.h"

using gameplay_test::Body;
using gameplay_test::Level;
using Vantrel::Utilities::TriggerHandler;

namespace {

TEST_F(Level, TriggerHandlerForwardsEveryMomentForEveryBody) {
  auto& relay = rt.createObject("Gate").addComponent<TriggerHandler>();
  relay.comparingTag = "Player";  // set in some scenes; every body still counts
  auto entered = counter(relay.TriggerEnterEvent);
  auto stayed = counter(relay.TriggerStayEvent);
  auto left = counter(relay.TriggerExitEvent);
  Body tractor = body("Tractor");
  Body cow = body("Cow", "Animal");
  contacts.enter(relay, tractor);
  contacts.enter(relay, cow);
  steps(3);  // the entering step and two more, each with a stay per body
  contacts.leave(relay, cow);
  steps(2);
  contacts.leave(relay, tractor);
  steps(4);
  EXPECT_EQ(*entered, 2);
  EXPECT_EQ(*stayed, 3 * 2 + 2);
  EXPECT_EQ(*left, 2);
  EXPECT_EQ(log.count("Trigger Enter"), 2);
  EXPECT_EQ(log.count("Trigger Stay"), 8);
  EXPECT_EQ(log.count("Trigger Exit"), 2);
}

}  // namespace
