/*
 * Turns the JSON files under one content root into scene objects and settings assets, gathering
 * faults in a list so that one pass can report many. A scene runs from readText through parseJson
 * to buildObject, which calls itself for children and goes through buildTemplateInto for
 * templates. References wait as fixups until the tree they may name is complete, then resolveAll
 * fills them in. A fatal error fails the build, while the others are logged or returned by
 * validate. Builds share the object budget objectsLeft_, which must be refilled before each one,
 * and the cache of parsed templates; validating_ switches the lint checks on.
 */
#include "engine/content/content_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/log/log.h"

namespace engine {
namespace {

constexpr int kMaxDepth = 64;  // nesting of objects and templates
// Objects one build may make, templates expanded (default 20000). Depth alone stops chains, not
// trees: a template with two children of its own kind doubles with every level.
constexpr int kMaxObjects = 20000;
// Largest content file read, in bytes (default 8 MiB); the real scenes are well under 1 MiB.
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
// Longest scene, template or settings name, in bytes (default 128); file systems allow 255.
constexpr std::size_t kMaxNameBytes = 128;

// "world" is the world pose a scene dump writes beside the transform; loading ignores it.
const char* const kObjectKeys[] = {"name",       "tag",      "active",   "transform", "rect",
                                   "components", "children", "template", "world"};

// The comparison is by text because k is a std::string; two plain C strings here would compare as
// pointers.
bool isObjectKey(const std::string& k) {
  return std::find(std::begin(kObjectKeys), std::end(kObjectKeys), k) != std::end(kObjectKeys);
}

// Finds an object by a path whose first part names a root: "Canvas/HUD/Timer" picks the root
// "Canvas" and asks it for "HUD/Timer". Roots may share a name, so when one lacks the rest of the
// path the search goes on to the next. Without a slash, substr takes the whole path as the root's
// name. Returns null when nothing matches.
SceneObject* resolveIn(const std::vector<std::shared_ptr<SceneObject>>& roots, std::string_view path) {
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (const auto& r : roots) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

// The fatal errors as one message, a line each; the others (skipped components) go to the log.
std::string fatalErrorsLoggingTheRest(const std::vector<ContentError>& errors) {
  // An empty result means that nothing was fatal; buildTemplate uses exactly that as its test of
  // success.
  std::string fatal;
  for (const ContentError& e : errors) {
    if (e.fatal) {
      // Two appends rather than a temporary: GCC 12 at -O3 warns falsely (-Wrestrict) about "" + string.
      if (!fatal.empty()) fatal += '\n';
      fatal += e.format();
    } else
      Log::error(e.format());
  }
  return fatal;
}

// Why a name cannot name a content file, or "" if it can. Names come from content and from
// stored values a player may edit, so they never reach outside their folder.
std::string badName(std::string_view name) {
  // The reasons are noun phrases because callers put them into a sentence, as in "no scene can
  // have an empty name".
  if (name.empty()) return "an empty name";
  if (name.size() > kMaxNameBytes) return "a name longer than " + std::to_string(kMaxNameBytes) + " bytes";
  if (name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos)
    return "a name with a path in it";
  // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be negative
  // there and count as control characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return "a name with a control character";
  return "";
}

// The whole file as text, or the reason it cannot be read. Only a regular file of a sane size
// is read: a FIFO or a device in the content folder would block or never end.
std::string readText(const std::filesystem::path& file, std::string& text) {
  // The type and size are checked before the file is opened, since opening a FIFO could already
  // block. stat follows symbolic links, so a link to a regular file is accepted. The limit itself
  // is allowed: 8388608 bytes pass, one more does not.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return "cannot open the file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes)
    return "the file has " + std::to_string(st.st_size) + " bytes, more than the " +
           std::to_string(kMaxFileBytes) + " a content file may have";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot open the file";
  std::stringstream buffer;
  // An empty file is no error at this point; it gives an empty text, which parseJson then reports
  // as malformed.
  buffer << in.rdbuf();
  text = buffer.str();
  return "";
}

// Parses JSON text; a syntax error becomes one error naming "label:line:column". Every failure
// of the parser lands here: a number beyond a double's range is an error line, not an abort.
bool parseJson(const std::string& text, const std::string& label, std::vector<ContentError>& errors,
               Json& out) {
  // The parse_error handler has to come before the one for Json::exception, its base class, or
  // syntax errors would lose their line and column. On failure out is reset to null, so no caller
  // sees an earlier value.
  try {
    out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    // The parser counts bytes from one and the offset here starts at zero, so byte 1 becomes
    // offset 0. A byte of 0 stays 0, as subtracting from it would wrap round to a huge offset.
    auto [line, col] = lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string what = e.what();
    // nlohmann's text repeats the position; keep the part after "syntax error".
    std::size_t at = what.find("syntax error");
    errors.push_back({label + ":" + std::to_string(line) + ":" + std::to_string(col), "", "",
                      "malformed JSON: " + quoteValue(at == std::string::npos ? what : what.substr(at)),
                      true});
  } catch (const Json::exception& e) {
    errors.push_back({label, "", "", "unreadable JSON: " + quoteValue(e.what()), true});
  }
  out = Json();
  return false;
}

}  // namespace

// The registry is kept as a pointer, so it must outlive the library. labelBase_ is computed from
// root_, which therefore has to be initialised first, and members are initialised in the order the
// class declares them.
ContentLibrary::ContentLibrary(std::filesystem::path root, const Registry& registry)
    : root_(std::move(root)), registry_(&registry), labelBase_(root_.parent_path()) {}

// Every content path is built from root_, so a lexical cut gives the same name as asking the file
// system, without its readlink() on every part of the path for every object.
std::string ContentLibrary::relative(const std::filesystem::path& p) const {
  // With the root "game/content" the base is "game", and a scene is labelled
  // "content/scenes/Farm.json". A root of just "content" has no parent, so the path is used as it
  // was built. It is also used whole when lexically_relative finds no relative form and returns an
  // empty path.
  if (labelBase_.empty()) return p.string();
  std::filesystem::path rel = p.lexically_relative(labelBase_);
  return rel.empty() ? p.string() : rel.string();
}

// Reads a template file on first use and hands out the same entry afterwards, including the entry
// of a missing or broken file, so a failure is not retried on each use. Entries are held by
// unique_ptr: a caller keeps its reference while nested templates add more entries to the map, and
// the entry itself must not move.
const ContentLibrary::CachedTemplate& ContentLibrary::cachedTemplate(const std::string& name) {
  std::unique_ptr<CachedTemplate>& slot = templates_[name];
  if (slot) return *slot;
  slot = std::make_unique<CachedTemplate>();
  auto file = root_ / "templates" / (name + ".json");
  std::error_code ec;
  slot->exists = std::filesystem::is_regular_file(file, ec);
  if (!slot->exists) return *slot;
  slot->label = relative(file);
  slot->parsed = parseFile(file, slot->errors);
  // Clearing ok stops buildTemplateInto before it looks up "object". The faults found further down
  // leave ok set, so the object is still built and its own errors are reported too, but being
  // fatal they make the template fail in the end.
  if (slot->parsed.ok && (!slot->parsed.json.is_object() || !slot->parsed.json.contains("object"))) {
    slot->errors.push_back({slot->label, "", "", "a template file needs an \"object\"", true});
    slot->parsed.ok = false;
  }
  if (!slot->parsed.ok) return *slot;
  const Json& top = slot->parsed.json;
  if (top.contains("name") && !top["name"].is_string())
    slot->errors.push_back({slot->label, "", "", "a template's \"name\" must be a string", true});
  for (auto it = top.begin(); it != top.end(); ++it)
    if (it.key() != "name" && it.key() != "object")
      slot->errors.push_back(
          {slot->label, "", "", "unknown top-level key '" + quoteValue(it.key()) + "'", true});
  return *slot;
}

ContentLibrary::Parsed ContentLibrary::parseFile(const std::filesystem::path& file,
                                                 std::vector<ContentError>& errors) {
  // A default Parsed is returned when the file cannot be read; callers must look at ok before they
  // use json.
  Parsed out;
  std::string text;
  if (std::string why = readText(file, text); !why.empty()) {
    errors.push_back({relative(file), "", "", why, true});
    return out;
  }
  out.ok = parseJson(text, relative(file), errors, out.json);
  return out;
}

// Sets only what the JSON mentions, so an object made from a template keeps the template's values
// for the rest. A bad value is reported and the reading goes on, except that a "transform" or
// "rect" that is no object ends the method at once. buildObject ignores the result, because the
// errors in ctx already decide whether the build fails.
bool ContentLibrary::applyObjectFields(SceneObject& obj, const Json& j, LoadContext& ctx) {
  bool ok = true;
  // j.at throws for a missing key, so each use is guarded by contains. The scope makes an error
  // name the key being read.
  auto readInto = [&](const char* key, auto& value) {
    FieldScope scope(ctx, key);
    return Codec<std::remove_reference_t<decltype(value)>>::read(j.at(key), value, ctx);
  };
  if (j.contains("name")) {
    std::string name;
    if (readInto("name", name))
      obj.setName(name);
    else
      ok = false;
  }
  if (j.contains("tag")) {
    std::string tag;
    if (readInto("tag", tag))
      obj.setTag(tag);
    else
      ok = false;
  }
  if (j.contains("active")) {
    bool active = true;
    if (readInto("active", active))
      obj.setActive(active);
    else
      ok = false;
  }
  if (j.contains("transform")) {
    const Json& t = j["transform"];
    FieldScope scope(ctx, "transform");
    if (!t.is_object()) {
      typeError(ctx, "an object", t);
      return false;
    }
    for (auto it = t.begin(); it != t.end(); ++it) {
      FieldScope inner(ctx, it.key());
      glm::vec3 v{0.f};
      if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale") {
        ctx.error("unknown field");
        ok = false;
      } else if (!Codec<glm::vec3>::read(it.value(), v, ctx)) {
        ok = false;
      } else if (it.key() == "position") {
        obj.transform().setLocalPosition(v);
      } else if (it.key() == "rotation") {
        obj.transform().setLocalEulerAngles(v);
      } else {
        obj.transform().setLocalScale(v);
      }
    }
  }
  if (j.contains("rect")) {
    const Json& r = j["rect"];
    FieldScope scope(ctx, "rect");
    if (!r.is_object()) {
      typeError(ctx, "an object", r);
      return false;
    }
    RectTransform& rect = obj.addRectTransform();
    for (auto it = r.begin(); it != r.end(); ++it) {
      FieldScope inner(ctx, it.key());
      glm::vec2* target = nullptr;
      if (it.key() == "anchorMin")
        target = &rect.anchorMin;
      else if (it.key() == "anchorMax")
        target = &rect.anchorMax;
      else if (it.key() == "pivot")
        target = &rect.pivot;
      else if (it.key() == "position")
        target = &rect.anchoredPosition;
      else if (it.key() == "size")
        target = &rect.sizeDelta;
      if (!target) {
        ctx.error("unknown field");
        ok = false;
      } else if (!Codec<glm::vec2>::read(it.value(), *target, ctx)) {
        ok = false;
      }
    }
  }
  return ok;
}

// Creates a new component for each entry and adds it to those the object already has; nothing is
// merged with a component of the same type that came from a template. A faulty entry is reported
// and skipped, so the entries after it are still checked.
void ContentLibrary::buildComponents(SceneObject& obj, const Json& list, LoadContext& ctx) {
  FieldScope scope(ctx, "components");
  if (!list.is_array()) return typeError(ctx, "an array", list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      FieldScope item(ctx, indexField(i));
      ctx.error("a component needs a \"type\" string");
      continue;
    }
    std::string type = c["type"].get<std::string>();
    FieldScope item(ctx, indexField(i) + " " + quoteValue(type));
    const TypeInfo* info = registry_->find(type);
    // A registered type that has no createBehaviour, such as one made only for settings, counts as
    // unknown here.
    if (!info || !info->createBehaviour) {
      ctx.error("unknown component type '" + quoteValue(type) + "'");
      continue;
    }
    std::shared_ptr<Behaviour> b = registry_->create(type);
    void* self = info->selfOfBehaviour(b.get());
    bool ok = true;
    std::size_t before = ctx.errorCount();
    // Reference fields queue fixups that write into this component; a skipped one must take them along.
    const std::size_t fixupsBefore = ctx.fixupCount();
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        FieldScope f(ctx, "enabled");
        bool enabled = true;
        // "enabled" is accepted for every component type and goes to the Behaviour itself, not to
        // a declared field. A bad value here leaves ok untouched, which is why the checks below
        // compare the error count as well.
        if (Codec<bool>::read(it.value(), enabled, ctx)) b->setEnabled(enabled);
        continue;
      }
      // Field errors name the field alone: "field 'TimerText'".
      std::string saved = ctx.field();
      ctx.setField(it.key());
      const FieldInfo* f = info->field(it.key());
      if (!f) {
        ctx.error("unknown field of " + type);
        ok = false;
      } else {
        ok = f->read(self, it.value(), ctx) && ok;
      }
      ctx.setField(saved);
    }
    // The check sees only components whose fields all read without error, so it does not complain
    // about the results of a bad value. Fields read by the Ref codecs are not filled in yet, as
    // their fixups run later. A problem found here is not fatal: the object is built without this
    // component.
    if (info->check && ok && ctx.errorCount() == before) {
      if (std::optional<std::string> problem = info->check(self)) {
        ctx.error(type + ": " + *problem + "; the component is skipped", false);
        ctx.dropFixupsAfter(fixupsBefore);
        continue;
      }
    }
    if (validating_ && info->lint && ok && ctx.errorCount() == before) {
      if (std::optional<std::string> problem = info->lint(self, root_))
        ctx.error(type + ": " + *problem, false);
    }
    // A component with field errors is still added, so references to it resolve and cause no
    // further errors. The queued fixups hold raw pointers into it, which stay good because the
    // object now owns it.
    obj.addComponent(std::move(b));
  }
}

