/*
 * Funnels the game's posts into the analytics service and starts that service on demand. Each
 * PostEvent overload reduces its arguments to strings and ends either in the plain string overload
 * or, when there is a parameter, in PostEventMain. Both first ask for a start, which runs as a
 * routine a frame later, and then log without waiting for it. IsIdSet is the state they share:
 * while it is false each post queues another routine, and the routine tests it again so that one
 * start-up goes through.
 */
#include "game/analytics/analytics_events_handler.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/sdk/analytics/analytics_sdk.h"

namespace {

constexpr const char* kUserIdKey = "userId";
constexpr const char* kEchoTop = "<color=green>< ---------------------------></color>";
constexpr const char* kEchoBottom = "<color=red>< ---------------------------></color>";

}  // namespace

void AnalyticsEventsHandler::describe(engine::FieldTable<AnalyticsEventsHandler>& t) {
  using Self = AnalyticsEventsHandler;
  // PostEvent is overloaded, so the cast picks the one-string form for the table.
  t.field("isToShowLogs", &Self::isToShowLogs)
      .field("_androidApiKey", &Self::_androidApiKey)
      .field("_iOSApiKey", &Self::_iOSApiKey)
      .op("PostEvent", static_cast<void (Self::*)(const std::string&)>(&Self::PostEvent))
      .op("Init", &Self::Init)
      .op("setAnalytics", &Self::setAnalytics)
      .op("demoFunctions", &Self::demoFunctions);
}

void AnalyticsEventsHandler::onCreate() {
  // Only handlers already awake count, so the first of several loaded together survives.
  int awake = 0;
  for (AnalyticsEventsHandler* h : runtime().findAll<AnalyticsEventsHandler>())
    if (h->created() && !h->object().destroyRequested()) ++awake;
  // The count takes in this handler, so 1 means it is alone and 2 means an earlier one holds the
  // place; such a copy leaves Instance as it is.
  if (awake < 2)
    runtime().keepAcrossScenes(&object());
  else
    runtime().destroy(&object());
  if (!Instance) Instance = this;
  Init();
}

void AnalyticsEventsHandler::onStart() { IsIdSet = false; }

void AnalyticsEventsHandler::Init() {
  UserIdStr = context().platform().deviceId();
  context().analytics().setUserId(UserIdStr);
  PostEvent(std::string("Test"));
}

void AnalyticsEventsHandler::setAnalytics() { startRoutine(SetAnalyticsId()); }

engine::Routine AnalyticsEventsHandler::SetAnalyticsId() {
  co_await engine::waitGame(0);
  // Several posts before the first start each queue a routine; testing the flag after the wait
  // lets the first one start the service and makes the others leave.
  if (IsIdSet) co_return;
  // A copy on its way out, or a service that an earlier handler started, needs no start.
  if (object().destroyRequested()) co_return;
  if (context().analytics().started()) {
    IsIdSet = true;
    co_return;
  }
  context()
      .analytics()
      .builder()
      .withCrashReporting(true)
      .withLogEnabled(true)
      .withLogLevel(engine::AnalyticsLogLevel::Verbose)
      .withMessagingEnabled(true, nullptr)
      .build(_androidApiKey);
  IsIdSet = true;
}

void AnalyticsEventsHandler::startServiceSoon() {
  if (!IsIdSet) setAnalytics();
}

void AnalyticsEventsHandler::PostEvent(const std::string& gameEvent) {
  startServiceSoon();
  context().analytics().logEvent(gameEvent);
  if (!isToShowLogs) return;
  engine::Log::info(kEchoTop);
  engine::Log::info("Event:  <color=blue>" + gameEvent + "</color>");
  engine::Log::info(kEchoBottom);
}

void AnalyticsEventsHandler::PostEvent(GameEvent gameEvent) { PostEvent(engine::enumName(gameEvent)); }

void AnalyticsEventsHandler::PostEvent(GameEvent gameEvent, const std::string& value,
                                       const std::string& eventParameter) {
  const Parameter one[] = {{eventParameter, value}};
  PostEventMain(engine::enumName(gameEvent), one);
}

void AnalyticsEventsHandler::PostEvent(GameEvent gameEvent, const std::string& value,
                                       EventParameter eventParameter) {
  PostEvent(gameEvent, value, engine::enumName(eventParameter));
}

// PostEvent(GameEvent::LevelSelect, 3, EventParameter::Level) ends as the event "LevelSelect" with
// userId first and then Level = "3".
void AnalyticsEventsHandler::PostEvent(GameEvent gameEvent, int value, EventParameter eventParameter) {
  PostEvent(gameEvent, std::to_string(value), engine::enumName(eventParameter));
}

void AnalyticsEventsHandler::PostEvent(GameEvent gameEvent, int value, const std::string& eventParameter) {
  PostEvent(gameEvent, std::to_string(value), eventParameter);
}

void AnalyticsEventsHandler::PostEventMain(const std::string& gameEvent,
                                           std::span<const Parameter> parameters) {
  startServiceSoon();
  engine::AnalyticsParams map;
  // Goes in before the caller's parameters, so that one named userId is refused by add below like
  // any repeated key.
  map.add(kUserIdKey, UserIdStr);
  for (const Parameter& p : parameters) {
    if (!map.add(p.Key, p.Value)) {
      engine::Log::error("AnalyticsEventsHandler on " + object().path() + ": event '" + gameEvent +
                         "' not sent: parameter '" + p.Key + "' is given twice or is the reserved user id");
      // The whole event is dropped, with no echo; nothing is sent with part of its parameters.
      return;
    }
  }
  context().analytics().logEvent(gameEvent, map);
  if (isToShowLogs) echo(gameEvent, parameters);
}

// Gets just the caller's parameters, so the user id stays out of these lines.
void AnalyticsEventsHandler::echo(const std::string& gameEvent, std::span<const Parameter> parameters) const {
  engine::Log::info(kEchoTop);
  engine::Log::info("Event:  <color=purple>" + gameEvent + "</color>");
  for (const Parameter& p : parameters) engine::Log::info(p.Key + ": <color=yellow>" + p.Value + "</color>");
  engine::Log::info(kEchoBottom);
}

void AnalyticsEventsHandler::demoFunctions() {
  if (Instance) Instance->PostEvent(GameEvent::GameStart);
  if (Instance) Instance->PostEvent(GameEvent::LevelSelect, "1", EventParameter::Select);
}
