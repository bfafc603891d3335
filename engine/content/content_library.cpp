#include "engine/content/content_library.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/log/log.h"

namespace engine {
namespace {

ContentLibrary* gLibrary = nullptr;
constexpr int kMaxDepth = 64;  // nesting of objects and templates

const char* const kObjectKeys[] = {"name", "tag", "active", "transform", "rect", "components", "children", "template"};

bool isObjectKey(const std::string& k) {
  return std::find(std::begin(kObjectKeys), std::end(kObjectKeys), k) != std::end(kObjectKeys);
}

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
  std::string fatal;
  for (const ContentError& e : errors) {
    if (e.fatal) fatal += (fatal.empty() ? "" : "\n") + e.format();
    else Log::error(e.format());
  }
  return fatal;
}

// The whole file as text; false if it cannot be read.
bool readText(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Parses JSON text; a syntax error becomes one error naming "label:line:column".
bool parseJson(const std::string& text, const std::string& label, std::vector<ContentError>& errors, Json& out) {
  try {
    out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    auto [line, col] = lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string what = e.what();
    // nlohmann's text repeats the position; keep the part after "syntax error".
    std::size_t at = what.find("syntax error");
    errors.push_back({label + ":" + std::to_string(line) + ":" + std::to_string(col), "", "",
                      "malformed JSON: " + (at == std::string::npos ? what : what.substr(at)), true});
    return false;
  }
}

}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path root)
    : root_(std::move(root)), labelBase_(root_.parent_path()) {}

ContentLibrary* ContentLibrary::current() { return gLibrary; }
void ContentLibrary::setCurrent(ContentLibrary* library) { gLibrary = library; }

// Every content path is built from root_, so a lexical cut gives the same name as asking the file
// system, without its readlink() on every part of the path for every object.
std::string ContentLibrary::relative(const std::filesystem::path& p) const {
  if (labelBase_.empty()) return p.string();
  std::filesystem::path rel = p.lexically_relative(labelBase_);
  return rel.empty() ? p.string() : rel.string();
}

const ContentLibrary::CachedTemplate& ContentLibrary::cachedTemplate(const std::string& name) {
  std::unique_ptr<CachedTemplate>& slot = templates_[name];
  if (slot) return *slot;
  slot = std::make_unique<CachedTemplate>();
  auto file = root_ / "templates" / (name + ".json");
  std::error_code ec;
  slot->exists = std::filesystem::is_regular_file(file, ec);
  if (!slot->exists) return *slot;
  slot->parsed = parseFile(file, slot->errors);
  if (slot->parsed.ok && (!slot->parsed.json.is_object() || !slot->parsed.json.contains("object"))) {
    slot->errors.push_back({relative(file), "", "", "a template file needs an \"object\"", true});
    slot->parsed.ok = false;
  }
  return *slot;
}

ContentLibrary::Parsed ContentLibrary::parseFile(const std::filesystem::path& file,
                                                 std::vector<ContentError>& errors) {
  Parsed out;
  std::string text;
  if (!readText(file, text)) {
    errors.push_back({relative(file), "", "", "cannot open the file", true});
    return out;
  }
  out.ok = parseJson(text, relative(file), errors, out.json);
  return out;
}

