/*
 * Runs the real program with one command line after another and checks its exit status and the
 * text it prints. A test that needs a fault puts it in a temporary folder, often a full copy of
 * the content with one file added or damaged, and points the program there with --content. Status
 * 2 is expected where content or arguments are refused, and 0 for good content and for faults the
 * game reports but plays on with. Two tables of faults feed parameterised tests, so a new fault is
 * usually one more row.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "run_tractor.h"

namespace fs = std::filesystem;

namespace {

TEST(Validate, TheRealContentIsClean) {
  e2e::Result r = e2e::runTractor("--validate");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Validate, ABrokenSceneExitsTwoAndNamesTheFileObjectAndField) {
  e2e::TempDir dir("tractor-validate");
  // The full copy sets intact files beside the broken one, so the last check can tell whether they
  // are left out of the report.
  fs::copy(TRACTOR_CONTENT_DIR, dir.path, fs::copy_options::recursive);
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the program starts.
  std::ofstream(dir.path / "scenes" / "Broken.json")
      << R"({ "name": "Broken", "objects": [ { "name": "Canvas", "children": [
           { "name": "Label", "components": [ { "type": "Text", "fontSize": "huge" } ] } ] } ] })";
  e2e::Result r = e2e::runTractor("--validate --content " + dir.path.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("scenes/Broken.json: object 'Canvas/Label': field 'fontSize': expected a number"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("StartupLoading"), std::string::npos) << "clean files are not mentioned";
}

TEST(Validate, MalformedJsonGivesLineAndColumn) {
  e2e::TempDir dir("tractor-validate");
  // An output stream does not create missing folders, and this content folder starts out empty.
  fs::create_directories(dir.path / "scenes");
  std::ofstream(dir.path / "scenes" / "Bad.json") << "{\n  \"objects\": [\n    { \"name\": }\n  ]\n}\n";
  e2e::Result r = e2e::runTractor("--validate --content " + dir.path.string());
  EXPECT_EQ(r.status, 2);
  // The value is missing on the third line of the text. The check pins that line and the colon
  // after it, and leaves the column open.
  EXPECT_NE(r.output.find("scenes/Bad.json:3:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("malformed JSON"), std::string::npos) << r.output;
}

TEST(Validate, RunningABrokenSceneFailsWithTheSameMessage) {
  e2e::TempDir dir("tractor-run");
  fs::copy(TRACTOR_CONTENT_DIR, dir.path, fs::copy_options::recursive);
  std::ofstream(dir.path / "scenes" / "Broken.json")
      << R"({ "objects": [ { "name": "A", "components": [ { "type": "NoSuchThing" } ] } ] })";
  e2e::Result r = e2e::runTractor("--headless --frames 3 --scene Broken --data-dir " +
                                  (dir.path / "data").string() + " --content " + dir.path.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("scenes/Broken.json: object 'A'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("unknown component type 'NoSuchThing'"), std::string::npos) << r.output;
}

TEST(CommandLine, BadUsageExitsTwo) {
  struct Case {
    const char* args;
    const char* says;
  };
  // The rows cover a value left out, a value out of range and an option that does not exist. Each
  // spells out Case because a range-for cannot deduce the element type from nested braces.
  for (const Case& c : {Case{"--frames", "--frames needs"}, Case{"--fixed-dt -1", "--fixed-dt needs"},
                        Case{"--bogus", "unknown option '--bogus'"}}) {
    e2e::Result r = e2e::runTractor(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace

namespace {

// Content the game cannot run, each in a copy of the real folder: the checker must say so.
struct Unrunnable {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from row to row.
  const char* name;
  const char* file;  // written into the copy ("" leaves the folder as it is)
  std::string text;
  const char* says;
};

class ValidateUnrunnable : public ::testing::TestWithParam<Unrunnable> {};

TEST_P(ValidateUnrunnable, ExitsTwoAndSaysWhy) {
  e2e::TempDir dir("tractor-unrunnable");
  fs::copy(TRACTOR_CONTENT_DIR, dir.path, fs::copy_options::recursive);
  // Opening for output empties a file that already exists, so a row can replace a real file, as
  // the settings row does, or add a new one. The test is for an empty string: a row must not pass
  // a null pointer.
  if (*GetParam().file) std::ofstream(dir.path / GetParam().file) << GetParam().text;
  e2e::Result r = e2e::runTractor("--validate --content " + dir.path.string());
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
}

// In the float row 1e39 is above the largest float, about 3.4e38, but well within a double. The
// number therefore parses as JSON, and the fault shows when it is narrowed.
INSTANTIATE_TEST_SUITE_P(
    Content, ValidateUnrunnable,
    ::testing::Values(
        Unrunnable{"UnknownMesh", "scenes/Odd.json",
                   R"({"objects":[{"name":"Pot","components":[{"type":"MeshRenderer","mesh":"teapot"}]}]})",
                   "unknown mesh 'teapot'"},
        Unrunnable{"MissingSound", "scenes/Odd.json",
                   R"({"objects":[{"name":"Horn","components":[{"type":"AudioSource","clip":"honk"}]}]})",
                   "no file sounds/honk.wav"},
        Unrunnable{"SettingsNameAMissingScene", "settings/Game Settings.json",
                   R"({"type":"Vantrel.GameSettings","gamePlaySceneName":"Fields"})",
                   "names a scene that is not there: 'Fields'"},
        Unrunnable{"FloatBeyondAFloat", "scenes/Odd.json",
                   R"({"objects":[{"name":"Far","transform":{"position":[1e39,0,0]}}]})",
                   "does not fit a float"},
        Unrunnable{"NonStringObjectName", "scenes/Odd.json", R"({"objects":[{"name":7}]})",
                   "field 'name': expected a string"},
        Unrunnable{"TemplateWithAnUnknownKey", "templates/Odd.json",
                   R"({"name":"Odd","object":{},"parts":[]})", "unknown top-level key 'parts'"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty folder has no bad file in it, yet must count as an error; otherwise a --content
// pointing at the wrong folder would pass.
TEST(Validate, AnEmptyContentFolderIsNotClean) {
  e2e::TempDir dir("tractor-empty-content");
  e2e::Result r = e2e::runTractor("--validate --content " + dir.path.string());
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("no scenes in the content folder"), std::string::npos) << r.output;
}

TEST(CommandLine, NamesLongerThanAFileNameAreErrorsNotAborts) {
  e2e::TempDir dir("tractor-long");
  // Common file systems allow 255 bytes in a file name. With 5000 the system call reports an error
  // instead of a plain "not found", and the std::filesystem calls without an error_code throw on
  // it.
  const std::string longName(5000, 'n');
  e2e::Result content = e2e::runTractor("--validate --content " + longName);
  EXPECT_EQ(content.status, 2) << content.output.substr(0, 500);
  e2e::Result scene =
      e2e::runTractor("--headless --frames 3 --scene " + longName + " --data-dir " + dir.path.string());
  EXPECT_EQ(scene.status, 2) << scene.output.substr(0, 500);
  EXPECT_NE(scene.output.find("no scene can have a name longer than"), std::string::npos)
      << scene.output.substr(0, 500);
  // The limit is below the 5000 characters of the name, so a message that repeats the whole name
  // fails here.
  EXPECT_LT(scene.output.size(), 2000u);
}

}  // namespace

namespace {

TEST(HeadlessRun, ANumberBeyondADoubleInTheNightSkyIsALineNotAnAbort) {
  e2e::TempDir dir("tractor-night");
  fs::copy(TRACTOR_CONTENT_DIR, dir.path, fs::copy_options::recursive);
  // 1e400 is beyond even a double, whose largest value is about 1.8e308, so the JSON reader itself
  // gives up, unlike with 1e39 above.
  std::ofstream(dir.path / "settings" / "Sky Night.json") << R"({"type":"SkyMaterial","top":[1e400,0,0,1]})";
  e2e::Result r = e2e::runTractor("--headless --scene ShowcaseNight --frames 5 --fixed-dt 0.02 --content " +
                                  dir.path.string() + " --data-dir " + (dir.path / "data").string());
  // A sky material that cannot be read costs the run a line of output, not its exit status.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("settings/Sky Night.json: unreadable JSON"), std::string::npos) << r.output;
}

// Asset files the loaders read at run time, broken in ways a bad download or a careless edit leaves
// them: --validate names each one; a broken font does not stop the game, which draws with its fallback.
struct BrokenAsset {
  const char* name;
  const char* file;  // under the content folder
  // Takes the file's real bytes and returns those to write in their place, so a row can cut or
  // patch a good file or ignore it.
  std::function<std::string(const std::string& good)> breakIt;
  // True for rows that go on to run the game; the others end after --validate.
  bool font;
};
// GoogleTest finds this through the type's namespace. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const BrokenAsset& c, std::ostream* os) { *os << c.name; }

class BrokenAssets : public ::testing::TestWithParam<BrokenAsset> {};

TEST_P(BrokenAssets, AreNamedByValidateAndABrokenFontStillLetsTheGameRun) {
  const BrokenAsset& c = GetParam();
  e2e::TempDir dir("tractor-assets");
  fs::copy(TRACTOR_CONTENT_DIR, dir.path, fs::copy_options::recursive);
  const fs::path file = dir.path / c.file;
  std::string bytes;
  {
    // The braces around this stream close it before the same file is opened again for writing.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The good bytes are already in memory, so emptying the file here loses nothing that breakIt
  // needs.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << c.breakIt(bytes);
  e2e::Result r = e2e::runTractor("--validate --content " + dir.path.string());
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(c.file), std::string::npos) << r.output;
  if (!c.font) return;
  e2e::Result run = e2e::runTractor("--headless --frames 5 --scene MainMenu --data-dir " +
                                    (dir.path / "data").string() + " --content " + dir.path.string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("cannot read the font"), std::string::npos) << run.output;
}

// The sfnt header of a font whose first table record claims far more bytes than the file has.
std::string tableRunsPastTheEnd(const std::string& good) {
  std::string bytes = good;
  // An sfnt file starts with a 12-byte header, followed by 16-byte table records of tag, checksum,
  // offset and length. The first record's length is thus at byte 12 + 12 = 24. Four bytes of 0x7f
  // make it 0x7f7f7f7f, over two billion. The input must be at least 28 bytes long.
  for (int i = 0; i < 4; ++i) bytes[12 + 12 + i] = static_cast<char>(0x7f);
  return bytes;
}

// The font rows fail at different depths: text fails at the header, while 300 bytes keep the
// header and room for 18 records, (300 - 12) / 16, but lose what lies behind. The sound row begins
// with a genuine RIFF tag, so a look at the first four bytes is not enough to reject it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenAssets,
    ::testing::Values(
        BrokenAsset{"FontThatIsText", "fonts/DejaVuSans.ttf",
                    [](const std::string&) { return std::string("this is not a font\n"); }, true},
        BrokenAsset{"FontCutShort", "fonts/DejaVuSans.ttf",
                    [](const std::string& good) { return good.substr(0, 300); }, true},
        BrokenAsset{"FontTableRunsPastTheEnd", "fonts/DejaVuSans.ttf", tableRunsPastTheEnd, true},
        BrokenAsset{"ImageCutShort", "images/disc.png",
                    [](const std::string& good) { return good.substr(0, good.size() / 2); }, false},
        BrokenAsset{"SoundThatIsText", "sounds/coin_tick.wav",
                    [](const std::string&) { return std::string("RIFF but not really"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
