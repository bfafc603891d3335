#include "engine/store/store.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "engine/core/assert.h"
#include "engine/core/context.h"
#include "engine/log/log.h"
#include "engine/store/detail/page_salvage.h"

namespace engine {
namespace {

// How long a write waits for another process holding the file, in ms (default 250).
constexpr int kBusyTimeoutMs = 250;

// The value column has no declared type on purpose: each value keeps its own
// type (INTEGER or TEXT), so a string "12" never reads back as the integer 12.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelect = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kErase = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kEraseAll = "DELETE FROM settings";

// Pages the write-ahead log may hold before it is folded into the file (64 pages of 4 KiB), and the bytes
// it is cut back to afterwards.
constexpr const char* kCheckpointPages = "PRAGMA wal_autocheckpoint = 64";
constexpr const char* kWalLimit = "PRAGMA journal_size_limit = 262144";

// Files SQLite keeps beside the store; they move aside together with it.
constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

// The store of a game whose owner set none.
struct DefaultStore {
  std::unique_ptr<Store> store = Store::openInMemory();
};

// Resets a cached statement when the call that used it ends, whatever the path.
class Use {
 public:
  explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
  ~Use() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  sqlite3_stmt* statement_;
};

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // SQLite binds a null pointer as NULL, not as the empty string an empty view means.
  const char* bytes = text.data() != nullptr ? text.data() : "";
  // The bytes outlive the step: the statement is reset before the call returns.
  sqlite3_bind_text64(statement, index, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool isTaken(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path out = path;
  out += suffix;
  return out;
}

// A name beside the file that nothing uses yet: <file>.corrupt-<unix time>[-n].
std::filesystem::path asideName(const std::filesystem::path& file) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::string stem = file.string() + ".corrupt-" + std::to_string(now);
  std::filesystem::path name = stem;
  for (int n = 2; isTaken(name) || isTaken(withSuffix(name, "-wal")); ++n)
    name = stem + "-" + std::to_string(n);
  return name;
}

// Moves one file to its new name; a companion that cannot move is deleted so
// that a stale journal is never replayed into the fresh store.
bool moveOrDrop(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (!ec) return true;
  std::error_code removeEc;
  if (std::filesystem::remove(from, removeEc)) return true;
  reason = "could not move '" + from.string() + "' aside: " + ec.message();
  return false;
}

// Moves the corrupt file and its companions aside; returns the new name, or an
// empty path with the reason filled in.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& reason) {
  const std::filesystem::path aside = asideName(file);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    reason = "could not move it aside: " + ec.message();
    return {};
  }
  for (const char* suffix : kCompanions) {
    const std::filesystem::path companion = withSuffix(file, suffix);
    if (isTaken(companion) && !moveOrDrop(companion, withSuffix(aside, suffix), reason)) return {};
  }
  return aside;
}

// The integrity check reports one finding a line; the log wants one line, kept short.
std::string oneLine(std::string_view report) {
  constexpr std::size_t kMaxLength = 200;  // characters of the report we keep
  constexpr std::string_view kBanner = "*** in database main ***\n";
  if (report.starts_with(kBanner)) report.remove_prefix(kBanner.size());
  std::string line;
  for (char c : report.substr(0, kMaxLength)) {
    if (c == '\n') {
      line += "; ";
    } else {
      line += c;
    }
  }
  if (report.size() > kMaxLength) line += "...";
  return line;
}

// False for a non-empty file that does not start like an SQLite database. We
// look before SQLite does: SQLite resets a journal it cannot make sense of,
// and the bytes moved aside should be the bytes that were there.
bool looksLikeDatabase(const std::filesystem::path& file) {
  static constexpr char kMagic[] = "SQLite format 3";  // sixteen bytes with its terminating NUL
  std::ifstream in(file, std::ios::binary);
  if (!in) return true;
  char head[sizeof kMagic] = {};
  in.read(head, sizeof head);
  const std::streamsize got = in.gcount();
  return got == 0 || (got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0);
}

