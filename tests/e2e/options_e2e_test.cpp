// The options through the real program: opened from the pause screen with the pointer, changed with the
// keys, kept in the options file, and read back at the next start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "dump_reading.h"
#include "run_tractor.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// At 0.0166 s a frame, 4000 frames are about 66 s of game time, well above the waits of the pause
// script, whose numbers add up to about 16. The runs without a script append a shorter --frames
// after this one. The trailing space lets a test add its own arguments directly.
const char* kRun = "--headless --fixed-dt 0.0166 --frames 4000 ";

// A file that cannot be opened gives an empty string, so a search in the result then fails at the
// caller's expectation.
std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts the entries of "objects" itself and does not go down into their children. Each comparison
// adds 1 or 0. The const [] needs the keys to be there, so the caller first asserts that the dump
// is an object.
int rootsNamed(const json& dump, const std::string& name) {
  int n = 0;
  for (const json& o : dump["objects"]) n += o["name"] == name;
  return n;
}

TEST(OptionsProgram, ThePauseScreenOpensTheOptionsWhichKeepThePauseAndBackKeysAndTheNextStartReadsThem) {
  e2e::TempDir dir("tractor-options");
  const fs::path config = dir.path / "config";
  // Naming XDG_CONFIG_HOME keeps runTractor from putting in the test process's shared config
  // folder. Both runs get this same string, so the second reads the file the first wrote.
  const std::string env = std::string("XDG_CONFIG_HOME=") + config.string();
  e2e::withoutAds(dir.path / "data");
  const std::string panel = "Options Panel/Screen/Card/";
  // Two steps of Next on camera.distance and one of Previous on sound.master lead to the 11 and
  // 0.9 looked for in the file. The last wait-active looks for the pause screen after both the
  // second p and the escape, so a key that got through to the game behind would show there.
  e2e::write(dir.path / "pause.txt", R"(wait-scene GamePlay 5
wait-active Canvas/Objective Screen/Card/OK 5
click Canvas/Objective Screen/Card/OK
wait 0.3
key press p
wait-active Canvas/Pause Screen 2
click Canvas/Pause Screen/Card/Options
wait-active Options Panel/Screen 2
# The pause key is the options screen's now: the game stays paused under it.
key press p
wait 0.2
click Options Panel/Screen/Card/Tabs/Camera
wait 0.1
click Options Panel/Screen/Card/Pages/Camera/camera.distance/Next
click Options Panel/Screen/Card/Pages/Camera/camera.distance/Next
wait 0.1
click Options Panel/Screen/Card/Tabs/Sound
wait 0.1
click Options Panel/Screen/Card/Pages/Sound/sound.master/Previous
# Escape closes the options, and only them.
key press escape
wait 0.3
wait-active Canvas/Pause Screen 1
quit
)");
  e2e::Result r = e2e::runTractor(
      std::string(kRun) + "--scene GamePlay --data-dir " + e2e::quoted(dir.path / "data") + " --script " +
          e2e::quoted(dir.path / "pause.txt") + " --dump-scene " + e2e::quoted(dir.path / "paused.json"),
      env);
  ASSERT_EQ(r.status, 0) << r.output;
  const json dump = e2e::readJson(dir.path / "paused.json");
  ASSERT_TRUE(dump.is_object());
  // A closed screen stays in the dump with active false, so a null here means the path was not
  // found, not that the options are closed.
  const json* screen = e2e::find(dump, "Options Panel/Screen");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ((*screen)["active"], false) << "escape closed the options";
  EXPECT_EQ(rootsNamed(dump, "Exit Dialog"), 0) << "and opened nothing behind them";

  // Read once the program has ended, when whatever it wrote on the way out is in the file too.
  const std::string file = readText(config / "tractor/options.toml");
  EXPECT_NE(file.find("distance = 11"), std::string::npos) << file;
  EXPECT_NE(file.find("master = 0.9"), std::string::npos) << file;
  // This machine draws in software: its first start chose the low preset.
  EXPECT_NE(file.find("preset = 'low'"), std::string::npos) << file;

  // The next start shows what the file holds.
  e2e::Result again = e2e::runTractor(std::string(kRun) + "--scene Options --frames 5 --data-dir " +
                                          e2e::quoted(dir.path / "data") + " --dump-scene " +
                                          e2e::quoted(dir.path / "options.json"),
                                      env);
  ASSERT_EQ(again.status, 0) << again.output;
  const json options = e2e::readJson(dir.path / "options.json");
  const json* value = e2e::find(options, panel + "Pages/Camera/camera.distance/Value Box/Value");
  ASSERT_NE(value, nullptr);
  // The label carries the unit, so the stored 11 has to come back as "11 m".
  EXPECT_EQ((*value)["components"][0]["text"], "11 m") << value->dump();
}