// Builds one copy of a template under its own LoadContext, so errors carry the template's label
// and its references are resolved apart from those of the scene. Returns null after any fatal
// error. The caller must have set objectsLeft_.
std::shared_ptr<SceneObject> ContentLibrary::buildTemplateInto(Runtime* rt, std::string_view name,
                                                               LoadContext& ctx,
                                                               std::vector<ContentError>& errors, int depth) {
  if (std::string why = badName(name); !why.empty()) {
    ctx.error("no object template can have " + why + " ('" + quoteValue(name) + "')");
    return nullptr;
  }
  // Copies are built from the JSON read the first time; a scene with 90 trees reads the tree once.
  const CachedTemplate& cached = cachedTemplate(std::string(name));
  if (!cached.exists) {
    ctx.error("unknown object template '" + quoteValue(name) + "'");
    return nullptr;
  }
  // The list may already hold errors of other files, as validate passes one list for everything.
  // Only entries from this position on decide about this template, and the cached ones are added
  // after it so that they count.
  std::size_t before = errors.size();
  errors.insert(errors.end(), cached.errors.begin(), cached.errors.end());
  if (!cached.parsed.ok) return nullptr;
  LoadContext own(cached.label, &errors, *registry_);
  if (validating_) own.setAssetRoot(root_);
  auto obj = buildObject(rt, cached.parsed.json["object"], "", own, depth + 1);
  if (!obj) return nullptr;
  std::vector<std::shared_ptr<SceneObject>> roots{obj};
  // Paths inside a template start at the template's own root and cannot reach the scene around it.
  // This runs before the using object's "name" is applied, so they use the name given in the
  // template file: a "Tree" placed as "Oak" still finds "Tree/Crown".
  own.resolveAll([&](std::string_view path) { return resolveIn(roots, path); });
  for (std::size_t i = before; i < errors.size(); ++i)
    if (errors[i].fatal) return nullptr;
  return obj;
}

