#pragma once
// Field readers: how each kind of field value is read from JSON and checked.
// Every kind a behaviour may declare has a Codec<T> with
//   static bool read(const Json&, T&, LoadContext&);   // false after an error
//   static const char* kind();                          // for error messages
// and, where a live value can be written back in the same form (scene dumps),
//   static Json write(const T&);
// Modules add codecs for their own asset kinds (audio clips, materials).

#include <array>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/load_context.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {

template <class T, class Enable = void>
struct Codec;

/// Names of an enumeration's members, in the order of their values (value = index + first).
template <class E>
struct EnumNames;  // specialise: static constexpr std::array<const char*, N> names; static constexpr int
                   // first = 0;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

/// The member name of an enumeration value ("Tractor_2"), or "" if out of range.
template <NamedEnum E>
std::string enumName(E value) {
  int i = static_cast<int>(value);
  const auto& n = EnumNames<E>::names;
  return (i >= 0 && i < static_cast<int>(n.size())) ? n[i] : "";
}

template <class T>
class FieldTable;

/// Plain records (level records, colour presets) describe their fields with a static describe().
template <class T>
concept DescribedRecord = !std::is_base_of_v<class Behaviour, T> && requires(FieldTable<T> & t) {
  T::describe(t);
};

inline void typeError(LoadContext& ctx, const char* expected, const Json& j) {
  ctx.error(std::string("expected ") + expected + ", found " + j.type_name());
}

/// True for a JSON integer that an int holds (18446744073709551615 is not one).
inline bool fitsInt(const Json& j) {
  if (j.is_number_unsigned())
    return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  if (!j.is_number_integer()) return false;
  const std::int64_t v = j.get<std::int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

/// True for a JSON number that a float holds as a finite value.
inline bool fitsFloat(const Json& j) {
  if (!j.is_number()) return false;
  if (!j.is_number_float()) return true;
  const double v = j.get<double>();
  return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

/// Reports a number that is of the right kind but does not fit its field.
inline void rangeError(LoadContext& ctx, const char* what, const Json& j) {
  ctx.error("the number " + j.dump().substr(0, 40) + " does not fit " + what);
}

template <>
struct Codec<bool> {
  static const char* kind() { return "a boolean"; }
  static bool read(const Json& j, bool& v, LoadContext& ctx) {
    if (!j.is_boolean()) return typeError(ctx, kind(), j), false;
    v = j.get<bool>();
    return true;
  }
  static Json write(const bool& v) { return v; }
};

template <>
struct Codec<int> {
  static const char* kind() { return "an integer"; }
  static bool read(const Json& j, int& v, LoadContext& ctx) {
    if (!j.is_number_integer()) return typeError(ctx, kind(), j), false;
    if (!fitsInt(j)) return rangeError(ctx, "a 32-bit integer", j), false;
    v = j.get<int>();
    return true;
  }
  static Json write(const int& v) { return v; }
};

template <>
struct Codec<float> {
  static const char* kind() { return "a number"; }
  static bool read(const Json& j, float& v, LoadContext& ctx) {
    if (!j.is_number()) return typeError(ctx, kind(), j), false;
    if (!fitsFloat(j)) return rangeError(ctx, "a float", j), false;
    v = j.get<float>();
    return true;
  }
  static Json write(const float& v) { return v; }
};

template <>
struct Codec<std::string> {
  static const char* kind() { return "a string"; }
  static bool read(const Json& j, std::string& v, LoadContext& ctx) {
    if (!j.is_string()) return typeError(ctx, kind(), j), false;
    const std::string& text = j.get_ref<const std::string&>();
    if (text.size() > kMaxContentString) {
      ctx.error("a string of " + std::to_string(text.size()) + " bytes is longer than the " +
                std::to_string(kMaxContentString) + " content may hold");
      return false;
    }
    v = text;
    return true;
  }
  static Json write(const std::string& v) { return v; }
};

/// Vectors: [x, y(, z(, w))]. Colours also accept "#RRGGBB" or "#RRGGBBAA".
template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static const char* kind() {
    return N == 4 ? "an array of 4 numbers or \"#RRGGBB\"" : "an array of numbers";
  }
  static bool read(const Json& j, V& v, LoadContext& ctx);
  static Json write(const V& v) {
    Json out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
    return out;
  }
};

bool readHexColour(const std::string& text, glm::vec4& out);

template <int N>
bool Codec<glm::vec<N, float, glm::defaultp>>::read(const Json& j, V& v, LoadContext& ctx) {
  if constexpr (N == 4) {
    if (j.is_string()) {
      if (readHexColour(j.get<std::string>(), v)) return true;
      ctx.error("bad colour '" + quoteValue(j.get_ref<const std::string&>()) +
                "': expected \"#RRGGBB\" or \"#RRGGBBAA\"");
      return false;
    }
  }
  if (!j.is_array() || j.size() != static_cast<std::size_t>(N)) {
    ctx.error(std::string("expected an array of ") + std::to_string(N) + " numbers, found " +
              (j.is_array() ? "an array of " + std::to_string(j.size()) : std::string(j.type_name())));
    return false;
  }
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) return typeError(ctx, "a number in the array", j[i]), false;
    if (!fitsFloat(j[i])) return rangeError(ctx, "a float", j[i]), false;
    v[i] = j[i].get<float>();
  }
  return true;
}