TEST(OptionsProgram, PadMappingsInTheConfigFolderAreReadAtStart) {
  e2e::TempDir dir("tractor-options-pads");
  const fs::path db = dir.path / "config/tractor/gamecontrollerdb.txt";
  fs::create_directories(db.parent_path());
  // The two last literals join into one mapping line. The line starting with # is a comment, which
  // leaves the count of 1 expected in the log. SDL takes a mapping only on the platform it names,
  // here Linux.
  e2e::write(db,
             "# a pad SDL does not know, in the database's own format\n"
             "03000000de0a00000100000000000000,Field Pad,a:b0,b:b1,x:b2,y:b3,start:b4,leftx:a0,lefty:a1,"
             "platform:Linux,\n");
  e2e::Result r = e2e::runTractor(
      std::string(kRun) + "--verbose --scene Options --frames 3 --data-dir " + e2e::quoted(dir.path / "data"),
      "XDG_CONFIG_HOME=" + (dir.path / "config").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("input: 1 pad mappings from the config folder"), std::string::npos) << r.output;
}

TEST(OptionsProgram, AHandBrokenFileStartsWithOneWarningPerBadValueAndKeepsTheRest) {
  e2e::TempDir dir("tractor-options-broken");
  const fs::path file = dir.path / "config/tractor/options.toml";
  fs::create_directories(file.parent_path());
  e2e::write(file,
             "[sound]\nmaster = 0.4\nengine = 7\n[camera]\nheight = high\ndistance = 12\n[mods]\nhorn = 1\n");
  e2e::Result r = e2e::runTractor(std::string(kRun) + "--scene Options --frames 5 --data-dir " +
                                      e2e::quoted(dir.path / "data") + " --dump-scene " +
                                      e2e::quoted(dir.path / "options.json"),
                                  "XDG_CONFIG_HOME=" + (dir.path / "config").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("'sound.engine' must lie within"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("options.toml:5"), std::string::npos) << r.output;
  const json dump = e2e::readJson(dir.path / "options.json");
  const json* master = e2e::find(dump, "Options Panel/Screen/Card/Pages/Sound/sound.master/Value Box/Value");
  const json* distance =
      e2e::find(dump, "Options Panel/Screen/Card/Pages/Camera/camera.distance/Value Box/Value");
  // Both pointers are checked before they are followed below.
  ASSERT_TRUE(master && distance);
  // The stored share 0.4 is shown as a percentage, 40%.
  EXPECT_EQ((*master)["components"][0]["text"], "40%");
  EXPECT_EQ((*distance)["components"][0]["text"], "12 m");
}

// A FIFO where the options file should be: the game starts at once on the defaults, says so on screen,
// and leaves the FIFO where it was when the first start writes its preset.
TEST(OptionsProgram, AnOptionsFileThatCannotBeReadIsToldOnScreenAndLeftAlone) {
  e2e::TempDir dir("tractor-options-fifo");
  const fs::path file = dir.path / "config/tractor/options.toml";
  fs::create_directories(file.parent_path());
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A plain
  // open in the game would therefore hang the run, which has no time limit of its own.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  e2e::Result r = e2e::runTractor(
      std::string(kRun) + "--verbose --scene Options --frames 5 --data-dir " + e2e::quoted(dir.path / "data"),
      "XDG_CONFIG_HOME=" + (dir.path / "config").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("notice on screen: Your options file cannot be read"), std::string::npos)
      << r.output;
  struct stat st {};
  // lstat looks at the path without opening it, so the check cannot block on the FIFO. A regular
  // file renamed over it would fail S_ISFIFO.
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// An options file linked into a dotfiles folder stays a link: the first start writes through it.
TEST(OptionsProgram, ALinkedOptionsFileIsWrittenThroughOnTheFirstStart) {
  e2e::TempDir dir("tractor-options-link");
  const fs::path file = dir.path / "config/tractor/options.toml";
  fs::create_directories(file.parent_path());
  fs::create_directories(dir.path / "dotfiles");
  // The link dangles at first: its folder exists but its target does not, so the game has to
  // create the file through the link.
  fs::create_symlink(dir.path / "dotfiles/options.toml", file);
  e2e::Result r = e2e::runTractor(
      std::string(kRun) + "--scene Options --frames 3 --data-dir " + e2e::quoted(dir.path / "data"),
      "XDG_CONFIG_HOME=" + (dir.path / "config").string());
  ASSERT_EQ(r.status, 0) << r.output;
  // Saving to a temporary file and renaming it over this path would put a regular file in place of
  // the link.
  EXPECT_TRUE(fs::is_symlink(file));
  // Reads the target by its own path, so the text must have arrived in the dotfiles folder.
  EXPECT_NE(readText(dir.path / "dotfiles/options.toml").find("preset = 'low'"), std::string::npos);
}

}  // namespace
