/*
 * Records content errors with their place, looks component types up by name, and carries event
 * calls from JSON to the running game. A bound event passes through in three steps: reading checks
 * each call against the registry and queues a fixup, resolveAll runs the fixups once the objects
 * exist and binds targets, and fire runs the calls through callOperation. Until the fixup has run,
 * a call read from JSON knows its target only as a path. The load context's object path and field
 * are shared state that errors and fixups both copy, so they must be right at the moment of the
 * call.
 */
#include "engine/content/registry.h"

#include <algorithm>
#include <charconv>

#include "engine/log/log.h"

namespace engine {

// ---- errors and context --------------------------------------------------

std::string quoteValue(std::string_view value) {
  // Room for a name or a path; a 10 MB string must not make a 10 MB error line.
  constexpr std::size_t kQuoted = 80;  // bytes of the value kept
  if (value.size() <= kQuoted) return std::string(value);
  std::size_t cut = kQuoted;
  // Never end inside a UTF-8 sequence: back up to the start of the cut character.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  // The total size is that of the uncut value: 100 ASCII bytes give the first 80 and then "...
  // (100 bytes)".
  return std::string(value.substr(0, cut)) + "... (" + std::to_string(value.size()) + " bytes)";
}

// Empty parts are left out, so an error about a whole file reads "file: message". errorInTemplate
// also uses this text as its key for spotting repeats.
std::string ContentError::format() const {
  // Object paths and field names come from content too, so they are clipped like values.
  constexpr std::size_t kMessageLimit = 400;  // bytes of the message kept
  std::string s = file;
  if (!objectPath.empty()) s += ": object '" + quoteValue(objectPath) + "'";
  if (!field.empty()) s += ": field '" + quoteValue(field) + "'";
  s += ": " + (message.size() > kMessageLimit ? message.substr(0, kMessageLimit) + "..." : message);
  if (!usedIn.empty()) s += " (in a copy used by " + usedIn + ")";
  return s;
}

void LoadContext::errorInTemplate(ContentError error) {
  // Templates nest and each level passes the error up: the outermost use, named last, stays, which
  // keeps a line short however deep the templates went.
  error.usedIn = file_ + (objectPath_.empty() ? "" : ": object '" + quoteValue(objectPath_) + "'");
  // The place of the use is left out of the key: each copy of a broken template fails alike.
  ContentError key = error;
  key.usedIn.clear();
  // A repeat adds nothing to errors_, so errorCount() does not grow for it.
  if (!fromTemplates_.insert(key.format()).second) return;
  errors_->push_back(std::move(error));
}

void LoadContext::error(std::string message, bool fatal) {
  errors_->push_back({file_, objectPath_, field_, std::move(message), fatal});
}

// The place is copied now because the context will have moved on to other objects by the time the
// fixup runs.
void LoadContext::defer(std::function<void(LoadContext&)> fixup) {
  fixups_.push_back({objectPath_, field_, std::move(fixup)});
}

void LoadContext::dropFixupsAfter(std::size_t count) {
  if (count < fixups_.size()) fixups_.resize(count);
}

// Each fixup runs with the place it was queued at, so its errors name the right field. A fixup
// must not call defer: growing fixups_ would invalidate this loop. The resolver is set only for
// the duration, and outside it resolve() gives null.
void LoadContext::resolveAll(const Resolver& resolver) {
  resolver_ = resolver;
  std::string savedPath = objectPath_, savedField = field_;
  for (Fixup& f : fixups_) {
    objectPath_ = f.objectPath;
    field_ = f.field;
    f.fn(*this);
  }
  fixups_.clear();
  objectPath_ = savedPath;
  field_ = savedField;
  resolver_ = nullptr;
}

std::pair<int, int> lineAndColumn(std::string_view text, std::size_t offset) {
  int line = 1, col = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return {line, col};
}

// Takes "#RRGGBB" or "#RRGGBBAA" and leaves out untouched on failure. "#FF8000" becomes (1, 0.502,
// 0, 1), since alpha keeps its preset 1 when no fourth pair is there.
bool readHexColour(const std::string& text, glm::vec4& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(text.data() + 1 + i, text.data() + 3 + i, v, 16);
    // Both digits must be used up: "1G" parses as 1 without an error code, but stops one character
    // early.
    if (ec != std::errc() || p != text.data() + 3 + i) return false;
    c[i / 2] = static_cast<float>(v) / 255.f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// ---- registry ------------------------------------------------------------

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Float:
      return "a number";
    case ArgKind::Bool:
      return "a boolean";
    case ArgKind::String:
      return "a string";
  }
  return "?";
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const OpInfo& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

Registry::Registry() {
  // The hook captures nothing, so it does not depend on this registry staying alive. It passes no
  // argument, so operations called through it get callOperation's default one.
  TypeDirectory::operationCaller() = [](Behaviour& b, std::string_view op) { return callOperation(b, op); };
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second;
}

// Gives null for an unknown name and also for a known type that has no createBehaviour. The type
// info must be set here because callOperation finds operations through it.
std::shared_ptr<Behaviour> Registry::create(std::string_view name) const {
  const TypeInfo* t = find(name);
  if (!t || !t->createBehaviour) return nullptr;
  auto b = t->createBehaviour();
  b->setTypeInfo(t, t->name);
  return b;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : types_) out.push_back(n);
  // Sorted so that the result does not depend on the map's order.
  std::sort(out.begin(), out.end());
  return out;
}

// ---- bound events --------------------------------------------------------

