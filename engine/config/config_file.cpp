#include "engine/config/config_file.h"

#include <toml++/toml.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

// Splits "a.b.c" into its parts; empty parts make the key unusable.
std::vector<std::string> splitKey(std::string_view key) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    std::size_t dot = key.find('.', from);
    parts.emplace_back(key.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  return parts;
}

// At most this many characters of a bad line go into a warning.
constexpr std::size_t kQuoted = 80;

std::string quoted(std::string_view line) {
  return std::string(line.substr(0, kQuoted)) + (line.size() > kQuoted ? "..." : "");
}

// Merges `from` into `into`, tables recursively, later values winning.
void merge(toml::table& into, const toml::table& from) {
  for (const auto& [key, node] : from) {
    if (const toml::table* sub = node.as_table()) {
      toml::table* existing = into[key].as_table();
      if (existing == nullptr) {
        into.insert_or_assign(key, toml::table{});
        existing = into[key].as_table();
      }
      merge(*existing, *sub);
    } else {
      into.insert_or_assign(key, node);
    }
  }
}

// The parsed document, or empty with the parser's reason.
std::optional<toml::table> tryParse(std::string_view text, const std::string& origin,
                                    std::string* reason = nullptr) {
#if TOML_EXCEPTIONS
  try {
    return toml::parse(text, origin);
  } catch (const toml::parse_error& e) {
    if (reason) *reason = std::string(e.description());
    return std::nullopt;
  }
#else
  // Built where exceptions are not caught (the web): the parser hands back its error instead.
  toml::parse_result result = toml::parse(text, origin);
  if (!result) {
    if (reason) *reason = std::string(result.error().description());
    return std::nullopt;
  }
  return std::move(result).table();
#endif
}

}  // namespace

struct ConfigFile::Impl {
  toml::table root;

  const toml::node* find(std::string_view key) const {
    const toml::node* node = &root;
    for (const std::string& part : splitKey(key)) {
      const toml::table* table = node->as_table();
      if (table == nullptr || part.empty()) return nullptr;
      node = table->get(part);
      if (node == nullptr) return nullptr;
    }
    return node;
  }

  toml::table* tableFor(const std::vector<std::string>& parts) {
    toml::table* table = &root;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      toml::node* next = table->get(parts[i]);
      if (next == nullptr || !next->is_table()) {
        table->insert_or_assign(parts[i], toml::table{});
        next = table->get(parts[i]);
      }
      table = next->as_table();
    }
    return table;
  }

  template <class V>
  void set(std::string_view key, V&& value) {
    std::vector<std::string> parts = splitKey(key);
    if (parts.back().empty()) return;
    tableFor(parts)->insert_or_assign(parts.back(), std::forward<V>(value));
  }
};

ConfigFile::ConfigFile() : impl_(std::make_unique<Impl>()) {}
ConfigFile::~ConfigFile() = default;
ConfigFile::ConfigFile(ConfigFile&&) noexcept = default;
ConfigFile& ConfigFile::operator=(ConfigFile&&) noexcept = default;

ConfigFile ConfigFile::load(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    ConfigFile empty;
    empty.origin_ = path.string();
    return empty;
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log::warning("config: " + path.string() + " is not a regular file; the defaults stand");
    ConfigFile empty;
    empty.origin_ = path.string();
    return empty;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), path.string());
}

ConfigFile ConfigFile::parse(std::string_view text, const std::string& origin) {
  ConfigFile file;
  file.origin_ = origin;
  if (std::optional<toml::table> whole = tryParse(text, origin)) {
    file.impl_->root = std::move(*whole);
    return file;
  }
  // One bad line spoils the whole document for the parser: read it line by line instead, under the table
  // header that line sits in, and keep every line that parses on its own.
  std::string header;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string_view trimmed = line;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      if (tryParse(trimmed, origin)) {
        header = std::string(trimmed);
        continue;
      }
      Log::warning("config: " + origin + ":" + std::to_string(number) +
                   ": not a table header, skipped: " + quoted(trimmed));
      header.clear();
      continue;
    }
    std::string reason;
    std::optional<toml::table> one = tryParse(header + "\n" + std::string(trimmed), origin, &reason);
    if (!one) {
      Log::warning("config: " + origin + ":" + std::to_string(number) + ": " + reason +
                   "; the line is skipped: " + quoted(trimmed));
      continue;
    }
    merge(file.impl_->root, *one);
  }
  return file;
}

bool ConfigFile::has(std::string_view key) const { return impl_->find(key) != nullptr; }

std::optional<double> ConfigFile::number(std::string_view key) const {
  const toml::node* node = impl_->find(key);
  if (node == nullptr) return std::nullopt;
  if (auto v = node->value<double>(); v && (node->is_floating_point() || node->is_integer())) return *v;
  Log::warning("config: " + origin_ + ": '" + std::string(key) + "' should be a number; its default stands");
  return std::nullopt;
}

std::optional<bool> ConfigFile::boolean(std::string_view key) const {
  const toml::node* node = impl_->find(key);
  if (node == nullptr) return std::nullopt;
  if (node->is_boolean()) return node->as_boolean()->get();
  Log::warning("config: " + origin_ + ": '" + std::string(key) +
               "' should be true or false; its default stands");
  return std::nullopt;
}

std::optional<std::string> ConfigFile::text(std::string_view key) const {
  const toml::node* node = impl_->find(key);
  if (node == nullptr) return std::nullopt;
  if (node->is_string()) return node->as_string()->get();
  Log::warning("config: " + origin_ + ": '" + std::string(key) +
               "' should be a quoted text; its default stands");
  return std::nullopt;
}

void ConfigFile::set(std::string_view key, double value) {
  // Whole numbers stay integers in the file, as a person would write them.
  if (value == static_cast<double>(static_cast<long long>(value)) && value > -1e15 && value < 1e15)
    impl_->set(key, static_cast<long long>(value));
  else
    impl_->set(key, value);
}
void ConfigFile::set(std::string_view key, bool value) { impl_->set(key, value); }
void ConfigFile::set(std::string_view key, const std::string& value) { impl_->set(key, value); }

std::string ConfigFile::toText() const {
  std::ostringstream out;
  // Numbers as a person would type them (0.2, not 0.20000000000000001): the shortest text that reads back
  // as the same value is what relaxed precision prints.
  out << toml::toml_formatter(
             impl_->root, toml::toml_formatter::default_flags | toml::format_flags::relaxed_float_precision)
      << "\n";
  return out.str();
}

bool ConfigFile::save(const std::filesystem::path& path) const {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temporary = path.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << toText();
    out.flush();
    if (!out) {
      Log::error("config: cannot write " + temporary.string() + "; " + path.string() + " is unchanged");
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    Log::error("config: cannot replace " + path.string() + ": " + ec.message());
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace engine
