#pragma once
// A reference to an asset file by name ("button_click" for
// content/sounds/button_click.wav). Modules resolve names to loaded assets.

#include <string>

#include "engine/content/codec.h"

namespace engine {

template <class Kind>
struct AssetRef {
  std::string name;
  bool empty() const { return name.empty(); }
  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.name == b.name; }
};

struct AudioClipKind {};
/// A sound clip by name, from the content's sounds/ folder.
using AudioClipRef = AssetRef<AudioClipKind>;

template <class Kind>
struct Codec<AssetRef<Kind>> {
  static const char* kind() { return "an asset name"; }
  static bool read(const Json& j, AssetRef<Kind>& v, LoadContext& ctx) {
    if (j.is_null()) return v.name.clear(), true;
    if (!j.is_string()) return typeError(ctx, kind(), j), false;
    v.name = j.get<std::string>();
    return true;
  }
  static Json write(const AssetRef<Kind>& v) { return v.empty() ? Json(nullptr) : Json(v.name); }
};

}  // namespace engine
