#pragma once
// What a field reader needs while content is read: where it is (file, object
// path, field), where errors go, and a way to resolve object paths once every
// object of the file exists.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class SceneObject;
class Registry;
using Json = nlohmann::json;

/// One problem found in content: file, object path and field, and what is wrong.
struct ContentError {
  std::string file;
  std::string objectPath;
  std::string field;
  std::string message;
  /// Fatal errors fail the load; the others skip one component and go on.
  bool fatal = true;
  /// Where a template with this error was used first ("scenes/GamePlay.json: object 'Barn'"), or "".
  std::string usedIn{};
  /// "file: object 'A/B': field 'x': message (in a copy used by ...)"
  std::string format() const;
};

class LoadContext {
 public:
  using Resolver = std::function<SceneObject*(std::string_view path)>;

  LoadContext(std::string file, std::vector<ContentError>* errors, const Registry& registry)
      : file_(std::move(file)), errors_(errors), registry_(&registry) {}

  /// The types the content may name.
  const Registry& registry() const { return *registry_; }

  const std::string& file() const { return file_; }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& field() const { return field_; }
  void setObjectPath(std::string p) { objectPath_ = std::move(p); }
  void setField(std::string f) { field_ = std::move(f); }

  /// The content folder whose asset files references are checked against; empty: not checked (the game).
  const std::filesystem::path& assetRoot() const { return assetRoot_; }
  void setAssetRoot(std::filesystem::path root) { assetRoot_ = std::move(root); }

  /// Records an error at the current place.
  void error(std::string message, bool fatal = true);
  /// Records an error found in a template used here: it keeps its own place, and learns this one.
  void errorInTemplate(ContentError error);
  std::size_t errorCount() const { return errors_->size(); }

  /// Runs `fixup` after every object of the file exists, at the current place.
  void defer(std::function<void(LoadContext&)> fixup);
  /// How many fixups are queued; a reader that gives up on what it read drops those queued since.
  std::size_t fixupCount() const { return fixups_.size(); }
  /// Forgets the fixups queued after the first `count`: they point into something that is thrown away.
  void dropFixupsAfter(std::size_t count);
  /// Runs the deferred fixups with `resolver` (object path -> object, or null).
  void resolveAll(const Resolver& resolver);
  /// The object at `path`, during fixups.
  SceneObject* resolve(std::string_view path) const { return resolver_ ? resolver_(path) : nullptr; }

 private:
  struct Fixup {
    std::string objectPath;
    std::string field;
    std::function<void(LoadContext&)> fn;
  };
  std::string file_;
  std::string objectPath_;
  std::string field_;
  std::vector<ContentError>* errors_;
  const Registry* registry_;
  std::filesystem::path assetRoot_;
  // Lines already passed up from templates: a template used a thousand times says its fault once.
  std::unordered_set<std::string> fromTemplates_;
  std::vector<Fixup> fixups_;
  Resolver resolver_;
};

/// Scoped change of the current field name ("levelInfo[2].levelTime").
class FieldScope {
 public:
  FieldScope(LoadContext& ctx, const std::string& name) : ctx_(ctx), saved_(ctx.field()) {
    ctx.setField(saved_.empty() ? name : (name.starts_with('[') ? saved_ + name : saved_ + "." + name));
  }
  ~FieldScope() { ctx_.setField(saved_); }

 private:
  LoadContext& ctx_;
  std::string saved_;
};

/// "[i]", the field name of an array element. Built by appending: GCC 12 at -O3 warns falsely
/// (-Wrestrict) about "[" + std::to_string(i).
inline std::string indexField(std::size_t i) {
  std::string field = "[";
  field += std::to_string(i);
  field += ']';
  return field;
}
/// A value for an error line: the first 80 or so characters, and how long the whole was.
std::string quoteValue(std::string_view value);

/// Longest string content may hold in one field, in bytes (default 64 KiB).
constexpr std::size_t kMaxContentString = 64 * 1024;

/// Line and column (from 1) of a byte offset in text.
std::pair<int, int> lineAndColumn(std::string_view text, std::size_t offset);

}  // namespace engine
