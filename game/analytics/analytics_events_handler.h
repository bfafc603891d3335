#pragma once
// The game's one gateway to the analytics service. It lives on an object kept
// across scene loads (later copies of it destroy themselves), starts the
// service once, tags events with the device's identifier and turns the game's
// event and parameter names into what the service receives. Screens post
// through `Instance` and post nothing when it is empty.

#include <span>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "game/analytics/game_event.h"

class AnalyticsEventsHandler : public engine::Behaviour {
 public:
  /// One named string parameter of an event.
  struct Parameter {
    std::string Key;
    std::string Value;
  };

  bool isToShowLogs = false;   // echo every posted event to the log (scene)
  std::string _androidApiKey;  // key the service is started with (scene; never logged)
  std::string _iOSApiKey;      // key for the other mobile platform (scene; held, unused)
  std::string UserIdStr;       // the device's identifier, sent as the user id
  bool IsIdSet = false;        // the service has been started

  /// The live gateway, or empty; callers test it before every post.
  static inline engine::Ref<AnalyticsEventsHandler> Instance;

  /// The event under that exact name, without parameters.
  void PostEvent(const std::string& gameEvent);
  /// The event under the member's name, without parameters.
  void PostEvent(GameEvent gameEvent);
  /// The event with the user id and one parameter `eventParameter` holding `value`.
  void PostEvent(GameEvent gameEvent, const std::string& value, const std::string& eventParameter);
  /// As above, the parameter named after the member.
  void PostEvent(GameEvent gameEvent, const std::string& value, EventParameter eventParameter);
  /// As above, the value in decimal digits.
  void PostEvent(GameEvent gameEvent, int value, EventParameter eventParameter);
  /// As above, the value in decimal digits under the given name.
  void PostEvent(GameEvent gameEvent, int value, const std::string& eventParameter);
  /// The event with the user id first and then every parameter, in order; keys must differ and not be
  /// "userId".
  void PostEventMain(const std::string& gameEvent, std::span<const Parameter> parameters);

  /// Takes the device's identifier, hands it to the service and posts "Test".
  void Init();
  /// Starts the routine that starts the service (for a control to call).
  void setAnalytics();
  /// Waits one frame, then starts the service unless it has been started.
  engine::Routine SetAnalyticsId();
  /// Sample posts through `Instance`.
  void demoFunctions();

  /// Keeps the first handler across scenes and destroys later copies; every one runs Init.
  void onCreate() override;
  /// The service counts as not started until a start-up routine has run.
  void onStart() override;

  static void describe(engine::FieldTable<AnalyticsEventsHandler>& t);

 private:
  void startServiceSoon();
  void echo(const std::string& gameEvent, std::span<const Parameter> parameters) const;
};
