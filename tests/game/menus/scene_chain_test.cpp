// The screens of the scene chain as the content scripts write them, played
// through the real input layer: the back key's exit dialog on each menu, the
// keys and the pad reaching the buttons of every screen, one sound manager per
// screen.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/sdk/ads/ads_sdk.h"
#include "game/ads/ads_controller.h"
#include "game/gameplay/game_controller.h"
#include "game/gameplay/timer.h"
#include "game/menus/exit_dialogs.h"
#include "game/settings/sound_manager.h"
#include "menu_fixture.h"

namespace {

using menu_test::Menu;
using namespace Vantrel;

// Key presses as the window delivers them: down on one frame, up on the next.
struct Keys : Menu {
  void key(SDL_Keycode k) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = k;
      input.beginFrame();
      input.handleEvent(e);
      rt->tick(menu_test::kFrame);
    }
  }
  std::string focusedPath() const {
    const engine::Button* b = ui.focused();
    return b ? b->object().path() : "<nothing focused>";
  }
};

struct ExitCase {
  const char* scene;
  const char* question;
  bool yesQuits;  // else yes goes to the main menu through the loading screen
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.scene; }

struct MenuBackKey : Keys, ::testing::WithParamInterface<ExitCase> {};

TEST_P(MenuBackKey, OpensTheExitDialogWithFocusOnNoAndYesLeavesTheScreen) {
  const ExitCase& c = GetParam();
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  open(c.scene);
  frames(2);
  key(SDLK_ESCAPE);
  frame();
  engine::SceneObject* dialog = rt->findByPath("Exit Dialog");
  ASSERT_NE(dialog, nullptr) << "the back key opened no dialog on " << c.scene;
  EXPECT_EQ(text("Exit Dialog/Card/Main Text"), c.question);
  EXPECT_EQ(focusedPath(), "Exit Dialog/Card/No") << "a stray Enter must keep the player on the screen";

  // The dialog's yes lies left of no.
  key(SDLK_LEFT);
  EXPECT_EQ(focusedPath(), "Exit Dialog/Card/Yes");
  key(SDLK_RETURN);
  EXPECT_EQ(rt->quitRequested(), c.yesQuits);
  if (!c.yesQuits) {
    EXPECT_EQ(rt->activeSceneName(), "Loading");
    EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME, ""), "MainMenu");
  }
  EXPECT_EQ(errorLines(""), 0);
}

TEST_P(MenuBackKey, ASecondPressClosesTheDialogAndTheScreenGoesOn) {
  const ExitCase& c = GetParam();
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  open(c.scene);
  frames(2);
  const std::string before = focusedPath();
  key(SDLK_ESCAPE);
  ASSERT_NE(rt->findByPath("Exit Dialog"), nullptr);
  key(SDLK_ESCAPE);
  frame();
  EXPECT_EQ(rt->findByPath("Exit Dialog"), nullptr);
  EXPECT_FALSE(rt->quitRequested());
  EXPECT_FALSE(rt->sceneSwitchPending());
  EXPECT_FLOAT_EQ(rt->clock().timeScale(), 1.f);
  EXPECT_EQ(focusedPath(), before) << "the screen's own buttons take the focus back";
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuBackKey,
    ::testing::Values(ExitCase{"MainMenu", "Are You Sure You Want To Exit?", true},
                      ExitCase{"LevelSelection", "Are You Sure You Want To Move To Main Menu?", false},
                      ExitCase{"Garage", "Are You Sure You Want To Move To Main Menu?", false}),
    [](const auto& info) { return std::string(info.param.scene); });

struct FocusCase {
  const char* name;
  const char* scene;
  bool bonusClaimed;
  const char* focusUnder;  // where the first focused button lies
  bool oneButton;          // the layer has a single button: no direction moves the focus
};
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

struct ScreenFocus : Keys, ::testing::WithParamInterface<FocusCase> {};

