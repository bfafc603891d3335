#pragma once
// Where the current level wants the tractor next: the active checkpoint of a chain (a gate pad,
// the arches before a drop zone) comes first, then the first parking zone that is not full yet.
// The guidance marker shows the way there and the autoplay driver drives there.

#include <glm/glm.hpp>
#include <string>

namespace engine {
class Runtime;
}

struct LevelGoal {
  glm::vec3 position{0.f};
  bool stopThere = false;  // a parking zone: stop inside it; a checkpoint is driven through
  int checkpoint = 0;      // for a checkpoint: which one, from 1
  int checkpoints = 0;     // for a checkpoint: how many the chain has
};

/// The goal of the active level's content, or false when it has none left.
bool findLevelGoal(engine::Runtime& runtime, LevelGoal& goal);
