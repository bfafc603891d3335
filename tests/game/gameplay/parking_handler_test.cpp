/*
 * Feeds contacts to a parking zone by hand and advances it in fixed steps, checking how it fills,
 * when it reports completion and when its indicator is visible. The fixture's makeZone has to come
 * first in a test: it creates the zone and its optional image and starts counting completion
 * events. After that a test changes the zone's settings, sends bodies in or out and runs steps.
 * The expected fills follow from speed times colliders times steps, with 0.004 per step where a
 * test sets no speed.
 */
#include "game/gameplay/parking_handler.h"

#include "contact_fixture.h"
#include "tests/case_names.h"

using gameplay_test::Body;
using gameplay_test::Level;

namespace {

// A parking zone with its indicator image (hidden until the tractor arrives) and a counter on its event.
struct Parking : Level {
  engine::Image* image = nullptr;
  game::ParkingZone* zone = nullptr;
  std::shared_ptr<int> completed;

  // Builds the zone variant named by the template argument and leaves it ready but not yet run. No
  // step happens here, so the caller can still change fields on the returned zone before its first
  // frame. Without an image, the image member stays null and the zone keeps its default image
  // field.
  template <class Zone = ParkingHandler>
  Zone& makeZone(bool withImage = true, const std::string& sprite = "parking_fill") {
    if (withImage) {
      engine::SceneObject& indicator = rt.createObject("ParkingFill");
      image = &indicator.addComponent<engine::Image>();
      image->sprite = sprite;
      indicator.setActive(false);
    }
    Zone& z = rt.createObject("ParkingZone").addComponent<Zone>();
    if (image) z.parkingImage = image;
    zone = &z;
    // Counting starts before the test can run a step, so no completion can be missed.
    completed = counter(z.ParkingCompleteEvent);
    return z;
  }
  // Needs a zone made with an image, as it follows the pointer unchecked.
  bool indicatorShown() const { return image->object().activeSelf(); }
};

// The steps are one divided by speed times colliders: 0.004 with one collider gives 250, and with
// two colliders 125.
struct FillCase {
  float speed;  // fill per step
  int colliders;
  int stepsToFill;
};

class ParkingFill : public Parking, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ParkingFill, FillsInStepsPerColliderAndFiresOnTheLastOne) {
  makeZone().fillingSpeed = GetParam().speed;
  Body tractor = body("Tractor");
  contacts.enter(*zone, tractor);
  // The first collider entered above, so the loop starts at 1 and adds only the others. They
  // belong to the same tractor, yet each one adds its own share of fill per step.
  for (int i = 1; i < GetParam().colliders; ++i) contacts.enter(*zone, secondCollider(tractor));
  // Stops one step short of full. At 0.004 with two colliders, 124 steps give 0.992, which is 1
  // minus one step's 0.008. The next step must then both fill the zone and fire the event.
  steps(GetParam().stepsToFill - 1);
  EXPECT_EQ(image->type, engine::ImageType::Filled);
  EXPECT_NEAR(image->fillAmount(), 1.f - GetParam().speed * GetParam().colliders, 1e-4);
  EXPECT_TRUE(indicatorShown());
  EXPECT_EQ(*completed, 0);
  steps(1);
  EXPECT_EQ(*completed, 1);
  EXPECT_TRUE(zone->isFillingComplete);
  EXPECT_FALSE(indicatorShown()) << "the indicator hides once full";
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.f);
}

// 0.01 is a little less than a hundredth as a float; the designer still means a hundred steps.
INSTANTIATE_TEST_SUITE_P(Speeds, ParkingFill,
                         ::testing::Values(FillCase{0.004f, 1, 250}, FillCase{0.004f, 2, 125},
                                           FillCase{0.01f, 1, 100}, FillCase{0.001f, 1, 1000}),
                         [](const auto& info) {
                           return case_names::join("speed", info.param.speed, "colliders",
                                                   info.param.colliders);
                         });

// Each stay of 300 steps is longer than the 250 needed to fill, so a zone that started over after
// the second entry would fire again and be caught by the count.
TEST_F(Parking, FiresExactlyOnceThoughTheTractorStaysLeavesAndComesBack) {
  makeZone();
  Body tractor = body("Tractor");
  contacts.enter(*zone, tractor);
  steps(300);
  contacts.leave(*zone, tractor);
  steps(1);
  contacts.enter(*zone, tractor);
  steps(300);
  EXPECT_EQ(*completed, 1);
  EXPECT_FALSE(indicatorShown()) << "a finished zone ignores entries, so the indicator stays hidden";
  EXPECT_EQ(log.count("trigger enterTractor"), 1) << "the second entry was ignored";
}

// The expected fills use 0.004 per step: 100 steps inside give 0.4, and 10 more after coming back
// give 0.44 if the fill was kept, or 0.04 if leaving emptied it.
struct ReentryCase {
  bool backToStart;
  float fillAfterLeaving;
  float fillAfterComingBack;  // after 10 more steps inside
};
void PrintTo(const ReentryCase& c, std::ostream* os) { *os << (c.backToStart ? "back to start" : "kept"); }

class ParkingReentry : public Parking, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(ParkingReentry, LeavingKeepsOrEmptiesTheFill) {
  makeZone().imageBackToStartWhenExit = GetParam().backToStart;
  Body tractor = body("Tractor");
  contacts.enter(*zone, tractor);
  steps(100);
  contacts.leave(*zone, tractor);
  // These steps run with the tractor outside, which shows that the fill neither grows nor drains
  // while nobody is in the zone.
  steps(20);
  EXPECT_FALSE(indicatorShown());
  EXPECT_NEAR(image->fillAmount(), GetParam().fillAfterLeaving, 1e-4);
  contacts.enter(*zone, tractor);
  steps(10);
  EXPECT_TRUE(indicatorShown());
  EXPECT_NEAR(image->fillAmount(), GetParam().fillAfterComingBack, 1e-4)
      << "only the very first entry empties the indicator";
  EXPECT_EQ(log.count("trigger enterTractor"), 2);
}

