// The translations: compiled catalogues read whole or refused whole, sentences filled by name, and the
// language picked from the environment's locale or the player's choice.

#include "engine/content/catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/log_output.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A compiled catalogue as msgfmt lays one out: header, the two tables, then the strings.
std::string compiled(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false,
                     std::uint32_t revision = 0) {
  const auto n = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t originals = 28, translations = originals + 8 * n;
  std::uint32_t at = translations + 8 * n;
  std::vector<std::uint32_t> words = {0x950412de, revision, n, originals, translations, 0, 0};
  std::string strings;
  std::vector<std::uint32_t> ids, texts;
  for (const auto& [id, text] : entries) {
    ids.insert(ids.end(), {static_cast<std::uint32_t>(id.size()), at});
    strings += id + '\0';
    at += static_cast<std::uint32_t>(id.size() + 1);
  }
  for (const auto& [id, text] : entries) {
    texts.insert(texts.end(), {static_cast<std::uint32_t>(text.size()), at});
    strings += text + '\0';
    at += static_cast<std::uint32_t>(text.size() + 1);
  }
  words.insert(words.end(), ids.begin(), ids.end());
  words.insert(words.end(), texts.begin(), texts.end());
  std::string out;
  for (std::uint32_t w : words) {
    if (bigEndian) w = (w >> 24) | ((w >> 8) & 0xff00u) | ((w << 8) & 0xff0000u) | (w << 24);
    char b[4];
    std::memcpy(b, &w, 4);
    out.append(b, 4);
  }
  return out + strings;
}

const std::vector<std::pair<std::string, std::string>> kGerman = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Options", "Optionen"},
    {"Level {level}", "Level {level}"},
    {std::string("coin") + '\0' + "coins", std::string("Münze") + '\0' + "Münzen"},
};

TEST(Catalogue, ReadsEitherByteOrderAndFallsBackToTheIdForUnknownTexts) {
  for (bool bigEndian : {false, true}) {
    Catalogue c;
    std::string error;
    ASSERT_TRUE(c.loadBytes(compiled(kGerman, bigEndian), "de", error)) << error;
    EXPECT_EQ(c.language(), "de");
    EXPECT_EQ(c.text("Options"), "Optionen");
    EXPECT_EQ(c.text("Garage"), "Garage") << "an untranslated text reads in English";
    // The header entry is no text; a plural entry answers to its singular with its first form.
    EXPECT_FALSE(c.has(""));
    EXPECT_EQ(c.text("coin"), "Münze");
    EXPECT_EQ(c.size(), 3u);
  }
}