TEST_P(ScreenFocus, TheKeysReachTheScreensButtons) {
  const FocusCase& c = GetParam();
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, c.bonusClaimed ? 1 : 0);
  open(c.scene);
  frames(2);
  const std::string first = focusedPath();
  EXPECT_EQ(first.rfind(c.focusUnder, 0), 0u) << first;
  // A direction moves the focus among the screen's buttons, all of them on its canvas.
  std::string moved = first;
  for (SDL_Keycode k : {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP}) {
    key(k);
    if (focusedPath() != first) {
      moved = focusedPath();
      break;
    }
  }
  if (!c.oneButton) {
    EXPECT_NE(moved, first) << "no direction moved the focus on " << c.scene;
  }
  EXPECT_EQ(moved.rfind("Canvas/", 0), 0u) << moved;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFocus,
    ::testing::Values(FocusCase{"WelcomeBonus", "MainMenu", false, "Canvas/Welcome Dialog/Card/Claim", true},
                      FocusCase{"MainMenu", "MainMenu", true, "Canvas/", false},
                      FocusCase{"LevelSelection", "LevelSelection", true, "Canvas/Mode Panel/", false},
                      FocusCase{"Garage", "Garage", true, "Canvas/", false},
                      FocusCase{"GameComplete", "GameComplete", true, "Canvas/", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One sound manager per screen: each scene's buttons click through its own, and a second one would
// leave the clicks to whichever was made last.
class OneSoundManager : public Menu, public ::testing::WithParamInterface<const char*> {};

TEST_P(OneSoundManager, EachScreenOfTheChainHasExactlyOne) {
  open(GetParam());
  frame();
  EXPECT_EQ(rt->findAll<SoundManager>().size(), 1u);
  EXPECT_EQ(SoundManager::Instance.get(), rt->findAll<SoundManager>().front());
}

INSTANTIATE_TEST_SUITE_P(Chain, OneSoundManager,
                         ::testing::Values("StartupLoading", "MainMenu", "LevelSelection", "Garage",
                                           "Loading", "GamePlay", "GameComplete"),
                         [](const auto& info) { return std::string(info.param); });

// The pause screen's ads on the real gameplay scene, with the kept controller from the real start-up
// scene: the pause button puts up the pause preset's banner and native, resume takes them off.
// An exit dialog opened meanwhile takes the native off until it closes.
struct PauseScreenAds : Keys {
  engine::AdsSdk ads;

  void SetUp() override {
    prefs().setInt(engine::AdsSdk::kConsentKey, 1);
    engine::AdsSdkSettings quick;
    quick.startLatency = 0.1f;
    quick.loadLatency = 0.1f;
    quick.closeDelay = 0.2f;
    ads.setSettings(quick);
    ctx.setAds(&ads);
    ads.attach(*rt);
  }
  // The game ends before the SDK it uses.
  void TearDown() override { rt.reset(); }

  // Start-up: the SDK starts, the first loads come in and the app-open ad is closed as soon as it can be.
  void startUp() {
    open("StartupLoading");
    for (int i = 0; i < 120; ++i) {
      if (ads.showingAd() && ads.closeCountdown() <= 0.f) ads.pressClose();
      frame();
    }
    ASSERT_TRUE(AdsController::isInitialized);
    ASSERT_EQ(ads.showingAd(), nullptr);
  }

  bool visible(const std::vector<std::shared_ptr<engine::AdsView>>& views, std::size_t i) const {
    return i < views.size() && views[i] && views[i]->visible();
  }
};

TEST_F(PauseScreenAds, PauseShowsThePausePresetAndResumeTakesItOff) {
  startUp();
  open("GamePlay");
  frames(3);
  ASSERT_NE(AdsController::Instance.get(), nullptr) << "the controller is kept across scenes";
  const AdsController& c = *AdsController::Instance;
  // Banner Two and native One, as the gameplay scene's Preset_1 names them.
  EXPECT_FALSE(visible(c.multipleBannerAdView, 1));
  EXPECT_FALSE(visible(c.multipleNativeAdView, 0));
  ASSERT_TRUE(click("Canvas/Objective Screen/Card/OK"));
  ASSERT_TRUE(click("Canvas/HUD/Pause"));
  ASSERT_TRUE(shown("Canvas/Pause Screen"));
  EXPECT_TRUE(visible(c.multipleBannerAdView, 1));
  EXPECT_TRUE(visible(c.multipleNativeAdView, 0));
  // The exit dialog over the pause screen takes the native, which it would lie under, off while it is open.
  key(SDLK_ESCAPE);
  ASSERT_NE(rt->findByPath("Exit Dialog"), nullptr);
  EXPECT_FALSE(visible(c.multipleNativeAdView, 0));
  EXPECT_TRUE(visible(c.multipleBannerAdView, 1));
  ASSERT_TRUE(click("Exit Dialog/Card/No"));
  EXPECT_EQ(rt->findByPath("Exit Dialog"), nullptr);
  EXPECT_TRUE(visible(c.multipleNativeAdView, 0));
  ASSERT_TRUE(click("Canvas/Pause Screen/Card/Resume"));
  EXPECT_FALSE(shown("Canvas/Pause Screen"));
  EXPECT_FALSE(visible(c.multipleBannerAdView, 1));
  EXPECT_FALSE(visible(c.multipleNativeAdView, 0));
}

// Every way into the pause shows the pause screen's ads, and every way out takes them off: the
// presets once hung on the on-screen buttons only, so P, Start or a lost focus paused without them
// and a resume by P left them over play.
struct PausePath {
  const char* name;
  SDL_Event pause;     // what pauses (a key or a window event); an empty event clicks the button
  SDL_Keycode resume;  // the key that resumes; SDLK_UNKNOWN clicks Resume
};
void PrintTo(const PausePath& p, std::ostream* os) { *os << p.name; }

SDL_Event keyDown(SDL_Keycode k) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  return e;
}
SDL_Event focusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

struct PauseAdsBy : PauseScreenAds, ::testing::WithParamInterface<PausePath> {};

TEST_P(PauseAdsBy, ThePausePresetComesWithThePauseAndGoesWithTheResume) {
  startUp();
  open("GamePlay");
  frames(3);
  const AdsController& c = *AdsController::Instance;
  ASSERT_TRUE(click("Canvas/Objective Screen/Card/OK"));
  const SDL_Event& how = GetParam().pause;
  if (how.type == 0) {
    ASSERT_TRUE(click("Canvas/HUD/Pause"));
  } else if (how.type == SDL_KEYDOWN) {
    key(how.key.keysym.sym);
  } else {
    input.beginFrame();
    input.handleEvent(how);
    rt->tick(menu_test::kFrame);
  }
  ASSERT_TRUE(shown("Canvas/Pause Screen"));
  EXPECT_TRUE(visible(c.multipleBannerAdView, 1));
  EXPECT_TRUE(visible(c.multipleNativeAdView, 0));
  if (GetParam().resume == SDLK_UNKNOWN)
    ASSERT_TRUE(click("Canvas/Pause Screen/Card/Resume"));
  else
    key(GetParam().resume);
  EXPECT_FALSE(shown("Canvas/Pause Screen"));
  EXPECT_FALSE(visible(c.multipleBannerAdView, 1));
  EXPECT_FALSE(visible(c.multipleNativeAdView, 0));
  EXPECT_FLOAT_EQ(rt->clock().timeScale(), 1.f);
}

INSTANTIATE_TEST_SUITE_P(Paths, PauseAdsBy,
                         ::testing::Values(PausePath{"ButtonThenKeyP", SDL_Event{}, SDLK_p},
                                           PausePath{"KeyPThenKeyP", keyDown(SDLK_p), SDLK_p},
                                           PausePath{"KeyPThenResume", keyDown(SDLK_p), SDLK_UNKNOWN},
                                           PausePath{"FocusLostThenKeyP", focusLost(), SDLK_p}),
                         [](const auto& info) { return std::string(info.param.name); });

// The banner and native draw above every screen but are for the pointer only: no run of the keys puts
// the focus ring on one, so Enter never clicks an ad.
TEST_F(PauseScreenAds, NoKeyPutsTheFocusOnAnAd) {
  startUp();
  open("GamePlay");
  frames(3);
  const AdsController& c = *AdsController::Instance;
  ASSERT_TRUE(click("Canvas/Objective Screen/Card/OK"));
  key(SDLK_p);
  ASSERT_TRUE(visible(c.multipleBannerAdView, 1));
  ASSERT_TRUE(visible(c.multipleNativeAdView, 0));
  std::set<std::string> seen;
  for (int round = 0; round < 4; ++round)
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_DOWN, SDLK_LEFT, SDLK_UP}) {
      key(k);
      seen.insert(focusedPath());
    }
  for (const std::string& path : seen) EXPECT_EQ(path.rfind("Canvas/Pause Screen/", 0), 0u) << path;
  EXPECT_GE(seen.size(), 2u) << "the keys did move the focus";
}

