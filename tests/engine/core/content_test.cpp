/*
 * Feeds small JSON scenes, written inline, to a content library and checks what comes back: built
 * objects, error entries, or both. The fixture registers a few component and settings types, so
 * the JSON can name them, and points the library at a folder of fixture files. Settings loading
 * and whole-folder validation use those files, while the broken scenes are plain strings passed
 * straight to the builder. Errors are compared as fragments of their formatted line or through
 * their separate field, message and fatal members.
 */
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "probe.h"
#include "tests/case_names.h"

using engine::ContentError;
using engine::ContentLibrary;

using test::Probe;
namespace {

class SampleSettings : public engine::SettingsAsset {
 public:
  float speed = 1.f;
  std::string title = "untitled";
  glm::vec4 tint{1.f};
  // The JSON keys are the strings given here, so renaming a member leaves content files valid,
  // while changing a string does not.
  static void describe(engine::FieldTable<SampleSettings>& t) {
    t.field("speed", &SampleSettings::speed)
        .field("title", &SampleSettings::title)
        .field("tint", &SampleSettings::tint);
  }
};

// A component with a check: its size must be positive.
class Sized : public engine::Behaviour {
 public:
  float size = 1.f;
  static void describe(engine::FieldTable<Sized>& t) {
    // The check returns the reason for refusal, or nullopt to accept. Zero is refused as well as
    // negatives: the cases below use both 0 and -1.
    t.field("size", &Sized::size).check([](const Sized& s) -> std::optional<std::string> {
      if (s.size <= 0.f) return "size must be above zero";
      return std::nullopt;
    });
  }
};

// An event holder for the dangling-path cases.
class Relay2 : public engine::Behaviour {
 public:
  engine::BoundEvent onClick;
  static void describe(engine::FieldTable<Relay2>& t) { t.field("onClick", &Relay2::onClick); }
};

// The library is constructed from the registry before the constructor body registers the types, so
// the tests depend on it seeing later registrations.
struct Content : ::testing::Test {
  Content() {
    test::registerProbe(registry);
    registry.addSettings<SampleSettings>("SampleSettings");
    registry.addBehaviour<Sized>("Sized");
    registry.addBehaviour<Relay2>("Relay2");
    engine::LogOutput::setEcho(false);
  }
  // Must stay declared above the library, since members are initialised in declaration order and
  // the library takes the registry.
  engine::Registry registry;
  ContentLibrary library{std::string(TRACTOR_TEST_DIR) + "/engine/core/content", registry};

  // Builds without a runtime and drops both the success flag and the built objects, so only the
  // errors outlive the call.
  std::vector<ContentError> errorsOf(const std::string& text) {
    std::vector<ContentError> errors;
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    library.buildSceneFromText(nullptr, "scenes/Broken.json", text, roots, errors);
    return errors;
  }
};

TEST_F(Content, RegistryKnowsFieldsAndOperations) {
  const engine::TypeInfo* t = registry.find("Probe");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->field("label"), nullptr);
  EXPECT_EQ(t->field("nothing"), nullptr);
  ASSERT_NE(t->op("HitWith"), nullptr);
  EXPECT_EQ(t->op("HitWith")->arg, engine::ArgKind::Float);
  EXPECT_EQ(t->op("Named")->arg, engine::ArgKind::String);
  EXPECT_EQ(t->op("Hit")->arg, engine::ArgKind::None);
}

// Each expected value differs from the member's default (speed 1, title "untitled", green 1), so a
// file that was not applied would fail. Comparing the two returned pointers shows that the second
// load gives the same object, not an equal copy.
TEST_F(Content, SettingsAssetsLoadByNameAndAreCached) {
  auto s = engine::loadSettingsAssetFrom<SampleSettings>(library, "Sample Settings");
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->speed, 3.5f);
  EXPECT_EQ(s->title, "Hello");
  EXPECT_NEAR(s->tint.g, 128.f / 255.f, 1e-6);
  EXPECT_EQ(s, engine::loadSettingsAssetFrom<SampleSettings>(library, "Sample Settings"));
  EXPECT_EQ(library.loadSettings("Missing Settings"), nullptr);
}

