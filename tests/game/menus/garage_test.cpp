// The garage of the real content: the tractor on show, its card and its buttons,
// browsing, purchases with enough and too few coins, the colour panel, the
// camera rig's glide, the moves on and a list longer than the gameplay's.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/scene_render.h"
#include "game/menus/garage_manager.h"
#include "game/settings/player_options.h"
#include "menu_fixture.h"

using menu_test::Menu;

namespace {

// Buy is itself the button that is clicked, while Move On is the parent of the Play and Choose
// Level buttons. For the tractor on show, one of the two is visible and the other hidden.
constexpr const char* kBuy = "Canvas/Buy";
constexpr const char* kMoveOn = "Canvas/Move On";

struct Garage : Menu {
  GarageManager* garage = nullptr;
  // Stores the balance before the scene opens, because the coins label already shows it after the
  // first frame. The garage pointer is null until this has run, so tests call it first or fetch
  // the instance themselves.
  void openGarage(int coins = 0) {
    prefs().setInt(PrefsConstants::TOTAL_COINS, coins);
    open("Garage");
    frame();
    garage = GarageManager::Instance.get();
    ASSERT_NE(garage, nullptr);
  }
  // Gives the index of the tractor on show only if exactly one model is active, and -2 for none or
  // several. With models 1 and 2 both active, shownIndex ends at 2 but count is 2, so the result
  // is -2 and matches no expected index.
  int shownTractor() {
    int shownIndex = -1, count = 0;
    for (std::size_t i = 0; i < garage->carsArray.size(); ++i)
      if (garage->carsArray[i].carModel->activeSelf()) shownIndex = static_cast<int>(i), ++count;
    return count == 1 ? shownIndex : -2;
  }
};

TEST_F(Garage, ItOpensOnTheFreeFirstTractorReadyToMoveOn) {
  // A stored choice other than 0, so that opening on tractor 0 cannot come from reading it back.
  prefs().setInt(PrefsConstants::SELECTED_VEHICLE, 2);
  openGarage(1234);
  EXPECT_EQ(shownTractor(), 0) << "whatever was chosen before";
  EXPECT_TRUE(shown(kMoveOn));
  EXPECT_FALSE(shown(kBuy));
  EXPECT_EQ(text("Canvas/Coins/Coins Text"), "1234");
}

struct BrowseCase {
  const char* name;
  std::vector<const char*> presses;  // "Next" or "Previous"
  // Expected both as the manager's selected index and as the one model that is active, so the two
  // cannot drift apart.
  int shown;
};
void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }
struct Browse : Garage, ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, BrowsingWrapsAtBothEnds) {
  openGarage();
  for (const char* b : GetParam().presses) ASSERT_TRUE(click(std::string("Canvas/") + b));
  EXPECT_EQ(garage->selectedCarIndex, GetParam().shown);
  EXPECT_EQ(shownTractor(), GetParam().shown);
}

