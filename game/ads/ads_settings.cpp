#include "game/ads/ads_settings.h"

#include "engine/content/content_library.h"

namespace Vantrel {
namespace {

// The shared asset: the library's own while it lives (the library holds it), or else one blank
// asset, made once, that keeps what the setters wrote.
struct Shared {
  std::weak_ptr<AdsSettings> loaded;
  std::shared_ptr<AdsSettings> blank;
};

Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

std::shared_ptr<AdsSettings> AdsSettings::InstanceIn(engine::ContentLibrary* library) {
  Shared& s = shared();
  if (auto held = s.loaded.lock()) return held;
  // The library remembers a missing or unusable asset, so asking again costs a lookup only.
  // An asset of another type under the name counts as not found.
  if (library)
    if (auto found = engine::loadSettingsAssetFrom<AdsSettings>(*library, kAssetName)) {
      s.loaded = found;
      return found;
    }
  if (!s.blank) s.blank = std::make_shared<AdsSettings>();
  return s.blank;
}

std::shared_ptr<AdsSettings> AdsSettings::Instance() { return InstanceIn(engine::ContentLibrary::current()); }

void AdsSettings::describe(engine::FieldTable<AdsSettings>& t) {
  t.field("vantrelVersionName", &AdsSettings::vantrelVersionName)
      .field("engineAdsAppId", &AdsSettings::engineAdsAppId)
      .field("AdMobBannerId", &AdsSettings::AdMobBannerId)
      .field("AdMobInsterstitialId", &AdsSettings::AdMobInsterstitialId)
      .field("adColonyAppId", &AdsSettings::adColonyAppId)
      .field("adColonyZoneId", &AdsSettings::adColonyZoneId);
}

}  // namespace Vantrel
