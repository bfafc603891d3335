/*
 * Runs a checkpoint chain without driving: the tests call CheckpointCovered() themselves and read
 * back which checkpoints are shown, the counter text, the completion count and the log.
 * makeChain() builds the objects, and the first steps() call starts the manager, which lists its
 * children, settles the starting index and writes the counter. Whatever the start depends on, such
 * as that index or a directly set counter, must therefore be in place between the two. Covering a
 * checkpoint swaps the shown one for the next, or reports completion on the last.
 */
#include "game/gameplay/check_point_collector_manager.h"

#include "contact_fixture.h"
#include "engine/audio/audio.h"
#include "engine/content/content_library.h"
#include "game/settings/sound_manager.h"
#include "tests/case_names.h"

using gameplay_test::Level;
using Vantrel::Utilities::CheckPointCollectorManager;

namespace {

// A chain of checkpoints under one manager and the HUD counter it finds by tag.
struct Checkpoints : Level {
  // Stays null when makeChain() is called without a counter, so those tests must not read it.
  engine::Text* counterText = nullptr;
  CheckPointCollectorManager* chain = nullptr;
  std::shared_ptr<int> completed;

  CheckPointCollectorManager& makeChain(int count, bool withCounter = true) {
    if (withCounter) {
      engine::SceneObject& counter = rt.createObject("CheckpointCounter");
      counter.setTag("CheckpointText");
      counterText = &counter.addComponent<engine::Text>();
    }
    engine::SceneObject& root = rt.createObject("Checkpoints");
    // Left active and inactive at random by the level designer; the chain decides.
    for (int i = 0; i < count; ++i) rt.createObject("CP" + std::to_string(i), &root).setActive(i % 2 == 1);
    chain = &root.addComponent<CheckPointCollectorManager>();
    chain->checkPointCountTextTag = "CheckpointText";
    // The local object called counter went out of scope with the if block, so this is the
    // fixture's counting helper.
    completed = counter(chain->lastCheckPointCompletionEvent);
    return *chain;
  }
  // The names of the checkpoints that are shown.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    // Looks at the direct children's own flags, so the names come out in chain order and
    // grandchildren are left out.
    for (const auto& child : chain->object().children())
      if (child->activeSelf()) out.push_back(child->name());
    return out;
  }
  using Names = std::vector<std::string>;
};

// Passing a checkpoint chimes on the screen's event channel with the game's own chime; the last one
// leaves the sound to the win.
TEST_F(Checkpoints, EachCheckpointButTheLastChimes) {
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  context.setContent(&library);
  engine::AudioDevice::instance().open(true);
  auto& sounds = rt.createObject("Sound Manager").addComponent<Vantrel::SoundManager>();
  makeChain(2);
  steps(1);
  ASSERT_TRUE(sounds.eventAudioSource);
  EXPECT_FALSE(sounds.eventAudioSource->isPlaying());
  chain->CheckpointCovered();
  EXPECT_TRUE(sounds.eventAudioSource->isPlaying()) << "passing the first of two was silent";
  engine::AudioDevice::instance().update(1.f);  // the silent device's clock: a second later
  // Without silence here, the check after the last checkpoint could not tell a new chime from the
  // tail of the first.
  ASSERT_FALSE(sounds.eventAudioSource->isPlaying()) << "the chime should be short";
  chain->CheckpointCovered();
  EXPECT_FALSE(sounds.eventAudioSource->isPlaying()) << "the last one chimed over the win";
  EXPECT_EQ(*completed, 1);
  engine::AudioDevice::instance().close();
}