// Builds an object in a fixed order: the template first, then the entry's own fields over it, then
// added components and children. Returns null when a limit is reached or the JSON is no object;
// other faults are only recorded, so that the rest of the subtree is still checked.
std::shared_ptr<SceneObject> ContentLibrary::buildObject(Runtime* rt, const Json& j,
                                                         const std::string& parentPath, LoadContext& ctx,
                                                         int depth) {
  // Scene roots are at depth 0 and depth 64 is still allowed. Going into a template takes a level
  // as well: if its object names the same template again, the depth runs 1, 2, 3 and so on until
  // 65 is refused.
  if (depth > kMaxDepth) {
    ctx.error("objects or templates nested too deep (a template that includes itself?)");
    return nullptr;
  }
  if (objectsLeft_ <= 0) {
    // One line for the whole build; the objects after it are not made at all.
    if (objectsLeft_-- == 0)
      ctx.error("more than " + std::to_string(kMaxObjects) +
                " objects in one build (templates that include each other more than once?)");
    return nullptr;
  }
  // An entry that uses a template costs two, one for itself and one for the template's root
  // object, so 90 plain trees use 180 of the 20000 even before their children are counted.
  --objectsLeft_;
  if (!j.is_object()) {
    ctx.error(std::string("an object must be a JSON object, found ") + j.type_name());
    return nullptr;
  }
  // The name is needed for the path before the fields are applied. A name of the wrong type or too
  // long is replaced quietly here, because applyObjectFields reads it again and reports it.
  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "Object";
  if (name.size() > kMaxContentString) name = "Object";
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  std::string savedPath = ctx.objectPath();
  ctx.setObjectPath(path);

  std::shared_ptr<SceneObject> obj;
  if (j.contains("template")) {
    if (!j["template"].is_string()) {
      FieldScope f(ctx, "template");
      typeError(ctx, "a template name", j["template"]);
    } else {
      std::vector<ContentError> templateErrors;
      obj = buildTemplateInto(rt, j["template"].get<std::string>(), ctx, templateErrors, depth);
      // A broken template breaks every scene that uses it; the template's own lines say where.
      for (auto& e : templateErrors) ctx.errorInTemplate(std::move(e));
    }
  }
  // After a broken template a plain object stands in, so the entry's own fields, components and
  // children are still checked. Without a runtime, as in validate, the object belongs to none.
  if (!obj) obj = rt ? rt->newDetachedObject(name) : std::make_shared<SceneObject>(nullptr, name);

  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!isObjectKey(it.key())) {
      FieldScope f(ctx, it.key());
      ctx.error("unknown field of a scene object");
    }
  }
  applyObjectFields(*obj, j, ctx);
  if (j.contains("components")) buildComponents(*obj, j["components"], ctx);
  if (j.contains("children")) {
    const Json& kids = j["children"];
    if (!kids.is_array()) {
      FieldScope f(ctx, "children");
      typeError(ctx, "an array", kids);
    } else {
      // A child that could not be built is left out and its siblings are still tried; the error
      // that stopped it is already in ctx.
      for (const Json& k : kids)
        if (auto child = buildObject(rt, k, path, ctx, depth + 1)) obj->attachDetachedChild(child);
    }
  }
  ctx.setObjectPath(savedPath);
  return obj;
}