// The result screen's native stands aside while the rating dialog is up (it lay over the dialog's
// text), and comes back once the dialog is answered, by Rate or by Not now.
struct RatingOverAds : PauseScreenAds, ::testing::WithParamInterface<const char*> {};

TEST_P(RatingOverAds, TheNativeIsOffWhileTheRatingDialogIsUp) {
  startUp();
  prefs().setInt(PrefsConstants::RATE_US_DIALOG_COUNT, 1);
  open("GameComplete");
  frames(3);
  const AdsController& c = *AdsController::Instance;
  ASSERT_TRUE(shown("Rate Us Dialog"));
  EXPECT_FALSE(visible(c.multipleNativeAdView, 0));
  ASSERT_TRUE(click(std::string("Rate Us Dialog/Card/") + GetParam()));
  frame();
  EXPECT_FALSE(shown("Rate Us Dialog"));
  EXPECT_TRUE(visible(c.multipleNativeAdView, 0)) << "the screen's native is back";
}

INSTANTIATE_TEST_SUITE_P(Answers, RatingOverAds, ::testing::Values("Rate", "Not Now"), [](const auto& info) {
  return std::string(info.param) == "Rate" ? "Rate" : "NotNow";
});

// The rewarded flow of the result screen: after a win the player may watch a rewarded ad for the
// level's coins a second time. Watched to its end it pays once and the button goes; closed early it
// pays nothing and the button stays for another try.
struct DoubleCoins : PauseScreenAds, ::testing::WithParamInterface<bool> {};

