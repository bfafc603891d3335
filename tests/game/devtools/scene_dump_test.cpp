/*
 * Checks the JSON dump of a running scene by building a small scene from text, dumping it and
 * comparing fields. The content library turns the text into objects, the runtime adopts them, and
 * dumpScene writes them out with both local and world poses. The output must also work as input:
 * one test loads a dump into a second runtime and expects the same dump again. Others check that
 * dumping leaves the scene untouched and that a failed file write is reported.
 */
#include "game/devtools/scene_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"

using nlohmann::json;

namespace {

// A parent turned a quarter round with a child 2 m in front of it, an inactive UI label, and a
// connectivity watch with its template name.
constexpr const char* kScene = R"({
  "name": "Yard",
  "objects": [
    { "name": "Barn", "tag": "Scenery", "transform": { "position": [10, 0, 0], "rotation": [0, 90, 0] },
      "children": [ { "name": "Door", "transform": { "position": [0, 0, -2] } } ] },
    { "name": "Canvas", "components": [ { "type": "Canvas", "sortOrder": 3 } ], "rect": { "size": [0, 0] },
      "children": [
        { "name": "Hint", "active": false, "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "size": [300, 40] },
          "components": [ { "type": "Text", "text": "<color=red>Hurry</color>", "fontSize": 44,
                            "alignment": "UpperLeft" } ] },
        { "name": "Icon", "components": [ { "type": "Image", "imageType": "Filled", "fillAmount": 0.25 } ] } ] },
    { "name": "Watch", "components": [ { "type": "InternetCheck", "isToCheckInternetConnection": true,
                                         "noInternetDialog": "No Internet Panel" },
                                       { "type": "WifiSignalAnimation", "wifiSprite": "Canvas/Icon" } ] }
  ] })";

// The library is built from the registry and the runtime on the context, so each is declared after
// what it needs and destroyed before it.
struct Dump : ::testing::Test {
  engine::Registry registry = game::allTypes();
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  engine::Context ctx;
  engine::Runtime rt{ctx};

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    ctx.setContent(&library);
    load(rt, kScene);
  }
  void TearDown() override { engine::LogOutput::setEcho(true); }

  // Takes the runtime as a parameter so that the round-trip test can build into a second one.
  void load(engine::Runtime& runtime, const std::string& text) {
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    std::vector<engine::ContentError> errors;
    ASSERT_TRUE(library.buildSceneFromText(&runtime, "yard.json", text, roots, errors))
        << (errors.empty() ? "" : errors[0].format());
    // Errors are checked separately from the result, so a build that succeeds but reports problems
    // still fails the test.
    ASSERT_TRUE(errors.empty()) << errors[0].format();
    runtime.adopt(roots);
  }
  // Looks only at top-level objects; nested ones are reached through "children". The result refers
  // into the dump, so the dump must outlive it. A miss returns a static null value, because a
  // reference to a local one would dangle.
  static const json& object(const json& dump, const std::string& name) {
    for (const json& o : dump["objects"])
      if (o["name"] == name) return o;
    static const json none;
    return none;
  }
};

TEST_F(Dump, WritesObjectsWithTheirFlagsAndWorldPoses) {
  rt.tick(1.f / 60.f);
  json d = Vantrel::Utilities::dumpScene(rt);
  const json& barn = object(d, "Barn");
  EXPECT_EQ(barn["tag"], "Scenery");
  EXPECT_EQ(barn["active"], true);
  const json& door = barn["children"][0];
  EXPECT_EQ(door["name"], "Door");
  // The door's local -z turns into world -x under the barn's quarter turn.
  EXPECT_NEAR(door["world"]["position"][0].get<float>(), 8.f, 1e-4f);
  // The whole 2 m offset has gone into x, 10 - 2 = 8, so nothing is left on z.
  EXPECT_NEAR(door["world"]["position"][2].get<float>(), 0.f, 1e-4f);
  // The door has no rotation of its own; the 90 degrees are the barn's.
  EXPECT_NEAR(door["world"]["rotation"][1].get<float>(), 90.f, 1e-3f);
  // "transform" keeps the pose relative to the parent, while "world" holds the combined one.
  EXPECT_NEAR(door["transform"]["position"][2].get<float>(), -2.f, 1e-6f);

  const json& hint = object(d, "Canvas")["children"][0];
  EXPECT_EQ(hint["active"], false);
  // The canvas above it is active, so this false comes from the label's own flag.
  EXPECT_EQ(hint["world"]["activeInHierarchy"], false);
  EXPECT_EQ(hint["rect"]["size"], json::array({300.f, 40.f}));
}

