// The towing cutscene: the model of the player's tractor among the models a
// level carries, its chain, the hand-back to the driving camera and the UI
// hidden meanwhile.

#include "game/gameplay/tractor_models.h"

#include "spine_fixture.h"

using spine_test::Gameplay;

namespace {

struct ModelLayout {
  Vehicle_Type type;
  std::vector<Object_Type> markers;  // below the model, in order
};

// Level 1 is a towing level whose content holds the given models; the HUD has
// pedals and a pause button that the cutscene hides; the snowy environment,
// which is drawn, has an old gate already taken away, a gate and a fence.
struct Cutscene : Gameplay {
  engine::SceneObject& pedals = make("Pedals", &hud);
  engine::SceneObject& pause = make("PauseButton", &hud);
  UIToggleHandler& ui = make("UIToggle").addComponent<UIToggleHandler>();
  engine::SceneObject& models = make("Models", levels[1]);
  engine::SceneObject& oldGate = marker(*environments[1], "OldGate", Object_Type::Sign_Boards, false);
  engine::SceneObject& gate = marker(*environments[1], "Gate", Object_Type::Sign_Boards, true);
  engine::SceneObject& fence = marker(*environments[1], "Fence", Object_Type::Car_1, true);
  engine::SceneObject& farmGate = marker(*environments[0], "FarmGate", Object_Type::Sign_Boards, true);
  MultipleVehiclesHandler* handler = nullptr;

