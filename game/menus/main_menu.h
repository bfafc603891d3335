#pragma once
// The main menu: its buttons (on to the level selection or the garage, rate
// the app, the maker's other apps, the privacy policy), the developer buttons
// of a test build drawn through the immediate-mode GUI, and the one-time
// welcome bonus offered in a dialog until it is claimed.

#include <string>

#include "engine/content/catalogue.h"
#include "engine/content/registry.h"
#include "engine/ui/widgets.h"

namespace Vantrel {

class MainMenuButtonHandler : public engine::Behaviour {
 public:
  void startLevelSelection();
  void startGarage();
  void rateUsButtonPressed();
  void moreAppsButtonPressed();
  void privacyPolicyButtonPressed();

  /// The developer buttons of a test build: "Delete Pref", "Coins Gift", "Unlock Levels".
  void onGui() override;
  void deletePrefs();
  void giftCoins();
  void unlockLevels();

  static void describe(engine::FieldTable<MainMenuButtonHandler>& t);

 private:
  void openLink(const std::string& link);
};

class WelcomeBonus : public engine::Behaviour {
 public:
  bool showWelcomeBonus = false;  // offer the bonus at all (scene)
  engine::Ref<engine::SceneObject> welcomeBonusDialog;
  engine::Ref<engine::Text> WelcomeBonusDialogText;
  int coinsGiftOnWelcome = 500;  // coins given, default 500
  std::string welcomeBonusWording = engine::translateLater(
      "Welcome! \nClaim your welcome bonus of [coins] coins");  // "[coins]": the amount

  void onStart() override;
  /// Pays the bonus through the wallet, hides the dialog and remembers the claim.
  void ClaimWelcomeBonus();
  /// The wording with every "[coins]" replaced by `coins`.
  static std::string wordingFor(std::string wording, int coins);

  static void describe(engine::FieldTable<WelcomeBonus>& t);
};

}  // namespace Vantrel