// Builds a whole scene from text; file serves only as the label in errors. On failure roots may
// hold part of the scene, which buildScene clears for its callers. Problems that are not fatal
// stay in errors and the result is still true.
bool ContentLibrary::buildSceneFromText(Runtime* runtime, const std::string& file, const std::string& text,
                                        std::vector<std::shared_ptr<SceneObject>>& roots,
                                        std::vector<ContentError>& errors) {
  std::size_t before = errors.size();
  Json j;
  if (!parseJson(text, file, errors, j)) return false;
  LoadContext ctx(file, &errors, *registry_);
  if (validating_) ctx.setAssetRoot(root_);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    ctx.error("a scene file needs an \"objects\" array");
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "name" && it.key() != "objects")
      ctx.error("unknown top-level key '" + quoteValue(it.key()) + "'");
  if (j.contains("name") && !j["name"].is_string()) ctx.error("a scene's \"name\" must be a string");
  objectsLeft_ = kMaxObjects;
  for (const Json& o : j["objects"])
    if (auto obj = buildObject(runtime, o, "", ctx, 0)) roots.push_back(obj);
  // This waits until all roots exist, so a reference may name an object that comes later in the
  // file.
  ctx.resolveAll([&](std::string_view path) { return resolveIn(roots, path); });
  for (std::size_t i = before; i < errors.size(); ++i)
    if (errors[i].fatal) return false;
  return true;
}