TEST_P(DoubleCoins, AWatchedRewardedAdPaysTheLevelsCoinsOnceMore) {
  const bool watchToTheEnd = GetParam();
  engine::AdsSdkSettings quick = ads.settings();
  quick.rewardedLength = 0.5f;
  ads.setSettings(quick);
  startUp();
  prefs().setInt(PrefsConstants::RATE_US_DIALOG_COUNT, -5);  // no rating dialog over the panel
  prefs().setInt(PrefsConstants::TOTAL_COINS, 300);
  open("GameComplete");
  frames(3);
  ASSERT_TRUE(shown("Canvas/Complete Panel/Double Coins"));
  ASSERT_TRUE(ads.rewarded().isLoaded());
  ASSERT_TRUE(click("Canvas/Complete Panel/Double Coins"));
  ASSERT_NE(ads.showingAd(), nullptr) << "the rewarded ad is up";
  const float wait = watchToTheEnd ? quick.rewardedLength + quick.closeDelay : quick.closeDelay;
  for (int i = 0; i < static_cast<int>(wait / menu_test::kFrame) + 4; ++i) frame();
  ASSERT_TRUE(ads.pressClose());
  frames(3);
  if (watchToTheEnd) {
    EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, 0), 1300);
    EXPECT_EQ(text("Canvas/Complete Panel/Coins"), "+2000 coins");
    EXPECT_FALSE(shown("Canvas/Complete Panel/Double Coins")) << "one doubling per level";
    EXPECT_TRUE(logs.contains("event 'RewardAdShowSuccess'"));
  } else {
    EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, 0), 300);
    EXPECT_EQ(text("Canvas/Complete Panel/Coins"), "+1000 coins");
    EXPECT_TRUE(shown("Canvas/Complete Panel/Double Coins"));
  }
}

