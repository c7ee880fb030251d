/*
 * Draws a plot from a PlotView, which maps values to pixels, and a PlotData, which points to the
 * series and kept graphs. paint_plot lays the layers down in order, from background and grid
 * through axes, series, kept graphs and markers to the border, so that later ones cover earlier
 * ones. walk_grid supplies the grid positions for both the lines and grid_labels, which keeps the
 * two in step. fitted_view works the other way round: it turns value ranges into a view, letting
 * PlotView::rescale settle the grid before it places the origin.
 */
#include "plot/plot_renderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tessary::plot {

namespace {

const QColor grid_colour(126, 208, 248);
const QColor axis_colour(0, 0, 128);
const QColor label_colour(60, 60, 60);

// A point's ring, drawn once per colour and size and stamped at every point:
// far cheaper than stroking thousands of antialiased circles.
class Stamps {
public:
    const QImage& ring(QColor colour, double radius, double width)
    {
        // Packs colour, radius in quarter pixels and width in half pixels into separate bit
        // fields: radius 3 and width 1 give 12 << 4 | 2 = 194 below the colour. Widths must stay
        // below 8 and radii below 1024, or the fields overlap and two rings share a key.
        auto key = (static_cast<quint64>(colour.rgba()) << 16) | static_cast<quint64>(radius * 4) << 4
            | static_cast<quint64>(width * 2);
        auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second;
        // Leaves room for the pen and for antialiased edges: radius 5 and width 2 give 14 + 2 = 16
        // pixels a side.
        int side = static_cast<int>(std::ceil(2 * (radius + width))) + 2;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, width));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
        // The painter must let go of the image before the image is moved into the cache.
        p.end();
        // References to unordered_map elements survive a rehash, so a caller may hold its ring
        // while others are added.
        return cache_.emplace(key, std::move(image)).first->second;
    }

private:
    std::unordered_map<quint64, QImage> cache_;
};

template <typename Visit> void walk_grid(QSize size, const PlotView& view, Visit visit_line)
{
    const int w = size.width(), h = size.height();
    // The worth of a grid line comes from the current grid and scale, not from x_units, which
    // rescale may already have changed for the next round.
    const double x_step = view.x_grid / view.x_scale;
    const double y_step = view.y_grid / view.y_scale;
    // A grid of under one pixel would never end.
    if (view.x_grid >= 1) {
        // Line k stands k grids from the origin. With the origin at 130, a grid of 50 and a width
        // of 400, k runs from floor(-2.6) = -3 to ceil(5.4) = 6, so the panel is covered to both
        // edges.
        int first = static_cast<int>(std::floor(-view.origin_x / view.x_grid));
        int last = static_cast<int>(std::ceil((w - view.origin_x) / view.x_grid));
        for (int k = std::max(first, -100000); k <= std::min(last, 100000); ++k)
            visit_line(true, view.origin_x + k * view.x_grid, k * x_step, x_step);
    }
    if (view.y_grid >= 1) {
        // Values grow upward while pixels grow downward, so the lowest k belongs to the bottom
        // edge.
        int first = static_cast<int>(std::floor((view.origin_y - h) / view.y_grid));
        int last = static_cast<int>(std::ceil(view.origin_y / view.y_grid));
        for (int k = std::max(first, -100000); k <= std::min(last, 100000); ++k)
            visit_line(false, view.origin_y - k * view.y_grid, k * y_step, y_step);
    }
}

void draw_grid(QPainter& p, QSize size, const PlotView& view)
{
    QPen dotted(grid_colour, 1, Qt::DotLine);
    p.setFont(QFont(p.font().family(), 8));
    const int w = size.width(), h = size.height();

    walk_grid(size, view, [&](bool vertical, double at, double, double) {
        int i = static_cast<int>(std::lround(at));
        if (view.show_lines) {
            p.setPen(dotted);
            if (vertical)
                p.drawLine(i, 0, i, h);
            else
                p.drawLine(0, i, w, i);
        }
        // The short ticks across the axes are drawn even when the grid lines are switched off.
        p.setPen(QPen(axis_colour, 1));
        if (vertical)
            p.drawLine(i, view.origin_y - 2, i, view.origin_y + 3);
        else
            p.drawLine(view.origin_x - 2, i, view.origin_x + 3, i);
    });
    p.setPen(label_colour);
    for (const GridLabel& label : grid_labels(size, view))
        p.drawText(label.at, label.text);
}

