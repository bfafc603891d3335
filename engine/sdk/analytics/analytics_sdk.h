#pragma once
// The analytics service the game reports to, kept on this device: a user id,
// named events with ordered string parameters, and a start-up builder.
//
// Every event is kept in memory and, once a log file is set, appended to it as
// one JSON line and flushed at once, so a crash loses nothing already logged:
//   {"time":"2025-03-01T12:00:00.250Z","name":"LevelComplete","userId":"…",
//    "started":true,"params":[["userId","…"],["Level","1"]]}
// Events logged before the service is started are kept the same way (their
// "started" is false). The API key handed to the builder stays in memory: it is
// never written to the log file nor to the engine's log. The log file must be a
// regular file (a FIFO or a link is refused) and moves to "<file>.1" when it
// reaches kMaxLogBytes. Main thread only.

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// One event parameter: a key and its value.
using AnalyticsParam = std::pair<std::string, std::string>;

/// Event parameters: string keys to string values, kept in the order they were added.
class AnalyticsParams {
 public:
  /// Adds an entry; false (and nothing added) if the key is already present.
  bool add(std::string key, std::string value);
  /// The entries in the order they were added.
  const std::vector<AnalyticsParam>& entries() const { return entries_; }
  /// The value under `key`, or null.
  const std::string* find(std::string_view key) const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<AnalyticsParam> entries_;
};

/// How much the service writes to the engine's log, most talkative first.
enum class AnalyticsLogLevel { Verbose, Debug, Info, Warning, Error };

/// What an event log call did with the event.
enum class AnalyticsRecordStatus {
  Recorded,       // kept in memory, and in the log file if one is set
  NotWritten,     // kept in memory, but the log file could not take it
  RejectedEmpty,  // an event without a name; nothing kept
};

/// One logged event, as kept in memory and in the log file.
struct AnalyticsEvent {
  std::string time;                    // UTC with milliseconds, "2025-03-01T12:00:00.250Z"
  std::string name;                    // the event's name
  std::string userId;                  // the service's user id when it was logged ("" before one was set)
  bool started = false;                // whether the service had been started by then
  std::vector<AnalyticsParam> params;  // in the order they were given

  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

/// Receives push messages; the service on this device never gets any.
using AnalyticsMessageListener = std::function<void(const std::string& message)>;

/// What the start-up builder switched on.
struct AnalyticsStartOptions {
  bool crashReporting = false;
  bool logEnabled = false;
  AnalyticsLogLevel logLevel = AnalyticsLogLevel::Warning;
  bool messaging = false;
  bool hasMessageListener = false;
};

/// The analytics service of one run: user id, events, start-up and the event log file.
class AnalyticsSdk {
 public:
  /// Where event times come from (the system clock unless replaced).
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  /// Collects the start-up options; build() starts the service.
  class Builder {
   public:
    explicit Builder(AnalyticsSdk& sdk) : sdk_(sdk) {}
    /// Crash reporting on or off.
    Builder& withCrashReporting(bool on);
    /// The service's own lines in the engine's log on or off.
    Builder& withLogEnabled(bool on);
    /// The least level of the service's own lines that is written.
    Builder& withLogLevel(AnalyticsLogLevel level);
    /// Push messaging; `listener` may be empty.
    Builder& withMessagingEnabled(bool on, AnalyticsMessageListener listener);
    /// Starts the service with the API key (held in memory only). A second start is ignored.
    void build(std::string_view apiKey);

   private:
    AnalyticsSdk& sdk_;
    AnalyticsStartOptions options_;
    AnalyticsMessageListener listener_;
  };

  /// A service that is not started, keeps events in memory and has no user id.
  AnalyticsSdk();
  /// Closes the log file.
  ~AnalyticsSdk();
  AnalyticsSdk(const AnalyticsSdk&) = delete;
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

  /// Appends every later event to `file` (made if missing); false with an error line if it cannot be opened.
  bool setLogFile(const std::filesystem::path& file);
  /// Changes the size at which the log file rotates (tests use a small one); at least one line always fits.
  void setLogRotationBytes(std::uintmax_t bytes) { rotationBytes_ = bytes; }
  /// The log file in use, or empty for memory only.
  const std::filesystem::path& logFile() const { return logPath_; }

  /// Sets the user id attached to every later event.
  void setUserId(std::string_view userId);
  /// Logs an event without parameters.
  AnalyticsRecordStatus logEvent(std::string_view name);
  /// Logs an event with its parameters, in their order.
  AnalyticsRecordStatus logEvent(std::string_view name, const AnalyticsParams& params);
  /// A builder that starts this service.
  Builder builder() { return Builder(*this); }

  /// The events of this run, oldest first (the most recent kMaxKeptEvents).
  const std::deque<AnalyticsEvent>& events() const { return events_; }
  /// The user id attached to events ("" until one is set).
  const std::string& userId() const { return userId_; }
  /// True once build() has started the service.
  bool started() const { return started_; }
  /// How many times build() was called (only the first starts the service).
  int startRequests() const { return startRequests_; }
  /// The options of the start that took effect.
  const AnalyticsStartOptions& startOptions() const { return options_; }
  /// True if the service was started with exactly this key (the key itself is never handed out).
  bool startedWithKey(std::string_view apiKey) const { return started_ && apiKey_ == apiKey; }

  /// Replaces the wall clock that stamps events (tests).
  void setWallClock(WallClock clock) { clock_ = std::move(clock); }

  /// One event as its log-file line, without the line break.
  static std::string formatLine(const AnalyticsEvent& event);
  /// An event from one log-file line, or nothing if the line is not one.
  static std::optional<AnalyticsEvent> parseLine(std::string_view line);
  /// Every event of a log file; lines that are not events (a write cut short) are skipped with a warning.
  static std::vector<AnalyticsEvent> readLogFile(const std::filesystem::path& file);

  /// Most events kept in memory (default 4096).
  static constexpr std::size_t kMaxKeptEvents = 4096;
  /// Size at which the log file is moved to "<file>.1" and a new one begun, in bytes (default 8 MiB);
  /// so the folder holds at most about twice this.
  static constexpr std::uintmax_t kMaxLogBytes = 8u << 20;

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  void start(const AnalyticsStartOptions& options, AnalyticsMessageListener listener,
             std::string_view apiKey);
  AnalyticsRecordStatus record(std::string_view name, std::vector<AnalyticsParam> params);
  bool append(const AnalyticsEvent& event);
  void rotate();
  void say(AnalyticsLogLevel level, const std::string& text) const;
  std::string now() const;

  std::deque<AnalyticsEvent> events_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::filesystem::path logPath_;
  std::string userId_;
  std::string apiKey_;
  AnalyticsStartOptions options_;
  AnalyticsMessageListener listener_;
  WallClock clock_;
  int startRequests_ = 0;
  bool started_ = false;
  bool writeFailing_ = false;  // the last append failed; its error line was written
  std::uintmax_t logBytes_ = 0;
  std::uintmax_t rotationBytes_ =
      kMaxLogBytes;  // bytes in the log file, as far as this service wrote or found them
};

}  // namespace engine