struct BrokenCase {
  // Printed when no error appears, and also turned into the test's name, so it has to differ
  // between cases.
  const char* what;
  const char* text;
  const char* expected;  // fragment of the formatted error
};

class BrokenContent : public Content, public ::testing::WithParamInterface<BrokenCase> {};

// All the lines are joined before searching, so a case passes whichever error carries the
// fragment, and extra errors do not fail it.
TEST_P(BrokenContent, NamesTheFileTheObjectAndTheField) {
  auto errors = errorsOf(GetParam().text);
  ASSERT_FALSE(errors.empty()) << GetParam().what;
  std::string all;
  for (auto& e : errors) all += e.format() + "\n";
  EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
  EXPECT_NE(all.find("scenes/Broken.json"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    ::testing::Values(
        BrokenCase{"malformed", "{ \"objects\": [\n  { \"name\": \"A\",, } ] }", "scenes/Broken.json:2:"},
        BrokenCase{"unknown type", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
                   "object 'A': field 'components[0] Nope': unknown component type 'Nope'"},
        BrokenCase{"unknown field",
                   R"({"objects":[{"name":"A","components":[{"type":"Probe","lable":"x"}]}]})",
                   "object 'A': field 'lable': unknown field of Probe"},
        BrokenCase{"wrong type", R"({"objects":[{"name":"A","components":[{"type":"Probe","label":3}]}]})",
                   "field 'label': expected a string, found number"},
        BrokenCase{"dangling path",
                   R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Relay2",
                       "onClick":[{"target":"A/C","component":"Probe","call":"Hit"}]}]}]}]})",
                   "object 'A/B'"},
        BrokenCase{"unknown operation",
                   R"({"objects":[{"name":"A","components":[{"type":"Probe"},{"type":"Relay2",
                       "onClick":[{"target":"A","component":"Probe","call":"Jump"}]}]}]})",
                   "unknown operation 'Jump' of Probe"},
        BrokenCase{"wrong argument",
                   R"({"objects":[{"name":"A","components":[{"type":"Probe"},{"type":"Relay2",
                       "onClick":[{"target":"A","component":"Probe","call":"HitWith","arg":"fast"}]}]}]})",
                   "Probe.HitWith takes a number, found string"},
        BrokenCase{"bad check", R"({"objects":[{"name":"A","components":[{"type":"Sized","size":-1}]}]})",
                   "size must be above zero; the component is skipped"}),
    [](const auto& info) { return case_names::join(info.param.what); });

TEST_F(Content, DanglingPathInACallIsNamed) {
  auto errors = errorsOf(R"({"objects":[{"name":"A","components":[{"type":"Relay2",
      "onClick":[{"target":"Nowhere","component":"Probe","call":"Hit"}]}]}]})");
  ASSERT_EQ(errors.size(), 1u);
  // The field carries the index of the call within the event, so one bad entry in a longer list
  // can be found.
  EXPECT_EQ(errors[0].field, "onClick[0]");
  EXPECT_NE(errors[0].message.find("dangling object path 'Nowhere'"), std::string::npos);
}

// Size 0 sits exactly on the refused boundary. The Probe listed after the failing component must
// still be attached, and the one error is non-fatal, which agrees with the build returning true.
TEST_F(Content, AComponentThatFailsItsCheckIsSkippedButTheSceneLoads) {
  std::vector<ContentError> errors;
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  bool ok = library.buildSceneFromText(
      nullptr, "s.json",
      R"({"objects":[{"name":"A","components":[{"type":"Sized","size":0},{"type":"Probe"}]}]})", roots,
      errors);
  EXPECT_TRUE(ok);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->getComponent<Sized>(), nullptr);
  EXPECT_NE(roots[0]->getComponent<Probe>(), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].fatal);
}

// Each problem becomes its own failure, so one run lists them all. Types used by the fixture files
// have to be registered in the fixture's constructor.
TEST_F(Content, TheFixtureFolderValidatesClean) {
  auto errors = library.validate();
  for (auto& e : errors) ADD_FAILURE() << e.format();
}

}  // namespace
