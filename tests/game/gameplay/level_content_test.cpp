// The pieces as level content uses them: registered under their content
// names, configured from a scene file, and wired to each other by bound events.

#include "contact_fixture.h"
#include "engine/content/content_library.h"
#include "game/gameplay/check_point_collector_manager.h"
#include "game/gameplay/collision_and_trigger_handler.h"
#include "game/gameplay/parking_handler.h"
#include "tests/case_names.h"

using gameplay_test::Body;
using gameplay_test::Level;

namespace {

// Stands in for the game controller: records which outcome the level reported.
class OutcomeRecorder : public engine::Behaviour {
 public:
  // Outcomes are appended in the order they arrive and never cleared, so a comparison with a whole
  // list checks the order and also that nothing was reported twice.
  std::vector<std::string> outcomes;
  void Record(std::string what) { outcomes.push_back(std::move(what)); }
  // The scene text binds events with "call": "Record". Listing the method here as an operation is
  // what lets content find it by that name.
  static void describe(engine::FieldTable<OutcomeRecorder>& t) { t.op("Record", &OutcomeRecorder::Record); }
};

// One lookup to try: a name on a registered type, looked up as an operation or as a field. With
// present set to false, the case passes only if the type exists but does not have that name.
struct Member {
  const char* type;
  const char* name;
  bool isOperation;
  bool present;
};
void PrintTo(const Member& m, std::ostream* os) { *os << m.type << "." << m.name; }

class Registered : public ::testing::TestWithParam<Member> {
 protected:
  // The registry is filled anew for each case, since the test framework builds a new fixture
  // object every time.
  void SetUp() override { gameplay_test::registerGameplay(registry); }
  engine::Registry registry;
};

// An unknown type ends the test at once, because the lookup below goes through the pointer. An
// unknown member is an ordinary result, compared with what the case expects.
TEST_P(Registered, ContentSeesTheFieldsAndOperationsItNames) {
  const engine::TypeInfo* type = registry.find(GetParam().type);
  ASSERT_NE(type, nullptr) << GetParam().type;
  // Operations and fields are looked up separately, so a name registered as the wrong kind counts
  // as not found.
  bool found =
      GetParam().isOperation ? type->op(GetParam().name) != nullptr : type->field(GetParam().name) != nullptr;
  EXPECT_EQ(found, GetParam().present) << GetParam().type << "." << GetParam().name;
}

// The short and the qualified CollisionAndTriggerHandler names are registered with different
// fields: the two reset fields are expected only on the qualified one. The type and the member
// together form the case name. Case names must be unique within a suite, so listing the same pair
// twice would clash.
INSTANTIATE_TEST_SUITE_P(
    Members, Registered,
    ::testing::Values(
        Member{"ParkingHandler", "fillingSpeed", false, true},
        Member{"Vantrel.Utilities.ParkingHandler", "ParkingCompleteEvent", false, true},
        Member{"Vantrel.Utilities.CheckPointCollectorManager", "CheckpointCovered", true, true},
        Member{"Vantrel.Utilities.CheckPointCollectorManager", "currentCheckPoint", false, true},
        Member{"CollisionAndTriggerHandler", "triggeredObjectDestroyAfterTriggerTime", false, true},
        Member{"CollisionAndTriggerHandler", "isResetAfterTrigger", false, false},
        Member{"CollisionAndTriggerHandler", "resetAfterCollisionTime", false, false},
        Member{"Vantrel.Utilities.CollisionAndTriggerHandler", "isResetAfterTrigger", false, true},
        Member{"Vantrel.Utilities.CollisionAndTriggerHandler", "resetAfterCollisionTime", false, true},
        Member{"Vantrel.Utilities.TriggerHandler", "TriggerStayEvent", false, true},
        Member{"Vantrel.Utilities.TriggerHandler", "comparingTag", false, true}),
    [](const auto& info) { return case_names::join(info.param.type, info.param.name); });

// A level in the way a designer builds it: three checkpoints whose contact
// handlers advance the chain, and a parking zone; both report to the outcome.
constexpr const char* kLevel = R"({"name": "Level3", "objects": [
  {"name": "Outcome", "components": [{"type": "OutcomeRecorder"}]},
  {"name": "HUD", "children": [
    {"name": "Counter", "tag": "CheckpointCounter", "components": [{"type": "Text"}]},
    {"name": "Fill", "active": false, "components": [{"type": "Image", "sprite": "parking_fill"}]}]},
  {"name": "Checkpoints",
   "components": [{"type": "Vantrel.Utilities.CheckPointCollectorManager", "checkPointCountTextTag": "CheckpointCounter",
     "lastCheckPointCompletionEvent": [{"target": "Outcome", "component": "OutcomeRecorder", "call": "Record",
                                        "arg": "checkpoints"}]}],
   "children": [
    {"name": "CP0", "components": [{"type": "Vantrel.Utilities.CollisionAndTriggerHandler", "comparingTag": "Player",
      "isTriggerToBeCalled": true, "triggerCallBack": [{"target": "Checkpoints",
        "component": "Vantrel.Utilities.CheckPointCollectorManager", "call": "CheckpointCovered"}]}]},
    {"name": "CP1", "components": [{"type": "Vantrel.Utilities.CollisionAndTriggerHandler", "comparingTag": "Player",
      "isTriggerToBeCalled": true, "triggerCallBack": [{"target": "Checkpoints",
        "component": "Vantrel.Utilities.CheckPointCollectorManager", "call": "CheckpointCovered"}]}]},
    {"name": "CP2", "components": [{"type": "CollisionAndTriggerHandler",
      "isTriggerToBeCalled": true, "triggerCallBack": [{"target": "Checkpoints",
        "component": "Vantrel.Utilities.CheckPointCollectorManager", "call": "CheckpointCovered"}]}]}]},
  {"name": "Parking", "components": [{"type": "ParkingHandler", "fillingSpeed": 0.01, "parkingImage": "HUD/Fill",
    "ParkingCompleteEvent": [{"target": "Outcome", "component": "OutcomeRecorder", "call": "Record",
                              "arg": "parked"}]}]}]})";

