/*
 * Sends each log line to up to three places: stderr, an optional log file and the subscribers. All
 * of them share the one LogState that state() returns, so the setters, openFile() and subscribe()
 * take effect from the next line written. Log::write() echoes first, then writes the file, then
 * calls the subscribers, so a line is already on disk when a subscriber runs. The stack trace is
 * taken last and only if someone is subscribed. LogCapture is itself a subscriber that collects
 * entries for as long as it lives.
 */
#include <cxxabi.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <execinfo.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/log/log_output.h"

namespace engine {
namespace {

struct Subscription {
  std::uint64_t handle;
  LogSubscriber fn;
};

struct LogState {
  std::vector<Subscription> subscribers;
  // Only ever counts up, so a handle is not given out twice, and 0 is never a valid one.
  std::uint64_t nextHandle = 1;
  bool echo = true;
  bool echoPlain = true;
  bool echoVerbose = true;
  int depth = 0;  // a subscriber that logs must not recurse forever
  // The log file, when one is open.
  std::FILE* file = nullptr;
  std::filesystem::path filePath;
  std::uintmax_t fileBytes = 0;
  std::uintmax_t maxFileBytes = 0;
  int keepFiles = 1;
};

// Built on first use, so code that logs while other statics are still being constructed finds it
// ready.
LogState& state() {
  static LogState s;
  return s;
}

const char* typeTag(LogType type) {
  switch (type) {
    case LogType::Error:
      return "error";
    case LogType::Assert:
      return "assert";
    case LogType::Warning:
      return "warning";
    case LogType::Log:
      return "log";
    case LogType::Exception:
      return "exception";
  }
  return "log";
}

// Drops "<color=...>" and "</color>" but keeps what they enclose: "<color=red>hi</color>" gives
// "hi". Other tags, and a colour tag with no closing '>', stay as plain text.
std::string stripColourTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      std::string_view rest = text.substr(i);
      if (rest.starts_with("<color=") || rest.starts_with("</color>")) {
        std::size_t close = text.find('>', i);
        if (close != std::string_view::npos) {
          i = close;
          continue;
        }
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool isProblem(LogType type) { return type != LogType::Log; }

std::filesystem::path rotated(const std::filesystem::path& file, int n) {
  return std::filesystem::path(file.string() + "." + std::to_string(n));
}

// file.(keep-1) goes, each older copy moves up one, and the file itself becomes file.1.
void rotate(const std::filesystem::path& file, int keepFiles) {
  std::error_code ec;
  if (keepFiles <= 1) {
    std::filesystem::remove(file, ec);
    return;
  }
  std::filesystem::remove(rotated(file, keepFiles - 1), ec);
  // Goes from the highest number down so that no copy lands on one that has not moved yet. With
  // keepFiles 3, file.2 is removed, file.1 becomes file.2, then file becomes file.1. A missing
  // copy only sets ec, which is ignored.
  for (int n = keepFiles - 2; n >= 1; --n)
    std::filesystem::rename(rotated(file, n), rotated(file, n + 1), ec);
  std::filesystem::rename(file, rotated(file, 1), ec);
}

void writeFileLine(LogState& s, LogType type, std::string_view text) {
  if (s.file == nullptr) return;
  // Checked before writing, so the file can pass the limit by one line: with a limit of 1000 and
  // 990 bytes used, a 50-byte line still goes in, and the next one starts a new file.
  if (s.fileBytes >= s.maxFileBytes) {
    // A run that fills its file keeps only its own latest part aside (file.0); the files of earlier runs
    // are never touched by it, however much it writes.
    std::fclose(s.file);
    std::error_code ec;
    std::filesystem::rename(s.filePath, rotated(s.filePath, 0), ec);
    s.file = std::fopen(s.filePath.c_str(), "w");
    s.fileBytes = 0;
    // The null file turns later calls into no-ops, while echo and subscribers carry on.
    if (s.file == nullptr) return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const std::string plain = stripColourTags(text);
  const int written = std::fprintf(s.file, "%s [%s] %s\n", stamp, typeTag(type), plain.c_str());
  if (written > 0) s.fileBytes += static_cast<std::uintmax_t>(written);
  // Flushed line by line: the lines before a crash are the ones worth reading.
  std::fflush(s.file);
}

}  // namespace

void Log::write(LogType type, std::string_view text) {
  LogState& s = state();
  // Turning verbose off hides only plain Log lines on stderr; the file and the subscribers still
  // get them.
  if (s.echo && (s.echoVerbose || isProblem(type))) {
    std::string shown = s.echoPlain ? stripColourTags(text) : std::string(text);
    std::fprintf(stderr, "[%s] %s\n", typeTag(type), shown.c_str());
  }
  writeFileLine(s, type, text);
  // A subscriber that logs re-enters here with depth 1, then 2; at depth 3 the line is still
  // echoed and filed but goes to no subscriber, which ends the recursion.
  if (s.subscribers.empty() || s.depth > 2) return;
  // Subscribers get the text with its colour tags. The 2 skips captureStackTrace() and this
  // function.
  LogEntry entry{std::string(text), LogOutput::captureStackTrace(2), type};
  ++s.depth;
  // Copy first: a subscriber may unsubscribe itself or others while it runs.
  std::vector<Subscription> targets = s.subscribers;
  for (const Subscription& sub : targets) {
    // Looks in the live list, not the copy, so a subscriber removed by an earlier one is not
    // called. One added meanwhile waits for the next line.
    bool stillThere = std::any_of(s.subscribers.begin(), s.subscribers.end(),
                                  [&](const Subscription& x) { return x.handle == sub.handle; });
    if (stillThere) sub.fn(entry);
  }
  --s.depth;
}

std::uint64_t LogOutput::subscribe(LogSubscriber subscriber) {
  LogState& s = state();
  std::uint64_t handle = s.nextHandle++;
  s.subscribers.push_back({handle, std::move(subscriber)});
  return handle;
}

void LogOutput::unsubscribe(std::uint64_t handle) {
  auto& subs = state().subscribers;
  std::erase_if(subs, [&](const Subscription& x) { return x.handle == handle; });
}

void LogOutput::setEcho(bool on) { state().echo = on; }
void LogOutput::setEchoPlain(bool on) { state().echoPlain = on; }
void LogOutput::setEchoVerbose(bool on) { state().echoVerbose = on; }

bool LogOutput::openFile(const std::filesystem::path& file, std::uintmax_t maxBytes, int keepFiles,
                         std::string* error) {
  // The old file is closed before anything can fail, so after a false return no log file is open.
  closeFile();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The earlier part of the last run, if it filled its file, goes first; its latest part is rotated.
  std::filesystem::remove(rotated(file, 0), ec);
  if (std::filesystem::exists(file, ec)) rotate(file, std::max(keepFiles, 1));
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (f == nullptr) {
    if (error != nullptr) *error = "log: cannot write the log file " + file.string();
    return false;
  }
  LogState& s = state();
  s.file = f;
  s.filePath = file;
  s.fileBytes = 0;
  // At least 1, because with 0 even an empty file would count as full and be moved aside before
  // its first line.
  s.maxFileBytes = std::max<std::uintmax_t>(maxBytes, 1);
  s.keepFiles = std::max(keepFiles, 1);
  return true;
}

void LogOutput::closeFile() {
  LogState& s = state();
  if (s.file != nullptr) std::fclose(s.file);
  s.file = nullptr;
  s.filePath.clear();
}

std::filesystem::path LogOutput::filePath() { return state().filePath; }

#if defined(__EMSCRIPTEN__)
// A page has no backtrace(): the browser's own stack of the wasm functions, one frame a line, as
// emscripten gives it (the first lines are the capture itself).
std::string LogOutput::captureStackTrace(int skipFrames) {
  const int flags = EM_LOG_JS_STACK;
  // With no buffer the call only reports the size needed; the second call fills the text, and the
  // resize drops the terminating zero.
  const int size = emscripten_get_callstack(flags, nullptr, 0);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  emscripten_get_callstack(flags, text.data(), size);
  text.resize(std::char_traits<char>::length(text.c_str()));
  std::string out;
  int line = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string frame = text.substr(at, end - at);
    at = end + 1;
    if (line++ < skipFrames + 1 || frame.empty()) continue;
    if (out.empty() && frame.find("engine::Log::") != std::string::npos) continue;
    out += frame;
    out += '\n';
  }
  return out;
}
#else
std::string LogOutput::captureStackTrace(int skipFrames) {
  void* frames[32];
  int n = backtrace(frames, 32);
  // backtrace_symbols() returns one malloc'ed block holding the array and its strings, so a single
  // free releases everything.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
  std::string out;
  if (!symbols) return out;
  for (int i = skipFrames; i < n; ++i) {
    std::string line = symbols.get()[i];
    // "binary(mangled+0x12) [0x...]": demangle the part between '(' and '+'.
    std::size_t open = line.find('(');
    std::size_t plus = line.find('+', open == std::string::npos ? 0 : open);
    // Needs at least one character between '(' and '+'; a frame without a symbol, such as
    // "app(+0x12)", is kept as it is.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      // "_Z3foov" becomes "foo()". A plain C name such as "main" does not demangle and is shown
      // unchanged.
      std::unique_ptr<char, decltype(&std::free)> demangled(
          abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
      if (status == 0 && demangled)
        line = demangled.get();
      else
        line = mangled;
    }
    // The log's own frames (write, error, ...) say nothing about the caller.
    if (out.empty() && line.find("engine::Log::") != std::string::npos) continue;
    out += line;
    out += '\n';
  }
  return out;
}
#endif

LogCapture::LogCapture() {
  // The callback writes into this object, so the destructor must unsubscribe it before entries_
  // goes away.
  handle_ = LogOutput::subscribe([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { LogOutput::unsubscribe(handle_); }

bool LogCapture::contains(std::string_view fragment) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

// Matches the whole text, colour tags included, whereas contains() accepts any part of it.
int LogCapture::count(std::string_view line) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == line; }));
}

int LogCapture::count(LogType type, std::string_view line) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [&](const LogEntry& e) { return e.type == type && e.text == line; }));
}

}  // namespace engine
