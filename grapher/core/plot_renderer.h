#pragma once
// Paints the plot panel: grid, labels, axes, the shown series with their
// legend, the kept graphs dotted, and the drag markers. QtGui only, so that
// a window, the printer and the benchmark all draw the same picture.

#include "grapher/core/graph_document.h"
#include "grapher/core/plot_view.h"

#include <QSize>

class QPainter;

namespace grapher {

struct PlotPaintOptions {
    bool kept = true; // the printout leaves the kept graphs out
    bool markers = true; // drag markers when the window has them on
};

void paint_plot(QPainter& painter, QSize size, const PlotView& view, const GraphDocument& document,
    const PlotPaintOptions& options = {});

} // namespace grapher
