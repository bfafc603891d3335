/*
 * Loads compiled gettext catalogues (.mo) into a map from English id to translated text, and
 * chooses which language to load. use() turns a choice or the locale environment into a language,
 * load() reads its file, and loadBytes() checks and unpacks the bytes. An empty language with no
 * texts stands for English, because text() hands back the id when it finds no translation.
 * formatText() then fills the named places in the result.
 */
#include "engine/content/catalogue.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/context.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// The compiled catalogue's layout: a header of 32-bit words, then two tables of (length, offset) pairs
// for the originals and their translations, each string ending in a NUL byte.
constexpr std::uint32_t kMagic = 0x950412de;
// The same word as read from a file written in the other byte order; it tells loadBytes() to swap
// each later word.
constexpr std::uint32_t kSwappedMagic = 0xde120495;
constexpr std::size_t kHeaderBytes = 28;
// The English message ids are the game's own language: asking for it stops the search.
constexpr std::string_view kSourceLanguage = "en";

std::uint32_t swapped(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Bounds-checked access to the file's bytes. It only borrows them, so they must outlive the reader
// and every view that string() gives out.
struct Reader {
  std::string_view bytes;
  bool swap = false;

  bool word(std::size_t at, std::uint32_t& out) const {
    // The position is compared first, since the unsigned subtraction would wrap if it lay past the
    // end. The copy through memcpy lets a word start at any alignment.
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    std::memcpy(&out, bytes.data() + at, 4);
    if (swap) out = swapped(out);
    return true;
  }
  // The string the table entry at `at` describes; false if it lies outside the file.
  bool string(std::size_t at, std::string_view& out) const {
    std::uint32_t length = 0, offset = 0;
    if (!word(at, length) || !word(at + 4, offset)) return false;
    if (offset > bytes.size() || bytes.size() - offset < std::size_t{length}) return false;
    out = bytes.substr(offset, length);
    return true;
  }
};

// "de_AT.UTF-8@euro" -> "de_AT"; "C" and "POSIX" stay as they are.
std::string withoutCodeset(std::string_view name) {
  return std::string(name.substr(0, name.find_first_of(".@")));
}

// Appends the full name, then its bare language, skipping names already listed so that the
// earliest place decides the preference. "de_AT.UTF-8" adds "de_AT" and then "de".
void addWithBareLanguage(std::vector<std::string>& out, std::string_view name) {
  const std::string full = withoutCodeset(name);
  if (full.empty()) return;
  const auto add = [&](const std::string& s) {
    for (const std::string& have : out)
      if (have == s) return;
    out.push_back(s);
  };
  add(full);
  if (const std::size_t underscore = full.find('_'); underscore != std::string::npos)
    add(full.substr(0, underscore));
}

std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

// After either failure the catalogue is empty, not on its previous language: loadBytes() clears it
// before it checks anything.
bool Catalogue::load(const std::filesystem::path& file, const std::string& language) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::warning("content: no catalogue for '" + language + "' at " + file.string() + "; texts stay English");
    clear();
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  if (!loadBytes(bytes, language, error)) {
    Log::error("content: the catalogue " + file.string() + " is broken (" + error + "); texts stay English");
    return false;
  }
  Log::info("content: " + std::to_string(size()) + " texts in '" + language + "' from " + file.string());
  return true;
}

// Unpacks into a local map and takes it over only once every entry has passed, so a broken file
// leaves no half-filled catalogue. The generation moves on once per call, failed or not, through
// clear().
bool Catalogue::loadBytes(std::string_view bytes, const std::string& language, std::string& error) {
  clear();
  Reader r{bytes};
  std::uint32_t magic = 0;
  if (!r.word(0, magic) || (magic != kMagic && magic != kSwappedMagic)) {
    error = "not a compiled message catalogue";
    return false;
  }
  r.swap = magic == kSwappedMagic;
  std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
  if (bytes.size() < kHeaderBytes || !r.word(4, revision) || !r.word(8, count) || !r.word(12, originals) ||
      !r.word(16, translations)) {
    error = "the header is cut short";
    return false;
  }
  // The major revision sits in the upper 16 bits: 0x00010001 gives 1 and is read, 0x00020000 gives
  // 2 and is refused.
  if ((revision >> 16) > 1) {
    error = "revision " + std::to_string(revision >> 16) + " is newer than this reader";
    return false;
  }
  decltype(texts_) texts;
  // Table entries are 8 bytes each, so entry 2 of a table at byte 28 starts at byte 44. The same
  // index in both tables pairs an original with its translation.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view id, text;
    if (!r.string(std::size_t{originals} + 8u * i, id) ||
        !r.string(std::size_t{translations} + 8u * i, text)) {
      error = "entry " + std::to_string(i) + " lies outside the file";
      return false;
    }
    // The entry with an empty id is the catalogue's own header (its language, its plural rule); a plural
    // entry keeps its singular id and first form before a NUL byte.
    id = id.substr(0, id.find('\0'));
    text = text.substr(0, text.find('\0'));
    // An untranslated entry is left out, so that text() falls back to the English id instead of
    // showing a blank.
    if (id.empty() || text.empty()) continue;
    texts.emplace(std::string(id), std::string(text));
  }
  texts_ = std::move(texts);
  language_ = language;
  return true;
}

