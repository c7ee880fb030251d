/*
 * Checks the arithmetic between an attribute's value, a slider position from 1 to 70 and the
 * engine's step count, without any slider object. Each test walks a table. The two directions
 * divide differently, so a value can change on the way back: 50 in 0..100 goes to 35, which gives
 * 50.72.
 */
#include "model/slider_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessary {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(SliderMapping, update_position_from_value)
{
    struct Case {
        double start, minimum, maximum;
        int position;
    };
    // In a usable range the position is 70 times the value's share, cut to a whole number and held
    // within 1 to 70: 0.6 in 0.5..0.9 is 17.5, so 17. The last row's quotient overflows to
    // infinity and must still end at 70.
    const Case cases[] = {
        {50, 0, 100, 35},
        {100, 0, 100, 70},
        {0, 0, 100, 1},
        {1, 0, 70, 1},
        {69, 0, 69, 70},
        {0, -10, 10, 35},
        {-10, -10, 10, 1},
        {10, -10, 10, 70},
        // Above zero the span counts from the minimum.
        {15, 10, 20, 35},
        {12, 10, 20, 14},
        // A value on a position's edge keeps it in binary too.
        {0.7, 0.5, 0.9, 35},
        {0.6, 0.5, 0.9, 17},
        {10, 10, 20, 1},
        {20, 10, 20, 70},
        // Empty or reversed ranges never divide by zero.
        {5, 5, 5, 1},
        {0, 0, 0, 1},
        {0, -0.4, 0.4, 1},
        {3, 4, 2, 1},
        {nan, 0, 10, 1},
        {5, 0, nan, 1},
        {1e308, 0, 1e-300, 70},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_to_position(c.start, c.minimum, c.maximum), c.position)
            << c.start << " in " << c.minimum << ".." << c.maximum;
    }
}

TEST(SliderMapping, PositionToValue)
{
    struct Case {
        int position;
        double minimum, maximum, value;
    };
    // Position 1 and below give the minimum, 69 and above the maximum; between them it is minimum
    // + position * span / 69.
    const Case cases[] = {
        {1, 0, 100, 0},
        {69, 0, 100, 100},
        {70, 0, 100, 100},
        {35, 0, 69, 35},
        {0, 0, 100, 0},
        {1, -10, 10, -10},
        {35, -10, 10, -10 + 700.0 / 69},
        {20, -50, 50, -50 + 2000.0 / 69}, // not cut to -22, which sits at 19
        {69, -10, 10, 10},
        {70, -10, 10, 10},
        {70, -2.5, 7.5, 7.5},
        {1, 10, 20, 10},
        {69, 10, 20, 20},
        {70, 10, 20, 20},
        {35, 5, 5, 5},
        {35, -0.4, 0.4, -0.4},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(position_to_value(c.position, c.minimum, c.maximum), c.value)
            << "position " << c.position << " in " << c.minimum << ".." << c.maximum;
    }
}

TEST(SliderMapping, EngineStepsToPosition)
{
    struct Case {
        long long steps;
        int resolution, position;
    };
    // Steps scale by 70 / resolution: 119 of 120 is 69.4, cut to 69. A resolution of zero or less
    // counts as 120, so 10 steps give 5.
    const Case cases[] = {
        {0, 120, 1},
        {60, 120, 35},
        {119, 120, 69},
        {120, 120, 70},
        {500, 120, 70},
        {-5, 120, 1},
        {35, 70, 35},
        {10, 0, 5},
        {10, -3, 5},
        {1LL << 62, 120, 70},
        {-(1LL << 62), 120, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine_steps_to_position(c.steps, c.resolution), c.position)
            << c.steps << " steps of " << c.resolution;
    }
}

TEST(SliderMapping, ZonesAndTheirBoundaries)
{
    // Positions 69 and 70 lie past the third zone and yield 0.
    const std::pair<int, int> cases[] = {{1, 1}, {22, 1}, {23, 2}, {45, 2}, {46, 3}, {68, 3}, {69, 0}, {70, 0}};
    for (const auto& [position, zone] : cases) {
        EXPECT_EQ(zone_for_position(position), zone) << "position " << position;
    }
}

} // namespace
} // namespace tessary
