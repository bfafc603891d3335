#include "app/content_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A program folder laid out as an install: root/bin (the program) and root/share/tractor/content,
// plus a separate build-tree content folder and an extra folder to name by option or environment.
class Lookup : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tractor-lookup-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "share/tractor/content");
    fs::create_directories(root_ / "build/content");
    fs::create_directories(root_ / "mine");
    places_.programFolder = root_ / "bin";
    places_.installedRelative = "../share/tractor/content";
    places_.buildTree = root_ / "build/content";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  ContentPlaces places_;
};

struct LookupCase {
  const char* name;
  bool option;         // --content names root/mine
  bool environment;    // TRACTOR_CONTENT names root/mine
  bool installed;      // the installed copy exists
  bool buildTree;      // the build tree's content exists
  const char* source;  // what found the folder; empty: nothing
};

class Order : public Lookup, public testing::WithParamInterface<LookupCase> {};

TEST_P(Order, TheFirstPlaceThatHasContentWins) {
  const LookupCase& c = GetParam();
  if (c.option) places_.option = (root_ / "mine").string();
  if (c.environment) places_.environment = (root_ / "mine").string();
  if (!c.installed) fs::remove_all(root_ / "share");
  if (!c.buildTree) fs::remove_all(root_ / "build");
  const ContentLookup found = findContent(places_);
  EXPECT_EQ(found.source, c.source);
  if (std::string(c.source).empty()) {
    EXPECT_TRUE(found.folder.empty());
    EXPECT_NE(found.error.find("--content"), std::string::npos) << "the player learns how to name one";
    return;
  }
  const fs::path expected = std::string(c.source) == "installed"    ? root_ / "share/tractor/content"
                            : std::string(c.source) == "build tree" ? root_ / "build/content"
                                                                    : root_ / "mine";
  EXPECT_TRUE(fs::equivalent(found.folder, expected)) << found.folder;
  EXPECT_TRUE(found.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, Order,
    testing::Values(LookupCase{"OptionBeatsAll", true, true, true, true, "--content"},
                    LookupCase{"EnvironmentBeatsInstalled", false, true, true, true, "TRACTOR_CONTENT"},
                    LookupCase{"InstalledBeatsBuildTree", false, false, true, true, "installed"},
                    LookupCase{"BuildTreeLast", false, false, false, true, "build tree"},
                    LookupCase{"NothingAnywhere", false, false, false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder the player named that is not there is an error, not a quiet fall-back to another copy.
TEST_F(Lookup, AMissingNamedFolderIsAnErrorThatNamesIt) {
  for (bool byOption : {true, false}) {
    ContentPlaces p = places_;
    (byOption ? p.option : p.environment) = (root_ / "typo").string();
    const ContentLookup found = findContent(p);
    EXPECT_TRUE(found.folder.empty());
    EXPECT_NE(found.error.find((root_ / "typo").string()), std::string::npos) << found.error;
    EXPECT_NE(found.error.find(byOption ? "--content" : "TRACTOR_CONTENT"), std::string::npos) << found.error;
  }
}

// A release build carries no source-tree path: with no installed copy it finds nothing, even run from a
// folder that holds a content folder, and says where it looked without an empty second place.
TEST_F(Lookup, AReleaseBuildHasNoSourceTreeToFallBackOn) {
  places_.buildTree.clear();
  fs::remove_all(root_ / "share");
  const fs::path before = fs::current_path();
  fs::create_directories(root_ / "here/content");
  fs::current_path(root_ / "here");
  const ContentLookup found = findContent(places_);
  fs::current_path(before);
  EXPECT_TRUE(found.folder.empty()) << found.folder;
  const std::string installed = (root_ / "share/tractor/content").string();
  EXPECT_EQ(found.error,
            "no content folder: tried " + installed + "; name one with --content DIR or TRACTOR_CONTENT");
}

TEST(ProgramFolder, IsTheFolderOfThisTestProgram) {
  const fs::path folder = programFolder();
  EXPECT_TRUE(fs::exists(folder / "app_tests")) << folder;
}

}  // namespace
