// The wallet on a small screen built in code: a plain label, a counting
// label, the floating "spent" label and a listener of the change event.

#include "game/settings/coin_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/content/content_library.h"
#include "engine/core/runtime.h"
#include "engine/log/log_output.h"
#include "engine/store/store.h"
#include "game/register_types.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/stored_choice.h"

namespace {

using Vantrel::CoinCounter;
using Vantrel::CoinManager;

// Keeps what the wallet's change event hands it.
class BalanceProbe : public engine::Behaviour {
 public:
  std::vector<int> seen;
  void Seen(int value) { seen.push_back(value); }
  // Calls are bound by this string: build() and the scene texts below name the operation "Seen",
  // and a name that is not registered here is reported as unknown.
  static void describe(engine::FieldTable<BalanceProbe>& t) { t.op("Seen", &BalanceProbe::Seen); }
};

// Each test gets a fresh in-memory store and runtime, so no balance leaks from one test to the
// next. The wallet, label and probe pointers stay null until build() has run, so a test that uses
// them calls it first.
struct Wallet : ::testing::Test {
  std::unique_ptr<engine::Store> store = engine::Store::openInMemory();
  engine::Context ctx;
  engine::Registry registry;
  std::unique_ptr<engine::Runtime> rt;
  engine::LogCapture logs;
  CoinManager* wallet = nullptr;
  engine::Text* plain = nullptr;
  engine::Text* counting = nullptr;
  engine::Text* spent = nullptr;
  BalanceProbe* probe = nullptr;

  // BalanceProbe is a type of these tests, so it is registered by hand after the game's own types;
  // scene texts could not name it otherwise. The store and the registry are set on the context
  // before the runtime is built from it.
  Wallet() {
    game::registerTypes(registry);
    registry.addBehaviour<BalanceProbe>("BalanceProbe");
    ctx.setStore(store.get());
    ctx.setRegistry(&registry);
    rt = std::make_unique<engine::Runtime>(ctx);
  }
  // Members die in reverse order, which would take the log capture away before the runtime.
  // Resetting the runtime first lets its objects go while the capture, the store and the registry
  // still exist.
  ~Wallet() override { rt.reset(); }

