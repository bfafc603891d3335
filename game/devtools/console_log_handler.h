#pragma once
// The on-screen log console: the engine's log mirrored into a rich-text area,
// errors in red, stack traces on request, with pause and clear controls for
// on-screen buttons. One console serves the whole run: the first is kept
// across scene loads and later ones destroy themselves on their first frame.
//
// Memory is bounded twice: past 10000 characters the text drops back to its
// newest 8000 (the cut may fall inside a line or a colour tag), and it never
// holds more than kMaxLines lines. The text box shows the newest
// `visibleLines` of it, so the newest line is always on screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/ui/widgets.h"

namespace Vantrel {

class ConsoleLogHandler : public engine::Behaviour {
 public:
  static constexpr std::size_t kCutAbove = 10000;     // characters that trigger the cut
  static constexpr std::size_t kKeepAfterCut = 8000;  // newest characters kept by the cut
  static constexpr std::size_t kMaxLines = 400;       // lines kept at most

  engine::Ref<engine::Text> textBox;  // where the log shows (scene)
  bool printStackTrace = false;       // append each entry's stack trace
  bool printLog = true;               // master switch: when off, new entries are ignored
  int visibleLines = 24;              // newest lines the text box shows (default 24)

  ConsoleLogHandler() = default;
  /// Never leaves the log calling a console that is gone, however it went.
  ~ConsoleLogHandler() override;

  /// Takes one log entry while the console is enabled.
  void HandleLog(std::string_view logString, std::string_view stackTrace, engine::LogType logType);
  /// Empties the text area; the switches stay as they are.
  void clearTextArea();
  /// Sets printLog.
  void toggleLogStatus(bool status) { printLog = status; }
  /// Sets printStackTrace.
  void toggleStackTrace(bool status) { printStackTrace = status; }

  /// Everything the console holds now (bounded as above).
  const std::string& text() const { return text_; }

  void onEnable() override;
  void onDisable() override;
  /// Keeps the first console across scenes; a later one destroys itself.
  void onStart() override;

  static void describe(engine::FieldTable<ConsoleLogHandler>& t);

 private:
  void bound();
  void show();

  std::string text_;
  std::uint64_t subscription_ = 0;
};

}  // namespace Vantrel