namespace {

// Must pass before toArg is called, whose get<>() throws on a value of the wrong JSON type.
bool argMatches(ArgKind kind, const Json& j) {
  switch (kind) {
    case ArgKind::None:
      return j.is_null();
    case ArgKind::Int:
      return fitsInt(j);
    case ArgKind::Float:
      return fitsFloat(j);
    case ArgKind::Bool:
      return j.is_boolean();
    case ArgKind::String:
      return j.is_string() && j.get_ref<const std::string&>().size() <= kMaxContentString;
  }
  return false;
}

OpArg toArg(ArgKind kind, const Json& j) {
  switch (kind) {
    case ArgKind::Int:
      return j.get<int>();
    case ArgKind::Float:
      return j.get<float>();
    case ArgKind::Bool:
      return j.get<bool>();
    case ArgKind::String:
      return j.get<std::string>();
    case ArgKind::None:
      break;
  }
  return {};
}

}  // namespace

// A bad call does not stop the loop, so one pass reports the faults of the whole list; the result
// is false if there was any. The fixup keeps a pointer to v, so v must stay at its address until
// resolveAll has run, or the fixup must be removed with dropFixupsAfter.
bool Codec<BoundEvent>::read(const Json& j, BoundEvent& v, LoadContext& ctx) {
  if (!j.is_array()) return typeError(ctx, kind(), j), false;
  v.clear();
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
    FieldScope scope(ctx, indexField(i));
    const Json& c = j[i];
    // contains() comes before each lookup because c is const, and indexing a const JSON object by
    // a key it lacks is undefined.
    if (!c.is_object() || !c.contains("target") || !c["target"].is_string() || !c.contains("component") ||
        !c["component"].is_string() || !c.contains("call") || !c["call"].is_string()) {
      ctx.error("a call needs \"target\", \"component\" and \"call\" strings");
      ok = false;
      continue;
    }
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() != "target" && it.key() != "component" && it.key() != "call" && it.key() != "arg") {
        ctx.error("unknown key '" + quoteValue(it.key()) + "' in a call");
        ok = false;
      }
    }
    BoundEvent::Call call;
    call.targetPath = c["target"].get<std::string>();
    call.component = c["component"].get<std::string>();
    call.op = c["call"].get<std::string>();
    const TypeInfo* type = ctx.registry().find(call.component);
    if (!type) {
      ctx.error("unknown component type '" + quoteValue(call.component) + "' in a call");
      ok = false;
      continue;
    }
    const OpInfo* op = type->op(call.op);
    if (!op) {
      ctx.error("unknown operation '" + quoteValue(call.op) + "' of " + call.component);
      ok = false;
      continue;
    }
    // A missing "arg" becomes null, the one value an operation without an argument accepts, so
    // writing "arg": null means the same.
    Json arg = c.contains("arg") ? c["arg"] : Json();
    if (!argMatches(op->arg, arg)) {
      ctx.error(call.component + "." + call.op + " takes " + argKindName(op->arg) + ", found " +
                (arg.is_null() ? std::string("no argument") : std::string(arg.type_name())));
      ok = false;
      continue;
    }
    call.arg = toArg(op->arg, arg);
    v.addCall(std::move(call));
  }
  // Targets are bound once every object exists; each must carry the named component.
  BoundEvent* event = &v;
  // The event is rebuilt from the calls that could be bound; one with a missing object or
  // component is reported and dropped. The field is extended by hand and put back at the end, so a
  // second call in "onClick" is reported at "onClick[1]".
  ctx.defer([event](LoadContext& c) {
    BoundEvent resolved;
    std::string base = c.field();
    for (std::size_t i = 0; i < event->calls().size(); ++i) {
      const BoundEvent::Call& call = event->calls()[i];
      c.setField(base + indexField(i));
      SceneObject* o = c.resolve(call.targetPath);
      if (!o) {
        c.error("dangling object path '" + quoteValue(call.targetPath) + "' in a call to " + call.op);
        continue;
      }
      if (!o->getComponent(call.component)) {
        c.error("object '" + quoteValue(call.targetPath) + "' has no " + call.component + " for a call to " +
                call.op);
        continue;
      }
      BoundEvent::Call bound = call;
      bound.target = Ref<SceneObject>(o);
      resolved.addCall(std::move(bound));
    }
    c.setField(base);
    *event = std::move(resolved);
  });
  return ok;
}

// False means nothing was called: the behaviour has no type info, the type lacks the operation, or
// it has no selfOfBehaviour to turn the behaviour into the object the operation works on. The
// argument's kind is not compared here; for calls from content, reading has already matched it.
bool callOperation(Behaviour& b, std::string_view op, const OpArg& arg) {
  const TypeInfo* t = b.typeInfo();
  const OpInfo* info = t ? t->op(op) : nullptr;
  if (!info || !t->selfOfBehaviour) return false;
  info->call(t->selfOfBehaviour(&b), arg);
  return true;
}

void BoundEvent::fire() const {
  // Both lists are copied first, since a call may change this event or destroy its owner. Nothing
  // after the copies touches the event itself.
  std::vector<Call> calls = calls_;
  std::vector<std::function<void()>> listeners = listeners_;
  for (const Call& c : calls) {
    // Looked up just before each call, because an earlier call in the same event may have removed
    // the object. A failed call is logged and the rest still run, with the listeners after them.
    SceneObject* o = c.target.get();
    if (!o) {
      Log::warning("content: bound event: '" + c.targetPath + "' is gone; " + c.component + "." + c.op +
                   " skipped");
      continue;
    }
    Behaviour* b = o->getComponent(c.component);
    if (!b || !callOperation(*b, c.op, c.arg))
      Log::error("content: bound event: " + o->path() + " has no " + c.component + "." + c.op);
  }
  for (const auto& fn : listeners) fn();
}

}  // namespace engine
