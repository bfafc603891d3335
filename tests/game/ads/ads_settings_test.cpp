// The ad ids asset: its placeholders, the shared instance and its setters,
// and the asset read from a content folder.

#include "game/ads/ads_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/content/registry.h"
#include "engine/core/context.h"
#include "engine/log/log_output.h"
#include "game/register_types.h"

using Vantrel::AdsSettings;

namespace {

// Gives each test its own content root, named from the process id and the running test's name, so
// tests running side by side don't read each other's asset. TearDown removes the whole tree.
struct ContentFolder : ::testing::Test {
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("ads-ids-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  engine::LogCapture logs;
  engine::Registry registry;
  void SetUp() override {
    game::registerTypes(registry);
    std::filesystem::create_directories(root / "settings");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file, so the text is on disk before the test builds its library.
  void write(const std::string& text) { std::ofstream(root / "settings" / "Ads Settings.json") << text; }
};

TEST(AdsSettingsDefaults, WithoutAnAssetEveryGetterGivesItsPlaceholder) {
  // A game without content: the blank shared asset answers.
  engine::Context c;
  EXPECT_EQ(AdsSettings::getEngineAdsAppId(c), "ENGINE_ADS_APP_ID");
  EXPECT_EQ(AdsSettings::getAdmobBannerId(c), "ADMOB_BANNER_ID");
  EXPECT_EQ(AdsSettings::getAdmobInsterstitialId(c), "ADMOB_INSTERSTITIAL_ID");
  EXPECT_EQ(AdsSettings::getAdColonyAppId(c), "ADCOLONY_APP_ID");
  EXPECT_EQ(AdsSettings::getAdColonyZoneId(c), "ADCOLONY_ZONE_ID");
  // Called on an object, unlike the getters above. A freshly made asset is enough, since no
  // content is set on the context.
  EXPECT_EQ(AdsSettings().getVantrelVersion(c), "Version 1.09 beta 1");
}

TEST(AdsSettingsShared, SettersChangeTheSharedAssetWhicheverObjectTheyAreCalledOn) {
  engine::Context c;
  engine::Context other;
  AdsSettings someOther;
  someOther.SetAdColonyZoneId(c, "zone-7");
  EXPECT_EQ(AdsSettings::getAdColonyZoneId(c), "zone-7");
  EXPECT_EQ(someOther.adColonyZoneId, "ADCOLONY_ZONE_ID") << "the object itself is not the shared asset";
  // Writing the value already held must leave it as it is.
  someOther.SetAdColonyZoneId(c, "zone-7");
  EXPECT_EQ(AdsSettings::getAdColonyZoneId(c), "zone-7");
  AdsSettings().SetEngineAdsAppId(c, "app-1");
  EXPECT_EQ(AdsSettings::getEngineAdsAppId(c), "app-1");
  EXPECT_EQ(AdsSettings::getAdmobBannerId(c), "ADMOB_BANNER_ID") << "each setter writes its own field";
  // The asset is held per context, so both setters' changes to the first one stay out of the
  // second.
  EXPECT_EQ(AdsSettings::getEngineAdsAppId(other), "ENGINE_ADS_APP_ID") << "another game has its own asset";
}

TEST_F(ContentFolder, TheAssetInTheContentIsTheSharedOne) {
  // Only two fields are given, which leaves the rest to show that loading starts from the
  // placeholders.
  write(
      R"({"type": "Vantrel.AdsSettings", "AdMobBannerId": "banner-42", "vantrelVersionName": "Version 2"})");
  engine::ContentLibrary library(root, registry);
  engine::Context c;
  c.setContent(&library);
  AdsSettings& shared = AdsSettings::Instance(c);
  EXPECT_EQ(shared.AdMobBannerId, "banner-42");
  EXPECT_EQ(shared.adColonyAppId, "ADCOLONY_APP_ID") << "fields not in the file keep their placeholder";
  // Comparing addresses proves that a second lookup returns the same object, not an equal copy.
  EXPECT_EQ(&AdsSettings::Instance(c), &shared) << "one shared asset";
}

TEST_F(ContentFolder, AnAssetOfAnotherTypeUnderTheNameIsIgnored) {
  // The file has the name that the lookup expects but declares a different type, so the getter
  // must fall back to the placeholder.
  write(R"({"type": "Vantrel.GameSettings", "mainMenuSceneName": "Menu"})");
  engine::ContentLibrary library(root, registry);
  engine::Context c;
  c.setContent(&library);
  EXPECT_EQ(AdsSettings::Instance(c).AdMobBannerId, "ADMOB_BANNER_ID");
}

TEST_F(ContentFolder, AMalformedAssetIsOneErrorLineAndTheBlankAsset) {
  // The id is a number where the field holds text, so reading the asset fails.
  write(R"({"type": "Vantrel.AdsSettings", "AdMobBannerId": 42})");
  engine::ContentLibrary library(root, registry);
  engine::Context c;
  c.setContent(&library);
  EXPECT_EQ(AdsSettings::Instance(c).AdMobBannerId, "ADMOB_BANNER_ID");
  int errors = 0;
  // Each comparison adds 0 or 1, so this counts the entries of type Error.
  for (const auto& e : logs.entries()) errors += e.type == engine::LogType::Error;
  EXPECT_EQ(errors, 1);
}

}  // namespace
