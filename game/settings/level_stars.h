#pragma once
// Stars a won level earns from the time left on its countdown (1 to 3), the best of them kept per
// level in the store for the level grid, and the last win's for the result screen.

#include <string>

#include "engine/store/store.h"

namespace LevelStars {

// Share of the countdown left that earns three stars; two below it down to kTwoStars.
constexpr float kThreeStars = 0.5f;
constexpr float kTwoStars = 0.25f;

/// The stars a win with `secondsLeft` of a `levelTime`-second countdown earns: 1, 2 or 3.
int forTimeLeft(float secondsLeft, float levelTime);
/// The best stars stored for level `index` (from 0); 0 for a level never won.
int best(engine::Store& store, int index);
/// The stars of the last win; 0 before any.
int last(engine::Store& store);
/// Stores a win of level `index` with `stars`: the level keeps its best, and the last win is this one.
void record(engine::Store& store, int index, int stars);
/// The label for `stars` of three: the earned ones in the label's own colour, the rest dimmed
/// (rich text); empty for 0.
std::string label(int stars);

}  // namespace LevelStars
