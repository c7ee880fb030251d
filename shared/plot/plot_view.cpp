/*
 * Keeps the mapping between values and pixels and changes it on zooming and dragging. Zoom and
 * stretch are the inputs, and rescale derives scales, grid and label steps from them, so code that
 * changes either must call it. A drag runs from press through move, which works from the anchor
 * that press stored, until release.
 */
#include "plot/plot_view.h"

#include <algorithm>
#include <cmath>

namespace tessary::plot {

namespace {

bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// Ten stretch steps equal one zoom step: zoom 1 with stretch 10 gives 5 * 1.2^2 = 7.2 pixels a
// unit.
double scale_for(int zoom, int stretch)
{
    return 5.0 * std::pow(1.2, zoom + stretch * 0.1);
}

} // namespace

// Makes one step per call, so a large change of scale needs several. Repeated halving from 10
// gives 5, 2, 1, 0.4, 0.2, 0.1; doubling from 1 gives 2, 4, 10.
double adjust_units(double units, double grid_pixels)
{
    if (grid_pixels <= 30) {
        units *= 2;
    } else if (grid_pixels >= 70) {
        units /= 2;
        if (units > 0.5)
            units = std::nearbyint(units); // the default rounding: half to even
        if (near(units, 0.5))
            units = 0.4;
        else if (near(units, 0.05))
            units = 0.04;
        else if (near(units, 0.005))
            units = 0.004;
    }
    if (near(units, 8))
        units = 10;
    else if (near(units, 0.8))
        units = 1;
    else if (near(units, 0.08))
        units = 0.1;
    else if (near(units, 0.008) || units == 0)
        units = 0.01;
    return units;
}

QString grid_label(double value, double step)
{
    int decimals = 4;
    // The step is a quotient of grid and scale and may miss a whole number by rounding error, so
    // it is compared with a tolerance.
    if (step >= 1)
        decimals = near(step, std::round(step)) ? 0 : 2;
    return QString::number(value, 'f', decimals);
}

void PlotView::reset(QSize panel)
{
    x_scale = y_scale = 5.0;
    x_units = y_units = 10.0;
    x_grid = y_grid = 50.0;
    // The labels always read what a grid line is worth, or a fresh view
    // would label every line twice its value.
    x_label_step = x_grid / x_scale;
    y_label_step = y_grid / y_scale;
    zoom = 0;
    x_stretch = y_stretch = 0;
    centre(panel);
}

void PlotView::centre(QSize panel)
{
    origin_x = static_cast<int>(std::lround(panel.width() / 2.0));
    origin_y = static_cast<int>(std::lround(panel.height() / 2.0));
}

void PlotView::rescale()
{
    x_scale = scale_for(zoom, x_stretch);
    y_scale = scale_for(zoom, y_stretch);
    x_grid = x_scale * x_units;
    y_grid = y_scale * y_units;
    // Takes effect at the next call. At scale 5, units of 4 give a grid of 20 pixels and become
    // 10; the labels still step by 4 until the next call makes the grid 50.
    x_units = adjust_units(x_units, x_grid);
    y_units = adjust_units(y_units, y_grid);
    x_label_step = x_grid / x_scale;
    y_label_step = y_grid / y_scale;
}

void PlotView::zoom_in()
{
    ++zoom;
    rescale();
}

bool PlotView::zoom_out()
{
    if (zoom <= min_zoom)
        return false;
    --zoom;
    rescale();
    return true;
}

QPointF PlotView::to_screen(double x, double y) const
{
    // Far-away values would overflow the painter's integer paths.
    constexpr double limit = 1e6;
    double px = std::clamp(x * x_scale + origin_x, -limit, limit);
    double py = std::clamp(origin_y - y * y_scale, -limit, limit);
    return {px, py};
}

QPointF PlotView::to_value(QPointF screen) const
{
    return {(screen.x() - origin_x) / x_scale, (origin_y - screen.y()) / y_scale};
}

PlotView::Drag PlotView::drag_at(QPoint point) const
{
    // The X axis is tested first, so a press where the axes cross stretches x.
    if (std::abs(point.y() - origin_y) < 5)
        return Drag::stretch_x;
    if (std::abs(point.x() - origin_x) < 5)
        return Drag::stretch_y;
    return Drag::pan;
}

void PlotView::press(QPoint point)
{
    drag_ = drag_at(point);
    // A pan stores the pointer's offset from the origin: origin (200, 150) pressed at (230, 180)
    // gives (30, 30), and moving to (240, 170) puts the origin at (210, 140).
    anchor_ = drag_ == Drag::pan ? point - QPoint(origin_x, origin_y) : point;
}

void PlotView::move(QPoint point)
{
    switch (drag_) {
    case Drag::none:
        return;
    case Drag::stretch_x:
        x_stretch = std::clamp(x_stretch + point.x() - anchor_.x(), -max_stretch, max_stretch);
        // Moves on even when the stretch is at its limit, so that turning back takes effect at
        // once.
        anchor_ = point;
        break;
    case Drag::stretch_y:
        y_stretch = std::clamp(y_stretch + anchor_.y() - point.y(), -max_stretch, max_stretch);
        anchor_ = point;
        break;
    case Drag::pan:
        origin_x = point.x() - anchor_.x();
        origin_y = point.y() - anchor_.y();
        break;
    }
    rescale();
}

} // namespace tessary::plot
