/*
 * Builds a JSON tree from the runtime's root objects and writes it to a file. writeSceneDump calls
 * dumpScene, which calls dumpObject for the roots; that recurses through the children and has
 * dumpComponent write the fields of the behaviours. Objects and components already destroyed are
 * left out.
 */
#include "game/devtools/scene_dump.h"

#include <fstream>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace Vantrel::Utilities {
namespace {

using Json = nlohmann::json;

Json vec(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }
Json vec(const glm::vec2& v) { return Json::array({v.x, v.y}); }

Json dumpComponent(engine::Behaviour& b) {
  Json out = Json::object();
  const engine::TypeInfo* info = b.typeInfo();
  // A component without type information still gets an entry, with its type name alone.
  if (info && info->selfOfBehaviour) {
    // The field writers take an untyped pointer, so the base pointer is first turned into the one
    // they expect.
    const void* self = info->selfOfBehaviour(&b);
    for (const engine::FieldInfo& f : info->fields)
      if (f.write) out[f.name] = f.write(self);
  }
  // "type" names the component in content; a field of that name is written under its alias
  // ("imageType"), so the component's name goes in last and wins.
  out["type"] = std::string(b.typeName());
  return out;
}

}  // namespace

// Inactive objects are dumped as well; "active" is the object's own switch, while
// "activeInHierarchy" also depends on its parents.
Json dumpObject(const engine::SceneObject& object) {
  Json o = Json::object();
  o["name"] = object.name();
  o["tag"] = object.tag();
  o["active"] = object.activeSelf();
  const engine::Transform& t = object.transform();
  o["transform"] = {{"position", vec(t.localPosition())},
                    {"rotation", vec(t.localEulerAngles())},
                    {"scale", vec(t.localScale())}};
  o["world"] = {{"position", vec(t.position())},
                {"rotation", vec(t.eulerAngles())},
                {"activeInHierarchy", object.activeInHierarchy()}};
  if (const engine::RectTransform* r = object.rectTransform())
    o["rect"] = {{"anchorMin", vec(r->anchorMin)},
                 {"anchorMax", vec(r->anchorMax)},
                 {"pivot", vec(r->pivot)},
                 {"position", vec(r->anchoredPosition)},
                 {"size", vec(r->sizeDelta)}};
  Json components = Json::array();
  // A component with no type name is skipped, as its entry could not say what it is.
  for (const auto& c : object.components())
    if (!c->destroyed() && !c->typeName().empty()) components.push_back(dumpComponent(*c));
  o["components"] = std::move(components);
  Json children = Json::array();
  for (const auto& child : object.children())
    if (!child->destroyed()) children.push_back(dumpObject(*child));
  o["children"] = std::move(children);
  return o;
}

Json dumpScene(const engine::Runtime& runtime) {
  Json objects = Json::array();
  for (engine::SceneObject* root : runtime.roots())
    if (!root->destroyed()) objects.push_back(dumpObject(*root));
  return {{"name", runtime.activeSceneName()}, {"objects", std::move(objects)}};
}

bool writeSceneDump(const engine::Runtime& runtime, const std::filesystem::path& file, std::string& error) {
  std::ofstream out(file, std::ios::trunc);
  if (out) out << dumpScene(runtime).dump(1) << "\n";
  // Tested after the write, so one check covers a file that did not open and a write that failed.
  // Opening has already emptied an existing file.
  if (!out) {
    error = "cannot write the scene dump " + file.string();
    return false;
  }
  return true;
}

}  // namespace Vantrel::Utilities
