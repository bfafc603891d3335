#pragma once
// The component registry: type name -> factory, fields and public operations.
// Each behaviour, settings asset and record declares itself in one block:
//
//   void Timer::describe(engine::FieldTable<Timer>& t) {
//     t.field("Interval", &Timer::Interval)
//      .field("TimerText", &Timer::TimerText)
//      .op("StartTimer", &Timer::StartTimer)
//      .op("StopTimer", &Timer::StopTimer);
//   }
//   registry.addBehaviour<Timer>("Timer");
//
// The scene loader, the content checker, bound events and timed calls by name
// all read these tables.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/content/codec.h"
#include "engine/core/behaviour.h"
#include "engine/core/type_directory.h"

namespace engine {

class ContentLibrary;

/// The one simple argument an operation may take.
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };
const char* argKindName(ArgKind k);

struct FieldInfo {
  std::string name;
  std::function<bool(void* self, const Json&, LoadContext&)> read;
  /// The live value in the form `read` takes; empty for kinds that cannot be written back.
  std::function<Json(const void* self)> write;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* self, const OpArg&)> call;
};

/// Base of settings assets loaded by name ("Game Settings").
class SettingsAsset {
 public:
  virtual ~SettingsAsset() = default;
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::function<std::shared_ptr<Behaviour>()> createBehaviour;
  std::function<std::shared_ptr<SettingsAsset>()> createSettings;
  /// From the base pointer to the object the field readers expect.
  std::function<void*(Behaviour*)> selfOfBehaviour;
  std::function<void*(SettingsAsset*)> selfOfSettings;
  /// Checks a component after its fields are read; an error skips it at load.
  std::function<std::optional<std::string>(void* self)> check;
  /// The content checker's extra check of a component (files it names exist); the game does not run it.
  std::function<std::optional<std::string>(void* self, const std::filesystem::path& contentRoot)> lint;
  /// The content checker's extra check of a settings asset (scenes it names exist).
  std::function<std::optional<std::string>(void* self, const ContentLibrary& library)> lintSettings;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

template <class T>
class FieldTable {
 public:
  explicit FieldTable(TypeInfo& info) : info_(info) {}