bool ContentLibrary::buildScene(Runtime& rt, std::string_view name,
                                std::vector<std::shared_ptr<SceneObject>>& roots, std::string& error) {
  std::vector<ContentError> errors;
  bool ok = false;
  std::string text;
  if (std::string why = badName(name); !why.empty()) {
    errors.push_back({"scenes", "", "", "no scene can have " + why + " ('" + quoteValue(name) + "')", true});
  } else {
    auto file = root_ / "scenes" / (std::string(name) + ".json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      errors.push_back({relative(file), "", "", "no scene named '" + std::string(name) + "'", true});
    else if (std::string why = readText(file, text); !why.empty())
      errors.push_back({relative(file), "", "", why, true});
    else
      ok = buildSceneFromText(&rt, relative(file), text, roots, errors);
  }
  error = fatalErrorsLoggingTheRest(errors);
  // The caller gets a complete scene or none, never the objects built before an error.
  if (!ok) roots.clear();
  return ok;
}

// Builds one template outside a scene, with a full object budget of its own. The ctx made here
// reports faults in the name or a missing file, while faults inside the file carry the file's own
// label.
std::shared_ptr<SceneObject> ContentLibrary::buildTemplate(Runtime& rt, std::string_view name,
                                                           std::string& error) {
  std::vector<ContentError> errors;
  LoadContext ctx("templates/" + quoteValue(name) + ".json", &errors, *registry_);
  objectsLeft_ = kMaxObjects;
  auto obj = buildTemplateInto(&rt, name, ctx, errors, 0);
  error = fatalErrorsLoggingTheRest(errors);
  return error.empty() ? obj : nullptr;
}

// Fills out only when the asset read without a single error. Unlike a scene, it is also refused
// for errors that are not fatal, since the test compares the length of the list.
bool ContentLibrary::readSettings(const Json& j, const std::string& file, std::shared_ptr<SettingsAsset>& out,
                                  std::vector<ContentError>& errors) {
  LoadContext ctx(file, &errors, *registry_);
  if (validating_) ctx.setAssetRoot(root_);
  std::size_t before = errors.size();
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    ctx.error("a settings file needs a \"type\" string");
    return false;
  }
  std::string type = j["type"].get<std::string>();
  const TypeInfo* info = registry_->find(type);
  if (!info || !info->createSettings) {
    ctx.error("unknown settings type '" + quoteValue(type) + "'");
    return false;
  }
  auto asset = info->createSettings();
  void* self = info->selfOfSettings(asset.get());
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    ctx.setField(it.key());
    const FieldInfo* f = info->field(it.key());
    if (!f)
      ctx.error("unknown field of " + type);
    else
      f->read(self, it.value(), ctx);
  }
  ctx.setField("");
  // Settings belong to no scene, so no object path can be found: one in a Ref field becomes a
  // "dangling object path" error. This has to run before the count is compared, or those errors
  // would be missed.
  ctx.resolveAll([](std::string_view) { return nullptr; });
  if (errors.size() != before) return false;
  out = asset;
  return true;
}

