#pragma once
// The ids an app receives from individual ad networks, with the version text
// of the Vantrel package: a settings asset loaded by name ("Ads Settings"),
// reached through a shared instance made on first use. The ad SDK takes its
// own keys from its own settings; nothing else in the game reads these.

#include <memory>
#include <string>

#include "engine/content/registry.h"

namespace engine {
class ContentLibrary;
}

namespace Vantrel {

class AdsSettings : public engine::SettingsAsset {
 public:
  std::string vantrelVersionName = "Version 1.09 beta 1";
  std::string engineAdsAppId = "ENGINE_ADS_APP_ID";
  std::string AdMobBannerId = "ADMOB_BANNER_ID";
  std::string AdMobInsterstitialId = "ADMOB_INSTERSTITIAL_ID";
  std::string adColonyAppId = "ADCOLONY_APP_ID";
  std::string adColonyZoneId = "ADCOLONY_ZONE_ID";

  static std::string getEngineAdsAppId() { return Instance()->engineAdsAppId; }
  static std::string getAdmobBannerId() { return Instance()->AdMobBannerId; }
  static std::string getAdmobInsterstitialId() { return Instance()->AdMobInsterstitialId; }
  static std::string getAdColonyAppId() { return Instance()->adColonyAppId; }
  static std::string getAdColonyZoneId() { return Instance()->adColonyZoneId; }

  // Each writes the shared asset (whichever object it is called on), only when the value differs.
  void SetEngineAdsAppId(const std::string& id) { setIfDifferent(&AdsSettings::engineAdsAppId, id); }
  void SetAdmobBannerId(const std::string& id) { setIfDifferent(&AdsSettings::AdMobBannerId, id); }
  void SetAdmobInsterstitialId(const std::string& id) {
    setIfDifferent(&AdsSettings::AdMobInsterstitialId, id);
  }
  void SetAdColonyAppId(const std::string& id) { setIfDifferent(&AdsSettings::adColonyAppId, id); }
  void SetAdColonyZoneId(const std::string& id) { setIfDifferent(&AdsSettings::adColonyZoneId, id); }
  std::string getVantrelVersion() const { return Instance()->vantrelVersionName; }

  /// The shared asset of `library`: its "Ads Settings" if that is an AdsSettings, else a blank one.
  static std::shared_ptr<AdsSettings> InstanceIn(engine::ContentLibrary* library);
  static void describe(engine::FieldTable<AdsSettings>& t);

 private:
  static constexpr const char* kAssetName = "Ads Settings";
  /// The shared asset of the game's content library.
  static std::shared_ptr<AdsSettings> Instance();
  /// Marks the asset changed for a settings editor; nothing to do in the running game.
  static void DirtyEditor() {}
  void setIfDifferent(std::string AdsSettings::*field, const std::string& value) {
    auto shared = Instance();
    if (shared.get()->*field != value) shared.get()->*field = value;
  }
};

}  // namespace Vantrel
