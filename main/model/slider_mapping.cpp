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
    double p = 0;
    if (minimum >= 0) {
        const double span = maximum - minimum;
        if (!(span > 0)) {
            return slider_first_position;
        }
        p = std::trunc(std::trunc((s - minimum) * slider_last_position) / span);
    } else {
        const double span = whole_span(minimum, maximum);
        if (!(span > 0)) {
            return slider_first_position;
        }
        p = std::trunc((s - minimum) * slider_last_position / span);
    }
    return clamp_slider_position(p);
}

double position_to_value(int p, double minimum, double maximum)
{
    constexpr double steps = slider_last_position - 1;
    if (p <= slider_first_position) {
        return minimum;
    }
    double v = 0;
    if (minimum >= 0) {
        v = minimum + p * (maximum - minimum) / steps;
    } else if (p >= slider_last_position) {
        v = maximum;
    } else {
        // The product and the quotient are whole numbers; the span is whole,
        // so floor() of the non-negative quotient is the integer division.
        v = minimum + std::floor(p * whole_span(minimum, maximum) / steps);
    }
    return std::min(v, maximum);
}

int engine_steps_to_position(long long steps, int resolution)
{
    if (resolution < 1) {
        resolution = default_engine_resolution;
    }
    constexpr long long limit = 1LL << 40;
    steps = std::clamp(steps, -limit, limit);
    return clamp_slider_position(static_cast<double>(steps * slider_last_position / resolution));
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