void draw_points(QPainter& p, Stamps& stamps, const PlotView& view, QColor colour, float minimum, float maximum,
    std::size_t count, auto x_at, auto y_at, bool dotted)
{
    QPen pen(colour, dotted ? 1 : 2, dotted ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
    const QImage& ring = view.connect_lines ? stamps.ring(colour, 3, 1) : stamps.ring(colour, 5, 2);
    const QPointF half(ring.width() / 2.0, ring.height() / 2.0);
    float previous = count > 0 ? y_at(0) : 0;
    QPointF last_point;
    QPoint last_stamp(INT_MIN, INT_MIN);
    bool have_last = false;
    QPolygonF line;
    for (std::size_t i = 0; i < count; ++i) {
        float y = y_at(i);
        bool drawn = point_drawn(y, previous, minimum, maximum);
        // Updated before the skip, so that each value is compared with the row just before it.
        // With a maximum of 10, the values 4, 10, 10, 7 lose only the second 10.
        previous = y;
        if (!drawn)
            continue;
        QPointF point = view.to_screen(x_at(i), static_cast<double>(y));
        if (view.connect_lines) {
            if (have_last)
                line << point;
            else
                line << point;
        }
        // Points that land on the pixel of the one before add nothing.
        QPoint pixel = point.toPoint();
        // Only the stamp is saved here; the connecting line has already taken the point. The
        // starting INT_MIN pixel can't match a finite point, since to_screen clamps to a million
        // pixels.
        if (pixel != last_stamp) {
            // Dotted rings are stroked directly with the dotted pen, because the cached stamps are
            // solid.
            if (dotted)
                p.drawEllipse(point, view.connect_lines ? 3.0 : 5.0, view.connect_lines ? 3.0 : 5.0);
            else
                p.drawImage(point - half, ring);
            last_stamp = pixel;
        }
        last_point = point;
        have_last = true;
    }
    if (view.connect_lines && line.size() > 1)
        p.drawPolyline(line);
}

// Placed relative to the Y axis, so the legend moves with it when the view is panned. With the
// origin at 130 the swatch starts at 20 and the caption spans 50 to 125.
void draw_legend(QPainter& p, const PlotView& view, int row, QColor colour, const QString& caption)
{
    p.setPen(Qt::black);
    p.drawText(QRect(view.origin_x - 80, row, 75, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        p.fontMetrics().elidedText(caption, Qt::ElideRight, 75));
    p.fillRect(QRect(view.origin_x - 110, row, 20, 13), colour);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(QRect(view.origin_x - 110, row, 20, 13));
}

void draw_marker(QPainter& p, QPointF at, QColor colour)
{
    p.setPen(QPen(colour.darker(130), 2));
    p.drawLine(at + QPointF(-10, 0), at + QPointF(10, 0));
    p.drawLine(at + QPointF(0, -10), at + QPointF(0, 10));
    p.drawEllipse(at, 3.0, 3.0);
}

} // namespace

std::vector<GridLabel> grid_labels(QSize size, const PlotView& view)
{
    std::vector<GridLabel> labels;
    if (!view.show_numbers)
        return labels;
    walk_grid(size, view, [&](bool vertical, double at, double value, double step) {
        int i = static_cast<int>(std::lround(at));
        // Zero is labelled by the vertical line alone; the horizontal one skips it, or the
        // crossing would carry two zeros.
        if (vertical)
            labels.push_back({QPointF(i + 2, view.origin_y + 13), grid_label(value, step)});
        else if (value != 0.0)
            labels.push_back({QPointF(view.origin_x + 3, i + 12), grid_label(value, step)});
    });
    return labels;
}

void paint_plot(
    QPainter& painter, QSize size, const PlotView& view, const PlotData& data, const PlotPaintOptions& options)
{
    // Paired with restore at the end, so that the caller's pen, font and render hints come back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    draw_grid(painter, size, view);

    painter.setPen(QPen(axis_colour, 1));
    painter.drawLine(0, view.origin_y, size.width(), view.origin_y);
    painter.drawLine(view.origin_x, 0, view.origin_x, size.height());
    painter.setRenderHint(QPainter::Antialiasing, true);

    const Series* x = data.x_series();
    QFont bold = painter.font();
    bold.setPointSize(9);
    bold.setBold(true);
    QFont plain = painter.font();
    plain.setPointSize(9);
    if (x) {
        painter.setFont(bold);
        painter.setPen(axis_colour);
        painter.drawText(
            QRect(size.width() - 200, view.origin_y - 18, 195, 18), Qt::AlignRight | Qt::AlignVCenter, x->name);
    }
    painter.setFont(plain);

    Stamps stamps;
    // Legend rows are 20 pixels apart, with 10 more before the kept graphs: two shown series take
    // 10 and 30, and the first kept graph gets 60.
    int row = 10;
    if (x) {
        for (const auto& s : *data.series) {
            if (!s.shown || s.values.empty())
                continue;
            // The columns may differ in length; only rows that have both an x and a y are drawn.
            std::size_t n = std::min(s.values.size(), x->values.size());
            draw_points(
                painter, stamps, view, s.colour, s.minimum, s.maximum, n,
                [&](std::size_t i) { return static_cast<double>(x->values[i]); },
                [&](std::size_t i) { return s.values[i]; }, false);
            draw_legend(painter, view, row, s.colour, s.name);
            row += 20;
        }
    }
    // Kept graphs carry their own x values, so they are drawn even without an X series.
    if (options.kept && data.kept != nullptr) {
        row += 10;
        for (const auto& kept : *data.kept) {
            draw_points(
                painter, stamps, view, kept.colour, kept.minimum, kept.maximum, kept.points.size(),
                [&](std::size_t i) { return kept.points[i].x(); },
                [&](std::size_t i) { return static_cast<float>(kept.points[i].y()); }, true);
            if (kept.legend) {
                draw_legend(painter, view, row, kept.colour, kept.caption);
                row += 20;
            }
        }
    }
    // Markers need an X series to stand on.
    if (options.markers && data.markers_on && x) {
        for (const auto& s : *data.series) {
            if (!s.shown || s.values.empty())
                continue;
            draw_marker(painter, view.to_screen(static_cast<double>(x->drag_value), static_cast<double>(s.drag_value)),
                s.colour);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // An outline one pixel wide covers one pixel more than its rectangle's size, hence the -1 to
    // keep the right and bottom edges inside.
    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    painter.restore();
}

PlotView fitted_view(QSize panel, double x_from, double x_to, double y_from, double y_to)
{
    // The legend is drawn left of the Y axis: room for it on the left.
    constexpr int left = 130;
    constexpr int margin = 30;
    // Changes the ends in place, and the origin below relies on the widened values. A range of 3
    // to 8 becomes 0 to 8, -5 to -2 becomes -5 to 0, and an empty range at zero becomes 0 to 1, so
    // the span is never zero when divided by.
    const auto span = [](double& from, double& to) {
        if (!std::isfinite(from) || !std::isfinite(to)) {
            from = 0;
            to = 1;
        }
        // Both axes stay in sight, with their labels.
        from = std::min(from, 0.0);
        to = std::max(to, 0.0);
        if (to - from < 1e-9)
            to = from + 1;
        return to - from;
    };
    const double x_span = span(x_from, x_to);
    const double y_span = span(y_from, y_to);
    // The floor of 10 keeps the scale positive on tiny panels, as the logarithm needs.
    const double usable_x = std::max(panel.width() - left - margin, 10);
    const double usable_y = std::max(panel.height() - 2 * margin, 10);
    // scale = 5 * 1.2^(zoom + stretch / 10): the stretch that comes nearest.
    const auto stretch_for = [](double scale) {
        // Solves the scale formula for stretch with zoom at 0. 400 pixels over a span of 10 ask
        // for scale 40, giving 114.05 steps; rounding down to 114 yields about 39.96, so the range
        // still fits.
        const double steps = std::log(scale / 5.0) / std::log(1.2) * 10.0;
        return static_cast<int>(
            std::clamp(std::floor(steps), double(-PlotView::max_stretch), double(PlotView::max_stretch)));
    };
    PlotView view;
    view.reset(panel);
    view.x_stretch = stretch_for(usable_x / x_span);
    view.y_stretch = stretch_for(usable_y / y_span);
    // The grid settles over a few rounds, as it does over a window's redraws.
    for (int i = 0; i < 40; ++i)
        view.rescale();
    // Needs the final scales, so it follows the rescale rounds. It puts x_from at the left margin:
    // with x_from -2 and scale 40 the Y axis lands at 130 + 80 = 210.
    view.origin_x = static_cast<int>(std::lround(left - x_from * view.x_scale));
    view.origin_y = static_cast<int>(std::lround(panel.height() - margin + y_from * view.y_scale));
    return view;
}

} // namespace tessary::plot