// Views handed out earlier by text() and translations() point into these strings and must not be
// used after this.
void Catalogue::clear() {
  texts_.clear();
  language_.clear();
  ++generation_;
}

const std::string& Catalogue::use(const std::string& choice, const LocaleEnvironment& environment) {
  std::string wanted;
  if (choice.empty())
    wanted =
        folder_.empty() ? std::string() : firstAvailableLanguage(folder_, preferredLanguages(environment));
  else if (choice != kSourceLanguage)
    wanted = choice;
  // Skips the reload when the wanted language is already in use. A failed load leaves the language
  // empty, so the next call with the same choice tries the file again.
  if (wanted == language_ && (wanted.empty() || !texts_.empty())) return language_;
  if (wanted.empty()) {
    clear();
    Log::info("content: texts in English");
  } else {
    load(catalogueFile(folder_, wanted), wanted);
  }
  return language_;
}

// The result is either the caller's own id or a view into the catalogue, so it lasts no longer
// than whichever of them it came from.
std::string_view Catalogue::text(std::string_view id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? id : std::string_view(it->second);
}

bool Catalogue::has(std::string_view id) const { return texts_.find(id) != texts_.end(); }

std::vector<std::string_view> Catalogue::translations() const {
  std::vector<std::string_view> out;
  out.reserve(texts_.size());
  for (const auto& [id, text] : texts_) out.emplace_back(text);
  return out;
}

Catalogue& Catalogue::of(Context& context) { return context.local<Catalogue>(); }

// Never loaded, so each lookup returns its id.
const Catalogue& Catalogue::english() {
  static const Catalogue kEnglish;
  return kEnglish;
}

// Replaces each {name} with its argument in one pass: "{n} of {total}" with only n = 3 becomes "3
// of {total}". Inserted values are not searched again, so braces inside them stay as they are.
std::string formatText(std::string_view pattern, std::initializer_list<TextArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  std::size_t i = 0;
  while (i < pattern.size()) {
    const std::size_t open = pattern.find('{', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = pattern.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(pattern.substr(i, open - i));
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    // The loop does not stop at a match, so the last of several arguments with the same name wins.
    const TextArg* arg = nullptr;
    for (const TextArg& a : args)
      if (a.name == name) arg = &a;
    if (arg)
      out.append(arg->value);
    else
      out.append(pattern.substr(open, close - open + 1));
    i = close + 1;
  }
  // Copies what follows the last placeholder, including an opening brace that is never closed.
  out.append(pattern.substr(std::min(i, pattern.size())));
  return out;
}

std::string translated(Context& context, std::string_view id, std::initializer_list<TextArg> args) {
  return formatText(Catalogue::of(context).text(id), args);
}

std::string translated(const Catalogue& catalogue, std::string_view id, std::initializer_list<TextArg> args) {
  return formatText(catalogue.text(id), args);
}

LocaleEnvironment LocaleEnvironment::current() {
  return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

// LC_ALL outranks LC_MESSAGES, which outranks LANG; the LANGUAGE list goes ahead of that locale.
// LANGUAGE "fr:de_AT" with LANG "de_DE.UTF-8" gives fr, de_AT, de, de_DE.
std::vector<std::string> preferredLanguages(const LocaleEnvironment& e) {
  const std::string& locale = !e.lcAll.empty() ? e.lcAll : !e.lcMessages.empty() ? e.lcMessages : e.lang;
  const std::string bare = withoutCodeset(locale);
  std::vector<std::string> out;
  // Without a real locale the LANGUAGE list is ignored too. The codeset is already cut off, so
  // "C.UTF-8" counts as "C".
  if (bare.empty() || bare == "C" || bare == "POSIX") return out;
  std::string_view list = e.language;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    addWithBareLanguage(out, list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  addWithBareLanguage(out, locale);
  return out;
}

std::filesystem::path catalogueFile(const std::filesystem::path& localeFolder, const std::string& language,
                                    std::string_view domain) {
  return localeFolder / language / "LC_MESSAGES" / (std::string(domain) + ".mo");
}

std::string firstAvailableLanguage(const std::filesystem::path& localeFolder,
                                   const std::vector<std::string>& languages) {
  for (const std::string& language : languages) {
    // English needs no file, so reaching it ends the search even if a later language has a
    // catalogue: en_GB before de gives "".
    if (language == kSourceLanguage || language.starts_with(std::string(kSourceLanguage) + "_")) return "";
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as having no catalogue instead of
    // throwing.
    if (std::filesystem::is_regular_file(catalogueFile(localeFolder, language), ec)) return language;
  }
  return "";
}

}  // namespace engine
