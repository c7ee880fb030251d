#pragma once
// Finds the cell of the combination grid that a sheet object of the main
// program shows: its (attribute id, state index) pairs against the groups.

#include "entities/combinations.h"
#include "wire/editor_wire.h"

#include <optional>
#include <vector>

namespace formwright {

struct GridCell {
    int group = 0; // index of the group (the grid's row)
    int combination = 0; // index of the combination in its group
};

// A group is considered when it has as many attributes as there are pairs
// and each of its attributes has a pair; of its combinations, the one whose
// every coordinate has a pair with the same attribute and state matches.
// When several match, the last one is returned; nothing when none does.
std::optional<GridCell> match_combination(
    const Combinations& combinations, const std::vector<editor_wire::StatePair>& pairs);

} // namespace formwright
