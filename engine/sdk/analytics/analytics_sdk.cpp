/*
 * Stamps each game event, writes it to an optional log file and keeps it in a bounded queue in
 * memory. Both logEvent forms meet in record(), which builds the event, has append() put it in the
 * file, then queues it whether or not the write worked. append() calls rotate() when the file
 * would grow too large, and rotate() goes back through setLogFile() to begin a new one. Starting
 * the service is not needed for logging; it stores the options that say() consults and marks later
 * events as started. formatLine() and parseLine() are the two halves of one line format and must
 * change together.
 */
#include "engine/sdk/analytics/analytics_sdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/context.h"
#include "engine/log/log.h"
#include "engine/platform/data_folder.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

std::string formatUtc(std::chrono::system_clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  int millis = static_cast<int>(ms % 1000);
  // Division truncates towards zero, so a time before 1970 leaves a negative remainder: -1 ms
  // gives secs 0 and millis -1, corrected here to secs -1 and millis 999, which prints as
  // 23:59:59.999.
  if (millis < 0) {
    millis += 1000;
    --secs;
  }
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return text;
}

// True if the open file is not empty and its last byte is not a line break (a write cut short
// by a crash); the next line must then start on a new line.
bool endsMidLine(int fd) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  // Covers an empty file as well as a failed seek, which returns -1; size - 1 below is therefore a
  // valid offset.
  if (size <= 0) return false;
  char last = '\n';
  return ::pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

bool isString(const Json& j, const char* key) { return j.contains(key) && j[key].is_string(); }

}  // namespace

// ---- parameters ------------------------------------------------------------

bool AnalyticsParams::add(std::string key, std::string value) {
  // The first value under a key wins. The search is linear and has to run before the key is moved
  // from.
  if (find(key)) return false;
  entries_.emplace_back(std::move(key), std::move(value));
  return true;
}

// The pointer refers into entries_, so a later add() may invalidate it.
const std::string* AnalyticsParams::find(std::string_view key) const {
  for (const AnalyticsParam& p : entries_)
    if (p.first == key) return &p.second;
  return nullptr;
}

// ---- builder ---------------------------------------------------------------

AnalyticsSdk::Builder& AnalyticsSdk::Builder::withCrashReporting(bool on) {
  options_.crashReporting = on;
  return *this;
}

AnalyticsSdk::Builder& AnalyticsSdk::Builder::withLogEnabled(bool on) {
  options_.logEnabled = on;
  return *this;
}

AnalyticsSdk::Builder& AnalyticsSdk::Builder::withLogLevel(AnalyticsLogLevel level) {
  options_.logLevel = level;
  return *this;
}

AnalyticsSdk::Builder& AnalyticsSdk::Builder::withMessagingEnabled(bool on,
                                                                   AnalyticsMessageListener listener) {
  options_.messaging = on;
  // Must be read before the move on the next line, which leaves the listener in an unspecified
  // state.
  options_.hasMessageListener = static_cast<bool>(listener);
  listener_ = std::move(listener);
  return *this;
}

void AnalyticsSdk::Builder::build(std::string_view apiKey) {
  sdk_.start(options_, std::move(listener_), apiKey);
}

// ---- the service -------------------------------------------------------------

AnalyticsSdk::AnalyticsSdk() = default;

AnalyticsSdk::~AnalyticsSdk() = default;

AnalyticsSdk& Context::analytics() {
  if (!analytics_) analytics_ = &local<AnalyticsSdk>();
  return *analytics_;
}

