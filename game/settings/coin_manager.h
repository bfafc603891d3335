#pragma once
// The screen-side wallet. The balance is one signed 32-bit integer in the
// store ("TotalCoins"), read afresh by every operation; the wallet adds and
// removes coins, tells whether a price is covered, and keeps its scene's coin
// labels up to date: plain labels at once, counting labels by counting up to
// the new balance with the counting sound (CoinCounter).

#include <vector>

#include "engine/audio/audio_source_component.h"
#include "engine/content/registry.h"
#include "engine/ui/widgets.h"
#include "game/settings/int_value_event.h"
#include "game/ui/text_effects.h"

namespace Vantrel {

class CoinManager : public engine::Behaviour {
 public:
  /// The wallet of the current scene: the last one created.
  static inline engine::Ref<CoinManager> Instance;

  std::vector<engine::Ref<engine::Text>> coinsTextArray;             // refreshed at once (scene)
  std::vector<engine::Ref<engine::Text>> coinsTextWithCountingAnim;  // count up on additions (scene)
  engine::Ref<AnimateText> animatedText;                             // floats the amount spent (scene)
  IntValueEvent OnCoinsUpgrade;  // raised on every change, with the balance before it (scene)

  /// Adds `coins`; a sum past the largest balance stops there instead of wrapping.
  void AddCoins(int coins);
  /// Takes `coins` if the balance covers them; otherwise changes nothing.
  void RemoveCoins(int coins);
  /// Whether the balance is at least `coins`; with `playSound` a refusal is heard.
  bool hasCoins(int coins, bool playSound);
  /// The stored balance (0 when never stored).
  int getTotalCoins();

  /// `a + b` held within the balance's range (the sum of two ints never wraps).
  static int saturatingAdd(int a, int b);
  /// Coins added per frame when counting up by `coins`: 1 below 200, else coins / 200.
  static int countingStep(int coins);

  void onCreate() override;
  void onStart() override;
  static void describe(engine::FieldTable<CoinManager>& t);

 private:
  void setLabels(const std::vector<engine::Ref<engine::Text>>& labels, int balance);
};

class CoinCounter : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> text;                         // the label on this object, found at start
  int currentValue = 0;                                   // value shown now
  int maxValue = 0;                                       // value counted up to
  int incrementValue = 40;                                // added per frame while counting, default 40
  engine::Ref<engine::AudioSourceComponent> audioSource;  // plays the counting sound; added if absent
  bool playAnimation = false;                             // counting is running

  /// Counts from `currentValue` to `maximumValue`, `incrementValue` per frame; replaces a running count.
  void playCountingAnimation(int currentValue, int maximumValue, int incrementValue);

  void onStart() override;
  void onFrame() override;
  static void describe(engine::FieldTable<CoinCounter>& t);

 private:
  void ensureAudioSource();
};

}  // namespace Vantrel