// Why the store file cannot be used as it stands, or "" if it can (or is not there yet). The data
// folder is the player's: a FIFO there would block the game, and a link may point anywhere.
std::string notARegularFile(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(file, ec);
  if (ec || !std::filesystem::exists(st)) return "";
  if (std::filesystem::is_symlink(st)) return "it is a symbolic link";
  if (!std::filesystem::is_regular_file(st)) return "it is not a regular file";
  return "";
}

// True for a store file of no bytes whose write-ahead log holds nothing either: a store the game
// wrote to never looks like that, so something emptied it.
bool emptiedFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) != 0 || ec) return false;
  const std::filesystem::path wal = withSuffix(file, "-wal");
  const std::uintmax_t walBytes = std::filesystem::file_size(wal, ec);
  return ec || walBytes == 0;
}

}  // namespace

std::unique_ptr<Store> Store::open(const std::filesystem::path& file) {
  std::unique_ptr<Store> store(new Store());
  store->file_ = file;
  Attempt attempt = store->openFile();
  if (attempt.outcome == Outcome::Corrupt) attempt = store->replaceCorruptFile(attempt.reason);
  if (attempt.outcome != Outcome::Ok) {
    Log::error("store: cannot use '" + file.string() + "' (" + attempt.reason +
               "); stored settings are kept in memory and written to it once it can be used");
    store->fallBackToMemory();
    // Not a store made for memory: every write is held and the file is tried again.
    store->reopen_ = !file.empty();
    store->problem_ = "cannot use '" + file.string() + "': " + attempt.reason;
    store->problemSpells_ = 1;
  }
  return store;
}

Store::Attempt Store::openFile() {
  // SQLite would quietly make a throwaway file for an empty name.
  if (file_.empty()) return {Outcome::Failed, "no file name given"};
  // A folder we could not make shows up as the open failing just below.
  std::error_code ignored;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ignored);
  if (std::string why = notARegularFile(file_); !why.empty()) return {Outcome::Failed, why};
  if (emptiedFile(file_)) return {Outcome::Corrupt, "an empty file"};
  if (!looksLikeDatabase(file_)) return {Outcome::Corrupt, "not a database file"};
  return connect(file_.string());
}

Store::Attempt Store::replaceCorruptFile(const std::string& damage) {
  disconnect();
  const std::vector<std::pair<std::string, Value>> saved = salvage(file_);
  std::string reason;
  const std::filesystem::path aside = moveAside(file_, reason);
  if (aside.empty()) return {Outcome::Failed, "corrupt (" + damage + "); " + reason};
  Attempt fresh = connect(file_.string());
  if (fresh.outcome != Outcome::Ok) {
    return {Outcome::Failed, "corrupt (" + damage + "); the fresh store failed too: " + fresh.reason};
  }
  Log::error("store: '" + file_.string() + "' is corrupt (" + damage + "); moved it aside to '" +
             aside.string() + "' and started a fresh store");
  int carried = 0;
  // One transaction: ten thousand rows carried one commit each would take seconds of disk waits.
  const bool together = !saved.empty() && exec("BEGIN IMMEDIATE").outcome == Outcome::Ok;
  for (const auto& [key, value] : saved) carried += writeNow(key, value) ? 1 : 0;
  if (together && exec("COMMIT").outcome != Outcome::Ok) {
    exec("ROLLBACK");
    carried = 0;
  }
  if (!saved.empty())
    Log::info("store: carried " + std::to_string(carried) + " of the " + std::to_string(saved.size()) +
              " values still readable in the damaged store into the fresh one");
  return fresh;
}

