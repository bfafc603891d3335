/*
 * Checks a stored index against the size of its list and writes to the store only when the index
 * falls outside.
 */
#include "game/settings/stored_choice.h"

#include <algorithm>
#include <string>

#include "engine/log/log.h"

namespace Vantrel {

int readStoredChoice(engine::Store& store, const char* key, int count, std::string_view reader) {
  const int stored = store.getInt(key, 0);
  // Must come before the clamp, whose upper bound would be -1 here; the stored value stays
  // untouched.
  if (count <= 0) return 0;
  if (stored >= 0 && stored < count) return stored;
  const int nearest = std::clamp(stored, 0, count - 1);
  engine::Log::error(std::string(reader) + ": stored \"" + key + "\" " + std::to_string(stored) +
                     " is not one of the " + std::to_string(count) + " choices; using " +
                     std::to_string(nearest));
  store.setInt(key, nearest);
  return nearest;
}

}  // namespace Vantrel
