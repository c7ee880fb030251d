#pragma once
// Paints the plot panel: grid, labels, axes, the shown series with their
// legend, the kept graphs dotted, and the drag markers. QtGui only, so that
// the graph program's window, its printout, the benchmark and the main
// program's worksheet all draw the same picture.

#include "plot/plot_view.h"
#include "plot/series.h"

#include <QPointF>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

namespace tessary::plot {

// What a plot shows: its series (the X series among them) and kept graphs.
struct PlotData {
    const std::vector<Series>* series = nullptr;
    int x_index = -1; // -1: no X series, nothing is plotted
    const std::vector<KeptGraph>* kept = nullptr;
    bool markers_on = false;
    const Series* x_series() const
    {
        return series != nullptr && x_index >= 0 && x_index < static_cast<int>(series->size()) ? &(*series)[x_index]
                                                                                               : nullptr;
    }
};

struct PlotPaintOptions {
    bool kept = true; // the printout leaves the kept graphs out
    bool markers = true; // drag markers when the window has them on
};

// One number written beside the grid: where it stands and what it reads.
struct GridLabel {
    QPointF at;
    QString text;
};

// The labels of the grid as the panel draws them, each axis stepped by what
// one of its grid lines is worth.
std::vector<GridLabel> grid_labels(QSize size, const PlotView& view);

void paint_plot(
    QPainter& painter, QSize size, const PlotView& view, const PlotData& data, const PlotPaintOptions& options = {});

// A view that shows x from `x_from` to `x_to` and y from `y_from` to
// `y_to` inside `panel`, each range widened to zero so that the axes and
// their labels show, with room for the legend left of the Y axis.
PlotView fitted_view(QSize panel, double x_from, double x_to, double y_from, double y_to);

} // namespace tessary::plot
