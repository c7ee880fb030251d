#pragma once
// State that the whole model shares: the modelling mode and the engine
// resolution.

namespace tessary {

enum class ModellingMode { Quantitative = 1, Logical = 2 };

// Engine resolution: the number of steps of a timed run and the scale of
// engine slider positions. Accepted from 2 to 10000.
constexpr int default_engine_resolution = 120;
constexpr int min_engine_resolution = 2;
constexpr int max_engine_resolution = 10000;

constexpr int clamp_engine_resolution(int r)
{
    return r < min_engine_resolution ? min_engine_resolution : (r > max_engine_resolution ? max_engine_resolution : r);
}

} // namespace tessary
