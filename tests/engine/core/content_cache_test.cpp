// Object templates are read and parsed once per content library (once per run of the game) and every
// copy is built from that parsed form; file names in messages are worked out without asking the file
// system. Real files in a temporary content folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "probe.h"

namespace {

namespace fs = std::filesystem;
using engine::ContentError;
using engine::ContentLibrary;

struct ContentCache : ::testing::Test {
  void SetUp() override {
    test::registerProbe(registry);
    engine::LogOutput::setEcho(false);
    base = fs::path(testing::TempDir()) / ("tractor-content-cache-" + std::to_string(::getpid()));
    fs::remove_all(base);
    root = base / "content";
    fs::create_directories(root / "templates");
    fs::create_directories(base / "elsewhere");
  }
  void TearDown() override { fs::remove_all(base); }
  engine::Registry registry;

  void write(const std::string& relative, const std::string& text) const {
    std::ofstream(root / relative, std::ios::trunc) << text;
  }

  static void writeLabelledPost(const ContentCache& c, const std::string& label) {
    c.write("templates/Post.json", R"({"name": "Post", "object": {"name": "Post", "components": [
      {"type": "Probe", "label": ")" + label +
                                       R"("}]}})");
  }

  // Builds a scene of three posts from the template; the labels their probes got, or the errors.
  static std::vector<std::string> labelsOfThreePosts(ContentLibrary& library,
                                                     std::vector<ContentError>& errors) {
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    library.buildSceneFromText(nullptr, "scenes/Posts.json", R"({"objects": [
      {"name": "A", "template": "Post"}, {"name": "B", "template": "Post"}, {"name": "C", "template": "Post"}]})",
                               roots, errors);
    std::vector<std::string> labels;
    for (const auto& r : roots)
      if (auto* p = r->getComponent<test::Probe>()) labels.push_back(p->label);
    return labels;
  }

  fs::path base;
  fs::path root;
};

TEST_F(ContentCache, ATemplateIsReadOnceAndEveryCopyComesFromWhatWasRead) {
  writeLabelledPost(*this, "first");
  ContentLibrary library(root, registry);
  std::vector<ContentError> errors;
  EXPECT_EQ(labelsOfThreePosts(library, errors), (std::vector<std::string>{"first", "first", "first"}));
  EXPECT_TRUE(errors.empty());
  // The file changes on disk; the library goes on copying what it read, a new one reads afresh.
  writeLabelledPost(*this, "second");
  EXPECT_EQ(labelsOfThreePosts(library, errors), (std::vector<std::string>{"first", "first", "first"}));
  ContentLibrary fresh(root, registry);
  EXPECT_EQ(labelsOfThreePosts(fresh, errors), (std::vector<std::string>{"second", "second", "second"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ContentCache, CopiesAreIndependentObjects) {
  writeLabelledPost(*this, "same");
  ContentLibrary library(root, registry);
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  std::vector<ContentError> errors;
  library.buildSceneFromText(
      nullptr, "scenes/Two.json",
      R"({"objects": [{"name": "A", "template": "Post"}, {"name": "B", "template": "Post"}]})", roots,
      errors);
  ASSERT_EQ(roots.size(), 2u);
  roots[0]->getComponent<test::Probe>()->label = "changed";
  EXPECT_EQ(roots[1]->getComponent<test::Probe>()->label, "same");
  EXPECT_EQ(roots[0]->name(), "A");
  EXPECT_EQ(roots[1]->name(), "B");
}

// A broken template file is reported once, however often it is used (a scene of a thousand copies must not
// print a thousand lines); a missing one is named at every place that asks for it.
struct BadTemplate {
  const char* name;
  const char* file;  // text of templates/Post.json, or null for no file
  const char* message;
  int lines;  // how many error lines carry the message for the three uses
};

const BadTemplate kBadTemplates[] = {
    {"malformed", "{ \"object\": { \"name\": ,, } }", "content/templates/Post.json:1:", 1},
    {"no object", R"({"name": "Post"})", "a template file needs an \"object\"", 1},
    {"missing", nullptr, "unknown object template 'Post'", 3},
};

TEST_F(ContentCache, ABrokenTemplateIsReportedOnceAndAMissingOneAtEachUse) {
  for (const BadTemplate& c : kBadTemplates) {
    SCOPED_TRACE(c.name);
    fs::remove(root / "templates/Post.json");
    if (c.file) write("templates/Post.json", c.file);
    ContentLibrary library(root, registry);
    std::vector<ContentError> errors;
    EXPECT_TRUE(labelsOfThreePosts(library, errors).empty());
    int matching = 0;
    for (const ContentError& e : errors)
      if (e.format().find(c.message) != std::string::npos) ++matching;
    EXPECT_EQ(matching, c.lines) << (errors.empty() ? "no errors" : errors.front().format());
  }
}

// However the content folder is spelled, messages name files from the folder above it.
struct RootSpelling {
  const char* name;
  std::function<fs::path(const fs::path& base)> root;
  const char* label;
};

TEST_F(ContentCache, FileNamesInMessagesDependOnlyOnTheFolderGiven) {
  write("templates/Post.json", "{ not json");
  const RootSpelling spellings[] = {
      {"plain", [](const fs::path& b) { return b / "content"; }, "content/templates/Post.json:1:"},
      {"through a detour", [](const fs::path& b) { return b / "elsewhere" / ".." / "content"; },
       "content/templates/Post.json:1:"},
      {"with a closing slash", [](const fs::path& b) { return fs::path((b / "content").string() + "/"); },
       "templates/Post.json:1:"},
  };
  for (const RootSpelling& s : spellings) {
    SCOPED_TRACE(s.name);
    ContentLibrary library(s.root(base), registry);
    std::vector<ContentError> errors;
    labelsOfThreePosts(library, errors);
    ASSERT_FALSE(errors.empty());
    // The template's own message names its file, then the place in the scene that used it.
    const std::string line = errors.front().format();
    EXPECT_EQ(line.rfind(s.label, 0), 0u) << line;
    EXPECT_NE(line.find("object 'A'"), std::string::npos) << line;
  }
}

}  // namespace
