#pragma once
// A settings file a person can read and edit (TOML): values by dotted key
// ("sound.master"), written back atomically with every key kept, known or not.
//
// Numbers are written with six significant digits, as a person would type them (0.2, not
// 0.20000000000000001).
//
// Loading never fails: a missing file is empty; a line that does not parse is
// one warning naming the file and the line, and the rest of the file still
// loads. Typed reads of a value of the wrong type are one warning and empty.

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
  /// file; makes the folder. False, with an error line, if it cannot.
  bool save(const std::filesystem::path& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string origin_;
};

}  // namespace engine
