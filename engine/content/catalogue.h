#pragma once
// The translations of one game: a compiled message catalogue (the .mo files
// msgfmt writes from po/<language>.po), read by us rather than through the C
// library's process-wide locale, so each context has its own language.
//
//   Catalogue& c = Catalogue::of(context);
//   c.load(localeFolder / "de/LC_MESSAGES/tractor.mo", "de");
//   translated(context, "Level {level}", {{"level", "3"}});   // "Level 3", "Уровень 3"
//
// Every text a player reads is an English sentence (the message id) looked up
// whole; numbers and names go into it through named placeholders, so a
// translation may put them where its grammar wants them. A text the catalogue
// lacks reads as the English one.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Context;
struct LocaleEnvironment;

/// One value put into a sentence: `{name}` in the pattern becomes `value`.
struct TextArg {
  std::string_view name;
  std::string value;
};

class Catalogue {
 public:
  /// Reads a compiled catalogue for `language` ("de"). A missing or broken file logs one line and leaves
  /// the catalogue empty (English); returns whether it was read.
  bool load(const std::filesystem::path& file, const std::string& language);
  /// The same from the file's bytes; on failure `error` says what is wrong and the catalogue is empty.
  bool loadBytes(std::string_view bytes, const std::string& language, std::string& error);
  /// Back to English.
  void clear();

  /// The folder the catalogues lie in (<folder>/<language>/LC_MESSAGES/tractor.mo); none: English only.
  void setFolder(const std::filesystem::path& folder) { folder_ = folder; }
  const std::filesystem::path& folder() const { return folder_; }
  /// Puts a language in force: "" follows the environment's locale, "en" is English, another is that
  /// language's catalogue from the folder. Reads nothing when that language is already in force; returns
  /// the language now in force ("" for English).
  const std::string& use(const std::string& choice, const LocaleEnvironment& environment);

  /// The language of the translations ("de"), or "" for English, the language of the message ids.
  const std::string& language() const { return language_; }
  /// The translation of `id`, or `id` itself when there is none.
  std::string_view text(std::string_view id) const;
  /// True if the catalogue translates `id`.
  bool has(std::string_view id) const;
  /// Number of translated texts.
  std::size_t size() const { return texts_.size(); }
  /// Every translation, for the font to learn their characters and for checks.
  std::vector<std::string_view> translations() const;
  /// Changes whenever the catalogue is loaded or cleared, so caches of translated text know to refresh.
  std::uint64_t generation() const { return generation_; }

  /// The catalogue of a game (empty until the app loads one).
  static Catalogue& of(Context& context);
  /// An empty catalogue: every text in English (a default for code that may run without a game).
  static const Catalogue& english();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts_;
  std::string language_;
  std::uint64_t generation_ = 0;
  std::filesystem::path folder_;
};

/// Puts `args` into `pattern`: each `{name}` becomes its value; a placeholder without a value stays as it is.
std::string formatText(std::string_view pattern, std::initializer_list<TextArg> args = {});

/// Looks up the sentence `id` in the game's catalogue and puts `args` into it: the one way C++ makes a
/// text for the player.
std::string translated(Context& context, std::string_view id, std::initializer_list<TextArg> args = {});
/// The same with a catalogue at hand.
std::string translated(const Catalogue& catalogue, std::string_view id,
                       std::initializer_list<TextArg> args = {});

/// Marks an English text a table keeps for a later lookup; it returns the text unchanged.
constexpr const char* translateLater(const char* id) { return id; }

/// The locale settings of the environment, as POSIX names them.
struct LocaleEnvironment {
  std::string language;    // LANGUAGE: a colon-separated list of preferences
  std::string lcAll;       // LC_ALL
  std::string lcMessages;  // LC_MESSAGES
  std::string lang;        // LANG

  /// This process's environment.
  static LocaleEnvironment current();
};

/// The languages the environment asks for, best first, each followed by its bare language
/// ("de_AT.UTF-8" gives "de_AT", "de"). LC_ALL wins over LC_MESSAGES over LANG; LANGUAGE's list comes
/// first, unless that locale is "C" or "POSIX" (or unset), which asks for untranslated text: then the
/// list is empty.
std::vector<std::string> preferredLanguages(const LocaleEnvironment& environment);

/// Where a language's catalogue lies under a locale folder: <folder>/<language>/LC_MESSAGES/<domain>.mo.
std::filesystem::path catalogueFile(const std::filesystem::path& localeFolder, const std::string& language,
                                    std::string_view domain = "tractor");

/// The first of `languages` with a catalogue under `localeFolder` ("" when none has: English).
std::string firstAvailableLanguage(const std::filesystem::path& localeFolder,
                                   const std::vector<std::string>& languages);

}  // namespace engine