// These numbers rest on four tractors: Previous from 0 lands on 3, and four times Next comes round
// to 0. Another number of tractors changes both cases.
INSTANTIATE_TEST_SUITE_P(Presses, Browse,
                         ::testing::Values(BrowseCase{"OneForward", {"Next"}, 1},
                                           BrowseCase{"BackFromTheFirst", {"Previous"}, 3},
                                           BrowseCase{"PastTheLast", {"Next", "Next", "Next", "Next"}, 0},
                                           BrowseCase{"ThereAndBack", {"Next", "Next", "Previous"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Browsing with the arrows: the card of the tractor on show, and only that one, gives its name and
// its handling as bars; and a dearer tractor's bars are all at least as full as a cheaper one's.
TEST_F(Garage, EachTractorOnShowHasItsOwnNamedCardAndDearerOnesHaveFullerBars) {
  openGarage();
  const std::size_t count = garage->carsArray.size();
  // With a single tractor the comparison of neighbours at the end would have nothing to compare
  // and would pass.
  ASSERT_GE(count, 2u);
  // Each name is also part of an object path: Speed is looked up as "Speed Bar/Fill" under the
  // card.
  const char* bars[] = {"Speed", "Pull", "Turning", "Brakes"};
  std::vector<std::string> names;
  std::vector<std::vector<float>> fills;
  // Each round starts with tractor shownIndex on show and ends with a press of Next, which after
  // the last tractor wraps to the first.
  for (std::size_t shownIndex = 0; shownIndex < count; ++shownIndex) {
    SCOPED_TRACE(shownIndex);
    ASSERT_EQ(shownTractor(), static_cast<int>(shownIndex));
    for (std::size_t i = 0; i < count; ++i) {
      const engine::SceneObject* card = garage->carsArray[i].statsCard.get();
      ASSERT_NE(card, nullptr) << "tractor " << i << " has no card";
      // Asks for activity in the hierarchy, so a card under a hidden parent counts as hidden too.
      EXPECT_EQ(card->activeInHierarchy(), i == shownIndex) << "card " << i;
    }
    const std::string card = garage->carsArray[shownIndex].statsCard->path();
    names.push_back(text(card + "/Name"));
    EXPECT_FALSE(names.back().empty());
    fills.emplace_back();
    for (const char* bar : bars) {
      const engine::SceneObject* fill = rt->findByPath(card + "/" + bar + " Bar/Fill");
      // A missing object and a missing Image both end as null here, so one assertion covers the
      // two.
      const engine::Image* image = fill ? fill->getComponent<engine::Image>() : nullptr;
      ASSERT_NE(image, nullptr) << bar;
      EXPECT_EQ(image->type, engine::ImageType::Filled) << bar;
      fills.back().push_back(image->fillAmount());
    }
    ASSERT_TRUE(click("Canvas/Next"));
  }
  // The order of the array is taken as cheap to dear. Since no bar may shrink from one tractor to
  // the next, it is enough to compare neighbours to cover every pair.
  for (std::size_t i = 1; i < count; ++i) {
    EXPECT_NE(names[i], names[i - 1]);
    for (std::size_t b = 0; b < std::size(bars); ++b)
      EXPECT_GE(fills[i][b], fills[i - 1][b]) << bars[b] << " of tractor " << i;
  }
}

TEST_F(Garage, ALockedTractorShowsItsPriceOnTheBuyButton) {
  openGarage();
  ASSERT_TRUE(click("Canvas/Next"));
  EXPECT_TRUE(shown(kBuy));
  EXPECT_FALSE(shown(kMoveOn));
  // The expected price is read from the garage itself, so new prices in the content need no change
  // here. The check that it is above zero keeps the tractor from being a free one.
  EXPECT_EQ(text("Canvas/Buy/Price"), std::to_string(garage->carsArray[1].price));
  EXPECT_GT(garage->carsArray[1].price, 0);
}

struct BuyCase {
  const char* name;
  // Relative to the price, so the cases hold whatever the content asks: -1 gives a balance one
  // coin short of it.
  int coinsAboveThePrice;  // the balance minus the price
  bool bought;
};
void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }
struct Buy : Garage, ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buy, BuyingPaysThePriceOnlyWhenTheBalanceCoversIt) {
  // The price is known only once the scene is open, so the garage opens with no coins and the real
  // balance is stored afterwards. Buying must therefore go by the stored balance at that moment,
  // not by the zero seen on opening.
  prefs().setInt(PrefsConstants::TOTAL_COINS, 0);
  open("Garage");
  frame();
  garage = GarageManager::Instance.get();
  const int price = garage->carsArray[1].price;
  const int balance = price + GetParam().coinsAboveThePrice;
  prefs().setInt(PrefsConstants::TOTAL_COINS, balance);
  ASSERT_TRUE(click("Canvas/Next"));
  ASSERT_TRUE(click(kBuy));
  ASSERT_TRUE(shown("Canvas/Purchase Dialog"));
  ASSERT_TRUE(click("Canvas/Purchase Dialog/Card/Yes"));
  EXPECT_FALSE(shown("Canvas/Purchase Dialog"));
  const bool bought = GetParam().bought;
  // Exactly leaves 0 coins and SevenHundredOver leaves 700, while OneShort keeps its price minus
  // 1. The fallback of -1 is no possible balance, so a lost key fails.
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, -1), bought ? balance - price : balance);
  EXPECT_EQ(prefs().getInt(PrefsConstants::unlockedVehicleKey(1), 0), bought ? 1 : 0);
  // Yes closes the question and opens one of two cards, never both. The buttons behind follow the
  // same outcome: Move On after a purchase, Buy after a refusal.
  EXPECT_EQ(shown("Canvas/Purchase Confirmation"), bought);
  EXPECT_EQ(shown("Canvas/Not Enough Coins"), !bought);
  EXPECT_EQ(shown(kMoveOn), bought);
  EXPECT_EQ(shown(kBuy), !bought);
  if (bought) {
    EXPECT_EQ(text("Canvas/Coins/Coins Text"), std::to_string(balance - price));
    EXPECT_EQ(text("Canvas/Coins/Spent"), std::string("-").append(std::to_string(price)));
    ASSERT_TRUE(click("Canvas/Purchase Confirmation/Card/OK"));
    EXPECT_FALSE(shown("Canvas/Purchase Confirmation"));
  } else {
    ASSERT_TRUE(click("Canvas/Not Enough Coins/Card/OK"));
    EXPECT_FALSE(shown("Canvas/Not Enough Coins"));
    EXPECT_TRUE(shown(kBuy));
  }
}