bool ContentLibrary::applyObjectFields(SceneObject& obj, const Json& j, LoadContext& ctx) {
  bool ok = true;
  auto readInto = [&](const char* key, auto& value) {
    FieldScope scope(ctx, key);
    return Codec<std::remove_reference_t<decltype(value)>>::read(j.at(key), value, ctx);
  };
  if (j.contains("name")) {
    std::string name;
    if (readInto("name", name)) obj.setName(name);
    else ok = false;
  }
  if (j.contains("tag")) {
    std::string tag;
    if (readInto("tag", tag)) obj.setTag(tag);
    else ok = false;
  }
  if (j.contains("active")) {
    bool active = true;
    if (readInto("active", active)) obj.setActive(active);
    else ok = false;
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
      if (it.key() == "anchorMin") target = &rect.anchorMin;
      else if (it.key() == "anchorMax") target = &rect.anchorMax;
      else if (it.key() == "pivot") target = &rect.pivot;
      else if (it.key() == "position") target = &rect.anchoredPosition;
      else if (it.key() == "size") target = &rect.sizeDelta;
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

void ContentLibrary::buildComponents(SceneObject& obj, const Json& list, LoadContext& ctx) {
  FieldScope scope(ctx, "components");
  if (!list.is_array()) return typeError(ctx, "an array", list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      FieldScope item(ctx, "[" + std::to_string(i) + "]");
      ctx.error("a component needs a \"type\" string");
      continue;
    }
    std::string type = c["type"].get<std::string>();
    FieldScope item(ctx, "[" + std::to_string(i) + "] " + type);
    const TypeInfo* info = Registry::instance().find(type);
    if (!info || !info->createBehaviour) {
      ctx.error("unknown component type '" + type + "'");
      continue;
    }
    std::shared_ptr<Behaviour> b = Registry::instance().create(type);
    void* self = info->selfOfBehaviour(b.get());
    bool ok = true;
    std::size_t before = ctx.errorCount();
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        FieldScope f(ctx, "enabled");
        bool enabled = true;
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
    if (info->check && ok && ctx.errorCount() == before) {
      if (std::optional<std::string> problem = info->check(self)) {
        ctx.error(type + ": " + *problem + "; the component is skipped", false);
        continue;
      }
    }
    obj.addComponent(std::move(b));
  }
}

std::shared_ptr<SceneObject> ContentLibrary::buildTemplateInto(Runtime* rt, std::string_view name,
                                                               LoadContext& ctx,
                                                               std::vector<ContentError>& errors, int depth) {
  // Copies are built from the JSON read the first time; a scene with 90 trees reads the tree once.
  const CachedTemplate& cached = cachedTemplate(std::string(name));
  if (!cached.exists) {
    ctx.error("unknown object template '" + std::string(name) + "'");
    return nullptr;
  }
  std::size_t before = errors.size();
  errors.insert(errors.end(), cached.errors.begin(), cached.errors.end());
  if (!cached.parsed.ok) return nullptr;
  auto file = root_ / "templates" / (std::string(name) + ".json");
  LoadContext own(relative(file), &errors);
  auto obj = buildObject(rt, cached.parsed.json["object"], "", own, depth + 1);
  if (!obj) return nullptr;
  std::vector<std::shared_ptr<SceneObject>> roots{obj};
  own.resolveAll([&](std::string_view path) { return resolveIn(roots, path); });
  for (std::size_t i = before; i < errors.size(); ++i)
    if (errors[i].fatal) return nullptr;
  return obj;
}

std::shared_ptr<SceneObject> ContentLibrary::buildObject(Runtime* rt, const Json& j, const std::string& parentPath,
                                                         LoadContext& ctx, int depth) {
  if (depth > kMaxDepth) {
    ctx.error("objects or templates nested too deep (a template that includes itself?)");
    return nullptr;
  }
  if (!j.is_object()) {
    ctx.error(std::string("an object must be a JSON object, found ") + j.type_name());
    return nullptr;
  }
  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "Object";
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
      for (auto& e : templateErrors) ctx.error(e.format(), e.fatal);
    }
  }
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
      for (const Json& k : kids)
        if (auto child = buildObject(rt, k, path, ctx, depth + 1)) obj->attachDetachedChild(child);
    }
  }
  ctx.setObjectPath(savedPath);
  return obj;
}

