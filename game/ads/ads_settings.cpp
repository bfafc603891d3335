#include "game/ads/ads_settings.h"

#include "engine/content/content_library.h"

namespace Vantrel {
namespace {

// The shared asset: the library's own while it lives (the library holds it), or a blank one made
// for a library without a usable "Ads Settings".
struct Shared {
  std::weak_ptr<AdsSettings> loaded;
  std::shared_ptr<AdsSettings> blank;
  const engine::ContentLibrary* blankFor = nullptr;
};

Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

std::shared_ptr<AdsSettings> AdsSettings::InstanceIn(engine::ContentLibrary* library) {
  Shared& s = shared();
  if (auto held = s.loaded.lock()) return held;
  if (s.blank && s.blankFor == library) return s.blank;
  // An asset of another type under the name counts as not found.
  std::shared_ptr<AdsSettings> found =
      library ? engine::loadSettingsAssetFrom<AdsSettings>(*library, kAssetName) : nullptr;
  if (found) {
    s.loaded = found;
    s.blank.reset();
    return found;
  }
  s.blank = std::make_shared<AdsSettings>();
  s.blankFor = library;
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
