// The ad ids asset: its placeholders, the shared instance and its setters,
// and the asset read from a content folder.

#include "game/ads/ads_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/content/registry.h"
#include "engine/log/log.h"
#include "game/register_types.h"

using Vantrel::AdsSettings;

namespace {

struct ContentFolder : ::testing::Test {
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("ads-ids-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  engine::LogCapture logs;
  void SetUp() override {
    game::registerTypes();
    std::filesystem::create_directories(root / "settings");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void write(const std::string& text) { std::ofstream(root / "settings" / "Ads Settings.json") << text; }
};

TEST(AdsSettingsDefaults, WithoutAnAssetEveryGetterGivesItsPlaceholder) {
  // This test binary gives the game no content library, so the blank shared asset answers.
  EXPECT_EQ(AdsSettings::getEngineAdsAppId(), "ENGINE_ADS_APP_ID");
  EXPECT_EQ(AdsSettings::getAdmobBannerId(), "ADMOB_BANNER_ID");
  EXPECT_EQ(AdsSettings::getAdmobInsterstitialId(), "ADMOB_INSTERSTITIAL_ID");
  EXPECT_EQ(AdsSettings::getAdColonyAppId(), "ADCOLONY_APP_ID");
  EXPECT_EQ(AdsSettings::getAdColonyZoneId(), "ADCOLONY_ZONE_ID");
  EXPECT_EQ(AdsSettings().getVantrelVersion(), "Version 1.09 beta 1");
}

TEST(AdsSettingsShared, SettersChangeTheSharedAssetWhicheverObjectTheyAreCalledOn) {
  AdsSettings someOther;
  const std::string before = AdsSettings::getAdColonyZoneId();
  someOther.SetAdColonyZoneId("zone-7");
  EXPECT_EQ(AdsSettings::getAdColonyZoneId(), "zone-7");
  EXPECT_EQ(someOther.adColonyZoneId, "ADCOLONY_ZONE_ID") << "the object itself is not the shared asset";
  someOther.SetAdColonyZoneId("zone-7");
  EXPECT_EQ(AdsSettings::getAdColonyZoneId(), "zone-7");
  AdsSettings().SetEngineAdsAppId("app-1");
  EXPECT_EQ(AdsSettings::getEngineAdsAppId(), "app-1");
  EXPECT_EQ(AdsSettings::getAdmobBannerId(), "ADMOB_BANNER_ID") << "each setter writes its own field";
  someOther.SetAdColonyZoneId(before);
  AdsSettings().SetEngineAdsAppId("ENGINE_ADS_APP_ID");
}

TEST_F(ContentFolder, TheAssetInTheContentIsTheSharedOne) {
  write(
      R"({"type": "Vantrel.AdsSettings", "AdMobBannerId": "banner-42", "vantrelVersionName": "Version 2"})");
  engine::ContentLibrary library(root);
  auto shared = AdsSettings::InstanceIn(&library);
  EXPECT_EQ(shared->AdMobBannerId, "banner-42");
  EXPECT_EQ(shared->adColonyAppId, "ADCOLONY_APP_ID") << "fields not in the file keep their placeholder";
  EXPECT_EQ(AdsSettings::InstanceIn(&library), shared) << "one shared asset";
}

TEST_F(ContentFolder, AnAssetOfAnotherTypeUnderTheNameIsIgnored) {
  write(R"({"type": "Vantrel.GameSettings", "mainMenuSceneName": "Menu"})");
  engine::ContentLibrary library(root);
  auto shared = AdsSettings::InstanceIn(&library);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->AdMobBannerId, "ADMOB_BANNER_ID");
}

TEST_F(ContentFolder, AMalformedAssetIsOneErrorLineAndTheBlankAsset) {
  write(R"({"type": "Vantrel.AdsSettings", "AdMobBannerId": 42})");
  engine::ContentLibrary library(root);
  auto shared = AdsSettings::InstanceIn(&library);
  EXPECT_EQ(shared->AdMobBannerId, "ADMOB_BANNER_ID");
  int errors = 0;
  for (const auto& e : logs.entries()) errors += e.type == engine::LogType::Error;
  EXPECT_EQ(errors, 1);
}

TEST_F(ContentFolder, TheLookupRunsAgainOnceTheHeldAssetIsGone) {
  write(R"({"type": "Vantrel.AdsSettings", "adColonyAppId": "first"})");
  {
    engine::ContentLibrary library(root);
    EXPECT_EQ(AdsSettings::InstanceIn(&library)->adColonyAppId, "first");
  }
  write(R"({"type": "Vantrel.AdsSettings", "adColonyAppId": "second"})");
  engine::ContentLibrary next(root);
  EXPECT_EQ(AdsSettings::InstanceIn(&next)->adColonyAppId, "second");
}

}  // namespace