INSTANTIATE_TEST_SUITE_P(Watch, DoubleCoins, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ToTheEnd" : "ClosedEarly"; });

// Every screen laid out at the supported shapes with its own banners up: no control the keys can reach
// lies under a banner or over another control.
struct LayoutCase {
  const char* scene;
  glm::vec2 size;
  bool pause;    // the gameplay scene, paused
  bool options;  // the options screen opened over it
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.scene << " " << c.size.x << "x" << c.size.y; }

struct ScreenLayout : PauseScreenAds, ::testing::WithParamInterface<LayoutCase> {};

bool overlap(const engine::UiRect& a, const engine::UiRect& b) {
  return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f &&
         b.min.y < a.max.y - 0.5f;
}

TEST_P(ScreenLayout, NoFocusableControlLiesUnderABannerOrOverAnother) {
  const LayoutCase& c = GetParam();
  ui.setScreenSize(c.size);
  input.setScreenSize(static_cast<int>(c.size.x), static_cast<int>(c.size.y));
  startUp();
  prefs().setInt(PrefsConstants::RATE_US_DIALOG_COUNT, -5);
  prefs().setInt(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
  open(c.scene);
  frames(3);
  if (c.pause) {
    ASSERT_TRUE(click("Canvas/Objective Screen/Card/OK"));
    key(SDLK_p);
    ASSERT_TRUE(shown("Canvas/Pause Screen"));
  }
  if (c.options) {
    std::string opener;
    for (engine::Button* b : ui.focusable())
      if (b->object().name() == "Options") opener = b->object().path();
    ASSERT_FALSE(opener.empty()) << "no options button on " << c.scene;
    ASSERT_TRUE(click(opener));
    ASSERT_TRUE(shown("Options Panel/Screen"));
  }
  frames(2);
  const AdsController& ads = *AdsController::Instance;
  std::vector<engine::UiRect> banners;
  for (const auto& v : ads.multipleBannerAdView)
    if (v && v->visible() && v->overlay())
      if (const engine::UiElement* e = ui.find(*v->overlay())) banners.push_back(e->rect);
  ASSERT_FALSE(banners.empty()) << "every screen here shows a banner";
  const std::vector<engine::Button*> controls = ui.focusable();
  ASSERT_FALSE(controls.empty());
  std::vector<std::pair<std::string, engine::UiRect>> rects;
  for (engine::Button* b : controls)
    if (const engine::UiElement* e = ui.find(b->object())) rects.emplace_back(b->object().path(), e->rect);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (const engine::UiRect& banner : banners)
      EXPECT_FALSE(overlap(rects[i].second, banner)) << rects[i].first << " lies under a banner";
    for (std::size_t j = i + 1; j < rects.size(); ++j)
      EXPECT_FALSE(overlap(rects[i].second, rects[j].second))
          << rects[i].first << " overlaps " << rects[j].first;
    const engine::UiRect& r = rects[i].second;
    EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= c.size.x + 0.5f &&
                r.max.y <= c.size.y + 0.5f)
        << rects[i].first << " is cut by the window's edge";
  }
}

