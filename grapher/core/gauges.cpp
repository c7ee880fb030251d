/*
 * Turns a series value into a bar percentage and a label, and computes where the gauge with a
 * given index sits on the page. The functions keep no state, and places depend on kind and index
 * alone.
 */
#include "grapher/core/gauges.h"

#include <algorithm>
#include <cmath>

namespace grapher {

int gauge_percent(double x, double minimum, double maximum)
{
    // NaN and infinities are caught first, as they have no meaningful conversion to int.
    if (!std::isfinite(x))
        return 0;
    // An empty range would divide by zero below.
    if (maximum == minimum)
        return x >= maximum ? 100 : 0;
    // 3 in 0…8 gives 37.5 and rounds to 38; 10 in the same range gives 125 and is clamped to 100.
    // Clamping comes before the cast so that a huge value cannot overflow int.
    double percent = std::round((x - minimum) * 100.0 / (maximum - minimum));
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

QString gauge_label(const QString& name, double x)
{
    return name + QLatin1Char('[') + QString::number(x, 'f', 2) + QLatin1Char(']');
}

GaugePlace gauge_place(GaugeKind kind, int index)
{
    GaugePlace place;
    switch (kind) {
    case GaugeKind::horizontal:
        place.gauge = QRect(10, 50 * index + 24, 250, 25);
        place.label = QRect(10, 50 * index + 10, 200, 13);
        place.border = true;
        break;
    case GaugeKind::vertical:
        place.gauge = QRect(100 * index + 45, 10, 30, 200);
        place.label = QRect(100 * index + 10, 214, 100, 30);
        place.centred = true;
        place.border = true;
        break;
    case GaugeKind::needle:
    case GaugeKind::pie: {
        // Needles and pies run four to a row: index 5 is row 1, second place, so a needle's gauge
        // starts at (120, 160).
        int row = index / 4;
        int offset = 100 * (index % 4);
        place.label = QRect(offset + 10, 120 * row + 104, 100, 30);
        place.gauge = kind == GaugeKind::needle ? QRect(offset + 20, 120 * row + 40, 80, 50)
                                                : QRect(offset + 20, 120 * row + 10, 80, 80);
        place.centred = true;
        break;
    }
    }
    return place;
}

} // namespace grapher
