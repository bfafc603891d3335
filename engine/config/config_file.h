#pragma once
// A settings file a person can read and edit (TOML): values by dotted key
// ("sound.master"), written back atomically with every key kept, known or not.
//
// Numbers are written with six significant digits, as a person would type them (0.2, not
// 0.20000000000000001).
//
// Loading never fails: a missing file is empty; a line that does not parse is
// one warning naming the file and the line (the first kMaxLineWarnings of them,
// then one count), and the rest of the file still loads. Typed reads of a
// value of the wrong type are one warning and empty.
//
// A file that is there but cannot be read (no permission, not a regular file,
// larger than kMaxBytes) is left alone: save() refuses to write over what it
// never read, so the person's own lines survive.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ConfigFile {
 public:
  ConfigFile();
  ~ConfigFile();
  ConfigFile(ConfigFile&&) noexcept;
  ConfigFile& operator=(ConfigFile&&) noexcept;

  /// Largest options file read, in bytes (default 1 MiB).
  static constexpr std::size_t kMaxBytes = 1024 * 1024;
  /// Deepest nesting of tables, arrays and dotted keys read (default 64); deeper documents are not parsed.
  static constexpr int kMaxDepth = 64;
  /// Lines that do not parse which get a warning of their own (default 20); the rest are counted.
  static constexpr int kMaxLineWarnings = 20;

  /// Reads `path`. Problems are logged as warnings; what parses is kept.
  static ConfigFile load(const std::filesystem::path& path);
  /// Parses TOML text; `origin` names it in warnings.
  static ConfigFile parse(std::string_view text, const std::string& origin);

  /// True if the key holds any value.
  bool has(std::string_view key) const;
  /// The value at `key` if it is a number (integers too), a boolean or a string; empty, with a warning if the
  /// key holds another type.
  std::optional<double> number(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<std::string> text(std::string_view key) const;

  /// Sets the value at `key`, making the tables on its path.
  void set(std::string_view key, double value);
  void set(std::string_view key, bool value);
  void set(std::string_view key, const std::string& value);
  void set(std::string_view key, const char* value) { set(key, std::string(value)); }

  /// The whole document as TOML text.
  std::string toText() const;
  /// Writes the document to `path` through a temporary file and a rename, so a crash never leaves half a
  /// file; makes the folder. A link at `path` is written through: its target is replaced, the link stays.
  /// False, with an error line, if it cannot; false without one when the loaded file could not be read.
  bool save(const std::filesystem::path& path) const;

  /// Why the loaded file could not be read ("" if it was read or was not there).
  const std::string& unreadable() const { return unreadable_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string origin_;
  std::string unreadable_;
};

}  // namespace engine