  Cutscene() {
    ui.objectsToDisable = {&pedals, &pause};
    gc.levelInfo[1].isModelTractors = true;
    gc.levelInfo[1].object_Type = Object_Type::Car_3;
    draws = {1, 0};
  }
  // Adds the models, the Tractor_3 one left switched off and the others on, then the cutscene itself.
  void place(const std::vector<ModelLayout>& layouts) {
    for (const ModelLayout& layout : layouts) {
      engine::SceneObject& m =
          make("Model_" + engine::enumName(layout.type), &models, layout.type != Vehicle_Type::Tractor_3);
      m.addComponent<VehiclesDefiner>().vehicle_Type = layout.type;
      for (std::size_t i = 0; i < layout.markers.size(); ++i)
        marker(m, "Part" + std::to_string(i), layout.markers[i], false);
    }
    handler = &make("Cutscene", levels[1]).addComponent<MultipleVehiclesHandler>();
  }
  // The player drives entry 1 of the tractors, a Tractor_3.
  void begin() { start(1, 1); }
  engine::SceneObject* model(Vehicle_Type type) { return models.find("Model_" + engine::enumName(type)); }
};

const std::vector<Object_Type> kChainFirst = {Object_Type::Chain, Object_Type::Car_3};

struct OrderCase {
  const char* name;
  std::vector<Vehicle_Type> order;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

struct ModelOrder : Cutscene, ::testing::WithParamInterface<OrderCase> {};

TEST_P(ModelOrder, OnlyTheModelOfThePlayersKindIsShown) {
  std::vector<ModelLayout> layouts;
  for (Vehicle_Type t : GetParam().order) layouts.push_back({t, kChainFirst});
  place(layouts);
  begin();
  for (Vehicle_Type t : GetParam().order)
    EXPECT_EQ(model(t)->activeSelf(), t == Vehicle_Type::Tractor_3) << engine::enumName(t);
  EXPECT_EQ(handler->currentModelVehicle.get(), model(Vehicle_Type::Tractor_3));
  EXPECT_EQ(handler->vehiclesDefiners.size(), GetParam().order.size());
  EXPECT_FALSE(pedals.activeSelf()) << "the UI is hidden while the cutscene runs";
  EXPECT_FALSE(pause.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ModelOrder,
    ::testing::Values(
        OrderCase{"InTypeOrder",
                  {Vehicle_Type::Tractor_1, Vehicle_Type::Tractor_2, Vehicle_Type::Tractor_3,
                   Vehicle_Type::Tractor_4}},
        OrderCase{"PlayersFirst", {Vehicle_Type::Tractor_3, Vehicle_Type::Tractor_1}},
        OrderCase{"PlayersLast",
                  {Vehicle_Type::Tractor_4, Vehicle_Type::Tractor_2, Vehicle_Type::Tractor_1,
                   Vehicle_Type::Tractor_3}},
        // Entry 1 of the tractors is a Tractor_3: a mix-up of index and kind would show Tractor_2.
        OrderCase{"IndexKindAhead", {Vehicle_Type::Tractor_2, Vehicle_Type::Tractor_3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cutscene, ALevelWithoutModelTractorsChangesNothing) {
  gc.levelInfo[1].isModelTractors = false;
  place({{Vehicle_Type::Tractor_1, kChainFirst}, {Vehicle_Type::Tractor_3, kChainFirst}});
  begin();
  EXPECT_TRUE(model(Vehicle_Type::Tractor_1)->activeSelf());
  EXPECT_FALSE(model(Vehicle_Type::Tractor_3)->activeSelf());
  EXPECT_TRUE(handler->vehiclesDefiners.empty());
  EXPECT_FALSE(handler->currentModelVehicle);
  EXPECT_TRUE(pedals.activeSelf()) << "the UI stays visible";
  EXPECT_TRUE(pause.activeSelf());
  EXPECT_TRUE(vehicleCamera.activeSelf());
}

struct ChainCase {
  const char* name;
  std::vector<Object_Type> markers;
  std::vector<bool> shown;  // each marker's object after turnOnChain
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

struct Chain : Cutscene, ::testing::WithParamInterface<ChainCase> {};

TEST_P(Chain, OnlyAChainAsTheModelsFirstMarkerIsShown) {
  place({{Vehicle_Type::Tractor_3, GetParam().markers}});
  begin();
  handler->turnOnChain();
  engine::SceneObject* m = model(Vehicle_Type::Tractor_3);
  for (std::size_t i = 0; i < GetParam().shown.size(); ++i)
    EXPECT_EQ(m->find("Part" + std::to_string(i))->activeSelf(), GetParam().shown[i]) << "marker " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Models, Chain,
    ::testing::Values(ChainCase{"ChainFirst", kChainFirst, {true, false}},
                      ChainCase{
                          "LoadBeforeTheChain", {Object_Type::Car_3, Object_Type::Chain}, {false, false}},
                      ChainCase{"TwoChains", {Object_Type::Chain, Object_Type::Chain}, {true, false}},
                      ChainCase{"NoMarkers", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cutscene, TheCutsceneEndsWithTheDrivingCameraBackAndTheEnvironmentsMarkerRemoved) {
  place({{Vehicle_Type::Tractor_1, kChainFirst}, {Vehicle_Type::Tractor_3, kChainFirst}});
  begin();
  engine::SceneObject* shown = model(Vehicle_Type::Tractor_3);
  ASSERT_TRUE(shown->activeSelf());
  EXPECT_FALSE(vehicleCamera.activeSelf()) << "the controller switched it off for the cutscene";

  handler->turnOnChain();
  EXPECT_TRUE(shown->find("Part0")->activeSelf());
  handler->turnOffTractor();
  EXPECT_FALSE(shown->activeSelf());
  EXPECT_TRUE(vehicleCamera.activeSelf());
  EXPECT_FALSE(gate.activeSelf()) << "the first marker on an active object of the drawn environment";
  EXPECT_FALSE(oldGate.activeSelf());
  EXPECT_TRUE(fence.activeSelf()) << "only one marker goes";
  EXPECT_TRUE(farmGate.activeSelf()) << "the other environment is not touched";
  EXPECT_FALSE(pedals.activeSelf()) << "the UI comes back only when the scene asks";

  ui.enableUI();
  EXPECT_TRUE(pedals.activeSelf());
  EXPECT_TRUE(pause.activeSelf());
}

}  // namespace