std::vector<std::pair<std::string, Store::Value>> Store::salvage(const std::filesystem::path& damaged) const {
  std::vector<std::pair<std::string, Value>> rows;
  if (!looksLikeDatabase(damaged)) return rows;
  sqlite3* db = nullptr;
  // Read-only: the bytes moved aside must stay the bytes that were there.
  if (sqlite3_open_v2(damaged.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &all, nullptr) == SQLITE_OK) {
      // A damaged page ends the walk with an error; the rows before it are kept.
      while (sqlite3_step(all) == SQLITE_ROW) {
        if (sqlite3_column_type(all, 0) != SQLITE_TEXT) continue;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        const auto keyBytes = static_cast<std::size_t>(sqlite3_column_bytes(all, 0));
        if (key == nullptr || keyBytes > kMaxValueBytes) continue;
        const int type = sqlite3_column_type(all, 1);
        if (type == SQLITE_INTEGER) {
          const sqlite3_int64 v = sqlite3_column_int64(all, 1);
          if (v >= INT_MIN && v <= INT_MAX)
            rows.emplace_back(std::string(key, keyBytes), static_cast<int>(v));
        } else if (type == SQLITE_TEXT &&
                   static_cast<std::size_t>(sqlite3_column_bytes(all, 1)) <= kMaxValueBytes) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
          rows.emplace_back(std::string(key, keyBytes),
                            std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(all, 1))));
        }
      }
    }
    sqlite3_finalize(all);
  }
  sqlite3_close_v2(db);
  // SQLite's walk stops at the first page it cannot read; the pages themselves still hold the rows after
  // it. Those are read one page at a time, for the keys the walk did not reach.
  std::set<std::string, std::less<>> found;
  for (const auto& row : rows) found.insert(row.first);
  std::ifstream in(damaged, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto& [key, value] : store_detail::rowsFromPages(bytes, kMaxValueBytes)) {
    if (found.insert(key).second) rows.emplace_back(std::move(key), std::move(value));
  }
  return rows;
}

std::unique_ptr<Store> Store::openInMemory() {
  std::unique_ptr<Store> store(new Store());
  store->fallBackToMemory();
  return store;
}

Store::~Store() { disconnect(); }

void Store::fallBackToMemory() {
  disconnect();
  inMemory_ = true;
  Attempt attempt = connect(":memory:");
  if (attempt.outcome != Outcome::Ok) {
    Log::error("store: could not even open an in-memory store (" + attempt.reason +
               "); settings are not kept");
    disconnect();
  }
}

Store::Attempt Store::connect(const std::string& target) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (int rc = sqlite3_open_v2(target.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) return classify(rc);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // SQLite quietly opens a write-protected file read-only; every write would then fail.
  if (sqlite3_db_readonly(db_, "main") == 1) return {Outcome::Failed, "the file is read-only"};

  Attempt attempt = checkIntegrity();
  // WAL with synchronous=NORMAL: a commit is one append, and it survives a killed process.
  // The log is folded back into the file every kCheckpointPages pages and cut back to kWalLimit bytes, so
  // it never grows past a few hundred kilobytes however long the game runs.
  for (const char* sql :
       {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", kCheckpointPages, kWalLimit, kSchema}) {
    if (attempt.outcome == Outcome::Ok) attempt = exec(sql);
  }
  const std::array<std::pair<const char*, sqlite3_stmt**>, 4> statements = {
      {{kSelect, &select_}, {kUpsert, &upsert_}, {kErase, &erase_}, {kEraseAll, &eraseAll_}}};
  for (const auto& [sql, statement] : statements) {
    if (attempt.outcome == Outcome::Ok) attempt = prepare(sql, statement);
  }
  return attempt;
}

Store::Attempt Store::classify(int code) {
  const int primary = code & 0xff;
  const bool corrupt = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  return {corrupt ? Outcome::Corrupt : Outcome::Failed, message};
}

Store::Attempt Store::checkIntegrity() {
  sqlite3_stmt* check = nullptr;
  if (int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &check, nullptr); rc != SQLITE_OK) {
    return classify(rc);
  }
  Attempt attempt;
  const int rc = sqlite3_step(check);
  if (rc == SQLITE_ROW) {
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    const std::string verdict = first != nullptr ? first : "";
    if (verdict != "ok") attempt = {Outcome::Corrupt, "integrity_check: " + oneLine(verdict)};
  } else if (rc != SQLITE_DONE) {
    attempt = classify(rc);
  }
  sqlite3_finalize(check);
  return attempt;
}

Store::Attempt Store::exec(const char* sql) {
  if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) return classify(rc);
  return {};
}

