// Content written to break the loader: it must end in error lines, never in a crash, a hang
// or a wrong value. Each case writes real files into a fresh content folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/log/log_output.h"

namespace {

namespace fs = std::filesystem;
using engine::ContentError;
using engine::ContentLibrary;

// A component with a reference field and a check, like a vehicle controller with its wheels.
class Hitched : public engine::Behaviour {
 public:
  float force = 1.f;
  // An int field, so the number cases can probe the 32-bit limits; force does the same for float.
  int reward = 0;
  // Written in JSON as an object path. It can name an object that appears later in the scene, so
  // it is resolved by a fixup after reading.
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Hitched> partner;
  static void describe(engine::FieldTable<Hitched>& t) {
    t.field("force", &Hitched::force)
        .field("reward", &Hitched::reward)
        .field("target", &Hitched::target)
        .field("partner", &Hitched::partner)
        .check([](const Hitched& h) -> std::optional<std::string> {
          // Zero passes; only values below it drop the component.
          if (h.force < 0.f) return "force must not be negative";
          return std::nullopt;
        });
  }
};

// Gives each test its own content folder, registry and library. The members are initialised before
// SetUp runs, so the library is constructed while its folder does not exist yet, and files written
// by a test are there only when the library is asked for them.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    for (const char* folder : {"scenes", "templates", "settings"}) fs::create_directories(root_ / folder);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Opening the stream does not create folders, so the path must lie in one made by SetUp or
  // directly in the root.
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  static std::string joined(const std::vector<ContentError>& errors) {
    std::string all;
    for (const ContentError& e : errors) all += e.format() + "\n";
    return all;
  }
  // The build's result goes to ok only when the caller passes a pointer; tests that care start it
  // at the opposite value, so an untouched flag cannot pass. The built objects are released on
  // return.
  std::vector<ContentError> sceneErrors(const std::string& text, bool* ok = nullptr) {
    std::vector<ContentError> errors;
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    bool built = library_.buildSceneFromText(nullptr, "scenes/Hostile.json", text, roots, errors);
    if (ok) *ok = built;
    return errors;
  }

  // The process id separates test programs running at once. The random part separates tests within
  // one process; alone it would not do, because an unseeded rand gives the same sequence in each
  // run.
  fs::path root_ = fs::temp_directory_path() /
                   ("hostile-content-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  // Filled by its initialiser and declared before the library, so the library is handed a complete
  // registry.
  engine::Registry registry_ = typesOfTheseTests();
  ContentLibrary library_{root_, registry_};

  static engine::Registry typesOfTheseTests() {
    engine::Registry r;
    r.addBehaviour<Hitched>("Hitched");
    return r;
  }
};

TEST_F(Folder, ASkippedComponentsReferenceFieldsAreNotFilledInLater) {
  // The partner path dangles: had its fixup outlived the skipped component it would both write
  // into freed memory and report the dangling path of a component that is not there.
  auto errors = sceneErrors(R"({"objects":[{"name":"A","components":[
      {"type":"Hitched","force":-5,"target":"A","partner":"Nowhere"}]}]})");
  // The target "A" is valid, so the partner path is the only thing that could add a second line.
  ASSERT_EQ(errors.size(), 1u) << joined(errors);
  EXPECT_NE(errors[0].message.find("force must not be negative; the component is skipped"),
            std::string::npos);
  EXPECT_FALSE(errors[0].fatal);
}

// The refused component sits between two good ones, so dropping too many fixups would leave a
// neighbour's target empty. The third points to C/D, which comes later in the text and can be
// resolved only once the whole scene has been read.
TEST_F(Folder, TheFixupsOfTheComponentsAroundASkippedOneStillRun) {
  std::vector<ContentError> errors;
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  ASSERT_TRUE(library_.buildSceneFromText(nullptr, "s.json", R"({"objects":[{"name":"A","components":[
      {"type":"Hitched","target":"A"},{"type":"Hitched","force":-1,"target":"A"},{"type":"Hitched","target":"C/D"}]},
      {"name":"C","children":[{"name":"D"}]}]})",
                                          roots, errors))
      << joined(errors);
  // Only the first and the third are kept, each pointing where its own field said.
  std::vector<Hitched*> kept;
  for (const auto& b : roots[0]->components())
    if (auto* h = dynamic_cast<Hitched*>(b.get())) kept.push_back(h);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]->target.get(), roots[0].get());
  // The lookup starts from C, the second root, so the path here is just "D".
  EXPECT_EQ(kept[1]->target.get(), roots[1]->find("D"));
}

