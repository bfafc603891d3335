/*
 * Checks the game's settings, which come from a JSON asset in the content library, and the keys
 * under which the game keeps numbers in its store. The getters are static and find one shared
 * settings object through the context, so a test that needs an asset sets its library there before
 * it reads. Without an asset they answer with built-in defaults. The switch for UI animation is
 * different: its value lives in the store.
 */
#include "game/settings/game_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "game/register_types.h"
#include "game/settings/prefs_constants.h"
#include "tests/case_names.h"

using Vantrel::GameSettings;
namespace fs = std::filesystem;

namespace {

struct Settings : ::testing::Test {
  void SetUp() override {
    engine::LogOutput::setEcho(false);
    game::registerTypes(registry);
    context.setStore(store.get());
  }
  void TearDown() override { engine::LogOutput::setEcho(true); }
  engine::Registry registry;
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::Context context;
};

TEST_F(Settings, WithoutAnAssetEveryGetterReturnsTheDefaults) {
  // Nothing in these tests creates this folder, so the library has no asset to find.
  engine::ContentLibrary empty(fs::temp_directory_path() / "tractor-no-content", registry);
  context.setContent(&empty);
  EXPECT_EQ(GameSettings::getMainMenuSceneName(context), "MainMenu");
  EXPECT_EQ(GameSettings::getLoadingSceneName(context), "Loading");
  EXPECT_EQ(GameSettings::getLevelSelectionSceneName(context), "LevelSelection");
  EXPECT_EQ(GameSettings::getGarageSceneName(context), "Garage");
  EXPECT_EQ(GameSettings::getGamePlaySceneName(context), "GamePlay");
  EXPECT_EQ(GameSettings::getStartupLoadingSceneName(context), "StartupLoading");
  EXPECT_EQ(GameSettings::getGameCompleteSceneName(context), "GameComplete");
  EXPECT_FLOAT_EQ(GameSettings::getPausedTimeScale(context), 0.01f);
  EXPECT_FLOAT_EQ(GameSettings::getResumedTimeScale(context), 1.0f);
  EXPECT_TRUE(GameSettings::getButtonClickSound(context).empty());
  EXPECT_FALSE(GameSettings::getIsTestBuild(context));
  EXPECT_EQ(GameSettings::getUiAnimationDistance(context), 300);
  EXPECT_FLOAT_EQ(GameSettings::getUIAnimationDuration(context), 0.2f);
}

TEST_F(Settings, TheAssetIsLoadedOnceAndSharedEvenIfTheFileChangesLater) {
  fs::path root = fs::temp_directory_path() / ("tractor-settings-" + std::to_string(::getpid()));
  fs::create_directories(root / "settings");
  auto write = [&](const char* scene) {
    std::ofstream(root / "settings" / "Game Settings.json")
        << R"({"type":"Vantrel.GameSettings","mainMenuSceneName":")" << scene
        << R"(","pausedTimeScale":0.05})";
  };
  write("Home");
  engine::ContentLibrary lib(root, registry);
  context.setContent(&lib);
  EXPECT_EQ(GameSettings::getMainMenuSceneName(context), "Home");
  EXPECT_FLOAT_EQ(GameSettings::getPausedTimeScale(context), 0.05f);
  EXPECT_EQ(GameSettings::getGarageSceneName(context), "Garage")
      << "fields the asset leaves out keep their defaults";
  // The file is replaced after the getters have loaded the asset. Home must still come back, and
  // through PrefsConstants too, which shows that it reads the same shared object.
  write("Elsewhere");
  EXPECT_EQ(GameSettings::getMainMenuSceneName(context), "Home");
  EXPECT_EQ(PrefsConstants::MAIN_MENU_SCENE_NAME(context), "Home");
  fs::remove_all(root);
}

TEST_F(Settings, TheRealAssetMatchesTheSceneNamesTheGameUses) {
  engine::ContentLibrary lib(TRACTOR_CONTENT_DIR, registry);
  context.setContent(&lib);
  // Asserted first, because GamePlay is also the default scene name: without the asset the next
  // check would still pass. The click sound does tell the two apart, as its default is empty.
  ASSERT_NE(engine::loadSettingsAsset<GameSettings>(context, "Game Settings"), nullptr);
  EXPECT_EQ(PrefsConstants::GAMEPLAY_SCENE_NAME(context), "GamePlay");
  EXPECT_EQ(GameSettings::getButtonClickSound(context).name, "button_click");
}

