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

/// Where the files of an asset kind live: <content>/<folder>/<name><extension>. Kinds without
/// one are not checked against files.
template <class Kind>
struct AssetFiles {
  static constexpr const char* folder = nullptr;
  static constexpr const char* extension = "";
};

struct AudioClipKind {};
/// A sound clip by name, from the content's sounds/ folder.
using AudioClipRef = AssetRef<AudioClipKind>;
template <>
struct AssetFiles<AudioClipKind> {
  static constexpr const char* folder = "sounds";
  static constexpr const char* extension = ".wav";
};

template <class Kind>
struct Codec<AssetRef<Kind>> {
  static const char* kind() { return "an asset name"; }
  static bool read(const Json& j, AssetRef<Kind>& v, LoadContext& ctx) {
    if (j.is_null()) return v.name.clear(), true;
    if (!Codec<std::string>::read(j, v.name, ctx)) return false;
    if constexpr (AssetFiles<Kind>::folder != nullptr) {
      if (!ctx.assetRoot().empty() && !v.name.empty()) {
        std::error_code ec;
        const std::filesystem::path file =
            ctx.assetRoot() / AssetFiles<Kind>::folder / (v.name + AssetFiles<Kind>::extension);
        if (v.name.find('/') != std::string::npos || !std::filesystem::is_regular_file(file, ec))
          ctx.error("no file " + std::string(AssetFiles<Kind>::folder) + "/" + quoteValue(v.name) +
                        AssetFiles<Kind>::extension,
                    false);
      }
    }
    return true;
  }
  static Json write(const AssetRef<Kind>& v) { return v.empty() ? Json(nullptr) : Json(v.name); }
};

}  // namespace engine
