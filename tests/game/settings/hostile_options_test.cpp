// Options files a careless or hostile hand left behind: nested past reason, thousands of bad lines,
// a value where a table belongs, a FIFO, a folder or a huge file where the file should be, and a
// link into a dotfiles folder. None of them may crash, hang, flood the log or lose the player's lines.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/config/config_file.h"
#include "engine/log/log_output.h"
#include "game/settings/game_options.h"
#include "game/settings/player_options.h"

namespace fs = std::filesystem;
using engine::ConfigFile;
using Vantrel::GameOptions;

namespace {

std::string repeated(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

int countOf(const engine::LogCapture& log, engine::LogType type) {
  int n = 0;
  for (const engine::LogEntry& e : log.entries()) n += e.type == type;
  return n;
}

struct HostileOptions : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("tractor-hostile-options-" + std::to_string(::getpid()));
  fs::path file = dir / "options.toml";
  engine::LogCapture log;
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    engine::LogOutput::setEcho(true);
  }
  static void write(const fs::path& to, const std::string& text) {
    std::ofstream(to, std::ios::binary) << text;
  }
  static std::string read(const fs::path& from) {
    std::ifstream in(from, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

struct NestingCase {
  const char* name;
  std::string text;  // the whole file; every case also holds "[sound] master = 0.3" after the deep part
  bool refused;      // true if the deep part is too deep and must be skipped with a warning
};
void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

struct Nesting : HostileOptions, ::testing::WithParamInterface<NestingCase> {};

// The deep part is skipped, the line after it still counts, and nothing overflows the stack.
TEST_P(Nesting, DeepDocumentsAreSkippedWithAWarningAndShallowOnesStillLoad) {
  const NestingCase& c = GetParam();
  write(file, c.text + "\n[sound]\nmaster = 0.3\n");
  GameOptions o;
  o.readFrom(ConfigFile::load(file));
  EXPECT_FLOAT_EQ(o.sound.master, 0.3f);
  EXPECT_EQ(log.contains("nested more than"), c.refused) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Nesting,
    ::testing::Values(
        NestingCase{"DeepTableHeader", "[" + repeated("a.", 100000) + "a]\nx = 1", true},
        NestingCase{"DeepDottedKey", repeated("a.", 100000) + "a = 1", true},
        NestingCase{"DeepArray", "x = " + repeated("[", 100000) + repeated("]", 100000), true},
        NestingCase{"DeepInlineTable", "x = " + repeated("{a = ", 100000) + "1" + repeated("}", 100000),
                    true},
        NestingCase{"UnclosedDeepArray", "x = " + repeated("[", 100000), true},
        // Brackets and dots inside texts and comments nest nothing.
        NestingCase{"BracketsInAText", "[mods]\nx = \"" + repeated("[{.", 5000) + "\"", false},
        NestingCase{"BracketsInALiteralText", "[mods]\nx = '" + repeated("[.", 5000) + "'", false},
        NestingCase{"BracketsInAComment", "# " + repeated("[[.", 5000), false},
        NestingCase{"ModeratelyNested", "[mods]\nx = " + repeated("[", 10) + repeated("]", 10), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileOptions, ThousandsOfBadLinesAreAFewWarningsAndOneCount) {
  const int bad = 5000;
  write(file, "[sound]\nmaster = 0.3\n" + repeated("x\n", bad) + "[camera]\ndistance = 12\n");
  GameOptions o;
  o.readFrom(ConfigFile::load(file));
  EXPECT_FLOAT_EQ(o.sound.master, 0.3f);
  EXPECT_FLOAT_EQ(o.camera.distance, 12.f) << "the line after them still counts";
  EXPECT_EQ(countOf(log, engine::LogType::Warning), ConfigFile::kMaxLineWarnings + 1);
  EXPECT_TRUE(log.contains(std::to_string(bad - ConfigFile::kMaxLineWarnings) + " more lines"));
}

TEST_F(HostileOptions, AValueWhereATableBelongsIsOneWarningAndEveryOptionInItKeepsItsDefault) {
  write(file, "graphics = 5\n[sound]\nmaster = 0.3\n");
  GameOptions o;
  o.readFrom(ConfigFile::load(file));
  EXPECT_FLOAT_EQ(o.sound.master, 0.3f);
  EXPECT_EQ(o.graphics.windowWidth, GameOptions{}.graphics.windowWidth);
  EXPECT_EQ(countOf(log, engine::LogType::Warning), 1);
  EXPECT_TRUE(log.contains("'graphics' should be a table"));
}

struct UnreadableCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* why;  // part of the reason logged
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

struct Unreadable : HostileOptions, ::testing::WithParamInterface<UnreadableCase> {};

// A file that is there but cannot be read is never replaced by defaults: the player's lines survive.
TEST_P(Unreadable, IsReadAsDefaultsWithoutBlockingAndNeverWrittenOver) {
  const UnreadableCase& c = GetParam();
  c.make(file);
  struct stat before {};
  ASSERT_EQ(::lstat(file.c_str(), &before), 0);
  ConfigFile f = ConfigFile::load(file);  // a FIFO with no writer would block an ordinary open here
  EXPECT_NE(f.unreadable().find(c.why), std::string::npos) << f.unreadable();
  EXPECT_TRUE(log.contains("cannot read")) << c.name;
  GameOptions o;
  o.readFrom(f);
  o.sound.master = 0.1f;
  o.writeTo(f);
  EXPECT_FALSE(f.save(file));
  struct stat after {};
  ASSERT_EQ(::lstat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unreadable,
    ::testing::Values(
        UnreadableCase{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                       "not a regular file"},
        UnreadableCase{"Folder", [](const fs::path& p) { fs::create_directories(p / "x"); }, "folder"},
        UnreadableCase{"TooBig",
                       [](const fs::path& p) {
                         HostileOptions::write(
                             p, "[sound]\nmaster = 0.3\n" + std::string(ConfigFile::kMaxBytes, '#'));
                       },
                       "more than"},
        UnreadableCase{"LinkToADevice", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                       "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileOptions, ALinkedFileIsWrittenThroughAndTheLinkStays) {
  const fs::path dotfiles = dir / "dotfiles";
  fs::create_directories(dotfiles);
  write(dotfiles / "options.toml", "[sound]\nmaster = 0.3\n[mods]\nhorn = 'moo'\n");
  fs::create_symlink("dotfiles/options.toml", file);
  ConfigFile f = ConfigFile::load(file);
  GameOptions o;
  o.readFrom(f);
  EXPECT_FLOAT_EQ(o.sound.master, 0.3f);
  o.sound.master = 0.6f;
  o.writeTo(f);
  ASSERT_TRUE(f.save(file));
  EXPECT_TRUE(fs::is_symlink(file));
  const std::string text = read(dotfiles / "options.toml");
  EXPECT_NE(text.find("master = 0.6"), std::string::npos) << text;
  EXPECT_NE(text.find("horn = 'moo'"), std::string::npos) << text;
}

TEST_F(HostileOptions, ALinkToNothingYetIsWrittenThroughOnAFirstStart) {
  fs::create_symlink(dir / "dotfiles/options.toml", file);
  Vantrel::PlayerOptions player;
  player.load(file);
  player.useRenderer("llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_NE(read(dir / "dotfiles/options.toml").find("preset = 'low'"), std::string::npos);
}

}  // namespace
