// The language through the real program: the system's locale picks it at the first start, the options'
// Language row overrides it, and the choice (with the text size and captions) holds at the next start.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dump_reading.h"
#include "run_tractor.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LanguageProgram, TheLocalePicksTheLanguageUntilTheLanguageRowChoosesAnotherWhichTheNextStartKeeps) {
  e2e::TempDir dir("tractor-language");
  const fs::path config = dir.path / "config";
  // A Russian desktop; nothing else in the environment asks for a language.
  const std::string env =
      "XDG_CONFIG_HOME=" + config.string() + " LANGUAGE= LC_ALL= LC_MESSAGES= LANG=ru_RU.UTF-8";
  e2e::withoutAds(dir.path / "data");
  const std::string general = "Options Panel/Screen/Card/Pages/General/";
  e2e::write(dir.path / "choose.txt",
             "wait-active Options Panel/Screen 5\n"
             "click Options Panel/Screen/Card/Tabs/General\n"
             "wait 0.1\n"
             // From the system's language to English, then German.
             "click " +
                 general +
                 "general.language/Next\n"
                 "click " +
                 general +
                 "general.language/Next\n"
                 "click " +
                 general +
                 "general.text_size/Next\n"
                 "click " +
                 general +
                 "general.text_size/Next\n"
                 "click " +
                 general +
                 "general.captions/Next\n"
                 "wait 0.1\n"
                 "quit\n");
  const std::string run =
      "--headless --fixed-dt 0.0166 --frames 2000 --verbose --data-dir " + e2e::quoted(dir.path / "data");
  e2e::Result first =
      e2e::runTractor(run + " --scene Options --script " + e2e::quoted(dir.path / "choose.txt"), env);
  ASSERT_EQ(first.status, 0) << first.output;
  const std::size_t russian = first.output.find("texts in 'ru'");
  const std::size_t english = first.output.find("texts in English");
  const std::size_t german = first.output.find("texts in 'de'");
  ASSERT_NE(russian, std::string::npos) << "the locale chose Russian\n" << first.output;
  ASSERT_NE(english, std::string::npos) << first.output;
  ASSERT_NE(german, std::string::npos) << first.output;
  EXPECT_LT(russian, english);
  EXPECT_LT(english, german);

  const std::string file = readText(config / "tractor/options.toml");
  EXPECT_NE(file.find("language = 'de'"), std::string::npos) << file;
  EXPECT_NE(file.find("text_size = 1.2"), std::string::npos) << file;
  EXPECT_NE(file.find("captions = true"), std::string::npos) << file;

  // The next start on the same desktop keeps the player's choice over the locale.
  e2e::Result second = e2e::runTractor(run + " --scene MainMenu --frames 3", env);
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("texts in 'de'"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("texts in 'ru'"), std::string::npos) << second.output;
}

}  // namespace
