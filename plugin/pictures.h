#pragma once
// Pictures of the built-in entities and relations, drawn in code with
// shapes only (no fonts), so that they need no display and no files.

#include <QImage>

namespace primset {

// The symbol of a functional relation: a framed box with a sketch of its
// curve. `family` is the position in the functional export.
QImage draw_function_symbol(int family, int width, int height);

// Frames and clouds: 0-2 frames, 3-5 rounded frames, 6-8 clouds.
QImage draw_abstract_shape(int family, int width, int height);

// The clock's vertical strip of 37 frames of 107x107; frame f shows the
// minute hand at 5 f minutes and the hour hand accordingly.
QImage draw_clock_strip();

// The chronometer's dial, with an empty display window at y = 44.
QImage draw_chronometer_dial();

// The chronometer's glyph strip: digits 0-9 at y = 17 d, a colon at 170.
QImage draw_digit_strip();

// A relation symbol: a framed box with a mark that tells one bitmap id
// from another; dotted links get a dotted frame.
QImage draw_relation_symbol(int bitmap_id, int width, int height, bool dotted);

} // namespace primset
