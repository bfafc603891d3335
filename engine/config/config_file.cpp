#include "engine/config/config_file.h"

#include <toml++/toml.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "engine/log/log.h"
#include "engine/platform/data_folder.h"

namespace engine {
namespace {

// Splits "a.b.c" into its parts; empty parts make the key unusable.
std::vector<std::string> splitKey(std::string_view key) {
  // Yields at least one part, so callers may use back() without a check: an empty key gives one
  // empty part, and "a..b" gives "a", "" and "b".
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
      // A plain value standing where a table is needed gives null here and is replaced by an empty
      // table, in line with later values winning. The pointer is fetched again after the insert
      // because the old one was null.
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

// How deep the text nests: arrays and inline tables by their brackets, and keys (table headers too) by their
// dots, outside quoted texts and comments. The parser recurses on nesting, and tables nested a hundred
// thousand deep are freed recursively too: such a document is refused before it reaches them.
int nestingDepth(std::string_view text) {
  int deepest = 0;
  int dots = 0;
  bool inKey = true;
  std::vector<char> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A quoted text, single- or triple-quoted; escapes only in the double-quoted kind.
      const bool triple = text.substr(i, 3) == std::string_view(c == '"' ? "\"\"\"" : "'''");
      const std::string_view close = triple ? text.substr(i, 3) : text.substr(i, 1);
      std::size_t j = i + close.size();
      bool closed = false;
      for (; j < text.size(); ++j) {
        if (c == '"' && text[j] == '\\') {
          ++j;
        } else if (!triple && text[j] == '\n') {
          break;
        } else if (text.substr(j, close.size()) == close) {
          closed = true;
          break;
        }
      }
      // Past the closing quote, or back before the line's end that cut an unclosed one short.
      i = closed ? j + close.size() - 1 : std::min(j, text.size()) - 1;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      --i;
      continue;
    }
    if (c == '\n') {
      dots = 0;
      inKey = open.empty();
    } else if (c == '[' || c == '{') {
      open.push_back(c);
      if (c == '{') inKey = true;
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
    } else if (c == '=') {
      inKey = false;
      dots = 0;
    } else if (c == ',' && !open.empty() && open.back() == '{') {
      inKey = true;
    } else if (c == '.' && inKey) {
      ++dots;
    }
    deepest = std::max(deepest, static_cast<int>(open.size()) + dots);
  }
  return deepest;
}

// The parsed document, or empty with the parser's reason.
std::optional<toml::table> tryParse(std::string_view text, const std::string& origin,
                                    std::string* reason = nullptr) {
  if (nestingDepth(text) > ConfigFile::kMaxDepth) {
    if (reason) *reason = "nested more than " + std::to_string(ConfigFile::kMaxDepth) + " deep";
    return std::nullopt;
  }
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
  // Tables already warned about for holding a value instead (each is said once).
  mutable std::set<std::string, std::less<>> warnedTables;

  // The node at `key`; a value where a table on its path should be is one warning (per table) naming it.
  const toml::node* lookUp(std::string_view key, const std::string& origin) const {
    const toml::node* node = &root;
    std::string path;
    for (const std::string& part : splitKey(key)) {
      const toml::table* table = node->as_table();
      if (table == nullptr) {
        if (warnedTables.insert(path).second)
          Log::warning("config: " + origin + ": '" + path +
                       "' should be a table; the options in it keep their defaults");
        return nullptr;
      }
      if (part.empty()) return nullptr;
      node = table->get(part);
      if (node == nullptr) return nullptr;
      path += path.empty() ? part : "." + part;
    }
    return node;
  }

  const toml::node* find(std::string_view key) const {
    // Walks one table per key part. A part that is empty, is absent or would have to be looked up
    // inside a plain value ends the search with null, so has() and the typed readers see the key
    // as missing.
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
    // Stops before the last part, which names the value itself: for "sound.master" it returns the
    // "sound" table. A plain value in the way is overwritten by a table, so setting "a.b" discards
    // an earlier number at "a".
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

// The constructor, destructor and moves are defined here, where Impl is complete, because
// unique_ptr needs the full type to destroy it.
ConfigFile::ConfigFile() : impl_(std::make_unique<Impl>()) {}
ConfigFile::~ConfigFile() = default;
ConfigFile::ConfigFile(ConfigFile&&) noexcept = default;
ConfigFile& ConfigFile::operator=(ConfigFile&&) noexcept = default;

ConfigFile ConfigFile::load(const std::filesystem::path& path) {
  OutsideFile read = readOutsideFile(path, kMaxBytes);
  if (read.status == OutsideFile::Status::Read) return parse(read.text, path.string());
  ConfigFile empty;
  empty.origin_ = path.string();
  if (read.status == OutsideFile::Status::Refused) {
    Log::warning("config: cannot read " + path.string() + " (" + read.why +
                 "); the defaults stand, and the file is left as it is: changes last until the game closes");
    empty.unreadable_ = read.why;
  }
  return empty;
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
  int skipped = 0;
  // The first few bad lines are named; a file of thousands of them is one count, not thousands of lines.
  const auto warn = [&](const std::string& warning) {
    if (++skipped <= kMaxLineWarnings) Log::warning(warning);
  };
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string_view trimmed = line;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      std::string reason;
      if (tryParse(trimmed, origin, &reason)) {
        header = std::string(trimmed);
        continue;
      }
      warn("config: " + origin + ":" + std::to_string(number) + ": not a table header (" + reason +
           "), skipped: " + quoted(trimmed));
      header.clear();
      continue;
    }
    std::string reason = "not a 'key = value' line";
    // Junk without an '=' is known bad without asking the parser, so a file of it reads quickly.
    std::optional<toml::table> one;
    if (trimmed.find('=') != std::string_view::npos)
      one = tryParse(header + "\n" + std::string(trimmed), origin, &reason);
    if (!one) {
      warn("config: " + origin + ":" + std::to_string(number) + ": " + reason +
           "; the line is skipped: " + quoted(trimmed));
      continue;
    }
    merge(file.impl_->root, *one);
  }
  if (skipped > kMaxLineWarnings)
    Log::warning("config: " + origin + ": " + std::to_string(skipped - kMaxLineWarnings) +
                 " more lines that do not parse were skipped");
  return file;
}

bool ConfigFile::has(std::string_view key) const { return impl_->find(key) != nullptr; }

std::optional<double> ConfigFile::number(std::string_view key) const {
  const toml::node* node = impl_->lookUp(key, origin_);
  if (node == nullptr) return std::nullopt;
  if (auto v = node->value<double>(); v && (node->is_floating_point() || node->is_integer())) return *v;
  Log::warning("config: " + origin_ + ": '" + std::string(key) + "' should be a number; its default stands");
  return std::nullopt;
}

std::optional<bool> ConfigFile::boolean(std::string_view key) const {
  const toml::node* node = impl_->lookUp(key, origin_);
  if (node == nullptr) return std::nullopt;
  if (node->is_boolean()) return node->as_boolean()->get();
  Log::warning("config: " + origin_ + ": '" + std::string(key) +
               "' should be true or false; its default stands");
  return std::nullopt;
}

std::optional<std::string> ConfigFile::text(std::string_view key) const {
  const toml::node* node = impl_->lookUp(key, origin_);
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

bool ConfigFile::save(const std::filesystem::path& given) const {
  // Never written over: the person's own lines in it were never read.
  if (!unreadable_.empty()) return false;
  std::error_code ec;
  // A link (a dotfiles folder, say) stays a link: the file it points to is the one replaced.
  std::filesystem::path path = given;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, ec); ++hops) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  if (std::string why; !writableTarget(path, why)) {
    Log::error("config: cannot write " + given.string() + " (" + why + ")");
    return false;
  }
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
