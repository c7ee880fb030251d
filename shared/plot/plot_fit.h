#pragma once
// Fitting the plot's view to what it shows: the box of the drawn points and
// a view of the same zoom ladder that holds them.

#include "plot/plot_renderer.h"

#include <QSize>

#include <optional>

namespace tessary::plot {

struct ValueBox {
    double x_from, x_to, y_from, y_to;
};

// The box of every point the panel draws (shown series over the X series,
// and kept graphs); none when nothing finite is plotted.
std::optional<ValueBox> plotted_box(const PlotData& data);

// Scales both axes and moves the origin so that `box` fills `panel`. The
// display options stay; zoom and stretch are set so that Zoom In and Zoom
// Out go on from the fitted scale.
void fit_view(PlotView& view, QSize panel, const ValueBox& box);

// Whether every point of `box` lies inside `panel` under `view`.
bool box_in_view(const PlotView& view, QSize panel, const ValueBox& box);

} // namespace tessary::plot