// Each level holds twice as many copies as the one above, so ten levels down there are already
// 1024. A limit on depth alone would still let the count explode; the limit on objects per build
// is what ends it.
TEST_F(Folder, ATemplateThatDoublesItselfStopsAtTheObjectLimit) {
  write("templates/Twin.json",
        R"({"name":"Twin","object":{"name":"T","children":[{"template":"Twin"},{"template":"Twin"}]}})");
  bool ok = true;
  auto errors = sceneErrors(R"({"objects":[{"template":"Twin"}]})", &ok);
  EXPECT_FALSE(ok);
  std::string all = joined(errors);
  EXPECT_NE(all.find("objects in one build"), std::string::npos) << all.substr(0, 2000);
  // One line for the limit, not one per object refused.
  std::size_t lines = 0;
  // The search resumes one character past each match, so it counts every occurrence. With the
  // check above that the text is present, at most one means exactly one.
  for (std::size_t at = all.find("objects in one build"); at != std::string::npos;
       at = all.find("objects in one build", at + 1))
    ++lines;
  EXPECT_LE(lines, 1u);
  // The content checker finishes too.
  EXPECT_FALSE(library_.validate().empty());
}

struct NumberCase {
  const char* name;
  // Pasted into the scene without quotes, so the parser sees the literal exactly as written.
  const char* value;     // JSON text put in a field
  const char* field;     // the Hitched field it goes into
  const char* expected;  // fragment of the error
};

class Numbers : public Folder, public ::testing::WithParamInterface<NumberCase> {};

// Unlike a failed check, which only skips its component, a number that does not fit fails the
// whole build.
TEST_P(Numbers, AreRefusedWithOneLine) {
  bool ok = true;
  auto errors = sceneErrors(std::string(R"({"objects":[{"name":"A","components":[{"type":"Hitched",")") +
                                GetParam().field + "\":" + GetParam().value + "}]}]}",
                            &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(errors.size(), 1u) << joined(errors);
  EXPECT_NE(errors[0].format().find(GetParam().expected), std::string::npos) << errors[0].format();
}

// The integer cases sit just outside the range: one below -2147483648 and one above 2147483647.
// 1e39 fits a double but passes the float maximum of about 3.4e38, so the field refuses it. 1e400
// passes even the double maximum of about 1.8e308, so parsing fails first and the message is the
// same whatever the field's type.
INSTANTIATE_TEST_SUITE_P(
    Content, Numbers,
    ::testing::Values(NumberCase{"LargestUnsigned", "18446744073709551615", "reward",
                                 "does not fit a 32-bit integer"},
                      NumberCase{"BelowIntMin", "-2147483649", "reward", "does not fit a 32-bit integer"},
                      NumberCase{"AboveIntMax", "2147483648", "reward", "does not fit a 32-bit integer"},
                      NumberCase{"BeyondFloat", "1e39", "force", "does not fit a float"},
                      NumberCase{"BeyondDouble", "1e400", "force", "unreadable JSON"},
                      NumberCase{"BeyondDoubleInAnIntField", "-1e400", "reward", "unreadable JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepting side of the cases above: the largest 32-bit integer, and a float a little under
// the maximum.
TEST_F(Folder, NumbersAtTheEdgesOfTheirTypesAreKept) {
  std::vector<ContentError> errors;
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  ASSERT_TRUE(library_.buildSceneFromText(
      nullptr, "s.json",
      R"({"objects":[{"name":"A","components":[{"type":"Hitched","reward":2147483647,"force":3.0e38}]}]})",
      roots, errors))
      << joined(errors);
  EXPECT_EQ(roots[0]->getComponent<Hitched>()->reward, 2147483647);
  EXPECT_FLOAT_EQ(roots[0]->getComponent<Hitched>()->force, 3.0e38f);
}

// The type is not registered either, but the number stops the parse before the type matters.
// Loading just returns null; the reason is read from the validation that follows.
TEST_F(Folder, ASettingsFileWithAHugeNumberIsAnErrorNotAnAbort) {
  write("settings/Bad Sky.json", R"({"type":"NoSuchType","top":[1e400,0,0,1]})");
  EXPECT_EQ(library_.loadSettings("Bad Sky"), nullptr);
  std::string all = joined(library_.validate());
  EXPECT_NE(all.find("settings/Bad Sky.json: unreadable JSON"), std::string::npos) << all;
}

// Ten million characters are put in turn where a type, a reference path, a key and a template name
// belong, since each is quoted by a different message. The failure output is cut too, so a broken
// limit does not flood the log.
TEST_F(Folder, ErrorLinesQuoteAtMostAShortPieceOfABadValue) {
  const std::string huge(10'000'000, 'x');
  for (const std::string& text :
       {R"({"objects":[{"name":"A","components":[{"type":")" + huge + R"("}]}]})",
        R"({"objects":[{"name":"A","components":[{"type":"Hitched","target":")" + huge + R"("}]}]})",
        R"({"objects":[{"name":"A",")" + huge + R"(":1}]})",
        R"({"objects":[{"name":"A","template":")" + huge + R"("}]})"}) {
    auto errors = sceneErrors(text);
    ASSERT_FALSE(errors.empty());
    for (const ContentError& e : errors) EXPECT_LT(e.format().size(), 700u) << e.format().substr(0, 300);
  }
}

TEST_F(Folder, AStringLongerThanContentMayHoldIsRefused) {
  const std::string longText(engine::kMaxContentString + 1, 'y');
  auto errors = sceneErrors(R"({"objects":[{"name":"A","components":[{"type":"Hitched","target":")" +
                            longText + R"("}]}]})");
  // A reference path is read as a path, not kept: it dangles. A text field would refuse it outright.
  ASSERT_FALSE(errors.empty());
  std::string text;
  // Hitched has no text field, so the string codec is called directly. The context keeps a pointer
  // to the same error list, and clearing it drops the scene's errors so that the count of one
  // below belongs to this read.
  engine::LoadContext ctx("f.json", &errors, registry_);
  errors.clear();
  EXPECT_FALSE(engine::Codec<std::string>::read(engine::Json(longText), text, ctx));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("longer than the"), std::string::npos);
  // A refused string must leave the destination as it was.
  EXPECT_TRUE(text.empty());
}

