#pragma once
// The arithmetic between an attribute's value and a numeric slider's
// position 1..70. Every function clamps its result and never divides by a
// zero span or a zero resolution.

namespace tessary {

constexpr int slider_first_position = 1;
constexpr int slider_last_position = 70;

// Clamps p into 1..70; NaN gives 1.
int clamp_slider_position(double p);

// The one mapping between values and positions: sliders, the run engine and
// model files all convert through these two functions.
//
// Where the value s of an attribute with range [minimum, maximum] sits.
// minimum >= 0: trunc((s - minimum) * 70 / (maximum - minimum));
// minimum < 0:  trunc((s - minimum) * 70 / (|trunc(minimum)| + |trunc(maximum)|)).
// A zero or negative span gives position 1. Every position 1..68 reads back
// as itself: value_to_position(position_to_value(p)) == p.
int value_to_position(double s, double minimum, double maximum);

// The value at position p: 1 gives the minimum, and the result never
// exceeds the maximum.
// minimum >= 0: minimum + p * (maximum - minimum) / 69;
// minimum < 0:  minimum + p * (|trunc(minimum)| + |trunc(maximum)|) / 69;
// 70 gives the maximum.
double position_to_value(int p, double minimum, double maximum);

// A position given in engine steps (0..resolution) as a slider position;
// a resolution below 1 counts as the default resolution.
int engine_steps_to_position(long long steps, int resolution);

// The watcher zone of a position: 1 for 1..22, 2 for 23..45, 3 for 46..68,
// and 0 (no zone) for 69 and 70.
int zone_for_position(int p);

} // namespace tessary