bool AnalyticsSdk::setLogFile(const std::filesystem::path& file) {
  // The old log is let go before the new one is tried, so a failed open leaves no file and an
  // empty path: the service then runs from memory only.
  file_.reset();
  logPath_.clear();
  logBytes_ = 0;
  writeFailing_ = false;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string why;
  // Read access is needed besides appending because endsMidLine() reads the last byte back.
  const int fd = openDataFile(file, O_RDWR | O_APPEND | O_CREAT, why);
  if (fd >= 0) file_.reset(::fdopen(fd, "ab"));
  if (!file_) {
    // A successful fdopen hands the descriptor to file_; only when it fails must the descriptor be
    // closed by hand.
    if (fd >= 0) ::close(fd);
    Log::error("sdk/analytics: cannot open the event log " + file.string() + " (" +
               (why.empty() ? "fdopen failed" : why) + "); events stay in memory");
    return false;
  }
  logPath_ = file;
  const bool brokenTail = endsMidLine(fd);
  // Bytes left by earlier runs count too, so the rotation limit applies to the whole file, not
  // just to this run's share.
  logBytes_ = static_cast<std::uintmax_t>(std::max<off_t>(0, ::lseek(fd, 0, SEEK_END)));
  if (brokenTail && (std::fputc('\n', file_.get()) == EOF || std::fflush(file_.get()) != 0))
    Log::error("sdk/analytics: cannot write to the event log " + file.string());
  return true;
}

void AnalyticsSdk::rotate() {
  // One older generation is kept beside the log; the one before it goes.
  const std::filesystem::path older = logPath_.string() + ".1";
  // A copy is needed: setLogFile() clears logPath_ before it uses its argument, so passing
  // logPath_ itself would hand it an empty path.
  const std::filesystem::path current = logPath_;
  file_.reset();
  std::error_code ec;
  std::filesystem::rename(current, older, ec);
  if (ec)
    Log::error("sdk/analytics: cannot move the full event log aside: " + ec.message());
  else
    Log::info("sdk/analytics: the event log reached " + std::to_string(rotationBytes_) +
              " bytes; moved it to " + older.string());
  // If the rename failed, this reopens the same full file and logging goes on there; the next
  // append tries to rotate again.
  setLogFile(current);
}

void AnalyticsSdk::setUserId(std::string_view userId) { userId_ = std::string(userId); }

AnalyticsRecordStatus AnalyticsSdk::logEvent(std::string_view name) { return record(name, {}); }

AnalyticsRecordStatus AnalyticsSdk::logEvent(std::string_view name, const AnalyticsParams& params) {
  return record(name, params.entries());
}

void AnalyticsSdk::start(const AnalyticsStartOptions& options, AnalyticsMessageListener listener,
                         std::string_view apiKey) {
  ++startRequests_;
  if (started_) {
    say(AnalyticsLogLevel::Warning, "sdk/analytics: already started; the second start is ignored");
    return;
  }
  // Options are stored before the first say() below, since say() filters by them.
  options_ = options;
  listener_ = std::move(listener);
  apiKey_ = std::string(apiKey);
  started_ = true;
  say(AnalyticsLogLevel::Info, std::string("sdk/analytics: started (crash reporting ") +
                                   (options_.crashReporting ? "on" : "off") + ", push messaging " +
                                   (options_.messaging ? "on" : "off") + ")");
  if (apiKey_.empty()) say(AnalyticsLogLevel::Warning, "sdk/analytics: started without an API key");
}

AnalyticsRecordStatus AnalyticsSdk::record(std::string_view name, std::vector<AnalyticsParam> params) {
  if (name.empty()) {
    Log::error("sdk/analytics: an event without a name is not logged");
    return AnalyticsRecordStatus::RejectedEmpty;
  }
  // The user id and started flag are copied now, so a later setUserId() or start does not alter
  // events already logged.
  AnalyticsEvent event{now(), std::string(name), userId_, started_, std::move(params)};
  // Writing comes before queueing because the event is moved into the queue below.
  bool written = append(event);
  say(AnalyticsLogLevel::Verbose, "sdk/analytics: event '" + event.name + "' with " +
                                      std::to_string(event.params.size()) + " parameters");
  events_.push_back(std::move(event));
  // Only the copy in memory is dropped; the log file still has the event.
  if (events_.size() > kMaxKeptEvents) events_.pop_front();
  return written ? AnalyticsRecordStatus::Recorded : AnalyticsRecordStatus::NotWritten;
}

