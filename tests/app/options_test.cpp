/*
 * Feeds command lines to parseOptions and checks the Options or the error text that comes back.
 * Two tables drive the parameterised tests: a good row carries a predicate over the result, a bad
 * row a fragment of the expected message. These lines go through Argv, which splits them into an
 * argv array; the empty-value test builds its own array, because splitting at spaces cannot yield
 * an empty word. Another test runs the help text back through the parser, so the two cannot drift
 * apart unnoticed.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/case_names.h"

namespace {

// Splits a command line at spaces into an argv that getopt_long may permute as it likes.
struct Argv {
  explicit Argv(const std::string& line) {
    words.push_back("tractor");
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    // Pointers are taken only once words is complete: a later push_back could reallocate the
    // vector and leave them dangling.
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
  }
  // Counts words rather than pointers, since the closing null of an argv is not part of argc.
  int argc() const { return static_cast<int>(words.size()); }
  char** argv() { return pointers.data(); }
  // Owns the characters that pointers refers to, so it must not change while the argv is in use.
  std::vector<std::string> words;
  std::vector<char*> pointers;
};

// The argument strings die with the local Argv on return, so a result that kept pointers into argv
// would dangle in the checks.
std::optional<Options> parse(const std::string& line, std::string& error) {
  Argv a(line);
  return parseOptions(a.argc(), a.argv(), error);
}

struct GoodCase {
  // Becomes part of the gtest case name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* line;
  std::function<bool(const Options&)> holds;
};

class GoodLine : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodLine, ParsesIntoTheOptions) {
  std::string error;
  std::optional<Options> o = parse(GetParam().line, error);
  // An assertion, because the next line dereferences the optional.
  ASSERT_TRUE(o.has_value()) << GetParam().line << ": " << error;
  EXPECT_TRUE(GetParam().holds(*o)) << GetParam().line;
}

// The abbreviation row works because --fr fits only --frames, while --fullscreen parts from it at
// the second letter. The largest seed is 2^32 - 1; the bad table holds the number just above it.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoodLine,
    testing::Values(
        GoodCase{"Nothing", "", [](const Options& o) { return o.frames == -1 && !o.headless && !o.seed; }},
        GoodCase{"SeparateValue", "--frames 10", [](const Options& o) { return o.frames == 10; }},
        GoodCase{"EqualsValue", "--frames=10", [](const Options& o) { return o.frames == 10; }},
        GoodCase{"UnambiguousAbbreviation", "--head --fr 3",
                 [](const Options& o) { return o.headless && o.frames == 3; }},
        GoodCase{"FixedDt", "--fixed-dt=0.0166", [](const Options& o) { return o.fixedDt == 0.0166f; }},
        GoodCase{"Size", "--size 800x600",
                 [](const Options& o) { return o.sizeGiven && o.width == 800 && o.height == 600; }},
        GoodCase{"SizeEquals", "--size=1920X1080",
                 [](const Options& o) { return o.width == 1920 && o.height == 1080; }},
        GoodCase{"Fullscreen", "--fullscreen", [](const Options& o) { return o.fullscreen == true; }},
        GoodCase{"NeitherLeavesTheModeToTheOptionsFile", "--headless",
                 [](const Options& o) { return !o.fullscreen && !o.sizeGiven; }},
        GoodCase{"LastOfFullscreenAndWindowedWins", "--fullscreen --windowed",
                 [](const Options& o) { return o.fullscreen == false; }},
        GoodCase{"WindowedThenFullscreen", "--windowed --fullscreen",
                 [](const Options& o) { return o.fullscreen == true; }},
        GoodCase{"Seed", "--seed 7", [](const Options& o) { return o.seed == 7u; }},
        GoodCase{"SeedZero", "--seed=0", [](const Options& o) { return o.seed == 0u; }},
        GoodCase{"LargestSeed", "--seed 4294967295", [](const Options& o) { return o.seed == 4294967295u; }},
        GoodCase{"ShortHelp", "-h", [](const Options& o) { return o.help; }},
        GoodCase{"Verbose", "--verbose", [](const Options& o) { return o.verbose; }},
        GoodCase{"DashDashEndsTheOptions", "--headless --", [](const Options& o) { return o.headless; }},
        GoodCase{"Everything",
                 "--headless --scene Showcase --frames 5 --fixed-dt 0.02 --screenshot out.png --data-dir d "
                 "--content c --autoplay --validate --version",
                 [](const Options& o) {
                   // Help-like switches such as --version do not cut parsing short: the values
                   // given before them must still be there. The float is compared exactly, so the
                   // text has to convert to the same float as the literal.
                   return o.headless && o.scene == "Showcase" && o.frames == 5 && o.fixedDt == 0.02f &&
                          o.screenshot == "out.png" && o.dataDir == "d" && o.contentDir == "c" &&
                          o.autoplay && o.validate && o.version;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  const char* line;
  // A fragment to find in the message, not the whole of it, so a row can pin down just the part
  // that matters.
  const char* says;
};

class BadLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadLine, IsRefusedWithOneLineThatNamesTheMistake) {
  std::string error;
  std::optional<Options> o = parse(GetParam().line, error);
  EXPECT_FALSE(o.has_value()) << GetParam().line;
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << "said: " << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

// In the row with -3 the word after --frames is taken as its value despite the dash, so the
// complaint is about the number and not about an unknown option. After a bare -- even --headless
// is a plain word, and plain words are refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadLine,
    testing::Values(BadCase{"Unknown", "--bogus", "unknown option '--bogus'"},
                    BadCase{"UnknownWithValue", "--bogus=3", "unknown option '--bogus'"},
                    BadCase{"Ambiguous", "--f", "ambiguous option '--f': --frames, --fixed-dt, --fullscreen"},
                    BadCase{"MissingValue", "--frames", "--frames needs a value (N)"},
                    BadCase{"NotANumber", "--frames=ten",
                            "--frames needs a whole number of frames, not 'ten'"},
                    BadCase{"NegativeFrames", "--frames -3", "not '-3'"},
                    BadCase{"ValueForASwitch", "--headless=yes", "--headless takes no value"},
                    BadCase{"DtTooLarge", "--fixed-dt 2", "at most 1"},
                    BadCase{"SizeWithoutX", "--size 800", "--size needs WIDTHxHEIGHT"},
                    BadCase{"SizeZero", "--size 0x600", "not '0x600'"},
                    BadCase{"SizeHuge", "--size 100000x600", "not '100000x600'"},
                    BadCase{"SizeTrailing", "--size 800x600px", "not '800x600px'"},
                    BadCase{"SeedNegative", "--seed -1", "--seed needs a whole number"},
                    BadCase{"SeedTooLarge", "--seed 4294967296", "not '4294967296'"},
                    BadCase{"SeedNotANumber", "--seed abc", "not 'abc'"},
                    BadCase{"StrayWord", "--headless Showcase", "unexpected argument 'Showcase'"},
                    BadCase{"WordAfterDashDash", "-- --headless", "unexpected argument '--headless'"}),
    [](const auto& info) { return std::string(info.param.name); });

// getopt_long keeps its place in global variables, so a parse that stopped early could spoil the
// next one unless that state is reset.
TEST(Options, ParsingTwiceInOneProcessStartsOver) {
  std::string error;
  ASSERT_FALSE(parse("--bogus", error).has_value());
  std::optional<Options> o = parse("--frames 3", error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->frames, 3);
}

// Every option the parser accepts is listed in --help, and every "--name" in --help parses.
TEST(Options, HelpListsEveryOptionAndEachOneParses) {
  const std::string help = usageText();
  const std::vector<std::string> names{
      "--data-dir",   "--content",    "--headless",     "--scene",       "--frames", "--fixed-dt",
      "--screenshot", "--size",       "--fullscreen",   "--windowed",    "--seed",   "--autoplay",
      "--validate",   "--verbose",    "--help",         "--version",     "--script", "--dump-scene",
      "--offline",    "--test-build", "--check-script", "--render-scale"};
  // This finds a name anywhere in the help; the count at the end ties the list to the option lines
  // themselves.
  for (const std::string& name : names) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  std::istringstream lines(help);
  int listed = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("--");
    // Only lines that begin with exactly two spaces and a dash count as entries, so
    // deeper-indented continuation lines are skipped. Starting at the first double dash steps over
    // a short form such as -h.
    if (line.rfind("  -", 0) != 0 || at == std::string::npos) continue;
    std::istringstream words(line.substr(at));
    std::string option;
    std::string value;
    // For a line with nothing after the option the second read fails and value stays empty, which
    // counts as a switch.
    words >> option >> value;
    // A value name is upper case (DIR, N, WxH); a help word is not.
    const bool takesValue = !value.empty() && std::isupper(static_cast<unsigned char>(value[0]));
    std::string error;
    // The value 1 suits numbers and names alike, and is still within the limit of --fixed-dt;
    // --size alone needs the WIDTHxHEIGHT form.
    EXPECT_TRUE(
        parse(option + (takesValue ? std::string(" ") + (option == "--size" ? "10x10" : "1") : ""), error))
        << line << ": " << error;
    ++listed;
  }
  // An option added to the help but not to names makes this count too high, so both must be
  // changed together.
  EXPECT_EQ(listed, static_cast<int>(names.size())) << help;
}

// An empty value is refused whichever way it is written, never taken as "the default".
TEST(Options, EmptyValuesAreRefusedWithTheOptionsName) {
  for (const char* option :
       {"--data-dir", "--scene", "--screenshot", "--content", "--script", "--dump-scene"}) {
    // The two spellings are a separate empty word and a name ending in an equals sign with nothing
    // behind it.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{option, ""}, std::vector<std::string>{std::string(option) + "="}}) {
      std::vector<std::string> all{"tractor"};
      all.insert(all.end(), words.begin(), words.end());
      std::vector<char*> argv;
      for (std::string& w : all) argv.push_back(w.data());
      argv.push_back(nullptr);
      // Fresh for each spelling, so a message left by the previous one cannot satisfy the check.
      std::string error;
      EXPECT_FALSE(parseOptions(static_cast<int>(all.size()), argv.data(), error)) << option;
      EXPECT_NE(error.find(std::string(option) + " needs a value"), std::string::npos) << error;
    }
  }
}

}  // namespace