Store::Attempt Store::prepare(const char* sql, sqlite3_stmt** statement) {
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  if (rc != SQLITE_OK) return classify(rc);
  return {};
}

void Store::disconnect() {
  for (sqlite3_stmt** statement : {&select_, &upsert_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::string Store::name() const {
  if (inMemory_) return "the in-memory store";
  // Appended rather than "'" + string: GCC 12 at -O3 warns falsely (-Wrestrict) about the inserting form.
  std::string quoted = "'";
  quoted += file_.string();
  quoted += '\'';
  return quoted;
}

bool Store::writeNow(std::string_view key, const std::optional<Value>& value) {
  sqlite3_stmt* statement = value ? upsert_ : erase_;
  if (statement == nullptr) return false;
  Use use(statement);
  bindText(statement, 1, key);
  if (value) {
    if (const int* i = std::get_if<int>(&*value))
      sqlite3_bind_int(statement, 2, *i);
    else
      bindText(statement, 2, std::get<std::string>(*value));
  }
  return sqlite3_step(statement) == SQLITE_DONE;
}

void Store::problemBegins(const std::string& reason) {
  if (!problem_.empty()) return;
  problem_ = reason;
  ++problemSpells_;
  Log::error("store: could not write to " + name() + " (" + reason +
             "); progress is kept in memory and written as soon as the file takes it");
  for (const auto& listener : listeners_) listener(reason);
}

bool Store::put(std::string_view key, std::optional<Value> value, std::string_view action) {
  const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
  if (key.size() > kMaxValueBytes || (text && text->size() > kMaxValueBytes)) {
    Log::error("store: refused to " + std::string(action) + " a value of more than " +
               std::to_string(kMaxValueBytes) + " bytes under '" + std::string(key.substr(0, 80)) + "'");
    return false;
  }
  // Inside a batch the value waits for the batch's one commit.
  if (inBatch()) {
    pending_[std::string(key)] = std::move(value);
    return true;
  }
  // Held values go first, so the file never takes a newer value before an older one.
  if (pendingCount() > 0 || reopen_) writePending();
  if (pendingCount() == 0 && !reopen_) {
    if (writeNow(key, value)) {
      committed(key);
      return true;
    }
    const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "it is not open";
    pending_[std::string(key)] = std::move(value);
    problemBegins(why);
    return false;
  }
  pending_[std::string(key)] = std::move(value);
  return false;
}

bool Store::writePending() {
  if (reopen_) {
    // Try the file again; until it opens, the values stay where they are.
    disconnect();
    inMemory_ = false;
    Attempt attempt = openFile();
    // The empty file a first start on a full disk leaves, or any damage, is replaced as at start; what is
    // held here is written over what the salvage carried.
    if (attempt.outcome == Outcome::Corrupt) attempt = replaceCorruptFile(attempt.reason);
    if (attempt.outcome != Outcome::Ok) {
      fallBackToMemory();
      return false;
    }
    reopen_ = false;
  }
  if (pendingCount() == 0) return true;
  if (exec("BEGIN IMMEDIATE").outcome != Outcome::Ok) return false;
  bool ok = !pendingClear_ || exec(kEraseAll).outcome == Outcome::Ok;
  for (const auto& [key, value] : pending_) ok = ok && writeNow(key, value);
  if (!ok || exec("COMMIT").outcome != Outcome::Ok) {
    exec("ROLLBACK");
    return false;
  }
  if (!problem_.empty())
    Log::info("store: " + name() + " takes writes again; wrote the " + std::to_string(pendingCount()) +
              " values held in memory");
  committedHeld();
  pending_.clear();
  pendingClear_ = false;
  problem_.clear();
  return true;
}

bool Store::flush() {
  // Half a batch is never written: the batch's end writes it whole.
  if (inBatch()) return false;
  if (pendingCount() == 0 && !reopen_) return true;
  return writePending() && !reopen_;
}

const std::optional<Store::Value>* Store::held(std::string_view key) const {
  auto it = pending_.find(key);
  return it == pending_.end() ? nullptr : &it->second;
}

bool Store::setInt(std::string_view key, int value) { return put(key, Value(value), "write"); }

bool Store::setString(std::string_view key, std::string_view value) {
  return put(key, Value(std::string(value)), "write");
}

int Store::getInt(std::string_view key, int defaultValue) const {
  if (const std::optional<Value>* h = held(key)) {
    const int* i = *h ? std::get_if<int>(&**h) : nullptr;
    return i ? *i : defaultValue;
  }
  if (select_ == nullptr || pendingClear_) return defaultValue;
  Use use(select_);
  bindText(select_, 1, key);
  if (sqlite3_step(select_) != SQLITE_ROW || sqlite3_column_type(select_, 0) != SQLITE_INTEGER) {
    return defaultValue;
  }
  // Only a file edited by hand can hold an integer wider than the game's 32 bits.
  const sqlite3_int64 value = sqlite3_column_int64(select_, 0);
  return value < INT_MIN || value > INT_MAX ? defaultValue : static_cast<int>(value);
}

std::string Store::getString(std::string_view key, std::string_view defaultValue) const {
  if (const std::optional<Value>* h = held(key)) {
    const std::string* text = *h ? std::get_if<std::string>(&**h) : nullptr;
    return text ? *text : std::string(defaultValue);
  }
  if (select_ == nullptr || pendingClear_) return std::string(defaultValue);
  Use use(select_);
  bindText(select_, 1, key);
  if (sqlite3_step(select_) != SQLITE_ROW || sqlite3_column_type(select_, 0) != SQLITE_TEXT) {
    return std::string(defaultValue);
  }
  // A hand-edited file may hold a huge text; the game never stores one, so it counts as missing.
  const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(select_, 0));
  if (bytes > kMaxValueBytes) {
    Log::warning("store: the value under '" + std::string(key.substr(0, 80)) + "' has " +
                 std::to_string(bytes) + " bytes, more than a stored value may have; it is not used");
    return std::string(defaultValue);
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
  return std::string(text, bytes);
}

bool Store::hasKey(std::string_view key) const {
  if (const std::optional<Value>* h = held(key)) return h->has_value();
  if (select_ == nullptr || pendingClear_) return false;
  Use use(select_);
  bindText(select_, 1, key);
  return sqlite3_step(select_) == SQLITE_ROW;
}

bool Store::deleteKey(std::string_view key) { return put(key, std::nullopt, "delete"); }

bool Store::deleteAll() {
  if (inBatch()) {
    pending_.clear();
    pendingClear_ = true;
    return true;
  }
  if (pendingCount() > 0 || reopen_) writePending();
  if (pendingCount() == 0 && !reopen_) {
    if (eraseAll_ != nullptr) {
      Use use(eraseAll_);
      if (sqlite3_step(eraseAll_) == SQLITE_DONE) return true;
    }
    problemBegins(db_ != nullptr ? sqlite3_errmsg(db_) : "it is not open");
  }
  pending_.clear();
  pendingClear_ = true;
  return false;
}

Store::Batch::Batch(Store& store) : store_(store) { ++store_.batchDepth_; }

Store::Batch::~Batch() { store_.endBatch(); }

bool Store::endBatch() {
  ENGINE_ASSERT(batchDepth_ > 0, "A store batch ended that was never begun.");
  if (--batchDepth_ > 0) return true;
  if (pendingCount() == 0 && !reopen_) return true;
  if (writePending() && !reopen_) return true;
  problemBegins(reopen_ || db_ == nullptr ? "it is not open" : sqlite3_errmsg(db_));
  return false;
}

void Store::committed(std::string_view key) {
  if (killAfterKey_.empty() || key != killAfterKey_ || --killCommitsLeft_ > 0) return;
  Log::info("store: stopping the game right after the commit of '" + killAfterKey_ + "', as asked");
  std::raise(SIGKILL);
}

void Store::committedHeld() {
  if (!killAfterKey_.empty() && pending_.contains(killAfterKey_)) committed(killAfterKey_);
}

Store& Context::store() {
  if (!store_) store_ = local<DefaultStore>().store.get();
  return *store_;
}

}  // namespace engine