std::vector<LayoutCase> layoutCases() {
  std::vector<LayoutCase> out;
  for (glm::vec2 size : {glm::vec2{1024, 768}, glm::vec2{1280, 720}, glm::vec2{2560, 1080}})
    for (const char* scene : {"MainMenu", "LevelSelection", "Garage", "GameComplete"})
      out.push_back({scene, size, false, false});
  for (glm::vec2 size : {glm::vec2{1024, 768}, glm::vec2{1280, 720}, glm::vec2{2560, 1080}}) {
    out.push_back({"GamePlay", size, true, false});
    out.push_back({"MainMenu", size, false, true});
    out.push_back({"GamePlay", size, true, true});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayout, ::testing::ValuesIn(layoutCases()), [](const auto& info) {
  return std::string(info.param.scene) + (info.param.pause ? "Paused" : "") +
         (info.param.options ? "Options" : "") + "_" + std::to_string(static_cast<int>(info.param.size.x)) +
         "x" + std::to_string(static_cast<int>(info.param.size.y));
});

// The failed panel names the cause: once it said "Time ran out" after a fence loss too.
struct LossCase {
  const char* name;
  bool byTime;
  const char* hint;
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
struct LossHint : Keys, ::testing::WithParamInterface<LossCase> {};

TEST_P(LossHint, TheFailedPanelSaysWhyTheLevelWasLost) {
  open("GamePlay");
  frames(2);
  GameController* gc = GameController::Instance.get();
  ASSERT_NE(gc, nullptr);
  if (GetParam().byTime) {
    // The scene's own countdown at its end.
    Timer* timer = Timer::Instance.get();
    ASSERT_NE(timer, nullptr);
    timer->CurrentTime = 0.f;
    timer->TimeOver();
  } else {
    gc->levelFailed();  // what a deadly fence's contact calls
  }
  open("GameComplete");
  frames(2);
  ASSERT_TRUE(shown("Canvas/Failed Panel"));
  EXPECT_EQ(text("Canvas/Failed Panel/Hint"), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(Causes, LossHint,
                         ::testing::Values(LossCase{"TimeUp", true, "Time ran out. Try again!"},
                                           LossCase{"Fence", false,
                                                    "Careful: you hit something. Try again!"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The options over the pause screen: they take the native off while open, keep the pause key from
// resuming the game under them, and close on the back key without opening the exit dialog.
TEST_F(PauseScreenAds, TheOptionsOverThePauseScreenKeepThePauseAndPutTheNativeBack) {
  startUp();
  open("GamePlay");
  frames(3);
  const AdsController& c = *AdsController::Instance;
  ASSERT_TRUE(click("Canvas/Objective Screen/Card/OK"));
  ASSERT_TRUE(click("Canvas/HUD/Pause"));
  const float paused = rt->clock().timeScale();
  ASSERT_TRUE(visible(c.multipleNativeAdView, 0));
  ASSERT_TRUE(click("Canvas/Pause Screen/Card/Options"));
  ASSERT_TRUE(shown("Options Panel/Screen"));
  EXPECT_FALSE(visible(c.multipleNativeAdView, 0));
  key(SDLK_p);
  EXPECT_TRUE(shown("Canvas/Pause Screen")) << "the pause key does not resume under the options";
  EXPECT_EQ(rt->clock().timeScale(), paused);
  key(SDLK_ESCAPE);
  EXPECT_FALSE(shown("Options Panel/Screen"));
  EXPECT_EQ(rt->findByPath("Exit Dialog"), nullptr);
  EXPECT_TRUE(shown("Canvas/Pause Screen"));
  EXPECT_TRUE(visible(c.multipleNativeAdView, 0)) << "the native is back with the pause screen";
}

// A back key pressed from code during a frame (a player driver) while an interstitial is open closes
// the ad at the frame's end; the screen's back handler, running in between, must leave it alone.
TEST_F(PauseScreenAds, TheBackKeyOfAnOpenAdOpensNoExitDialog) {
  startUp();
  open("GamePlay");
  frames(3);
  ASSERT_NE(GameBackHandler::Instance.get(), nullptr);
  AdsController::Instance->ShowInterstitial();
  frame();
  ASSERT_NE(ads.showingAd(), nullptr);
  input.injectKeyDown("Escape");
  GameBackHandler::Instance->onFrame();
  EXPECT_EQ(rt->findByPath("Exit Dialog"), nullptr);
  EXPECT_FALSE(GameBackHandler::Instance->isDialogOpen);
  input.injectKeyUp("Escape");
  // Once the ad is gone the same key opens the dialog.
  for (int i = 0; i < 60 && ads.showingAd(); ++i) {
    if (ads.closeCountdown() <= 0.f) ads.pressClose();
    frame();
  }
  ASSERT_EQ(ads.showingAd(), nullptr);
  input.injectKeyDown("Escape");
  GameBackHandler::Instance->onFrame();
  EXPECT_TRUE(GameBackHandler::Instance->isDialogOpen);
}

}  // namespace
