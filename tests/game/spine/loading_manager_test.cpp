// The loading screen between screens, and the start-up scene that always
// leads to the main menu.

#include "game/menus/loading_manager.h"

#include "spine_fixture.h"
#include "tests/case_names.h"

using spine_test::kFrame;
using spine_test::Spine;

namespace {

struct Loading : Spine {
  // Opens `scene` (a loading scene) and runs until another scene replaces it; the real seconds it took.
  double passThrough(const std::string& scene) {
    std::string error;
    EXPECT_TRUE(rt.loadSceneNow(scene, &error)) << error;
    return runUntil([&] { return rt.activeSceneName() != scene; }, 20.0);
  }
};

struct StartUpCase {
  const char* name;
  const char* left;  // "SceneToLoad" from the last run; null: never stored
};
void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

struct StartUp : Loading, ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUp, TheStartUpSceneAlwaysLeadsToTheMainMenu) {
  if (GetParam().left) prefs().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, GetParam().left);
  passThrough("StartupLoading");
  EXPECT_EQ(rt.activeSceneName(), "MainMenu");
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(LastRun, StartUp,
                         ::testing::Values(StartUpCase{"FreshInstall", nullptr},
                                           StartUpCase{"Gameplay", "GamePlay"},
                                           StartUpCase{"ResultScreen", "GameComplete"},
                                           StartUpCase{"TheLoadingSceneItself", "Loading"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TimingCase {
  float timeScale;
  double seconds;  // real seconds from the loading screen's first frame to the target
};
void PrintTo(const TimingCase& c, std::ostream* os) { *os << "time scale " << c.timeScale; }

struct Timing : Loading, ::testing::WithParamInterface<TimingCase> {};

TEST_P(Timing, TheTargetOpensTwoAndAHalfGameSecondsAfterTheLoadingScreenStarts) {
  prefs().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, "Garage");
  rt.clock().setTimeScale(GetParam().timeScale);
  const double took = passThrough("Loading");
  EXPECT_EQ(rt.activeSceneName(), "Garage");
  // The first frame of the loading screen is the one after it was opened.
  EXPECT_NEAR(took - kFrame, GetParam().seconds, 1.5 * kFrame);
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), "Garage") << "the key is only read";
}

INSTANTIATE_TEST_SUITE_P(Scales, Timing, ::testing::Values(TimingCase{1.f, 2.5}, TimingCase{0.5f, 5.0}),
                         [](const auto& info) { return case_names::join("scale", info.param.timeScale); });

TEST_F(Loading, WithoutAStoredTargetTheLoadingScreenOpensTheMainMenu) {
  passThrough("Loading");
  EXPECT_EQ(rt.activeSceneName(), "MainMenu");
}

}  // namespace