// Exactly and OneShort sit on either side of the limit: a balance equal to the price is enough,
// one coin less is not.
INSTANTIATE_TEST_SUITE_P(Balance, Buy,
                         ::testing::Values(BuyCase{"Exactly", 0, true},
                                           BuyCase{"SevenHundredOver", 700, true},
                                           BuyCase{"OneShort", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Garage, NoClosesThePurchaseDialogAndChangesNothing) {
  openGarage(100000);
  ASSERT_TRUE(click("Canvas/Next"));
  ASSERT_TRUE(click(kBuy));
  ASSERT_TRUE(click("Canvas/Purchase Dialog/Card/No"));
  EXPECT_FALSE(shown("Canvas/Purchase Dialog"));
  EXPECT_EQ(prefs().getInt(PrefsConstants::TOTAL_COINS, -1), 100000);
  // Asks for the key and not its value, since declining must not even write a 0.
  EXPECT_FALSE(prefs().hasKey(PrefsConstants::unlockedVehicleKey(1)));
}

TEST_F(Garage, WithEveryTractorUnlockedEachShowsTheMoveOnButtons) {
  // One flag unlocks every tractor without a key for each. It is stored before the garage opens,
  // so the first tractor shown already follows it.
  prefs().setInt(PrefsConstants::UNLOCKED_ALL_VEHICLES, 1);
  openGarage();
  for (std::size_t i = 0; i < garage->carsArray.size(); ++i) {
    EXPECT_TRUE(shown(kMoveOn)) << "tractor " << i;
    EXPECT_FALSE(shown(kBuy)) << "tractor " << i;
    ASSERT_TRUE(click("Canvas/Next"));
  }
}

struct MoveCase {
  const char* name;
  const char* button;
  const char* target;
  bool writesVehicle;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
struct MoveOn : Garage, ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveOn, MovingOnHandsTheTractorOnShowToGameplay) {
  // Move On is hidden for a locked tractor, so tractor 2 is unlocked before its buttons are
  // pressed. It is not the tractor the garage opens on, so storing 2 proves that the choice came
  // from browsing.
  prefs().setInt(PrefsConstants::unlockedVehicleKey(2), 1);
  openGarage();
  ASSERT_TRUE(click("Canvas/Next"));
  ASSERT_TRUE(click("Canvas/Next"));
  ASSERT_TRUE(click(GetParam().button));
  frame();
  EXPECT_EQ(prefs().getString(PrefsConstants::AFTER_LOADING_SCENE_NAME), GetParam().target);
  // Back must leave the stored choice alone; as nothing was stored before, the fallback of -1
  // comes back.
  EXPECT_EQ(prefs().getInt(PrefsConstants::SELECTED_VEHICLE, -1), GetParam().writesVehicle ? 2 : -1);
  // All three buttons pass through the Loading scene, and only the stored name tells where the
  // player goes next.
  EXPECT_EQ(rt->activeSceneName(), "Loading");
}

INSTANTIATE_TEST_SUITE_P(Buttons, MoveOn,
                         ::testing::Values(MoveCase{"Play", "Canvas/Move On/Play", "GamePlay", true},
                                           MoveCase{"ChooseLevel", "Canvas/Move On/Choose Level",
                                                    "LevelSelection", true},
                                           MoveCase{"Back", "Canvas/Back", "MainMenu", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Garage, ThePaintButtonShowsAndHidesTheColourPanel) {
  openGarage();
  EXPECT_FALSE(shown("Canvas/Colour Picker"));
  ASSERT_TRUE(click("Canvas/Paint"));
  EXPECT_TRUE(shown("Canvas/Colour Picker"));
  ASSERT_TRUE(click("Canvas/Colour Picker/Close"));
  EXPECT_FALSE(shown("Canvas/Colour Picker"));
}

TEST_F(Garage, ASwatchPaintsTheTractorOnShowAndNothingIsStored) {
  openGarage();
  ASSERT_TRUE(click("Canvas/Next"));
  // Object names count from 1 and the array from 0, so one press of Next shows Tractor_2.
  auto* body = component<engine::MeshRenderer>("Stage/Tractor_2/Body");
  auto* grille = component<engine::MeshRenderer>("Stage/Tractor_2/Hood Grille");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(grille, nullptr);
  // A copy, not a reference, so the later comparison is with the colour from before the paint.
  const glm::vec4 grilleBefore = grille->color;
  ASSERT_TRUE(click("Canvas/Paint"));
  ASSERT_TRUE(click("Canvas/Colour Picker/Swatch 2"));
  // The swatch's bytes as fractions: 0x1E is 30, and 30 / 255 is about 0.118. One byte step is
  // about 0.0039, so a tolerance of 0.001 tells neighbouring values apart.
  EXPECT_NEAR(body->color.r, 0x1E / 255.f, 1e-3f);
  EXPECT_NEAR(body->color.g, 0x5A / 255.f, 1e-3f);
  EXPECT_NEAR(body->color.b, 0xA8 / 255.f, 1e-3f);
  EXPECT_EQ(grille->color, grilleBefore) << "only the body panels take the paint";
  EXPECT_EQ(component<engine::MeshRenderer>("Stage/Tractor_1/Body")->color.r, 0xC6 / 255.f)
      << "the tractors not on show keep theirs";
  EXPECT_FALSE(prefs().hasKey(PrefsConstants::VEHICLE_COLOR_PREF));
}

TEST_F(Garage, TheCameraRigGlidesToTheTractorOnShow) {
  openGarage();
  engine::SceneObject* rig = rt->findByPath("Camera Rig");
  ASSERT_NE(rig, nullptr);
  const glm::vec3 from = rig->transform().position();
  // The rig opens right at the first tractor, so the gap measured below is the full distance
  // between two tractors.
  EXPECT_LT(glm::distance(from, garage->carsArray[0].carModel->transform().position()), 0.01f);
  ASSERT_TRUE(click("Canvas/Next"));
  const glm::vec3 target = garage->carsArray[1].carModel->transform().position();
  const float gap = glm::distance(from, target);
  ASSERT_GT(gap, 1.f);
  const float partway = glm::distance(rig->transform().position(), target);
  // When click returns, the rig must be under way: nearer than at the start, yet with more than a
  // twentieth of the gap left.
  EXPECT_GT(partway, 0.05f * gap) << "a glide, not a jump";
  EXPECT_LT(partway, gap);
  // The cast drops the fraction, so one frame is added to cover the whole glide time: a quotient
  // of 24.6 gives 25 frames, not 24.
  frames(static_cast<int>(garage->rigGlideTime / menu_test::kFrame) + 1);
  // The glide time brings the rig close but need not bring it all the way: under 6% of the gap may
  // remain, and 120 more frames must take that below 1%.
  EXPECT_LT(glm::distance(rig->transform().position(), target), 0.06f * gap);
  frames(120);
  EXPECT_LT(glm::distance(rig->transform().position(), target), 0.01f * gap);
}

TEST_F(Garage, WithReducedMotionTheRigGlidesInHalfTheTimeAndTurnsSlower) {
  // Set before the garage opens, so the calm motion applies from the first frame.
  Vantrel::PlayerOptions::of(ctx).options().general.reduceMotion = true;
  openGarage();
  engine::SceneObject* rig = rt->findByPath("Camera Rig");
  ASSERT_NE(rig, nullptr);
  const glm::vec3 from = rig->transform().position();
  ASSERT_TRUE(click("Canvas/Next"));
  const glm::vec3 target = garage->carsArray[1].carModel->transform().position();
  const float gap = glm::distance(from, target);
  // The same limit of 6% as in the ordinary glide, but after a time shortened by kCalmGlide.
  frames(static_cast<int>(garage->rigGlideTime * GarageManager::kCalmGlide / menu_test::kFrame) + 1);
  EXPECT_LT(glm::distance(rig->transform().position(), target), 0.06f * gap)
      << "most of the way in half the time";
  // A second of turning, measured as the angle the rig's facing sweeps.
  const glm::quat before = rig->transform().rotation();
  frames(static_cast<int>(1.f / menu_test::kFrame));
  // Multiplying by the inverse of the earlier rotation leaves only the turn made since then, whose
  // angle glm gives in radians.
  const float degrees = glm::degrees(glm::angle(rig->transform().rotation() * glm::inverse(before)));
  // The angle says nothing of direction, so the speed loses its sign. Over one second, degrees per
  // second and degrees swept are the same number.
  EXPECT_NEAR(degrees, std::abs(garage->rigTurnSpeed) * GarageManager::kCalmTurn, 0.5f);
}

TEST_F(Garage, AListLongerThanTheGameplayTractorsLeavesTheExtraOutWithOneErrorLine) {
  // Opened without openGarage, which would run a frame at once: the extra tractor has to be in the
  // list before the first frame, after which the list is expected to be cut.
  open("Garage");
  GarageManager* g = GarageManager::Instance.get();
  ASSERT_NE(g, nullptr);
  const std::size_t tractors = g->carsArray.size();
  g->carsArray.push_back(g->carsArray.back());
  g->carsArray.back().price = 50;
  frame();
  EXPECT_EQ(errorLines(std::string("GarageManager: the garage lists ")
                           .append(std::to_string(tractors + 1))
                           .append(" tractors")),
            1);
  EXPECT_EQ(g->carsArray.size(), tractors);
  // One press for each remaining tractor leads full circle: with four the index goes 3, 2, 1, 0.
  // If the extra one still counted, the same four presses would stop at 1.
  for (std::size_t i = 0; i < tractors; ++i) ASSERT_TRUE(click("Canvas/Previous"));
  EXPECT_EQ(g->selectedCarIndex, 0) << "browsing wraps over the gameplay's tractors only";
}

}  // namespace
