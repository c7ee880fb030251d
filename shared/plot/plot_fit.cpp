/*
 * Finds the bounding box of the plotted values and fits a view to it. plotted_box passes points of
 * shown series and kept graphs through widen, fit_view hands a box to fitted_view and copies the
 * result, and box_in_view checks a box against a view by mapping two opposite corners with
 * to_screen.
 */
#include "plot/plot_fit.h"

#include <algorithm>
#include <cmath>

namespace tessary::plot {

namespace {

void widen(std::optional<ValueBox>& box, double x, double y)
{
    // A NaN or infinite coordinate would spoil the box for the other points, so the whole pair is
    // dropped.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (!box) {
        box = ValueBox{x, x, y, y};
        return;
    }
    box->x_from = std::min(box->x_from, x);
    box->x_to = std::max(box->x_to, x);
    box->y_from = std::min(box->y_from, y);
    box->y_to = std::max(box->y_to, y);
}

} // namespace

std::optional<ValueBox> plotted_box(const PlotData& data)
{
    std::optional<ValueBox> box;
    if (const Series* x = data.x_series()) {
        for (const Series& series : *data.series) {
            if (!series.shown)
                continue;
            const std::size_t count = std::min(series.values.size(), x->values.size());
            for (std::size_t i = 0; i < count; ++i)
                widen(box, x->values[i], series.values[i]);
        }
    }
    if (data.kept != nullptr)
        for (const KeptGraph& kept : *data.kept)
            for (const QPointF& point : kept.points)
                widen(box, point.x(), point.y());
    return box;
}

void fit_view(PlotView& view, QSize panel, const ValueBox& box)
{
    // Copied field by field because fitted_view starts from a fresh PlotView: assigning it whole
    // would reset the display switches and end a drag under way.
    const PlotView fitted = fitted_view(panel, box.x_from, box.x_to, box.y_from, box.y_to);
    view.origin_x = fitted.origin_x;
    view.origin_y = fitted.origin_y;
    view.x_units = fitted.x_units;
    view.y_units = fitted.y_units;
    view.x_scale = fitted.x_scale;
    view.y_scale = fitted.y_scale;
    view.x_grid = fitted.x_grid;
    view.y_grid = fitted.y_grid;
    view.x_label_step = fitted.x_label_step;
    view.y_label_step = fitted.y_label_step;
    view.zoom = fitted.zoom;
    view.x_stretch = fitted.x_stretch;
    view.y_stretch = fitted.y_stretch;
}

bool box_in_view(const PlotView& view, QSize panel, const ValueBox& box)
{
    const QPointF low = view.to_screen(box.x_from, box.y_from);
    const QPointF high = view.to_screen(box.x_to, box.y_to);
    // Screen y grows downward, so the high corner is held against the top edge and the low corner
    // against the bottom.
    return low.x() >= 0 && high.x() <= panel.width() && high.y() >= 0 && low.y() <= panel.height();
}

} // namespace tessary::plot