  // Stores the balance before the wallet exists, because the wallet reads it when it starts, and
  // ends with one frame so that it has started when the test goes on. This does not fire the
  // change event: the tests expect the probe's first entry to come from their own addition or
  // removal.
  void build(int balance) {
    store->setInt(PrefsConstants::TOTAL_COINS, balance);
    plain = &label("Plain");
    counting = &label("Counting");
    engine::SceneObject& floating = rt->createObject("Spent");
    spent = &floating.addComponent<engine::Text>();
    auto& animate = floating.addComponent<Vantrel::AnimateText>();
    floating.setActive(false);
    engine::SceneObject& listener = rt->createObject("Listener");
    probe = &listener.addComponent<BalanceProbe>();
    engine::SceneObject& o = rt->createObject("Wallet");
    wallet = &o.addComponent<CoinManager>();
    wallet->coinsTextArray = {plain};
    wallet->coinsTextWithCountingAnim = {counting};
    wallet->animatedText = &animate;
    wallet->OnCoinsUpgrade.addCall({&listener, "Listener", "BalanceProbe", "Seen"});
    rt->tick(1.f / 60.f);
  }
  engine::Text& label(const std::string& name) {
    engine::SceneObject& o = rt->createObject(name);
    return o.addComponent<engine::Text>();
  }
  int stored() const { return store->getInt(PrefsConstants::TOTAL_COINS, -1); }
  // Frames until the counting label shows `value` (at most `limit`); -1 if it never does.
  int framesUntilShown(int value, int limit) {
    // The frame runs before the text is compared. AddCoins already puts the new balance on the
    // label, and the next frame takes it back to the start of the count, so a look before the
    // first frame would end the wait at once.
    for (int n = 1; n <= limit; ++n) {
      rt->tick(1.f / 60.f);
      if (counting->text == std::to_string(value)) return n;
    }
    return -1;
  }
};

TEST_F(Wallet, AtStartEveryLabelShowsTheStoredBalance) {
  build(321);
  EXPECT_EQ(plain->text, "321");
  EXPECT_EQ(counting->text, "321");
  EXPECT_EQ(CoinManager::Instance.get(), wallet);
}

TEST_F(Wallet, AddingOneHundredFiftyCountsUpOneCoinPerFrame) {
  build(0);
  wallet->AddCoins(150);
  EXPECT_EQ(stored(), 150);
  // The event carries the balance from before the change, 0 here, and not the 150 in the store.
  // Removals do the same.
  EXPECT_EQ(probe->seen, std::vector<int>{0});
  EXPECT_EQ(plain->text, "150");
  EXPECT_EQ(counting->text, "150") << "set at once, then counted from the old balance";
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    rt->tick(1.f / 60.f);
    shown.push_back(counting->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(framesUntilShown(150, 400), 147);
  auto* counter = counting->object().getComponent<CoinCounter>();
  ASSERT_NE(counter, nullptr) << "added to the label on first use";
  EXPECT_EQ(counter->incrementValue, 1);
}

// The step follows from the coins added, not from the balance. The cases fit coins / 200 in whole
// numbers, but no less than 1: 399 gives 1 and takes 399 frames, while 400 gives 2 and takes 200.
struct CountCase {
  const char* name;
  int from;
  int coins;
  int step;
  int frames;  // frames of counting until the label shows the new balance
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
struct Counting : Wallet, ::testing::WithParamInterface<CountCase> {};

TEST_P(Counting, ACountTakesTheAmountOverTheStepRoundedUp) {
  const CountCase& c = GetParam();
  build(c.from);
  wallet->AddCoins(c.coins);
  EXPECT_EQ(counting->object().getComponent<CoinCounter>()->incrementValue, c.step);
  const int target = CoinManager::saturatingAdd(c.from, c.coins);
  EXPECT_EQ(framesUntilShown(target, 2000), c.frames);
  EXPECT_EQ(stored(), target);
}

// In the last case just 600 coins fit, but the step is still 1000000 / 200 = 5000, so the first
// frame would overshoot and the label has to stop at INT_MAX. OneNinetyNine starts at 10 to show
// that the frames depend on the amount alone: 10 to 209 takes 199.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Counting,
    ::testing::Values(CountCase{"OneThousand", 0, 1000, 5, 200},
                      CountCase{"OneMillion", 0, 1000000, 5000, 200},
                      CountCase{"ThreeNinetyNine", 0, 399, 1, 399}, CountCase{"FourHundred", 0, 400, 2, 200},
                      CountCase{"OneNinetyNine", 10, 199, 1, 199},
                      CountCase{"PastTheLargestBalance", INT_MAX - 600, 1000000, 5000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wallet, AnAdditionPastTheLargestBalanceStopsThereInsteadOfWrapping) {
  build(INT_MAX - 10);
  wallet->AddCoins(1000);
  EXPECT_EQ(stored(), INT_MAX);
  EXPECT_EQ(plain->text, std::to_string(INT_MAX));
  // The wallet is full already and the balance stays as it is, yet the event fires again, which is
  // why the probe's second entry is INT_MAX.
  wallet->AddCoins(1);
  EXPECT_EQ(stored(), INT_MAX);
  EXPECT_EQ(probe->seen, (std::vector<int>{INT_MAX - 10, INT_MAX}));
}

struct SumCase {
  int a, b, sum;
};
struct Saturating : ::testing::TestWithParam<SumCase> {};
TEST_P(Saturating, SumsStayWithinTheBalancesRange) {
  EXPECT_EQ(CoinManager::saturatingAdd(GetParam().a, GetParam().b), GetParam().sum);
}
INSTANTIATE_TEST_SUITE_P(Sums, Saturating,
                         ::testing::Values(SumCase{1, 2, 3}, SumCase{INT_MAX, 1, INT_MAX},
                                           SumCase{INT_MAX - 1000, 1000, INT_MAX},
                                           SumCase{INT_MIN, -1, INT_MIN}, SumCase{-5, 5, 0}));

struct RemoveCase {
  const char* name;
  int balance;
  int coins;
  bool taken;
};
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }
struct Removing : Wallet, ::testing::WithParamInterface<RemoveCase> {};

// A removal is whole or refused: 499 coins do not pay for 500, and nothing is taken in part. No
// frame runs after the call, so the labels are seen as RemoveCoins left them.
TEST_P(Removing, ARemovalLargerThanTheBalanceChangesNothing) {
  const RemoveCase& c = GetParam();
  build(c.balance);
  wallet->RemoveCoins(c.coins);
  if (c.taken) {
    EXPECT_EQ(stored(), c.balance - c.coins);
    EXPECT_EQ(probe->seen, std::vector<int>{c.balance});
    EXPECT_EQ(plain->text, std::to_string(c.balance - c.coins));
    EXPECT_EQ(counting->text, std::to_string(c.balance - c.coins));
    EXPECT_TRUE(spent->object().activeSelf());
    EXPECT_EQ(spent->text, std::string("-").append(std::to_string(c.coins)));
  } else {
    EXPECT_EQ(stored(), c.balance);
    EXPECT_TRUE(probe->seen.empty());
    EXPECT_EQ(plain->text, std::to_string(c.balance));
    EXPECT_FALSE(spent->object().activeSelf());
  }
}

// The negative amounts are smaller than the balance, so a comparison with the balance alone would
// let them through: INT_MAX - -1 would overflow, and 10 - -5 would hand out 5 coins. Exactly marks
// the other bound, where spending the last coin is allowed.
INSTANTIATE_TEST_SUITE_P(Balances, Removing,
                         ::testing::Values(RemoveCase{"OneShort", 499, 500, false},
                                           RemoveCase{"Exactly", 500, 500, true},
                                           RemoveCase{"SevenHundredLeft", 1200, 500, true},
                                           RemoveCase{"HugeAmount", 10, INT_MAX, false},
                                           RemoveCase{"NegativeThatWouldWrap", INT_MAX, -1, false},
                                           RemoveCase{"NegativeIsNoGift", 10, -5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wallet, HasCoinsComparesWithTheBalanceAndLogsIt) {
  build(99);
  EXPECT_FALSE(wallet->hasCoins(100, false));
  EXPECT_TRUE(wallet->hasCoins(99, false));
  int lines = 0;
  // A matching line adds 1 and another adds 0. Two are expected, one per call, so the balance is
  // logged whether the answer is yes or no.
  for (const auto& e : logs.entries()) lines += e.text == "total Coins are : 99";
  EXPECT_EQ(lines, 2);
}

TEST_F(Wallet, AnInactiveCountingLabelGetsTheBalanceWithoutCounting) {
  build(0);
  // Counting needs an active object. This label gets its text at once and causes one log line, and
  // no CoinCounter is added to it.
  counting->object().setActive(false);
  wallet->AddCoins(300);
  EXPECT_EQ(counting->text, "300");
  EXPECT_EQ(counting->object().getComponent<CoinCounter>(), nullptr);
  int lines = 0;
  for (const auto& e : logs.entries()) lines += e.text == "Not Active in hierarchy";
  EXPECT_EQ(lines, 1);
}

TEST_F(Wallet, ANewAdditionReplacesARunningCount) {
  build(0);
  wallet->AddCoins(100);
  for (int i = 0; i < 10; ++i) rt->tick(1.f / 60.f);
  EXPECT_EQ(counting->text, "10");
  wallet->AddCoins(50);
  EXPECT_EQ(stored(), 150);
  // The second count starts at the stored 100, not at the 10 the label had reached: 100 to 150
  // takes 50 frames, where 10 to 150 would take 140.
  EXPECT_EQ(framesUntilShown(150, 200), 50) << "counted from the balance before the second addition";
}

TEST_F(Wallet, TheChangeEventIsReadFromContentWithIntOperationsOnly) {
  engine::ContentLibrary library{TRACTOR_CONTENT_DIR, registry};
  const std::string good = R"({"name": "W", "objects": [
      {"name": "Listener", "components": [{"type": "BalanceProbe"}]},
      {"name": "Wallet", "components": [{"type": "Vantrel.CoinManager",
        "OnCoinsUpgrade": [{"target": "Listener", "component": "BalanceProbe", "call": "Seen"}]}]}]})";
  std::vector<engine::ContentError> errors;
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  ASSERT_TRUE(library.buildSceneFromText(rt.get(), "W.json", good, roots, errors)) << errors.size();
  EXPECT_TRUE(errors.empty());
  // Two bad entries meet two separate checks. The first carries an "arg", which is refused because
  // the event supplies the value itself; the second names an operation the probe never registered.
  const std::string bad = R"({"name": "W", "objects": [
      {"name": "Listener", "components": [{"type": "BalanceProbe"}]},
      {"name": "Wallet", "components": [{"type": "Vantrel.CoinManager",
        "OnCoinsUpgrade": [{"target": "Wallet", "component": "Vantrel.CoinManager", "call": "AddCoins", "arg": 3},
                           {"target": "Listener", "component": "BalanceProbe", "call": "Nothing"}]}]}]})";
  // Both lists are passed in again, so they are emptied first; leftover errors would shift the
  // indexes used below.
  errors.clear();
  roots.clear();
  library.buildSceneFromText(rt.get(), "W.json", bad, roots, errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].format().find("exactly \"target\", \"component\" and \"call\""), std::string::npos)
      << errors[0].format();
  EXPECT_NE(errors[1].format().find("BalanceProbe.Nothing is not a known operation"), std::string::npos)
      << errors[1].format();
}

