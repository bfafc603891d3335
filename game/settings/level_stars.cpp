/*
 * Turns the share of the countdown left at a win into one to three stars and keeps them as
 * integers in the store. Reads and writes both go through a clamp, so a stored 7 reads as 3. The
 * label pads the earned stars with dimmed ones up to three.
 */
#include "game/settings/level_stars.h"

#include <algorithm>
#include <cmath>

namespace LevelStars {
namespace {

constexpr const char* kBestPrefix = "LevelStars";  // followed by the level's index from 0
constexpr const char* kLast = "LastLevelStars";
constexpr const char* kStar = "\u2605";

int clampStars(int stars) { return std::clamp(stars, 0, 3); }

}  // namespace

int forTimeLeft(float secondsLeft, float levelTime) {
  // The negated test also catches a NaN level time, which gives one star instead of reaching the
  // division.
  if (!(levelTime > 0.f) || !std::isfinite(secondsLeft)) return 1;
  const float share = secondsLeft / levelTime;
  return share >= kThreeStars ? 3 : share >= kTwoStars ? 2 : 1;
}

int best(engine::Store& store, int index) {
  std::string key = kBestPrefix;
  key += std::to_string(index);
  return clampStars(store.getInt(key, 0));
}

int last(engine::Store& store) { return clampStars(store.getInt(kLast, 0)); }

void record(engine::Store& store, int index, int stars) {
  stars = std::clamp(stars, 1, 3);
  store.setInt(kLast, stars);
  // The last win is already stored here, so a worse replay still updates it.
  if (stars <= best(store, index)) return;
  std::string key = kBestPrefix;
  key += std::to_string(index);
  store.setInt(key, stars);
}

std::string label(int stars) {
  stars = clampStars(stars);
  if (stars == 0) return "";
  std::string out;
  for (int i = 0; i < stars; ++i) out += kStar;
  if (stars < 3) {
    out += "<color=#00000050>";
    for (int i = stars; i < 3; ++i) out += kStar;
    out += "</color>";
  }
  return out;
}

}  // namespace LevelStars
