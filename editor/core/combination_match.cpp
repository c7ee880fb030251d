/*
 * Looks up the grid cell whose coordinates agree with a set of attribute and state pairs, ruling
 * out whole groups by their attributes before comparing states.
 */
#include "editor/core/combination_match.h"

#include <algorithm>

namespace formwright {

std::optional<GridCell> match_combination(
    const Combinations& combinations, const std::vector<editor_wire::StatePair>& pairs)
{
    auto has_attribute = [&](int id) {
        return std::any_of(pairs.begin(), pairs.end(), [id](const auto& pair) { return pair.first == id; });
    };
    // Attribute and state must come from the same pair: (3, 0) and (7, 2) do not satisfy attribute
    // 3 in state 2.
    auto has_pair = [&](const Coordinate& c) {
        return std::any_of(pairs.begin(), pairs.end(),
            [&c](const auto& pair) { return pair.first == c.attribute_id && pair.second == c.state_index; });
    };
    std::optional<GridCell> found;
    for (std::size_t g = 0; g < combinations.groups.size(); ++g) {
        const auto& group = combinations.groups[g].combinations;
        // The first combination stands for its group in the size and attribute tests; an empty
        // group has none to read.
        if (group.empty() || group.front().coordinates.size() != pairs.size())
            continue;
        const auto& first = group.front().coordinates;
        if (!std::all_of(
                first.begin(), first.end(), [&](const Coordinate& c) { return has_attribute(c.attribute_id); }))
            continue;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const auto& coordinates = group[i].coordinates;
            // No break here, so a later match replaces an earlier one.
            if (std::all_of(coordinates.begin(), coordinates.end(), has_pair))
                found = GridCell{static_cast<int>(g), static_cast<int>(i)};
        }
    }
    return found;
}

} // namespace formwright