// ---- the one rule for stored choices ----------------------------------------

struct ChoiceCase {
  const char* name;
  int stored;  // -100: never stored
  int count;
  int chosen;
  bool error;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
struct StoredChoice : ::testing::TestWithParam<ChoiceCase> {};

TEST_P(StoredChoice, OutOfRangeIsTheNearestValidChoiceStoredBackWithOneErrorLine) {
  const ChoiceCase& c = GetParam();
  auto store = engine::Store::openInMemory();
  engine::LogCapture logs;
  if (c.stored != -100) store->setInt("SelectedVehicle", c.stored);
  EXPECT_EQ(Vantrel::readStoredChoice(*store, "SelectedVehicle", c.count, "Reader"), c.chosen);
  // A second read agrees and says nothing more.
  EXPECT_EQ(Vantrel::readStoredChoice(*store, "SelectedVehicle", c.count, "Reader"), c.chosen);
  int errors = 0;
  for (const auto& e : logs.entries()) errors += e.type == engine::LogType::Error;
  EXPECT_EQ(errors, c.error ? 1 : 0);
  if (c.error) {
    EXPECT_EQ(store->getInt("SelectedVehicle", -100), c.chosen);
  }
}

// With 4 choices the valid indexes are 0 to 3, so 4 and 99 become 3 and -3 becomes 0. A missing
// key gives 0 and is no error. An empty list has no valid index at all: the stored 5 yields 0,
// again without an error line.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredChoice,
    ::testing::Values(ChoiceCase{"NeverStored", -100, 4, 0, false}, ChoiceCase{"InRange", 2, 4, 2, false},
                      ChoiceCase{"Last", 3, 4, 3, false}, ChoiceCase{"OnePast", 4, 4, 3, true},
                      ChoiceCase{"FarPast", 99, 4, 3, true}, ChoiceCase{"Negative", -3, 4, 0, true},
                      ChoiceCase{"EmptyList", 5, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
