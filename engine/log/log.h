#pragma once
// The engine's log, as code that writes to it sees it: one call per entry. Where entries go (standard
// error, the log file, subscribers such as the on-screen console and tests) is set up through
// engine/log/log_output.h, which few files need. Main thread only.

#include <string_view>

namespace engine {

/// Kinds of log entry, numbered as the game's console expects them.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Log {
 public:
  static void info(std::string_view text) { write(LogType::Log, text); }
  static void warning(std::string_view text) { write(LogType::Warning, text); }
  static void error(std::string_view text) { write(LogType::Error, text); }
  static void assertion(std::string_view text) { write(LogType::Assert, text); }
  static void exception(std::string_view text) { write(LogType::Exception, text); }

  /// Writes one entry: echoes it (unless echo is off), writes it to the log file and notifies subscribers.
  static void write(LogType type, std::string_view text);
};

}  // namespace engine