bool AnalyticsSdk::append(const AnalyticsEvent& event) {
  // Having no file counts as success, so record() reports Recorded in memory-only use.
  if (!file_) return true;
  std::string line = formatLine(event);
  line += '\n';
  // With a limit of 100 and 90 bytes present, a 20-byte line rotates first, while a 10-byte line
  // still fits. The second test lets a line longer than the limit into an empty file instead of
  // rotating for nothing.
  if (logBytes_ + line.size() > rotationBytes_ && logBytes_ > 0) rotate();
  // Reopening inside rotate() can fail, and then this event is held in memory only.
  if (!file_) return false;
  logBytes_ += line.size();
  bool ok =
      std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() && std::fflush(file_.get()) == 0;
  if (!ok && !writeFailing_)
    Log::error("sdk/analytics: cannot write to the event log " + logPath_.string() +
               "; events stay in memory");
  // One error line is logged for a run of failures; the next success arms it again.
  writeFailing_ = !ok;
  return ok;
}

// Stays silent until start() stores options with logging on, as the default is off. Errors sent
// straight to Log::error elsewhere bypass this filter.
void AnalyticsSdk::say(AnalyticsLogLevel level, const std::string& text) const {
  if (!options_.logEnabled || level < options_.logLevel) return;
  if (level >= AnalyticsLogLevel::Error)
    Log::error(text);
  else if (level == AnalyticsLogLevel::Warning)
    Log::warning(text);
  else
    Log::info(text);
}

std::string AnalyticsSdk::now() const {
  return formatUtc(clock_ ? clock_() : std::chrono::system_clock::now());
}

// ---- the log file ------------------------------------------------------------

std::string AnalyticsSdk::formatLine(const AnalyticsEvent& event) {
  // Starts as an explicit array so that an event without parameters gives [] rather than null,
  // which parseLine() would refuse.
  Json params = Json::array();
  for (const AnalyticsParam& p : event.params) params.push_back(Json::array({p.first, p.second}));
  Json line = {{"time", event.time},
               {"name", event.name},
               {"userId", event.userId},
               {"started", event.started},
               {"params", std::move(params)}};
  // Bytes that are not UTF-8 become U+FFFD instead of failing the write.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<AnalyticsEvent> AnalyticsSdk::parseLine(std::string_view line) {
  // The false argument turns off exceptions; malformed text comes back as a discarded value.
  Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !isString(j, "time") || !isString(j, "name") ||
      !isString(j, "userId") || !j.contains("params") || !j["params"].is_array())
    return std::nullopt;
  AnalyticsEvent event;
  event.time = j["time"].get<std::string>();
  event.name = j["name"].get<std::string>();
  event.userId = j["userId"].get<std::string>();
  // A missing or non-boolean flag reads as false and does not reject the line.
  event.started = j.contains("started") && j["started"].is_boolean() && j["started"].get<bool>();
  for (const Json& p : j["params"]) {
    // One malformed parameter rejects the whole event, so no partial parameter list is returned.
    if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) return std::nullopt;
    event.params.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
  }
  return event;
}

// An unreadable file and one without events both give an empty result; only the log tells them
// apart.
std::vector<AnalyticsEvent> AnalyticsSdk::readLogFile(const std::filesystem::path& file) {
  std::vector<AnalyticsEvent> out;
  std::string why;
  const int fd = openDataFile(file, O_RDONLY, why);
  if (fd < 0) {
    Log::error("sdk/analytics: cannot read the event log " + file.string() + " (" + why + ")");
    return out;
  }
  ::close(fd);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::error("sdk/analytics: cannot read the event log " + file.string());
    return out;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted before being skipped, so the number in the warning matches the file.
    ++lineNo;
    if (line.empty()) continue;
    if (std::optional<AnalyticsEvent> event = parseLine(line))
      out.push_back(std::move(*event));
    else
      Log::warning("sdk/analytics: " + file.string() + " line " + std::to_string(lineNo) +
                   " is not an event; skipped");
  }
  return out;
}

}  // namespace engine
