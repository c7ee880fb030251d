#pragma once
// The attribute range dialog's checks: a slider's attribute gets a new
// minimum, maximum and start value inside its display range. Typed texts
// are read strictly; anything that is not a finite number is refused.

#include <QString>

namespace tessary {

class Attribute;
class HistorySink;
class Slider;

// The longest text a field of the dialog takes.
constexpr int max_range_field_length = 10;

// How the dialog shows a number: up to 10 significant digits, "0" for zero.
QString range_field_text(double v);

struct RangeVerdict {
    bool accepted = false;
    double minimum = 0;
    double maximum = 0;
    double start = 0;
};
// Accepted when each text is a finite number and display_minimum ≤ minimum
// ≤ maximum ≤ display_maximum, display_minimum ≤ start ≤ display_maximum,
// start ≤ maximum, minimum < maximum.
RangeVerdict check_attribute_range(
    const Attribute& attribute, const QString& minimum, const QString& maximum, const QString& start);

// "Msg47" followed by the display range (whole numbers).
QString range_refusal_text(const Attribute& attribute);

// The line above the fields: name ( display_minimum - display_maximum ) unit.
QString range_heading(const Attribute& attribute);

// Stores an accepted range on the slider's attribute, moves the slider to
// the new start value and writes the history line "change Attribute
// Values". `object_name` is the display name of the slider's object.
void apply_attribute_range(Slider& slider, const RangeVerdict& verdict, const QString& object_name,
    const QString& typed_minimum, const QString& typed_maximum, const QString& typed_start, HistorySink* history);

} // namespace tessary
