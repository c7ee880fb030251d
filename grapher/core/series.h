#pragma once
// One series of a graph window: its values in the order of committed rows.

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace grapher {

struct Series {
    QString name;
    float drag_value = 0; // shown by the drag markers in drag mode
    float minimum = 0;
    float maximum = 0;
    std::vector<float> values;
    bool is_x = false;
    bool shown = false;
    QColor colour;
    bool from_open_table = false; // made from the open table: not in the value table or the bars
    QPointF marker{-10, -10}; // where the last drag marker was drawn
};

// The colour of a series added as the `count`-th of its window (1-based); past
// the fifth the colours are drawn from `random`.
QColor series_colour(int count, std::mt19937& random);

} // namespace grapher
