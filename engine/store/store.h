#pragma once
// Stored settings: integers and strings under string keys, kept in one SQLite
// file next to the player's other data. Every write is committed before its
// call returns, so a crash or a killed process never loses an acknowledged
// setting. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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

  /// Stores an integer under the key, replacing any value; false (with an error line) if the write failed.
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

  /// True if values live in memory only and are lost when the game exits.
  bool inMemory() const { return inMemory_; }
  /// The file this store was asked to use (empty for openInMemory()).
  const std::filesystem::path& file() const { return file_; }


 private:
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
  bool fail(std::string_view action) const;
  bool fail(std::string_view action, std::string_view key) const;
  std::string name() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::filesystem::path file_;
  bool inMemory_ = false;
};

}  // namespace engine
