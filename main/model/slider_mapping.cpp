#include "model/slider_mapping.h"

#include "model/modelling_globals.h"

#include <algorithm>
#include <cmath>

namespace tessary {

int clamp_slider_position(double p)
{
    if (!(p >= slider_first_position)) {
        return slider_first_position;
    }
    if (p >= slider_last_position) {
        return slider_last_position;
    }
    return static_cast<int>(p);
}

namespace {

// |trunc(minimum)| + |trunc(maximum)|: the span used for ranges below zero.
double whole_span(double minimum, double maximum)
{
    return std::fabs(std::trunc(minimum)) + std::fabs(std::trunc(maximum));
}

} // namespace

int value_to_position(double s, double minimum, double maximum)
{
    if (!std::isfinite(s) || !std::isfinite(minimum) || !std::isfinite(maximum)) {
        return slider_first_position;
    }
    const double span = minimum >= 0 ? maximum - minimum : whole_span(minimum, maximum);
    if (!(span > 0)) {
        return slider_first_position;
    }
    // A value that lies on a position's edge in decimal (0.7 of 0.5..0.9)
    // may come out a hair below it in binary; it still takes that position.
    constexpr double edge = 1e-9;
    return clamp_slider_position(std::trunc((s - minimum) * slider_last_position / span + edge));
}

double position_to_value(int p, double minimum, double maximum)
{
    constexpr double steps = slider_last_position - 1;
    if (p <= slider_first_position) {
        return minimum;
    }
    if (p >= slider_last_position) {
        return maximum;
    }
    // Not in whole numbers below zero: a quotient cut to a whole number
    // would put the value at a position below the one it came from.
    const double span = minimum >= 0 ? maximum - minimum : whole_span(minimum, maximum);
    const double v = minimum + p * span / steps;
    return std::min(v, maximum);
}

int engine_steps_to_position(long long steps, int resolution)
{
    if (resolution < 1) {
        resolution = default_engine_resolution;
    }
    constexpr long long limit = 1LL << 40;
    steps = std::clamp(steps, -limit, limit);
    const long long position = steps * slider_last_position / resolution; // whole positions
    return clamp_slider_position(static_cast<double>(position));
}

int zone_for_position(int p)
{
    if (p < 23) {
        return 1;
    }
    if (p <= 45) {
        return 2;
    }
    if (p <= 68) {
        return 3;
    }
    return 0;
}

} // namespace tessary