bool ContentLibrary::buildSceneFromText(Runtime* runtime, const std::string& file, const std::string& text,
                                        std::vector<std::shared_ptr<SceneObject>>& roots,
                                        std::vector<ContentError>& errors) {
  std::size_t before = errors.size();
  Json j;
  if (!parseJson(text, file, errors, j)) return false;
  LoadContext ctx(file, &errors);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    ctx.error("a scene file needs an \"objects\" array");
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "name" && it.key() != "objects") ctx.error("unknown top-level key '" + it.key() + "'");
  for (const Json& o : j["objects"])
    if (auto obj = buildObject(runtime, o, "", ctx, 0)) roots.push_back(obj);
  ctx.resolveAll([&](std::string_view path) { return resolveIn(roots, path); });
  for (std::size_t i = before; i < errors.size(); ++i)
    if (errors[i].fatal) return false;
  return true;
}

bool ContentLibrary::buildScene(Runtime& rt, std::string_view name, std::vector<std::shared_ptr<SceneObject>>& roots,
                                std::string& error) {
  auto file = root_ / "scenes" / (std::string(name) + ".json");
  std::vector<ContentError> errors;
  bool ok = false;
  std::string text;
  if (!std::filesystem::exists(file) || !readText(file, text))
    errors.push_back({relative(file), "", "", "no scene named '" + std::string(name) + "'", true});
  else
    ok = buildSceneFromText(&rt, relative(file), text, roots, errors);
  error = fatalErrorsLoggingTheRest(errors);
  if (!ok) roots.clear();
  return ok;
}

std::shared_ptr<SceneObject> ContentLibrary::buildTemplate(Runtime& rt, std::string_view name, std::string& error) {
  std::vector<ContentError> errors;
  LoadContext ctx("templates/" + std::string(name) + ".json", &errors);
  auto obj = buildTemplateInto(&rt, name, ctx, errors, 0);
  error = fatalErrorsLoggingTheRest(errors);
  return error.empty() ? obj : nullptr;
}

bool ContentLibrary::readSettings(const Json& j, const std::string& file, std::shared_ptr<SettingsAsset>& out,
                                  std::vector<ContentError>& errors) {
  LoadContext ctx(file, &errors);
  std::size_t before = errors.size();
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    ctx.error("a settings file needs a \"type\" string");
    return false;
  }
  std::string type = j["type"].get<std::string>();
  const TypeInfo* info = Registry::instance().find(type);
  if (!info || !info->createSettings) {
    ctx.error("unknown settings type '" + type + "'");
    return false;
  }
  auto asset = info->createSettings();
  void* self = info->selfOfSettings(asset.get());
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    ctx.setField(it.key());
    const FieldInfo* f = info->field(it.key());
    if (!f) ctx.error("unknown field of " + type);
    else f->read(self, it.value(), ctx);
  }
  ctx.setField("");
  ctx.resolveAll([](std::string_view) { return nullptr; });
  if (errors.size() != before) return false;
  out = asset;
  return true;
}

std::shared_ptr<SettingsAsset> ContentLibrary::loadSettings(std::string_view name) {
  std::string key(name);
  if (auto it = settings_.find(key); it != settings_.end()) return it->second;
  if (settingsFailed_.count(key)) return nullptr;
  auto file = root_ / "settings" / (key + ".json");
  std::shared_ptr<SettingsAsset> asset;
  if (std::filesystem::exists(file)) {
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

std::vector<ContentError> ContentLibrary::validate() {
  std::vector<ContentError> errors;
  auto filesIn = [&](const char* folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(root_ / folder, ec))
      if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  };
  for (auto& file : filesIn("scenes")) {
    std::string text;
    if (!readText(file, text)) {
      errors.push_back({relative(file), "", "", "cannot open the file", true});
      continue;
    }
    std::vector<std::shared_ptr<SceneObject>> roots;
    buildSceneFromText(nullptr, relative(file), text, roots, errors);
  }
  for (auto& file : filesIn("templates")) {
    LoadContext ctx(relative(file), &errors);
    buildTemplateInto(nullptr, file.stem().string(), ctx, errors, 0);
  }
  for (auto& file : filesIn("settings")) {
    Parsed parsed = parseFile(file, errors);
    std::shared_ptr<SettingsAsset> asset;
    if (parsed.ok) readSettings(parsed.json, relative(file), asset, errors);
  }
  return errors;
}

}  // namespace engine
