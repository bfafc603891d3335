#pragma once
// The result screen: on its first frame it shows the complete or the failed
// panel for the outcome the game controller recorded, plays the matching
// sound and feeds the rating counter; its buttons play the next level, the
// same level again, or go home, each through the loading scene. After a win a
// rewarded ad doubles the level's coins, once: the button is on while an ad is
// ready, the coins are paid when the ad reports the reward earned.

#include <string>

#include "engine/content/registry.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"

namespace Vantrel {

class GameCompleteButtonHandler : public engine::Behaviour {
 public:
  int totalLevels = 10;  // stored "TotalLevels" (default 10), read when created
  engine::Ref<engine::SceneObject> levelCompleteScreen;  // panel for a won level (scene)
  engine::Ref<engine::SceneObject> levelFailedScreen;    // panel for a lost level (scene)
  engine::Ref<engine::Text> levelNumberText;             // optional: shows "Level N" (scene)
  engine::Ref<engine::Text> coinsWonText;  // optional: shows "+<coinsReward> coins" on a win (scene)
  engine::Ref<engine::Text> starsText;     // optional: the stars the win earned, of three (scene)
  int coinsReward = 1000;                  // coins a win pays, as the gameplay scene sets it
  engine::Ref<engine::SceneObject> doubleCoinsButton;  // optional: the rewarded ad's button (scene)
  engine::Ref<engine::Text> failedHintText;            // optional: says why the level was lost (scene)

  void NextLevelBtnClicked();
  void RestartBtnClicked();
  void BackToHomeBtnClicked();
  /// Asks for a rewarded ad that pays the level's coins a second time.
  void DoubleCoinsBtnClicked();
  /// The rewarded ad was watched to its end: pays `coins` once and says so on the panel.
  void coinsRewardEarned(int coins);
  /// True once the level's coins were doubled.
  bool coinsDoubled() const { return coinsDoubled_; }

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(engine::FieldTable<GameCompleteButtonHandler>& t);

 private:
  bool coinsDoubled_ = false;
};

}  // namespace Vantrel