  /// Declares a field read from content under `name`.
  template <class F, class C>
  FieldTable& field(std::string name, F C::*member) {
    FieldInfo f{std::move(name),
                [member](void* self, const Json& j, LoadContext& ctx) {
                  return Codec<F>::read(j, static_cast<T*>(self)->*member, ctx);
                },
                {}};
    if constexpr (requires(const F& v) { Codec<F>::write(v); })
      f.write = [member](const void* self) { return Codec<F>::write(static_cast<const T*>(self)->*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// Declares a public operation with no argument.
  template <class C>
  FieldTable& op(std::string name, void (C::*fn)()) {
    info_.ops.push_back(
        {std::move(name), ArgKind::None, [fn](void* self, const OpArg&) { (static_cast<T*>(self)->*fn)(); }});
    return *this;
  }
  /// Declares a public operation with one simple argument (int, float, bool or string).
  template <class C, class A>
  FieldTable& op(std::string name, void (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    ArgKind kind = argKindOf<Arg>();
    info_.ops.push_back({std::move(name), kind, [fn](void* self, const OpArg& a) {
                           (static_cast<T*>(self)->*fn)(argValue<Arg>(a));
                         }});
    return *this;
  }
  /// Declares a check run after the fields are read: return an error text to skip the component.
  FieldTable& check(std::function<std::optional<std::string>(const T&)> fn) {
    info_.check = [fn](void* self) { return fn(*static_cast<const T*>(self)); };
    return *this;
  }

  /// Declares a check only the content checker runs (`--validate`): return an error text for a problem.
  FieldTable& lint(std::function<std::optional<std::string>(const T&, const std::filesystem::path&)> fn) {
    info_.lint = [fn](void* self, const std::filesystem::path& root) {
      return fn(*static_cast<const T*>(self), root);
    };
    return *this;
  }
  /// Declares a check of a settings asset only the content checker runs.
  FieldTable& lintSettings(std::function<std::optional<std::string>(const T&, const ContentLibrary&)> fn) {
    info_.lintSettings = [fn](void* self, const ContentLibrary& l) {
      return fn(*static_cast<const T*>(self), l);
    };
    return *this;
  }

  template <class Arg>
  static ArgKind argKindOf() {
    if constexpr (std::is_same_v<Arg, int>)
      return ArgKind::Int;
    else if constexpr (std::is_same_v<Arg, float>)
      return ArgKind::Float;
    else if constexpr (std::is_same_v<Arg, bool>)
      return ArgKind::Bool;
    else {
      static_assert(std::is_same_v<Arg, std::string>, "operations take int, float, bool or string");
      return ArgKind::String;
    }
  }
  template <class Arg>
  static Arg argValue(const OpArg& a) {
    if constexpr (std::is_same_v<Arg, float>) {
      if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    }
    if (auto* v = std::get_if<Arg>(&a)) return *v;
    return Arg{};
  }

 private:
  TypeInfo& info_;
};

/// The component and settings types one game knows, by name. Each game (an
/// engine context) has its own; the field tables behind the names describe C++
/// types and are built once per process.
class Registry {
 public:
  Registry();

  /// Registers a behaviour type under `name` (T::describe declares its fields and operations).
  template <class T>
  TypeInfo& addBehaviour(std::string name) {
    TypeInfo& info = make<T>(std::move(name));
    info.createBehaviour = [] {
      auto b = std::make_shared<T>();
      b->setHooks(hooksOf<T>());
      return std::static_pointer_cast<Behaviour>(b);
    };
    info.selfOfBehaviour = [](Behaviour* b) -> void* { return static_cast<T*>(b); };
    return info;
  }
  /// Registers a settings asset type under `name`.
  template <class T>
  TypeInfo& addSettings(std::string name) {
    TypeInfo& info = make<T>(std::move(name));
    info.createSettings = [] { return std::static_pointer_cast<SettingsAsset>(std::make_shared<T>()); };
    info.selfOfSettings = [](SettingsAsset* s) -> void* { return static_cast<T*>(s); };
    return info;
  }

  const TypeInfo* find(std::string_view name) const;
  /// Makes a registered behaviour (its type info set), or null for an unknown name.
  std::shared_ptr<Behaviour> create(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  // The table of T under `name`, built on first use and shared by every registry.
  template <class T>
  static TypeInfo& tableOf(const std::string& name) {
    static std::unordered_map<std::string, std::unique_ptr<TypeInfo>> tables;
    std::unique_ptr<TypeInfo>& info = tables[name];
    if (!info) {
      info = std::make_unique<TypeInfo>();
      info->name = name;
      FieldTable<T> table(*info);
      if constexpr (requires { T::describe(table); }) T::describe(table);
      TypeDirectory::add(typeid(T), info.get(), info->name);
    }
    return *info;
  }
  template <class T>
  TypeInfo& make(std::string name) {
    TypeInfo& info = tableOf<T>(name);
    types_[name] = &info;
    return info;
  }
  std::unordered_map<std::string, TypeInfo*> types_;
};

/// Reads a described record field by field; unknown keys are errors.
template <DescribedRecord T>
struct Codec<T> {
  static const char* kind() { return "an object"; }
  static const TypeInfo& table() {
    static TypeInfo info = [] {
      TypeInfo t;
      FieldTable<T> table(t);
      T::describe(table);
      return t;
    }();
    return info;
  }
  static bool read(const Json& j, T& v, LoadContext& ctx) {
    if (!j.is_object()) return typeError(ctx, kind(), j), false;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      FieldScope scope(ctx, it.key());
      const FieldInfo* f = table().field(it.key());
      if (!f) {
        ctx.error("unknown field");
        ok = false;
        continue;
      }
      ok = f->read(&v, it.value(), ctx) && ok;
    }
    return ok;
  }
};

/// A list of calls to public operations of scene objects, fired in order.
/// Firing copies the list first and skips targets destroyed meanwhile.
class BoundEvent {
 public:
  struct Call {
    Ref<SceneObject> target;
    std::string targetPath;
    std::string component;
    std::string op;
    OpArg arg;
  };

  /// Calls every bound operation, then every listener added from code.
  void fire() const;
  void addCall(Call call) { calls_.push_back(std::move(call)); }
  /// A code-side listener (tests, engine glue).
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void clear() {
    calls_.clear();
    listeners_.clear();
  }
  std::size_t size() const { return calls_.size() + listeners_.size(); }
  bool empty() const { return size() == 0; }
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
  std::vector<std::function<void()>> listeners_;
};

template <>
struct Codec<BoundEvent> {
  static const char* kind() { return "a list of calls"; }
  static bool read(const Json& j, BoundEvent& v, LoadContext& ctx);
};

/// Calls `op` of behaviour `b` with `arg`; false (and an error line) if it cannot.
bool callOperation(Behaviour& b, std::string_view op, const OpArg& arg = {});

}  // namespace engine
