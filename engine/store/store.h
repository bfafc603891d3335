#pragma once
// Stored settings: integers and strings under string keys, kept in one SQLite
// file next to the player's other data. Every write is committed before its
// call returns, so a crash or a killed process never loses an acknowledged
// setting. Main thread only.
//
// When the file cannot take a write (a full disk, a read-only folder, another
// program holding it), the value is kept in memory and read back from there,
// so the session goes on as if it were stored; flush() (and every later write)
// tries again and writes everything held as soon as the file takes it. The
// first failure of each such spell is announced to onWriteProblem listeners,
// so the player can be told. Values longer than kMaxValueBytes are refused.
//
// One player action that changes several keys (paying a price and handing over
// what was bought) groups them in a Batch: the writes inside it read back at
// once and reach the file together in one transaction when the outermost batch
// ends, so a killed game keeps all of them or none.
//
//   {
//     Store::Batch purchase(store);
//     store.setInt("TotalCoins", coins - price);
//     store.setInt("UnlockedVehicle3", 1);
//   }  // one commit here

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// A key-value store of stored settings backed by one SQLite file.
class Store {
 public:
  /// Opens or creates the store file; a corrupt file is moved aside, an unusable folder falls back to memory.
  static std::unique_ptr<Store> open(const std::filesystem::path& file);
  /// A store that keeps its values in memory only; for tests and as a stand-in.
  static std::unique_ptr<Store> openInMemory();

  /// Closes the file.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  /// Longest key or string value stored, in bytes (default 1 MiB): a hand-edited 10 MB value is not read
  /// back.
  static constexpr std::size_t kMaxValueBytes = 1024 * 1024;

  /// Stores an integer under the key, replacing any value; false (with an error line) if the write failed
  /// (the value is then held in memory and written later).
  bool setInt(std::string_view key, int value);
  /// The integer under the key, or defaultValue if the key is missing or holds a string.
  int getInt(std::string_view key, int defaultValue = 0) const;
  /// Stores a string under the key, replacing any value; false (with an error line) if the write failed.
  bool setString(std::string_view key, std::string_view value);
  /// The string under the key, or defaultValue if the key is missing or holds an integer.
  std::string getString(std::string_view key, std::string_view defaultValue = "") const;
  /// True if the key holds a value of either kind.
  bool hasKey(std::string_view key) const;
  /// Removes the key and its value (a missing key is fine); false if the write failed.
  bool deleteKey(std::string_view key);
  /// Removes every key; false if the write failed.
  bool deleteAll();

  /// Writes made while it lives are committed together when the outermost batch of the store ends.
  class Batch {
   public:
    explicit Batch(Store& store);
    /// Commits the batch if it is the outermost one (a failed commit is held like a failed write).
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Store& store_;
  };
  /// True while a batch is open: writes are held until it ends.
  bool inBatch() const { return batchDepth_ > 0; }

  /// Test hook: the process kills itself (SIGKILL) right after the nth commit that carries this key
  /// reaches the file, as a game killed at that moment would stop. An empty key turns it off.
  void killAfterCommitOf(std::string key, int nth = 1) {
    killAfterKey_ = std::move(key);
    killCommitsLeft_ = nth;
  }

  /// True if values live in memory only and are lost when the game exits.
  bool inMemory() const { return inMemory_; }

  /// Tries to write every value held in memory since a write failed; true if none is held any more.
  bool flush();
  /// How many values (and removals) wait to be written.
  std::size_t pendingCount() const { return pending_.size() + (pendingClear_ ? 1 : 0); }
  /// Why the store cannot keep progress right now ("" while it can).
  const std::string& writeProblem() const { return problem_; }
  /// Counts the spells of failing writes so far: a listener or a notice tells each spell once.
  int problemSpells() const { return problemSpells_; }
  /// Called with the reason when a spell of failing writes begins (once per spell).
  void onWriteProblem(std::function<void(const std::string& reason)> listener) {
    listeners_.push_back(std::move(listener));
  }
  /// The file this store was asked to use (empty for openInMemory()).
  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<int, std::string>;
  enum class Outcome { Ok, Corrupt, Failed };
  struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string reason;
  };

  Store() = default;
  Attempt openFile();
  Attempt replaceCorruptFile(const std::string& damage);
  Attempt connect(const std::string& target);
  Attempt classify(int code);
  Attempt checkIntegrity();
  Attempt exec(const char* sql);
  Attempt prepare(const char* sql, sqlite3_stmt** statement);
  void disconnect();
  void fallBackToMemory();
  std::string name() const;
  bool writeNow(std::string_view key, const std::optional<Value>& value);
  bool put(std::string_view key, std::optional<Value> value, std::string_view action);
  bool writePending();
  bool endBatch();
  void committed(std::string_view key);
  void committedHeld();
  const std::optional<Value>* held(std::string_view key) const;
  void problemBegins(const std::string& reason);
  std::vector<std::pair<std::string, Value>> salvage(const std::filesystem::path& damaged) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::filesystem::path file_;
  bool inMemory_ = false;
  // The file could not be opened: values live in memory and flush() tries to open it again.
  bool reopen_ = false;
  // Writes the file has not taken yet, by key; an empty value is a removal.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  // deleteAll() failed: what the file holds no longer counts, only pending_.
  bool pendingClear_ = false;
  std::string problem_;
  int problemSpells_ = 0;
  std::vector<std::function<void(const std::string&)>> listeners_;
  // Open batches; writes are held in pending_ until the outermost ends.
  int batchDepth_ = 0;
  std::string killAfterKey_;
  int killCommitsLeft_ = 0;
};

}  // namespace engine