TEST(Catalogue, RefusesABrokenFileWholeAndStaysEnglish) {
  const std::string good = compiled(kGerman);
  std::string pastEnd = good;
  // The last translation's offset points far past the end of the file.
  const std::uint32_t far = 1u << 30;
  std::memcpy(pastEnd.data() + 28 + 8 * kGerman.size() + 8 * (kGerman.size() - 1) + 4, &far, 4);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text, not a catalogue", "msgid \"Options\"\nmsgstr \"Optionen\"\n"},
      {"header cut short", good.substr(0, 20)},
      {"strings cut off", good.substr(0, good.size() - 12)},
      {"offset past the end", pastEnd},
      {"a newer revision", compiled(kGerman, false, 2u << 16)},
  };
  for (const auto& c : cases) {
    Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(catalogue.loadBytes(good, "de", error));
    EXPECT_FALSE(catalogue.loadBytes(c.bytes, "ru", error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(catalogue.size(), 0u) << c.what;
    EXPECT_EQ(catalogue.language(), "") << c.what;
    EXPECT_EQ(catalogue.text("Options"), "Options") << c.what;
  }
}

TEST(FormatText, PutsNamedValuesWhereThePatternWantsThem) {
  const struct {
    const char* pattern;
    std::vector<std::pair<const char*, const char*>> args;
    const char* expected;
  } cases[] = {
      {"Level {level}", {{"level", "3"}}, "Level 3"},
      // A translation may turn the order round.
      {"{b} vor {a}", {{"a", "A"}, {"b", "B"}}, "B vor A"},
      {"{n} und {n}", {{"n", "7"}}, "7 und 7"},
      // A placeholder without a value, and braces that close nothing, stay as written.
      {"{missing} m", {}, "{missing} m"},
      {"open { brace", {{"brace", "x"}}, "open { brace"},
      {"Монет: +{coins}", {{"coins", "1000"}}, "Монет: +1000"},
      // A value is never read as a pattern itself.
      {"{a}", {{"a", "{b}"}, {"b", "no"}}, "{b}"},
  };
  for (const auto& c : cases) {
    // formatText takes an initializer list; the table's pairs go through one of up to two arguments.
    std::string got;
    if (c.args.empty())
      got = formatText(c.pattern);
    else if (c.args.size() == 1)
      got = formatText(c.pattern, {{c.args[0].first, c.args[0].second}});
    else
      got = formatText(c.pattern, {{c.args[0].first, c.args[0].second}, {c.args[1].first, c.args[1].second}});
    EXPECT_EQ(got, c.expected) << c.pattern;
  }
}

TEST(PreferredLanguages, FollowThePosixOrderOfTheLocaleVariables) {
  using V = std::vector<std::string>;
  const struct {
    LocaleEnvironment environment;
    V expected;
  } cases[] = {
      {{"", "", "", "de_AT.UTF-8"}, V{"de_AT", "de"}},
      {{"", "ru_RU.UTF-8", "", "de_DE.UTF-8"}, V{"ru_RU", "ru"}},
      {{"", "", "de_CH.UTF-8@euro", "ru_RU.UTF-8"}, V{"de_CH", "de"}},
      // LANGUAGE's list comes first, then the locale itself.
      {{"ru:de_DE", "", "", "en_GB.UTF-8"}, V{"ru", "de_DE", "de", "en_GB", "en"}},
      // An untranslated locale ignores LANGUAGE, as gettext does.
      {{"de", "C", "", "de_DE.UTF-8"}, V{}},
      {{"de", "", "", "POSIX"}, V{}},
      {{"de", "", "", ""}, V{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(preferredLanguages(c.environment), c.expected)
        << c.environment.language << "|" << c.environment.lcAll << "|" << c.environment.lcMessages << "|"
        << c.environment.lang;
}

class CatalogueFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    LogOutput::setEcho(false);
    for (const char* language : {"de", "ru"}) {
      fs::create_directories(catalogueFile(dir_, language).parent_path());
      std::ofstream(catalogueFile(dir_, language), std::ios::binary)
          << compiled({{"Options", language == std::string("de") ? "Optionen" : "Настройки"}});
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_ = fs::temp_directory_path() / ("catalogue-folder-" + std::to_string(::getpid()));
};

TEST_F(CatalogueFolder, TheChoiceWinsOverTheLocaleAndTheSystemChoiceFollowsIt) {
  const LocaleEnvironment german{"", "", "", "de_DE.UTF-8"};
  const LocaleEnvironment french{"", "", "", "fr_FR.UTF-8"};
  const LocaleEnvironment britishFirst{"en_GB:ru", "", "", "ru_RU.UTF-8"};
  const struct {
    std::string choice;
    const LocaleEnvironment* environment;
    const char* language;
    const char* options;
  } cases[] = {
      {"", &german, "de", "Optionen"},
      {"ru", &german, "ru", "Настройки"},
      {"en", &german, "", "Options"},
      // A language the game lacks, or English asked for first, reads English.
      {"", &french, "", "Options"},
      {"", &britishFirst, "", "Options"},
      {"fr", &german, "", "Options"},
  };
  for (const auto& c : cases) {
    Catalogue catalogue;
    catalogue.setFolder(dir_);
    EXPECT_EQ(catalogue.use(c.choice, *c.environment), c.language)
        << c.choice << " in " << c.environment->lang;
    EXPECT_EQ(catalogue.text("Options"), c.options) << c.choice << " in " << c.environment->lang;
  }
}

TEST_F(CatalogueFolder, ASwitchChangesTheGenerationAndTheSameChoiceReadsNothing) {
  Catalogue c;
  c.setFolder(dir_);
  const LocaleEnvironment none{};
  c.use("de", none);
  const std::uint64_t german = c.generation();
  EXPECT_EQ(c.use("de", none), "de");
  EXPECT_EQ(c.generation(), german) << "the same language again leaves the caches alone";
  c.use("ru", none);
  EXPECT_NE(c.generation(), german);
  EXPECT_EQ(c.text("Options"), "Настройки");
}

// The catalogues the build compiled from po/: each language says something of its own for the texts
// every screen has.
TEST(ShippedCatalogues, EachLanguageTranslatesTheCommonScreens) {
  for (const char* language : {"de", "ru"}) {
    Catalogue c;
    ASSERT_TRUE(c.load(catalogueFile(TRACTOR_LOCALE_DIR, language), language)) << language;
    for (const char* id : {"Options", "Are You Sure You Want To Exit?", "Language", "Text size"})
      EXPECT_NE(c.text(id), id) << language << ": " << id;
    EXPECT_TRUE(c.has("Level {level}")) << language;
  }
}

}  // namespace
}  // namespace engine
