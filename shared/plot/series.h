#pragma once
// One series of a plot: its values in the order of committed rows, and a
// kept graph, a frozen copy of a series over its X series.

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace tessary::plot {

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

// A frozen copy of a series over its X series, drawn dotted.
struct KeptGraph {
    QColor colour;
    QString caption;
    float minimum = 0, maximum = 0;
    bool legend = true;
    std::vector<QPointF> points;
};

} // namespace tessary::plot
