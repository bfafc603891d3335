#pragma once
// The garage: the tractors on a stage, one at a time, with a camera rig that
// glides to the tractor on show. The player browses them, buys a locked one
// with coins through a confirmation dialog, and moves on with the one on show
// (to the level selection or straight to play), which the gameplay scene
// reads under "SelectedVehicle".

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "engine/content/registry.h"
#include "engine/ui/widgets.h"

/// One tractor of the garage: its model on the stage, its price in coins (0 or less: free) and the
/// card with its name and handling that shows while it is on show (none: no card).
struct CarWithProperties {
  engine::Ref<engine::SceneObject> carModel;
  int price = 0;
  engine::Ref<engine::SceneObject> statsCard;
  static void describe(engine::FieldTable<CarWithProperties>& t);
};

/// A purchasable colour: its swatch and its price in coins.
struct ColorWithProperties {
  engine::Ref<engine::Image> colorImage;
  int price = 0;
  static void describe(engine::FieldTable<ColorWithProperties>& t);
};

/// What the open purchase dialog buys.
enum class PurchasingObject { Vehicle = 0, Color = 1 };

template <>
struct engine::EnumNames<PurchasingObject> {
  static constexpr std::array<const char*, 2> names = {"Vehicle", "Color"};
};

class GarageManager : public engine::Behaviour {
 public:
  static inline engine::Ref<GarageManager> Instance;

  std::vector<CarWithProperties> carsArray;  // browsing order: index i is tractor i
  engine::Ref<engine::Text> totalCoinsText;
  engine::Ref<engine::SceneObject> nextScreenButton;
  engine::Ref<engine::SceneObject> purchaseBtn;  // its first child carries the price label
  engine::Ref<engine::SceneObject> purchaseDialog;
  engine::Ref<engine::SceneObject> notEnoughCoinsDialog;
  engine::Ref<engine::SceneObject> purchaseConfirmationDialog;
  engine::Ref<engine::SceneObject> colorPicker;
  engine::Ref<engine::SceneObject> rotatingCam;
  float rigGlideTime = 0.3f;  // seconds for the rig to cover most (95 %) of the way to a tractor, default 0.3
  /// With reduced motion on, the rig's glide takes this share of its time (default 0.5) and it turns at this
  /// share of its speed (default 0.25).
  static constexpr float kCalmGlide = 0.5f;
  static constexpr float kCalmTurn = 0.25f;
  float rigTurnSpeed = 10.f;  // degrees per second the rig turns round the tractor on show, default 10
  int totalCoins = 0;
  int selectedCarIndex = 0;
  CarWithProperties selectedCarWithProps;
  PurchasingObject purchasingObject = PurchasingObject::Vehicle;

  void selectCarNextBtn();
  void selectCarPrevBtn();
  void purchaseVehicle();
  void purchaseDialogYesBtn();
  void purchaseDialogNoBtn();
  void purchaseConfirmationDialogOkBtn();
  void startLevelSelection();
  void startGamePlay();
  void backToMainMenu();
  void toggleColorSelection();
  /// A press on the not-enough-coins dialog's close control.
  void notEnoughCoinsOkBtn();

  void showSelectedCar();
  void checkVehiclePurchaseStatus();
  void showPurchaseDialog();
  void vehiclePurchased();
  void playSuccessfulEventSound();

  /// Tractor `index` is bought, or every tractor counts as bought.
  bool isOwned(int index) const;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  static void describe(engine::FieldTable<GarageManager>& t);

 private:
  void clampToGameplayTractors();
  void hideShownCar();
  glm::vec3 rigTarget_{0.f};
  bool rigPlaced_ = false;  // the first tractor is shown with the rig already there
};
