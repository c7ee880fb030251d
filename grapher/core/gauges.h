#pragma once
// The bar page: one gauge per series, its percentage, label and place.

#include <QRect>
#include <QString>

namespace grapher {

enum class GaugeKind { horizontal = 1, vertical = 2, pie = 3, needle = 4 };

struct GaugePlace {
    QRect gauge;
    QRect label;
    bool centred = false; // label alignment: centred, else left
    bool border = false; // single border around gauge and label
};

// 0…100 for x within minimum…maximum, clamped. A series whose minimum equals
// its maximum shows 100 at or above it and 0 below.
int gauge_percent(double x, double minimum, double maximum);

// "name[12.34]"
QString gauge_label(const QString& name, double x);

// Where gauge `index` (0-based) of `kind` goes.
GaugePlace gauge_place(GaugeKind kind, int index);

} // namespace grapher
