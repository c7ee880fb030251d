#pragma once
// The range of positions on a model sheet. Far beyond any sheet a pupil
// draws, and far enough inside int that a position plus an object's size
// (or a drag's offset) cannot overflow.

#include <algorithm>

namespace tessary {

inline constexpr int sheet_coordinate_limit = 1 << 22;

constexpr int clamp_to_sheet(long long coordinate)
{
    return static_cast<int>(std::clamp<long long>(coordinate, -sheet_coordinate_limit, sheet_coordinate_limit));
}

} // namespace tessary