// Builds the level above from its text instead of a file. Tests call load() first, because the
// lookups below follow the result of a path search without checking it.
struct LevelContent : Level {
  engine::ContentLibrary library{std::string(TRACTOR_TEST_DIR) + "/game/gameplay", registry};

  // The base set-up runs first, then the recorder type is added. This has to come before load(),
  // because the scene text names OutcomeRecorder as a component type.
  void SetUp() override {
    Level::SetUp();
    registry.addBehaviour<OutcomeRecorder>("OutcomeRecorder");
  }
  // Every content error becomes a test failure of its own, with its formatted text, so a wrong
  // field or binding in the scene shows up even if the build as a whole succeeded. The built roots
  // are then handed to the runtime, where the path lookups find them.
  void load() {
    std::vector<engine::ContentError> errors;
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    ASSERT_TRUE(library.buildSceneFromText(&rt, "scenes/Level3.json", kLevel, roots, errors));
    for (const auto& e : errors) ADD_FAILURE() << e.format();
    rt.adopt(roots);
  }
  // The path must name an object of the loaded scene: the result is dereferenced directly.
  engine::SceneObject& at(const char* path) { return *rt.findByPath(path); }
  // The contact handler of a checkpoint, whichever class the designer placed.
  engine::Behaviour& handlerOf(const char* path) { return *at(path).getComponent<game::ContactHandler>(); }
  const std::string& counterLabel() { return at("HUD/Counter").getComponent<engine::Text>()->text; }
};

// Plays the whole level on one set of objects, so the order matters: the early entry into CP2
// comes while the chain still stands at its first checkpoint, and parking comes last so that its
// outcome is appended after that of the chain.
TEST_F(LevelContent, DrivingThroughTheChainAndParkingReportsBothOutcomes) {
  load();
  steps(1);
  auto& outcome = *at("Outcome").getComponent<OutcomeRecorder>();
  Body tractor = body("Tractor");
  EXPECT_EQ(counterLabel(), "0 / 3");

  contacts.enter(handlerOf("Checkpoints/CP2"), tractor);  // a shortcut to a hidden checkpoint
  steps(1);
  EXPECT_EQ(counterLabel(), "0 / 3") << "hidden checkpoints have no trigger volume";

  // CP0 and CP1 ask for the tag "Player", while CP2 uses the other handler class and gives no tag
  // in the scene. The same tractor must advance the chain through both kinds. The leave is sent
  // after the checkpoint has already hidden itself, so that order is covered too.
  for (const char* cp : {"Checkpoints/CP0", "Checkpoints/CP1", "Checkpoints/CP2"}) {
    contacts.enter(handlerOf(cp), tractor);
    steps(1);
    contacts.leave(handlerOf(cp), tractor);
    EXPECT_FALSE(at(cp).activeSelf()) << cp << " hides once covered";
  }
  EXPECT_EQ(counterLabel(), "3 / 3") << "all three are behind the tractor";
  // Comparing the whole list shows that the completion event fired once, not once per checkpoint.
  EXPECT_EQ(outcome.outcomes, std::vector<std::string>{"checkpoints"});

  auto& zone = *at("Parking").getComponent<ParkingHandler>();
  contacts.enter(zone, tractor);
  // The scene leaves the gauge inactive, so it can be active after this step only because the
  // tractor's entry showed it.
  steps(1);
  EXPECT_TRUE(at("HUD/Fill").activeSelf());
  // With fillingSpeed 0.01 and one collider the zone needs 100 steps. One has run above, and these
  // 99 bring it exactly to full.
  steps(99);
  EXPECT_EQ(outcome.outcomes, (std::vector<std::string>{"checkpoints", "parked"}));
  EXPECT_FALSE(at("HUD/Fill").activeSelf());
}

}  // namespace
