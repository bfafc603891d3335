/*
 * Keeps the coin balance in the store and mirrors it on two lists of labels. A change reads the
 * stored balance, works out the new one in 64 bits, writes it back, and only then raises the event
 * and refreshes the labels. After an addition, active labels of the second list hand over to a
 * CoinCounter on the same object, which moves the number a step per frame and plays a sound
 * meanwhile. The counter never touches the store, so an interrupted count cannot change the
 * balance.
 */
#include "game/settings/coin_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/runtime.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/settings/game_settings.h"
#include "game/settings/prefs_constants.h"
#include "game/settings/sound_manager.h"

namespace Vantrel {

// Widening `a` first makes the whole sum 64-bit. For example, 2147483600 + 100 gives 2147483647.
int CoinManager::saturatingAdd(int a, int b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Integer division keeps large counts near 200 frames: 1000 coins step by 5, so 200 frames. The
// result is at least 1 for any input, so a count always advances.
int CoinManager::countingStep(int coins) { return coins < 200 ? 1 : coins / 200; }

void CoinManager::onCreate() { Instance = this; }

void CoinManager::onStart() {
  int balance = getTotalCoins();
  setLabels(coinsTextArray, balance);
  setLabels(coinsTextWithCountingAnim, balance);
}

int CoinManager::getTotalCoins() { return context().store().getInt(PrefsConstants::TOTAL_COINS, 0); }

void CoinManager::setLabels(const std::vector<engine::Ref<engine::Text>>& labels, int balance) {
  for (const auto& label : labels)
    if (engine::Text* t = label.get()) t->text = std::to_string(balance);
}

void CoinManager::AddCoins(int coins) {
  const int old = getTotalCoins();
  const int balance = saturatingAdd(old, coins);
  // The exact sum is worked out again; it differs from `balance` only when the clamp took effect.
  if (balance != static_cast<std::int64_t>(old) + coins)
    engine::Log::warning("CoinManager: the balance stops at " + std::to_string(balance) +
                         " instead of wrapping");
  // Stored before the event is raised, so a listener that calls getTotalCoins sees the new balance
  // while its argument holds the old one.
  context().store().setInt(PrefsConstants::TOTAL_COINS, balance);
  OnCoinsUpgrade.Invoke(old);
  setLabels(coinsTextArray, balance);
  for (const auto& label : coinsTextWithCountingAnim) {
    engine::Text* t = label.get();
    if (!t) continue;
    // The final balance is written first, so an inactive label, which is skipped below, is already
    // right.
    t->text = std::to_string(balance);
    if (!t->object().activeInHierarchy()) {
      engine::Log::info("Not Active in hierarchy");
      continue;
    }
    CoinCounter* counter = t->object().getComponent<CoinCounter>();
    if (!counter) counter = &t->object().addComponent<CoinCounter>();
    counter->playCountingAnimation(old, balance, countingStep(coins));
  }
}

void CoinManager::RemoveCoins(int coins) {
  // Subtracting a negative amount would raise the balance, so it is refused before any arithmetic.
  if (coins < 0) {
    engine::Log::error("CoinManager: cannot remove a negative amount (" + std::to_string(coins) +
                       "); nothing changed");
    return;
  }
  const int balance = getTotalCoins();
  // Computed wide: a removal of a very large (or negative) amount must not wrap round into a gift.
  const std::int64_t left = static_cast<std::int64_t>(balance) - coins;
  if (left < 0 || left > std::numeric_limits<int>::max()) return;
  context().store().setInt(PrefsConstants::TOTAL_COINS, static_cast<int>(left));
  OnCoinsUpgrade.Invoke(balance);
  setLabels(coinsTextArray, static_cast<int>(left));
  setLabels(coinsTextWithCountingAnim, static_cast<int>(left));
  if (AnimateText* floating = animatedText.get()) floating->showAnimatedText("-" + std::to_string(coins));
}

// Only asks and takes nothing; the price is covered when it equals the balance exactly.
bool CoinManager::hasCoins(int coins, bool playSound) {
  const int balance = getTotalCoins();
  engine::Log::info("total Coins are : " + std::to_string(balance));
  if (balance >= coins) return true;
  if (playSound) {
    if (SoundManager* sounds = SoundManager::Instance.get())
      sounds->PlayClip(GameSettings::getUnSuccessfulEventSound(context()));
    else
      engine::Log::error("CoinManager: no SoundManager in the scene; the refusal is silent");
  }
  return false;
}

void CoinManager::describe(engine::FieldTable<CoinManager>& t) {
  t.field("coinsTextArray", &CoinManager::coinsTextArray)
      .field("coinsTextWithCountingAnim", &CoinManager::coinsTextWithCountingAnim)
      .field("animatedText", &CoinManager::animatedText)
      .field("OnCoinsUpgrade", &CoinManager::OnCoinsUpgrade)
      .op("AddCoins", &CoinManager::AddCoins)
      .op("RemoveCoins", &CoinManager::RemoveCoins);
}

// ---- the counting label ----------------------------------------------------

void CoinCounter::ensureAudioSource() {
  // The source is added once and then reused, so repeated counts do not pile up components. The
  // clip is set on each call, so a changed setting is heard from the next count on.
  if (!audioSource) {
    auto& source = object().addComponent<engine::AudioSourceComponent>();
    source.playOnStart = false;
    audioSource = &source;
  }
  audioSource->clip = GameSettings::getCoinsCountingSound(context());
}

void CoinCounter::onStart() {
  text = object().getComponent<engine::Text>();
  ensureAudioSource();
}

void CoinCounter::playCountingAnimation(int from, int maximumValue, int step) {
  currentValue = from;
  maxValue = maximumValue;
  incrementValue = step;
  playAnimation = true;
  // Called here too, so that `audioSource` is set even if onStart has not run on a counter
  // AddCoins has just added.
  ensureAudioSource();
  audioSource->play();
}

void CoinCounter::onFrame() {
  if (!playAnimation) return;
  if (currentValue < maxValue) {
    // Wide: a step past the largest balance must land on the target, not wrap below it.
    const std::int64_t next = static_cast<std::int64_t>(currentValue) + incrementValue;
    // The last step is cut short: adding 999 to 0 steps by 4, reaches 996 after 249 frames and
    // lands on 999, not 1000.
    if (next >= maxValue) {
      currentValue = maxValue;
    } else {
      currentValue = static_cast<int>(next);
      // Restarts a clip that ended before the count did.
      if (audioSource && !audioSource->isPlaying()) audioSource->play();
    }
    if (engine::Text* t = text.get()) t->text = std::to_string(currentValue);
    return;
  }
  // The target was reached on an earlier frame: the count ends with its sound.
  if (audioSource && audioSource->isPlaying()) {
    playAnimation = false;
    audioSource->stop();
  }
}

void CoinCounter::describe(engine::FieldTable<CoinCounter>& t) {
  t.field("currentValue", &CoinCounter::currentValue)
      .field("maxValue", &CoinCounter::maxValue)
      .field("incrementValue", &CoinCounter::incrementValue)
      .field("audioSource", &CoinCounter::audioSource);
}

}  // namespace Vantrel
