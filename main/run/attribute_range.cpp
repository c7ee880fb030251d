/*
 * Turns three typed texts into numbers, tests them against an attribute's display range and stores
 * the result on a slider. check_attribute_range() returns a verdict that already holds the
 * numbers, and apply_attribute_range() writes those, using the typed texts only for the history
 * line. The remaining functions build the texts shown beside the fields and after a refusal.
 */
#include "run/attribute_range.h"

#include "model/history_sink.h"
#include "model/slider.h"
#include "platform/language.h"
#include "prototype/attribute.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// A finite number, with "." or "," as the decimal sign; nothing else.
bool read_number(const QString& typed, double& out)
{
    QString s = typed.trimmed();
    if (s.isEmpty() || s.size() > max_range_field_length)
        return false;
    // Must come before the conversion: the C locale takes a comma as a group separator, so "1,234"
    // would read as 1234 instead of 1.234.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

QString whole(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // Clamped before the cast, because converting a double outside the range of long long is
    // undefined.
    return QString::number(static_cast<long long>(std::clamp(std::trunc(v), -1e15, 1e15)));
}

} // namespace

QString range_field_text(double v)
{
    // Negative zero also compares equal to 0, so it never shows as "-0".
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 10);
}

RangeVerdict check_attribute_range(
    const Attribute& attribute, const QString& minimum, const QString& maximum, const QString& start)
{
    RangeVerdict v;
    if (!read_number(minimum, v.minimum) || !read_number(maximum, v.maximum) || !read_number(start, v.start))
        return v;
    const double lo = attribute.display_minimum;
    const double hi = attribute.display_maximum;
    // With a display range of 0..100, the entry 10, 50, 60 fails because the start lies above the
    // maximum, while 10, 50, 5 passes: the start's lower limit is the display minimum.
    v.accepted = lo <= v.minimum && v.minimum < v.maximum && v.maximum <= hi && lo <= v.start && v.start <= hi
        && v.start <= v.maximum;
    return v;
}

QString range_refusal_text(const Attribute& attribute)
{
    return text(QStringLiteral("Msg47")) + whole(attribute.display_minimum) + QLatin1Char('-')
        + whole(attribute.display_maximum);
}

QString range_heading(const Attribute& attribute)
{
    return attribute.name + QStringLiteral(" ( ") + range_field_text(attribute.display_minimum) + QStringLiteral(" - ")
        + range_field_text(attribute.display_maximum) + QStringLiteral(" ) ") + attribute.unit;
}

void apply_attribute_range(Slider& slider, const RangeVerdict& verdict, const QString& object_name,
    const QString& typed_minimum, const QString& typed_maximum, const QString& typed_start, HistorySink* history)
{
    Attribute* a = slider.attribute();
    if (a == nullptr || !verdict.accepted)
        return;
    a->minimum = verdict.minimum;
    a->maximum = verdict.maximum;
    a->start = verdict.start;
    a->value = verdict.start;
    // The position follows from the value and range, so both are stored first; the flag is cleared
    // last and ends false whatever the update does.
    slider.update_position_from_value();
    slider.moved = false;
    record_history(history,
        text(QStringLiteral("History"), QStringLiteral("change Attribute Values")) + QLatin1Char('\t') + a->name
            + QStringLiteral(" : ") + object_name + QStringLiteral("  ") + text(QStringLiteral("Minimum value"))
            + QLatin1Char(':') + typed_minimum.trimmed() + QStringLiteral("  ") + text(QStringLiteral("Maximum value"))
            + QLatin1Char(':') + typed_maximum.trimmed() + QStringLiteral("  ") + text(QStringLiteral("Start value"))
            + QLatin1Char(':') + typed_start.trimmed());
}

} // namespace tessary
