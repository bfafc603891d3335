/*
 * Mirrors the engine's log into one text buffer and shows the tail of it in a text box. While the
 * console is enabled, its subscription feeds entries to HandleLog, which appends, trims the buffer
 * and then redraws the box, in that order, so the box gets only text that survived the trim. A
 * subscription number of 0 means not subscribed, and enabling, disabling and destruction all rely
 * on it.
 */
#include "game/devtools/console_log_handler.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/log/log_output.h"

namespace Vantrel {

void ConsoleLogHandler::describe(engine::FieldTable<ConsoleLogHandler>& t) {
  t.field("textBox", &ConsoleLogHandler::textBox)
      .field("printStackTrace", &ConsoleLogHandler::printStackTrace)
      .field("printLog", &ConsoleLogHandler::printLog)
      .field("visibleLines", &ConsoleLogHandler::visibleLines)
      .op("clearTextArea", &ConsoleLogHandler::clearTextArea)
      .op("toggleLogStatus", &ConsoleLogHandler::toggleLogStatus)
      .op("toggleStackTrace", &ConsoleLogHandler::toggleStackTrace);
}

ConsoleLogHandler::~ConsoleLogHandler() {
  if (subscription_ != 0) engine::LogOutput::unsubscribe(subscription_);
}

void ConsoleLogHandler::onEnable() {
  if (subscription_ != 0) return;
  // The callback holds a bare pointer to this console, so it must be unsubscribed before the
  // object dies; the guard above keeps a second enable from doubling the entries.
  subscription_ = engine::LogOutput::subscribe(
      [this](const engine::LogEntry& e) { HandleLog(e.text, e.stackTrace, e.type); });
}

void ConsoleLogHandler::onDisable() {
  if (subscription_ == 0) return;
  engine::LogOutput::unsubscribe(subscription_);
  subscription_ = 0;
}

void ConsoleLogHandler::onStart() {
  int live = 0;
  for (ConsoleLogHandler* c : runtime().findAll<ConsoleLogHandler>(true))
    if (!c->object().destroyRequested()) ++live;
  // The count includes this console, so 2 means there is another one.
  if (live >= 2) {
    runtime().destroy(&object());
    return;
  }
  runtime().keepAcrossScenes(&object());
  if (!textBox) engine::Log::error("ConsoleLogHandler on '" + object().name() + "': textBox is not set");
}

void ConsoleLogHandler::HandleLog(std::string_view logString, std::string_view stackTrace,
                                  engine::LogType logType) {
  if (logType == engine::LogType::Warning || !printLog) return;
  if (logType == engine::LogType::Error) {
    text_ += "<color=red>";
    text_ += logString;
    text_ += "</color>\n";
  } else if (logType == engine::LogType::Log) {
    text_ += logString;
    text_ += '\n';
  }
  if (printStackTrace) {
    text_ += stackTrace;
    text_ += '\n';
  }
  bound();
  show();
}

void ConsoleLogHandler::clearTextArea() {
  text_.clear();
  show();
}

void ConsoleLogHandler::bound() {
  // A text of 10001 characters loses its first 2001.
  if (text_.size() > kCutAbove) text_.erase(0, text_.size() - kKeepAfterCut);
  std::size_t lines = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
  if (lines <= kMaxLines) return;
  // Drop whole lines from the front until kMaxLines remain.
  std::size_t drop = lines - kMaxLines, at = 0;
  // With 405 lines, drop is 5 and `at` ends just past the fifth newline; there are more newlines
  // than drop, so find cannot fail here.
  for (std::size_t i = 0; i < drop; ++i) at = text_.find('\n', at) + 1;
  text_.erase(0, at);
}

void ConsoleLogHandler::show() {
  engine::Text* box = textBox.get();
  if (!box) return;
  // Every entry ends with a newline, so the newest lines start after the (visibleLines + 1)-th
  // newline from the end.
  const int wanted = std::max(visibleLines, 1);
  std::size_t start = 0;
  int seen = 0;
  // With lines a, b and c and visibleLines 2, the third newline from the end is the one after a,
  // so the box gets b and c. With too few newlines start stays 0 and the whole text shows.
  for (std::size_t i = text_.size(); i > 0; --i)
    if (text_[i - 1] == '\n' && ++seen > wanted) {
      start = i;
      break;
    }
  box->text.assign(text_, start);
}

}  // namespace Vantrel
