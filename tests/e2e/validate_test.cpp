#include <gtest/gtest.h>

#include <fstream>

#include "run_tractor.h"

namespace fs = std::filesystem;

namespace {

TEST(Validate, TheRealContentIsClean) {
  e2e::Result r = e2e::runTractor("--validate");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Validate, ABrokenSceneExitsTwoAndNamesTheFileObjectAndField) {
  e2e::TempDir dir("tractor-validate");
  fs::copy(TRACTOR_CONTENT_DIR, dir.path, fs::copy_options::recursive);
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
  fs::create_directories(dir.path / "scenes");
  std::ofstream(dir.path / "scenes" / "Bad.json") << "{\n  \"objects\": [\n    { \"name\": }\n  ]\n}\n";
  e2e::Result r = e2e::runTractor("--validate --content " + dir.path.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("scenes/Bad.json:3:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("malformed JSON"), std::string::npos) << r.output;
}

TEST(Validate, RunningABrokenSceneFailsWithTheSameMessage) {
  e2e::TempDir dir("tractor-run");
  fs::copy(TRACTOR_CONTENT_DIR, dir.path, fs::copy_options::recursive);
  std::ofstream(dir.path / "scenes" / "Broken.json")
      << R"({ "objects": [ { "name": "A", "components": [ { "type": "NoSuchThing" } ] } ] })";
  e2e::Result r = e2e::runTractor("--headless --frames 3 --scene Broken --data-dir " + (dir.path / "data").string() +
                                  " --content " + dir.path.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("scenes/Broken.json: object 'A'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("unknown component type 'NoSuchThing'"), std::string::npos) << r.output;
}

TEST(CommandLine, BadUsageExitsTwo) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"--frames", "--frames needs"}, Case{"--fixed-dt -1", "--fixed-dt needs"},
                        Case{"--bogus", "unknown option '--bogus'"}}) {
    e2e::Result r = e2e::runTractor(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