INSTANTIATE_TEST_SUITE_P(BackToStart, ParkingReentry,
                         ::testing::Values(ReentryCase{false, 0.4f, 0.44f}, ReentryCase{true, 0.f, 0.04f}),
                         [](const auto& info) {
                           return std::string(info.param.backToStart ? "BackToStart" : "Kept");
                         });

// The cow stays for 300 steps, long enough to complete the zone if it counted. It is still inside
// during the tractor's first 10 steps and gone for the next 10, so the expected 20 times 0.004 =
// 0.08 holds only if it adds nothing.
TEST_F(Parking, BodiesWithAnotherTagNeitherShowFillNorHideTheIndicator) {
  makeZone();
  Body tractor = body("Tractor");
  Body cow = body("Cow", "Animal");
  contacts.enter(*zone, cow);
  steps(300);
  EXPECT_FALSE(indicatorShown());
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.f);
  contacts.enter(*zone, tractor);
  steps(10);
  contacts.leave(*zone, cow);
  steps(10);
  EXPECT_TRUE(indicatorShown()) << "the cow leaving must not hide the tractor's indicator";
  EXPECT_NEAR(image->fillAmount(), 0.08f, 1e-4) << "only the tractor's steps count";
  EXPECT_EQ(*completed, 0);
}

// If the entry did not empty the full image first, the fill would still read 1 after this step.
// The expected 0.004 is a single step counted from zero.
TEST_F(Parking, TheFirstEntryStartsFromEmptyEvenOnAnIndicatorLeftUnprepared) {
  makeZone(true, "");  // no picture: the first frame leaves the image as the scene made it (full)
  steps(1);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.f);
  EXPECT_EQ(image->type, engine::ImageType::Simple);
  contacts.enter(*zone, body("Tractor"));
  steps(1);
  EXPECT_NEAR(image->fillAmount(), 0.004f, 1e-6);
  EXPECT_EQ(*completed, 0);
}

// The zone's own fraction carries the progress, so the usual 250 steps complete it with no image
// to draw on.
TEST_F(Parking, AZoneWithoutAnImageStillCompletesTheLevel) {
  makeZone(false);
  contacts.enter(*zone, body("Tractor"));
  steps(250);
  EXPECT_EQ(*completed, 1);
  EXPECT_FLOAT_EQ(zone->fillFraction(), 1.f);
}

// Unlike the plain ParkingHandler, whose tag is "Player" from the start, this variant counts
// nobody until a tag is set. The tractor leaves and enters again after the tag changes, so the 250
// steps are measured from an entry made under the new tag.
TEST_F(Parking, TheUtilityZoneCountsOnlyTheTagTheSceneGivesIt) {
  auto& z = makeZone<Vantrel::Utilities::ParkingHandler>();
  Body tractor = body("Tractor");
  contacts.enter(z, tractor);
  steps(300);
  EXPECT_EQ(*completed, 0) << "no tag set: no body counts";
  EXPECT_FALSE(indicatorShown());
  z.comparingTag = "Player";
  contacts.leave(z, tractor);
  contacts.enter(z, tractor);
  steps(250);
  EXPECT_EQ(*completed, 1);
  EXPECT_EQ(ParkingHandler().comparingTag, "Player");
}

enum class ImageState { Missing, WithoutPicture };

// The expected and notExpected texts are the two messages of one variant, so a case fails if the
// zone reports the other problem instead, or both.
struct SetupErrorCase {
  const char* name;
  bool utility;
  ImageState state;
  const char* expected;
  const char* notExpected;
};
// Makes the test framework print the case name instead of the raw bytes of the struct.
void PrintTo(const SetupErrorCase& c, std::ostream* os) { *os << c.name; }

class ParkingSetupError : public Parking, public ::testing::WithParamInterface<SetupErrorCase> {};

// The empty sprite is passed in every case, but it matters only when an image is made. In the
// Missing cases makeZone creates none.
TEST_P(ParkingSetupError, WritesTheVariantsLineOnTheFirstFrame) {
  bool withImage = GetParam().state != ImageState::Missing;
  if (GetParam().utility)
    makeZone<Vantrel::Utilities::ParkingHandler>(withImage, "");
  else
    makeZone<ParkingHandler>(withImage, "");
  EXPECT_EQ(log.count(GetParam().expected), 0) << "nothing is checked before the first frame";
  steps(1);
  EXPECT_EQ(log.count(GetParam().expected), 1);
  EXPECT_EQ(log.count(GetParam().notExpected), 0);
  // Stops here if nothing was logged, because the next line reads the last entry.
  ASSERT_FALSE(log.entries().empty());
  EXPECT_EQ(log.entries().back().type, engine::LogType::Error);
}

// Both variants make the same two checks but word them differently, so each of the four
// combinations needs its own pair of texts.
INSTANTIATE_TEST_SUITE_P(
    Variants, ParkingSetupError,
    ::testing::Values(SetupErrorCase{"GameplayMissing", false, ImageState::Missing,
                                     "No Image passed in script", "No image found in image component"},
                      SetupErrorCase{"GameplayNoPicture", false, ImageState::WithoutPicture,
                                     "No image found in image component", "No Image passed in script"},
                      SetupErrorCase{"UtilityMissing", true, ImageState::Missing,
                                     "No Image passed in parking handler", "Image Missing in parking image"},
                      SetupErrorCase{"UtilityNoPicture", true, ImageState::WithoutPicture,
                                     "Image Missing in parking image", "No Image passed in parking handler"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