TEST_F(Checkpoints, AChainOfFiveCountsUpAndTheLastOneCompletesIt) {
  makeChain(5);
  steps(1);
  EXPECT_EQ(counterText->text, "0 / 5");
  EXPECT_EQ(shown(), Names{"CP0"});
  chain->CheckpointCovered();
  EXPECT_EQ(counterText->text, "1 / 5");
  EXPECT_EQ(shown(), Names{"CP1"});
  for (int i = 0; i < 3; ++i) chain->CheckpointCovered();
  EXPECT_EQ(counterText->text, "4 / 5");
  EXPECT_EQ(shown(), Names{"CP4"});
  EXPECT_EQ(*completed, 0);
  // The fifth cover finds index 4, the last: it hides CP4 and fires the event, but the index stays
  // at 4 instead of moving to 5.
  chain->CheckpointCovered();
  EXPECT_EQ(*completed, 1);
  EXPECT_EQ(counterText->text, "5 / 5") << "all five are behind the tractor";
  EXPECT_TRUE(shown().empty());
  chain->CheckpointCovered();
  EXPECT_EQ(*completed, 2) << "every further call on the last index reports completion again";
  EXPECT_EQ(chain->currentCheckPoint, 4);
  EXPECT_EQ(counterText->text, "5 / 5");
}

struct StartCase {
  int start;
  int expected;
  bool error;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << "start " << c.start; }

// Level already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CheckpointStart : public Checkpoints, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CheckpointStart, TheSceneMayStartTheChainFurtherOn) {
  makeChain(5).currentCheckPoint = GetParam().start;
  steps(1);
  // The index doubles as the number already passed: starting at 3 shows CP3 and reads "3 / 5".
  std::string index = std::to_string(GetParam().expected);
  EXPECT_EQ(shown(), Names{"CP" + index});
  EXPECT_EQ(counterText->text, index + " / 5");
  EXPECT_EQ(log.contains("starts at checkpoint"), GetParam().error);
}

// With five checkpoints the valid indices are 0 to 4: 7 is pulled back to 4 and -1 up to 0, each
// with a logged error.
INSTANTIATE_TEST_SUITE_P(Indices, CheckpointStart,
                         ::testing::Values(StartCase{0, 0, false}, StartCase{3, 3, false},
                                           StartCase{4, 4, false}, StartCase{7, 4, true},
                                           StartCase{-1, 0, true}),
                         [](const auto& info) { return case_names::join("start", info.param.start); });

TEST_F(Checkpoints, ChildrenAreListedAtStartWithTheirOrderAndGrandchildrenAreNot) {
  makeChain(3);
  // Hung under CP0 before the start, so a listing that went deeper would count four.
  rt.createObject("Arrow", chain->object().child(0));
  steps(1);
  ASSERT_EQ(chain->checkpoints.size(), 3u);
  EXPECT_EQ(chain->checkpoints[2]->name(), "CP2");
  EXPECT_EQ(counterText->text, "0 / 3");
}

TEST_F(Checkpoints, WithoutACounterTheChainStillRuns) {
  makeChain(2, false);
  steps(1);
  EXPECT_TRUE(log.contains("no UI text tagged 'CheckpointText'"));
  chain->CheckpointCovered();
  chain->CheckpointCovered();
  EXPECT_EQ(*completed, 1);
}

TEST_F(Checkpoints, ACounterSetInTheSceneStandsInWhenNoObjectCarriesTheTag) {
  makeChain(2, false);
  engine::Text& direct = rt.createObject("Counter").addComponent<engine::Text>();
  chain->checkPointCountText = &direct;
  steps(1);
  EXPECT_EQ(direct.text, "0 / 2");
  EXPECT_FALSE(log.contains("no UI text tagged"));
}

TEST_F(Checkpoints, AnEmptyChainSaysSoAndNeverCompletes) {
  makeChain(0);
  steps(1);
  EXPECT_EQ(counterText->text, "0 / 0");
  chain->CheckpointCovered();
  EXPECT_EQ(*completed, 0);
  EXPECT_TRUE(log.contains("has no checkpoints under it"));
  EXPECT_TRUE(log.contains("has no checkpoint to cover"));
}

}  // namespace
