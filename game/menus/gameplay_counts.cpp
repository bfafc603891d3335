/*
 * Parses the gameplay scene's JSON, finds the first GameController in its object tree and takes
 * the lengths of two of its arrays. Callers go through gameplayCounts, which keeps the result in
 * the context, a failed read included.
 */
#include "game/menus/gameplay_counts.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/content_library.h"
#include "engine/log/log.h"
#include "game/settings/prefs_constants.h"

namespace Vantrel::Menus {
namespace {

using Json = nlohmann::json;

// The first GameController component in an object tree, or null.
const Json* findController(const Json& objects) {
  // Also ends the recursion when "children" is something other than an array.
  if (!objects.is_array()) return nullptr;
  for (const Json& o : objects) {
    if (!o.is_object()) continue;
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const Json& component : *c)
        if (component.is_object() && component.value("type", "") == "GameController") return &component;
    // Depth first: an object's own components come before its children, and its children before
    // its next sibling.
    if (auto children = o.find("children"); children != o.end())
      if (const Json* found = findController(*children)) return found;
  }
  return nullptr;
}

struct Cached {
  // Tells "not tried yet" apart from "tried and found nothing", which both leave counts empty.
  bool read = false;
  std::optional<GameplayCounts> counts;
};

std::optional<GameplayCounts> readCounts(engine::Context& context, const engine::ContentLibrary& library) {
  const auto file = library.root() / "scenes" / (PrefsConstants::GAMEPLAY_SCENE_NAME(context) + ".json");
  std::ifstream in(file);
  if (!in) return std::nullopt;
  // The false turns exceptions off: malformed text gives a discarded value, which is not an object
  // and so ends in the warning below. The controller pointer points into this document and must
  // not outlive it.
  Json scene = Json::parse(in, nullptr, false);
  const Json* controller = nullptr;
  if (scene.is_object())
    if (auto objects = scene.find("objects"); objects != scene.end()) controller = findController(*objects);
  if (!controller) {
    engine::Log::warning("menus: no GameController in " + file.string() +
                         "; the grid and the garage go unchecked");
    return std::nullopt;
  }
  // A missing or non-array entry leaves its count at 0.
  GameplayCounts counts;
  if (auto l = controller->find("levelInfo"); l != controller->end() && l->is_array())
    counts.levels = int(l->size());
  if (auto v = controller->find("vehicleArray"); v != controller->end() && v->is_array())
    counts.tractors = int(v->size());
  return counts;
}

}  // namespace

std::optional<GameplayCounts> gameplayCounts(engine::Context& context) {
  Cached& cached = context.local<Cached>();
  if (!cached.read) {
    // Set before the attempt, so a failure is remembered and not repeated.
    cached.read = true;
    if (const engine::ContentLibrary* library = context.findContent())
      cached.counts = readCounts(context, *library);
  }
  return cached.counts;
}

}  // namespace Vantrel::Menus
