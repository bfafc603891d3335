#pragma once
// Where the log's entries go: typed entries with text and a stack trace, echoed to standard error,
// written to a log file when one is open, and handed to every subscriber (the on-screen console,
// tests). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log.h"

namespace engine {

/// One entry as subscribers receive it.
struct LogEntry {
  std::string text;
  std::string stackTrace;
  LogType type = LogType::Log;
};

using LogSubscriber = std::function<void(const LogEntry&)>;

class LogOutput {
 public:
  /// Registers a subscriber; returns a handle for unsubscribe().
  static std::uint64_t subscribe(LogSubscriber subscriber);
  static void unsubscribe(std::uint64_t handle);

  /// Turns the echo to standard error on or off (tests keep their output quiet).
  static void setEcho(bool on);
  /// Strips rich-text colour tags from the echo (on by default).
  static void setEchoPlain(bool on);
  /// With verbose off, the echo shows only warnings, errors, asserts and exceptions; the log file and
  /// subscribers still get every entry (on by default).
  static void setEchoVerbose(bool on);

  /// Writes every entry from now on to `file` as well, one timestamped line each, colour tags stripped.
  /// A file left by an earlier run is rotated first (file.1, file.2, ... up to `keepFiles` files in
  /// all). Once the current file passes `maxBytes` it moves to file.0, replacing this run's earlier part
  /// there, and starts again: a run never pushes out the files of earlier runs, and the log never takes
  /// more than about maxBytes * (keepFiles + 1). The folder is made if missing. False (and `error` set) if it
  /// cannot be opened.
  static bool openFile(const std::filesystem::path& file, std::uintmax_t maxBytes, int keepFiles,
                       std::string* error);
  /// Closes the log file, if one is open.
  static void closeFile();
  /// The open log file, or empty.
  static std::filesystem::path filePath();

  /// A readable stack trace of the caller, one frame a line.
  static std::string captureStackTrace(int skipFrames = 1);
};

/// Collects every entry while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  /// True if some entry's text contains the fragment.
  bool contains(std::string_view fragment) const;
  /// Number of entries whose text equals the line exactly.
  int count(std::string_view line) const;
  /// Number of entries of `type` whose text equals the line exactly.
  int count(LogType type, std::string_view line) const;
  void clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  std::uint64_t handle_ = 0;
};

}  // namespace engine
