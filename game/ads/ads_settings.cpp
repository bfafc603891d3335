#include "game/ads/ads_settings.h"

#include "engine/content/content_library.h"

namespace Vantrel {
namespace {

// The shared asset of one game.
struct Shared {
  std::shared_ptr<AdsSettings> settings;
};

}  // namespace

AdsSettings& AdsSettings::Instance(engine::Context& context) {
  std::shared_ptr<AdsSettings>& shared = context.local<Shared>().settings;
  if (shared) return *shared;
  // An asset of another type under the name counts as not found.
  if (engine::ContentLibrary* library = context.findContent())
    shared = engine::loadSettingsAssetFrom<AdsSettings>(*library, kAssetName);
  if (!shared) shared = std::make_shared<AdsSettings>();
  return *shared;
}

void AdsSettings::describe(engine::FieldTable<AdsSettings>& t) {
  t.field("vantrelVersionName", &AdsSettings::vantrelVersionName)
      .field("engineAdsAppId", &AdsSettings::engineAdsAppId)
      .field("AdMobBannerId", &AdsSettings::AdMobBannerId)
      .field("AdMobInsterstitialId", &AdsSettings::AdMobInsterstitialId)
      .field("adColonyAppId", &AdsSettings::adColonyAppId)
      .field("adColonyZoneId", &AdsSettings::adColonyZoneId);
}

}  // namespace Vantrel