// Returns the same shared instance to each caller that asks for a name. Failures are remembered
// too, so a broken file is read and logged once. A missing file gives null without a log line.
std::shared_ptr<SettingsAsset> ContentLibrary::loadSettings(std::string_view name) {
  std::string key(name);
  if (auto it = settings_.find(key); it != settings_.end()) return it->second;
  if (settingsFailed_.count(key)) return nullptr;
  std::shared_ptr<SettingsAsset> asset;
  std::error_code ec;
  if (std::string why = badName(key); !why.empty()) {
    Log::error("content: no settings asset can have " + why + " ('" + quoteValue(key) + "')");
  } else if (auto file = root_ / "settings" / (key + ".json"); std::filesystem::exists(file, ec)) {
    std::vector<ContentError> errors;
    Parsed parsed = parseFile(file, errors);
    if (parsed.ok) readSettings(parsed.json, relative(file), asset, errors);
    for (const ContentError& e : errors) Log::error(e.format());
  }
  if (!asset) {
    settingsFailed_[key] = true;
    return nullptr;
  }
  settings_[key] = asset;
  return asset;
}

// Tells only whether a regular file of that name exists. It is not parsed, so buildScene can still
// fail after a true result.
bool ContentLibrary::hasScene(std::string_view name) const {
  if (!badName(name).empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(root_ / "scenes" / (std::string(name) + ".json"), ec);
}

// Checks all scenes, templates and settings without a runtime and returns every error found, fatal
// or not. validating_ stays true for the whole run so that the components' lint functions are
// called, and it must be false again at the end because ordinary builds read it as well.
std::vector<ContentError> ContentLibrary::validate() {
  std::vector<ContentError> errors;
  validating_ = true;
  auto filesIn = [&](const char* folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With ec a missing folder gives an empty list instead of an exception. The order of directory
    // entries is unspecified, so the sort keeps reports the same from run to run.
    for (auto& e : std::filesystem::directory_iterator(root_ / folder, ec))
      if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::filesystem::path> scenes = filesIn("scenes");
  // A folder without scenes runs nothing: the game would stop at its first scene.
  if (scenes.empty())
    errors.push_back({relative(root_ / "scenes"), "", "", "no scenes in the content folder", true});
  for (auto& file : scenes) {
    std::string text;
    if (std::string why = readText(file, text); !why.empty()) {
      errors.push_back({relative(file), "", "", why, true});
      continue;
    }
    std::vector<std::shared_ptr<SceneObject>> roots;
    buildSceneFromText(nullptr, relative(file), text, roots, errors);
  }
  for (auto& file : filesIn("templates")) {
    LoadContext ctx(relative(file), &errors, *registry_);
    objectsLeft_ = kMaxObjects;
    // The stem turns "Tree.json" into the name "Tree", which then passes the same name check as a
    // name from content. The budget is refilled for each template, so a large one does not use up
    // the next one's share.
    buildTemplateInto(nullptr, file.stem().string(), ctx, errors, 0);
  }
  for (auto& file : filesIn("settings")) {
    Parsed parsed = parseFile(file, errors);
    std::shared_ptr<SettingsAsset> asset;
    if (parsed.ok && readSettings(parsed.json, relative(file), asset, errors)) {
      const TypeInfo* info = registry_->find(parsed.json["type"].get<std::string>());
      if (info && info->lintSettings) {
        // A lint problem in settings is recorded as fatal, whereas one in a component is not.
        if (std::optional<std::string> problem = info->lintSettings(info->selfOfSettings(asset.get()), *this))
          errors.push_back({relative(file), "", "", *problem, true});
      }
    }
  }
  validating_ = false;
  return errors;
}

}  // namespace engine