/// Enumerations: the member's name ("Tractor_2") or its number.
template <NamedEnum E>
struct Codec<E> {
  static const char* kind() { return "an enumeration name"; }
  static bool read(const Json& j, E& v, LoadContext& ctx) {
    const auto& names = EnumNames<E>::names;
    if (j.is_number_integer()) {
      const int i = fitsInt(j) ? j.get<int>() : -1;
      if (i >= 0 && i < static_cast<int>(names.size())) {
        v = static_cast<E>(i);
        return true;
      }
      ctx.error("enumeration value " + j.dump().substr(0, 40) + " is out of range");
      return false;
    }
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      for (std::size_t i = 0; i < names.size(); ++i)
        if (s == names[i]) {
          v = static_cast<E>(i);
          return true;
        }
      std::string all;
      for (const char* n : names) all += std::string(all.empty() ? "" : ", ") + n;
      ctx.error("unknown value '" + quoteValue(s) + "' (one of: " + all + ")");
      return false;
    }
    return typeError(ctx, kind(), j), false;
  }
  static Json write(const E& v) {
    std::string name = enumName(v);
    return name.empty() ? Json(static_cast<int>(v)) : Json(name);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static const char* kind() { return "an array"; }
  static bool read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) return typeError(ctx, kind(), j), false;
    v.clear();
    v.resize(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldScope scope(ctx, indexField(i));
      ok = Codec<T>::read(j[i], v[i], ctx) && ok;
    }
    return ok;
  }
  static Json write(const std::vector<T>& v) requires requires(const T& t) { Codec<T>::write(t); }
  {
    Json out = Json::array();
    for (const T& t : v) out.push_back(Codec<T>::write(t));
    return out;
  }
};

/// A reference to a scene object, by its path ("Canvas/HUD/Timer"); null leaves it empty.
template <>
struct Codec<Ref<SceneObject>> {
  static const char* kind() { return "an object path"; }
  static bool read(const Json& j, Ref<SceneObject>& v, LoadContext& ctx) {
    if (j.is_null()) return true;
    if (!j.is_string()) return typeError(ctx, kind(), j), false;
    std::string path = j.get<std::string>();
    Ref<SceneObject>* target = &v;
    ctx.defer([target, path](LoadContext& c) {
      SceneObject* o = c.resolve(path);
      if (!o)
        c.error("dangling object path '" + quoteValue(path) + "'");
      else
        *target = Ref<SceneObject>(o);
    });
    return true;
  }
  static Json write(const Ref<SceneObject>& v) {
    SceneObject* o = v.get();
    return o ? Json(o->path()) : Json(nullptr);
  }
};

/// A reference to a component: the path of the object that carries it.
template <class T>
requires std::is_base_of_v<Behaviour, T>
struct Codec<Ref<T>> {
  static const char* kind() { return "an object path"; }
  static bool read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    if (j.is_null()) return true;
    if (!j.is_string()) return typeError(ctx, kind(), j), false;
    std::string path = j.get<std::string>();
    Ref<T>* target = &v;
    ctx.defer([target, path](LoadContext& c) {
      SceneObject* o = c.resolve(path);
      if (!o) return c.error("dangling object path '" + quoteValue(path) + "'");
      T* component = o->getComponent<T>();
      if (!component)
        return c.error("object '" + quoteValue(path) + "' has no component of the expected kind");
      *target = Ref<T>(component);
    });
    return true;
  }
  static Json write(const Ref<T>& v) {
    T* t = v.get();
    return t ? Json(t->object().path()) : Json(nullptr);
  }
};

}  // namespace engine
