#pragma once
// The game's content folder: scenes (scenes/<Name>.json), object templates
// (templates/<Name>.json) and settings assets (settings/<Name>.json). It
// builds scene objects from them for the runtime, loads settings assets by
// name, and checks every file for the content checker.
//
// Scene file:    { "name": "GamePlay", "objects": [ <object>, ... ] }
// Template file: { "name": "ExitDialog", "object": <object> }
// Settings file: { "type": "GameSettings", <field>: <value>, ... }
// Object:        { "name", "tag", "active", "transform": { "position", "rotation"
//                  (Euler degrees), "scale" }, "rect": { "anchorMin", "anchorMax",
//                  "pivot", "position", "size" }, "components": [ { "type": T,
//                  "enabled": bool, <field>: <value> } ], "children": [ ... ],
//                  "template": "Name" (start from a copy of that template) }

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/runtime.h"

namespace engine {

class ContentLibrary : public ContentProvider {
 public:
  /// The content folder at `root`, whose components are the types `registry` knows (it must outlive the
  /// library).
  ContentLibrary(std::filesystem::path root, const Registry& registry);

  const std::filesystem::path& root() const { return root_; }

  bool buildScene(Runtime&, std::string_view name, std::vector<std::shared_ptr<SceneObject>>& roots,
                  std::string& error) override;
  std::shared_ptr<SceneObject> buildTemplate(Runtime&, std::string_view name, std::string& error) override;

  /// Builds a scene from JSON text (tests and tools); errors are appended.
  bool buildSceneFromText(Runtime* runtime, const std::string& file, const std::string& text,
                          std::vector<std::shared_ptr<SceneObject>>& roots,
                          std::vector<ContentError>& errors);

  /// The settings asset of that name, loaded once and cached; null if missing or bad (errors logged once).
  std::shared_ptr<SettingsAsset> loadSettings(std::string_view name);

  /// Checks every scene, template and settings file; one entry per problem.
  std::vector<ContentError> validate();
  /// True if a scene of that name exists (a name with a path in it never does).
  bool hasScene(std::string_view name) const;

  const Registry& registry() const { return *registry_; }

 private:
  struct Parsed {
    bool ok = false;
    Json json;
  };
  /// A template file as read the first time it was asked for: the errors reading it gave, and its JSON.
  struct CachedTemplate {
    bool exists = false;
    Parsed parsed;
    /// What reading it found, and the shape errors of its top level (one set for every copy made).
    std::vector<ContentError> errors;
    /// Its file as errors name it.
    std::string label;
  };
  Parsed parseFile(const std::filesystem::path& file, std::vector<ContentError>& errors);
  std::string relative(const std::filesystem::path& p) const;
  /// The template of that name, read and parsed on its first use only.
  const CachedTemplate& cachedTemplate(const std::string& name);
  std::shared_ptr<SceneObject> buildObject(Runtime* rt, const Json& j, const std::string& parentPath,
                                           LoadContext& ctx, int depth);
  void buildComponents(SceneObject& obj, const Json& list, LoadContext& ctx);
  bool applyObjectFields(SceneObject& obj, const Json& j, LoadContext& ctx);
  std::shared_ptr<SceneObject> buildTemplateInto(Runtime* rt, std::string_view name, LoadContext& ctx,
                                                 std::vector<ContentError>& errors, int depth);
  bool readSettings(const Json& j, const std::string& file, std::shared_ptr<SettingsAsset>& out,
                    std::vector<ContentError>& errors);

  std::filesystem::path root_;
  const Registry* registry_;
  // Objects the current build may still make (see kMaxObjects); below zero once reported.
  int objectsLeft_ = 0;
  // True while validate() runs: the content checker's extra checks (lints) run too.
  bool validating_ = false;
  /// The folder file names in messages are given relative to (the root's parent).
  std::filesystem::path labelBase_;
  std::unordered_map<std::string, std::unique_ptr<CachedTemplate>> templates_;
  std::unordered_map<std::string, std::shared_ptr<SettingsAsset>> settings_;
  std::unordered_map<std::string, bool> settingsFailed_;
};

/// Loads the named settings asset from `library` as T; null if missing or of another type.
template <class T>
std::shared_ptr<T> loadSettingsAssetFrom(ContentLibrary& library, std::string_view name) {
  return std::dynamic_pointer_cast<T>(library.loadSettings(name));
}

/// Loads the named settings asset of the game `context` runs as T; null if it has no content,
/// or the asset is missing or of another type.
template <class T>
std::shared_ptr<T> loadSettingsAsset(const Context& context, std::string_view name) {
  ContentLibrary* lib = context.findContent();
  if (!lib) return nullptr;
  return std::dynamic_pointer_cast<T>(lib->loadSettings(name));
}

}  // namespace engine
