#pragma once
// The view of the plot panel: where the axes cross, how many pixels a unit
// takes, the grid's spacing and what the mouse does to them.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

namespace tessary::plot {

// Units between grid lines for the next redraw, so that the grid settles at
// 30–70 pixels with units of 1, 2 or 4 times a power of ten.
double adjust_units(double units, double grid_pixels);

// A grid label: the step's multiple with 0 decimals for whole steps, 2 for
// steps of 1 or more with a fraction, 4 below 1.
QString grid_label(double value, double step);

// Whether a point is drawn: a value repeated at the series' bound is drawn once.
inline bool point_drawn(float y, float previous_y, float minimum, float maximum)
{
    return !(y == previous_y && (y == maximum || y == minimum));
}

class PlotView {
public:
    static constexpr int min_zoom = -50;
    static constexpr int max_stretch = 1000;

    enum class Drag { none, stretch_x, stretch_y, pan };

    void reset(QSize panel);
    void centre(QSize panel);
    // Recomputes scales and grid from zoom and stretch.
    void rescale();

    void zoom_in();
    // False when the zoom is already at its lowest.
    bool zoom_out();

    // Screen position of a value pair, clipped far outside any panel.
    QPointF to_screen(double x, double y) const;
    // Value pair (x, y) under a screen position.
    QPointF to_value(QPointF screen) const;

    // What a press at `point` would start.
    Drag drag_at(QPoint point) const;
    void press(QPoint point);
    void move(QPoint point);
    void release() { drag_ = Drag::none; }
    Drag dragging() const { return drag_; }

    int origin_x = 0, origin_y = 0;
    double x_units = 10, y_units = 10;
    double x_scale = 5, y_scale = 5;
    double x_grid = 50, y_grid = 50;
    double x_label_step = 10, y_label_step = 10;
    int zoom = 0;
    int x_stretch = 0, y_stretch = 0;
    bool show_numbers = true, show_lines = true, connect_lines = false;
    bool show_coords = false;

private:
    Drag drag_ = Drag::none;
    QPoint anchor_;
};

} // namespace tessary::plot
