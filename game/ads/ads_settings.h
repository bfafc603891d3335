#pragma once
// The ids an app receives from individual ad networks, with the version text
// of the Vantrel package: a settings asset loaded by name ("Ads Settings"),
// reached through a shared instance made on first use. The ad SDK takes its
// own keys from its own settings; nothing else in the game reads these.

#include <memory>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/context.h"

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

  static std::string getEngineAdsAppId(engine::Context& c) { return Instance(c).engineAdsAppId; }
  static std::string getAdmobBannerId(engine::Context& c) { return Instance(c).AdMobBannerId; }
  static std::string getAdmobInsterstitialId(engine::Context& c) { return Instance(c).AdMobInsterstitialId; }
  static std::string getAdColonyAppId(engine::Context& c) { return Instance(c).adColonyAppId; }
  static std::string getAdColonyZoneId(engine::Context& c) { return Instance(c).adColonyZoneId; }

  // Each writes the game's shared asset (whichever object it is called on), only when the value differs.
  void SetEngineAdsAppId(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &AdsSettings::engineAdsAppId, id);
  }
  void SetAdmobBannerId(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &AdsSettings::AdMobBannerId, id);
  }
  void SetAdmobInsterstitialId(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &AdsSettings::AdMobInsterstitialId, id);
  }
  void SetAdColonyAppId(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &AdsSettings::adColonyAppId, id);
  }
  void SetAdColonyZoneId(engine::Context& c, const std::string& id) {
    setIfDifferent(c, &AdsSettings::adColonyZoneId, id);
  }
  std::string getVantrelVersion(engine::Context& c) const { return Instance(c).vantrelVersionName; }

  /// The shared asset of the game `context` runs: its content's "Ads Settings" if that is an AdsSettings,
  /// else a blank one; looked up once per game.
  static AdsSettings& Instance(engine::Context& context);
  static void describe(engine::FieldTable<AdsSettings>& t);

 private:
  static constexpr const char* kAssetName = "Ads Settings";
  /// Marks the asset changed for a settings editor; nothing to do in the running game.
  static void DirtyEditor() {}
  static void setIfDifferent(engine::Context& c, std::string AdsSettings::*field, const std::string& value) {
    AdsSettings& shared = Instance(c);
    if (shared.*field != value) shared.*field = value;
  }
};

}  // namespace Vantrel
