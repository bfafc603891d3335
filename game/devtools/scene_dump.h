#pragma once
// Scene dumps (`tractor --dump-scene FILE`): the live scene written in the
// content format, so that a script's outcome can be checked from outside.
// Each object carries its name, tag, active flag, local transform (and UI
// rectangle), its world pose under "world", and each registered component's
// fields as the registry reads them; fields of kinds that cannot be written
// back (bound events, records) are left out. Writing a dump reads the scene
// and changes nothing.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace Vantrel::Utilities {

/// One object and its children in the content format, with its world pose under "world".
nlohmann::json dumpObject(const engine::SceneObject& object);
/// The active scene ("name", "objects"), followed by the objects kept across scenes.
nlohmann::json dumpScene(const engine::Runtime& runtime);
/// Writes dumpScene() to `file` (indented); false with `error` if the file cannot be written.
bool writeSceneDump(const engine::Runtime& runtime, const std::filesystem::path& file, std::string& error);

}  // namespace Vantrel::Utilities
