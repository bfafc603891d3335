// What holds the game: the time scale, volume and keys the remaining holds
// allow, whatever order they come and go in, and holds that end with their
// owner or its scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/log/log_output.h"
#include "probe.h"

using engine::HoldDesc;
using engine::Holds;
using engine::Runtime;

namespace {

// Three holds as the game takes them: the pause screen (slow, silent), an exit dialog over it
// (slow, modal) and a full-screen ad (stopped, silent, modal).
const HoldDesc kPause{.what = "pause", .timeScale = 0.01f, .volume = 0.f};
const HoldDesc kDialog{.what = "dialog", .timeScale = 0.01f, .modal = true};
const HoldDesc kAd{.what = "ad", .timeScale = 0.f, .volume = 0.f, .modal = true};

struct OrderCase {
  const char* name;
  std::vector<int> takeOrder;     // indexes into {pause, dialog, ad}
  std::vector<int> releaseOrder;  // the same indexes, in the order given back
};

class HoldOrder : public ::testing::TestWithParam<OrderCase> {};

// After each release the game runs at what the holds still in force allow, never at a value
// someone saved before: the fault of a pause released under a dialog that then gave back 0.01.
TEST_P(HoldOrder, TheGameRunsAtWhatTheRemainingHoldsAllow) {
  Runtime rt;
  const HoldDesc descs[] = {kPause, kDialog, kAd};
  Holds::Id ids[3] = {};
  for (int i : GetParam().takeOrder) ids[i] = rt.holds().take(descs[i]);
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 0.f);
  EXPECT_FLOAT_EQ(rt.holds().volume(), 0.f);
  bool left[3] = {true, true, true};
  for (int i : GetParam().releaseOrder) {
    ASSERT_TRUE(rt.holds().release(ids[i]));
    left[i] = false;
    float scale = 1.f, volume = 1.f;
    bool modal = false;
    for (int k = 0; k < 3; ++k)
      if (left[k]) {
        scale = std::min(scale, descs[k].timeScale);
        volume = std::min(volume, descs[k].volume);
        modal = modal || descs[k].modal;
      }
    EXPECT_FLOAT_EQ(rt.clock().timeScale(), scale) << "after giving back " << descs[i].what;
    EXPECT_FLOAT_EQ(rt.holds().volume(), volume) << "after giving back " << descs[i].what;
    EXPECT_EQ(rt.holds().modalHeld(), modal) << "after giving back " << descs[i].what;
  }
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 1.f);
  EXPECT_TRUE(rt.holds().what().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, HoldOrder,
                         ::testing::Values(OrderCase{"LastInFirstOut", {0, 1, 2}, {2, 1, 0}},
                                           OrderCase{"FirstInFirstOut", {0, 1, 2}, {0, 1, 2}},
                                           OrderCase{"PauseUnderTheDialogGoesFirst", {1, 0, 2}, {0, 2, 1}},
                                           OrderCase{"AdBetween", {2, 0, 1}, {1, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Holds, TheGamesOwnScaleStillAppliesBelowTheHoldsAndOutlivesThem) {
  Runtime rt;
  rt.clock().setTimeScale(0.5f);
  const Holds::Id ad = rt.holds().take(kAd);
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 0.f);
  rt.holds().release(ad);
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 0.5f);
  // A hold above the game's own scale does not raise it.
  rt.holds().take({.what = "slight", .timeScale = 0.8f});
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 0.5f);
}

TEST(Holds, GivingBackNothingTwiceOrAStrangersHoldChangesNothing) {
  Runtime rt;
  const Holds::Id pause = rt.holds().take(kPause);
  EXPECT_FALSE(rt.holds().release(0));
  EXPECT_FALSE(rt.holds().release(pause + 100));
  EXPECT_TRUE(rt.holds().release(pause));
  EXPECT_FALSE(rt.holds().release(pause)) << "a second release of the same hold";
  EXPECT_FALSE(rt.holds().held(pause));
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 1.f);
}

TEST(Holds, OutOfRangeAsksAreClampedToStoppedAndFull) {
  Runtime rt;
  const Holds::Id low = rt.holds().take({.what = "below", .timeScale = -3.f, .volume = -1.f});
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 0.f);
  EXPECT_FLOAT_EQ(rt.holds().volume(), 0.f);
  rt.holds().release(low);
  rt.holds().take({.what = "above", .timeScale = 7.f, .volume = 4.f});
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 1.f);
  EXPECT_FLOAT_EQ(rt.holds().volume(), 1.f);
}

TEST(Holds, AModalHoldCanAskWhetherAnotherIsUp) {
  Runtime rt;
  const Holds::Id camera = rt.holds().take({.what = "camera", .modal = true});
  EXPECT_TRUE(rt.holds().modalHeld());
  EXPECT_FALSE(rt.holds().modalHeld(camera)) << "only its own";
  rt.holds().take(kDialog);
  EXPECT_TRUE(rt.holds().modalHeld(camera));
  EXPECT_FALSE(rt.holds().focusHeld());
  rt.holds().take({.what = "key binding", .holdsFocus = true});
  EXPECT_TRUE(rt.holds().focusHeld());
}

TEST(Holds, AnOwnedHoldEndsAtTheEndOfTheFrameItsOwnerIsDestroyedIn) {
  Runtime rt;
  auto& owner = rt.createObject("dialog").addComponent<test::Probe>();
  const Holds::Id hold = rt.holds().take(kDialog, &owner);
  const Holds::Id unowned = rt.holds().take({.what = "unowned", .timeScale = 0.5f});
  rt.tick(0.02f);
  EXPECT_TRUE(rt.holds().held(hold));
  rt.destroy(&owner.object());
  rt.tick(0.02f);
  EXPECT_FALSE(rt.holds().held(hold));
  EXPECT_TRUE(rt.holds().held(unowned)) << "only release() ends a hold without an owner";
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 0.5f);
}

// The fault of a dialog opened just before a scene change: its hold carried on into the next scene.
TEST(Holds, HoldsOfAScenesBehavioursEndWithTheSceneButAKeptObjectsStay) {
  engine::LogOutput::setEcho(false);
  engine::Registry registry;
  test::registerProbe(registry);
  engine::ContentLibrary library{std::string(TRACTOR_TEST_DIR) + "/engine/core/content", registry};
  Runtime rt;
  rt.setContentProvider(&library);
  ASSERT_TRUE(rt.loadSceneNow("First"));
  auto* inScene = rt.findByPath("Manager")->getComponent<test::Probe>();
  ASSERT_NE(inScene, nullptr);
  auto& keeper = rt.createObject("Keeper").addComponent<test::Probe>();
  rt.keepAcrossScenes(&keeper.object());
  const Holds::Id sceneHold = rt.holds().take(kDialog, inScene);
  const Holds::Id keptHold = rt.holds().take({.what = "kept", .timeScale = 0.5f}, &keeper);
  rt.loadScene("First");
  rt.tick(0.02f);
  EXPECT_FALSE(rt.holds().held(sceneHold));
  EXPECT_TRUE(rt.holds().held(keptHold));
  EXPECT_FLOAT_EQ(rt.clock().timeScale(), 0.5f);
  engine::LogOutput::setEcho(true);
}

}  // namespace
