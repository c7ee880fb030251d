#pragma once
// The resources of primset: the display names by string id and the
// pictures by bitmap id, all drawn in code.

#include "prototype/prototype_module.h"

namespace primset {

class PrimsetModule final : public tessary::PrototypeModule {
public:
    QString load_string(int id) const override;
    QImage load_bitmap(int id) const override;
};

// The one module every primset prototype is built with.
const PrimsetModule& module();

// Bitmap ids of pictures without an id of their own.
constexpr int clock_strip_bitmap = 110;
constexpr int clock_icon_bitmap = 111;
constexpr int chronometer_icon_bitmap = 211;
constexpr int chronometer_dial_bitmap = 212;
constexpr int chronometer_digits_bitmap = 213;

constexpr int clock_frames = 37;
constexpr int digit_width = 12;
constexpr int digit_height = 17;
constexpr int colon_glyph = 10;

} // namespace primset