TEST_F(Dump, WritesEachComponentsFieldsAsTheRegistryReadsThem) {
  // No frame has run yet, so these are the values as they stand right after loading.
  json d = Vantrel::Utilities::dumpScene(rt);
  const json& text = object(d, "Canvas")["children"][0]["components"][0];
  EXPECT_EQ(text["type"], "Text");
  EXPECT_EQ(text["text"], "<color=red>Hurry</color>");
  EXPECT_EQ(text["fontSize"], 44.f);
  EXPECT_EQ(text["alignment"], "UpperLeft") << "enumerations by member name";
  const json& watch = object(d, "Watch")["components"];
  EXPECT_EQ(watch[0]["type"], "InternetCheck");
  EXPECT_EQ(watch[0]["isToCheckInternetConnection"], true);
  EXPECT_EQ(watch[0]["noInternetDialog"], "No Internet Panel");
  EXPECT_EQ(watch[1]["wifiSprite"], "Canvas/Icon") << "references by object path";
  const json& icon = object(d, "Canvas")["children"][1]["components"][0];
  EXPECT_EQ(icon["type"], "Image") << "the component's name wins over the image's own type field";
  EXPECT_EQ(icon["imageType"], "Filled");
  // The scene text says 0.25. Since no tick has run, the animation was already enabled while the
  // scene was being adopted.
  EXPECT_EQ(icon["fillAmount"], 0.f) << "the live value: the signal animation empties its icon when enabled";
}

TEST_F(Dump, ADumpLoadsBackIntoTheSameScene) {
  rt.tick(1.f / 60.f);
  json first = Vantrel::Utilities::dumpScene(rt);
  engine::Context otherContext;
  otherContext.setContent(&library);
  engine::Runtime other{otherContext};
  // The dump is fed back as scene text, and load accepts no errors, so extra keys such as "world"
  // must be tolerated by the reader.
  load(other, first.dump());
  // Both runtimes get one frame before their dump, so they are compared at the same point.
  other.tick(1.f / 60.f);
  json second = Vantrel::Utilities::dumpScene(other);
  // Copying the name takes it out of the comparison; everything else must match.
  second["name"] = first["name"];
  EXPECT_EQ(first, second);
}

TEST_F(Dump, WritingADumpChangesNothing) {
  rt.tick(1.f / 60.f);
  engine::SceneObject* door = rt.findByPath("Barn/Door");
  ASSERT_NE(door, nullptr);
  // Equal dumps would not reveal a pose written back with the same values, so the transform's
  // version counter is compared as well.
  std::uint64_t version = door->transform().version();
  json a = Vantrel::Utilities::dumpScene(rt);
  json b = Vantrel::Utilities::dumpScene(rt);
  EXPECT_EQ(a, b);
  EXPECT_EQ(door->transform().version(), version);
  EXPECT_FALSE(rt.findByPath("Canvas/Hint")->activeSelf());
}

TEST_F(Dump, WritesAFileAndReportsAFolderItCannotWrite) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("dump-" + std::to_string(::getpid()) + ".json");
  std::string error;
  ASSERT_TRUE(Vantrel::Utilities::writeSceneDump(rt, file, error)) << error;
  std::ifstream in(file);
  // Parsing throws on malformed text, so a file cut off halfway fails here.
  json read = json::parse(in);
  EXPECT_EQ(read["name"], rt.activeSceneName());
  // Barn, Canvas and Watch; children are nested and not counted.
  EXPECT_EQ(read["objects"].size(), 3u);
  std::filesystem::remove(file);

  // A path that cannot be opened gives false and a message naming it, not an exception.
  EXPECT_FALSE(Vantrel::Utilities::writeSceneDump(rt, "/nonexistent-folder/dump.json", error));
  EXPECT_EQ(error, "cannot write the scene dump /nonexistent-folder/dump.json");
}

}  // namespace
