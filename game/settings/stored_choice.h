#pragma once
// The one rule for a stored choice ("SelectedLevel", "SelectedVehicle") read
// against the list it indexes: a value outside the list is taken as the
// nearest valid choice, written back with one error line, so that every
// reader after it (camera, snow, tow chain, cutscene) sees the same choice.

#include <string_view>

#include "engine/store/store.h"

namespace Vantrel {

/// The choice stored under `key` (default 0) as an index into a list of `count` entries. Out of range:
/// clamped to 0 or count - 1, stored back, and one error line naming `reader`. With an empty list: 0.
int readStoredChoice(engine::Store& store, const char* key, int count, std::string_view reader);

}  // namespace Vantrel