struct ShowCase {
  std::optional<int> stored;
  bool expected;
};

class ShowUiAnimation : public Settings, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowUiAnimation, IsOnOnlyForExactlyOne) {
  // An empty optional leaves the key out, so the switch is also tested with nothing stored.
  // Numbers other than 1 mean off, 2 and -1 included.
  if (GetParam().stored) store->setInt("SHOW_UI_ANIMATION_VANTREL", *GetParam().stored);
  EXPECT_EQ(GameSettings::getIsShowUiAnimation(context), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ShowUiAnimation,
                         ::testing::Values(ShowCase{std::nullopt, false}, ShowCase{0, false},
                                           ShowCase{1, true}, ShowCase{2, false}, ShowCase{-1, false}),
                         [](const auto& info) { return case_names::join("stored", info.param.stored); });

TEST_F(Settings, TheSetterStoresOneOrZero) {
  GameSettings editor;
  editor.SetIsShowUiAnimation(context, true);
  // The fallback -5 is neither 1 nor 0, so a setter that stored nothing would show.
  EXPECT_EQ(store->getInt("SHOW_UI_ANIMATION_VANTREL", -5), 1);
  editor.SetIsShowUiAnimation(context, false);
  EXPECT_EQ(store->getInt("SHOW_UI_ANIMATION_VANTREL", -5), 0);
}

TEST_F(Settings, SettersOnAnyAssetChangeTheSharedInstance) {
  // The setters go through the context to the shared object and leave `other` itself untouched:
  // its pausedTimeScale stays 0.01 while the getter returns 0.2. No content is set here, so this
  // also works when there is no asset to load.
  GameSettings other;
  other.SetPausedTimeScale(context, 0.2f);
  other.SetMainMenuSceneName(context, "Front");
  EXPECT_FLOAT_EQ(GameSettings::getPausedTimeScale(context), 0.2f);
  EXPECT_EQ(GameSettings::getMainMenuSceneName(context), "Front");
  EXPECT_FLOAT_EQ(other.pausedTimeScale, 0.01f) << "the asset the setter is called on is not the shared one";
}

TEST_F(Settings, KeysAreTheStoredNamesTheGameReads) {
  // The names are spelled out in full because saved progress lies under these exact strings; with
  // another spelling, a vehicle already unlocked would read as missing.
  EXPECT_EQ(PrefsConstants::unlockedVehicleKey(3), "UnlockedVehicle3");
  store->setInt(PrefsConstants::unlockedVehicleKey(3), 1);
  EXPECT_EQ(store->getInt("UnlockedVehicle3"), 1);
  EXPECT_FALSE(store->hasKey("UnlockedVehicle03")) << "a zero-padded index is another key";
  EXPECT_STREQ(PrefsConstants::AFTER_LOADING_SCENE_NAME, "SceneToLoad");
  EXPECT_STREQ(PrefsConstants::UNLOCKED_ALL_LEVELS, "UnlockAllLevels");
}

TEST_F(Settings, DeletingEveryKeyBringsBackTheDefaults) {
  store->setInt(PrefsConstants::TOTAL_COINS, 5000);
  store->setInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 4);
  store->setInt(PrefsConstants::unlockedVehicleKey(2), 1);
  store->setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  store->deleteAll();
  EXPECT_EQ(store->getInt(PrefsConstants::TOTAL_COINS, 0), 0);
  EXPECT_EQ(store->getInt(PrefsConstants::UNLOCKED_LEVELS_COUNT, 0), 0);
  EXPECT_NE(store->getInt(PrefsConstants::unlockedVehicleKey(2), 0), 1);
  EXPECT_NE(store->getInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 0), 1);
  // For a missing key the store hands back the fallback of the caller, so the same deleted key
  // reads as 9 here and as 10 on the next line.
  EXPECT_EQ(store->getInt(PrefsConstants::TOTAL_LEVELS, 9), 9) << "the game controller's default";
  EXPECT_EQ(store->getInt(PrefsConstants::TOTAL_LEVELS, 10), 10) << "the result screen's default";
}

}  // namespace