struct NameCase {
  const char* name;
  // Pasted between quotes in the scene text without escaping, so it must not contain quotes or
  // backslashes.
  std::string templateName;
  const char* expected;
};

class Names : public Folder, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Names, ThatCannotNameAFileAreErrorsNotThrows) {
  // Placed one level above the templates folder, where "../Secret" would lead. The file really
  // exists, so the refusal has to come from the name and not from a failed lookup.
  write("Secret.json", R"({"name":"Secret","object":{"name":"S"}})");
  bool ok = true;
  auto errors = sceneErrors(R"({"objects":[{"template":")" + GetParam().templateName + R"("}]})", &ok);
  EXPECT_FALSE(ok);
  std::string all = joined(errors);
  EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Content, Names,
    ::testing::Values(NameCase{"LongerThanAFileName", std::string(300, 'n'), "longer than 128"},
                      NameCase{"OutOfTheFolder", "../Secret", "a name with a path in it"},
                      NameCase{"Empty", "", "an empty name"}),
    [](const auto& info) { return std::string(info.param.name); });

// Building a scene by name reports through a single string instead of a list. The 5000-character
// name must come back as a line under 300 characters, so it cannot be quoted whole.
TEST_F(Folder, ScenesWithNamesThatCannotBeFilesFailToLoadWithALine) {
  engine::Context context;
  engine::Runtime rt{context};
  for (const std::string& name : {std::string(5000, 's'), std::string("../scenes/X"), std::string("")}) {
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    std::string error;
    EXPECT_FALSE(library_.buildScene(rt, name, roots, error));
    EXPECT_NE(error.find("no scene can have"), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u);
  }
  // The plain existence query gets the same overlong name and must answer false without throwing.
  EXPECT_FALSE(library_.hasScene(std::string(5000, 's')));
}

// Opening a FIFO for reading normally waits for a writer, and none ever comes here. If validation
// opened the pipe the test would hang, so the file's kind has to be checked before opening.
TEST_F(Folder, AFifoInTheContentFolderIsNotReadAndDoesNotBlock) {
  write("scenes/Ok.json", R"({"objects":[]})");
  ASSERT_EQ(::mkfifo((root_ / "scenes/Pipe.json").c_str(), 0600), 0);
  std::string all = joined(library_.validate());
  EXPECT_NE(all.find("scenes/Pipe.json: not a regular file"), std::string::npos) << all;
}

struct CheckerCase {
  const char* name;
  // Pairs of path relative to the content folder and file text; an empty list leaves just the bare
  // folders.
  std::vector<std::pair<std::string, std::string>> files;
  const char* expected;
};

class Checker : public Folder, public ::testing::WithParamInterface<CheckerCase> {};

// The fragment may appear in any line, so a case can raise other errors as well.
TEST_P(Checker, FindsWhatTheGameCannotRun) {
  for (const auto& [file, text] : GetParam().files) write(file, text);
  std::string all = joined(library_.validate());
  EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
}

// The template cases include a valid empty scene, so the complaint about having no scenes stays
// out of them. Loop includes itself once per level, so it grows in depth and not in width and
// meets the nesting limit, where the doubling Twin above meets the object limit.
INSTANTIATE_TEST_SUITE_P(
    Content, Checker,
    ::testing::Values(
        CheckerCase{"EmptyFolder", {}, "no scenes in the content folder"},
        CheckerCase{"UnknownTemplateKey",
                    {{"scenes/S.json", R"({"objects":[]})"},
                     {"templates/T.json", R"({"name":"T","object":{"name":"T"},"colour":"red"})"}},
                    "templates/T.json: unknown top-level key 'colour'"},
        CheckerCase{
            "NonStringSceneName", {{"scenes/S.json", R"({"name":5,"objects":[]})"}}, "must be a string"},
        CheckerCase{"TemplateIncludingItself",
                    {{"scenes/S.json", R"({"objects":[]})"},
                     {"templates/Loop.json", R"({"name":"Loop","object":{"template":"Loop"}})"}},
                    "nested too deep"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
