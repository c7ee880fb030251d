/*
 * Paints one gauge and one label for each series that does not come from the open table. relayout
 * sizes the widget to hold all the gauges, and paintEvent draws them from the document's current
 * values. Both walk the series in the same order and number the places alike, so a change to which
 * series are skipped must be made in both. The document is held by reference and has to outlive
 * the widget.
 */
#include "grapher/app/bars_widget.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace grapher {

BarsWidget::BarsWidget(const GraphDocument& document, QWidget* parent)
    : QWidget(parent)
    , document_(document)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(231, 228, 239));
    setPalette(palette);
    relayout();
}

void BarsWidget::relayout()
{
    // Starts as a null rectangle, whose right and bottom are -1. With no series to show, the
    // minimum size is therefore 19 by 19.
    QRect bounds;
    int index = 0;
    for (const auto& s : document_.series()) {
        if (s.from_open_table)
            continue;
        GaugePlace place = gauge_place(document_.gauge_kind(), index++);
        bounds |= place.gauge | place.label;
    }
    setMinimumSize(bounds.right() + 20, bounds.bottom() + 20);
    update();
}

void BarsWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    int index = 0;
    const auto& series = document_.series();
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Series& s = series[i];
        if (s.from_open_table)
            continue;
        // Values are indexed by position among all series, places by `index`, which counts only
        // the shown ones. If series 0 is skipped, series 1 uses value 1 but place 0.
        double x = document_.gauge_values()[i];
        int percent = gauge_percent(x, static_cast<double>(s.minimum), static_cast<double>(s.maximum));
        GaugeKind kind = document_.gauge_kind();
        GaugePlace place = gauge_place(kind, index++);

        p.fillRect(place.gauge, Qt::white);
        p.fillRect(place.label, Qt::white);
        p.setPen(Qt::black);
        int align = (place.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap;
        p.drawText(place.label.adjusted(2, 0, -2, 0), align, gauge_label(s.name, x));
        QRectF g = QRectF(place.gauge).adjusted(2, 2, -2, -2);
        switch (kind) {
        case GaugeKind::horizontal:
            p.fillRect(QRectF(g.left(), g.top(), g.width() * percent / 100.0, g.height()), s.colour);
            break;
        case GaugeKind::vertical: {
            double h = g.height() * percent / 100.0;
            p.fillRect(QRectF(g.left(), g.bottom() - h, g.width(), h), s.colour);
            break;
        }
        case GaugeKind::pie:
            p.setBrush(s.colour);
            // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The
            // pie starts at the top and the negative span runs clockwise: 25 percent gives -1440,
            // a quarter turn.
            p.drawPie(g, 90 * 16, -static_cast<int>(360 * 16 * percent / 100));
            // Without this reset the border's drawRect below would fill the gauge and cover the
            // pie.
            p.setBrush(Qt::NoBrush);
            break;
        case GaugeKind::needle: {
            // Nearly twice the gauge's height, so the upper half of the ellipse fills the gauge
            // and the centre lies 2 above its lower edge.
            QRectF arc(g.left(), g.top(), g.width(), 2 * g.height() - 4);
            p.setPen(QPen(s.colour.darker(120), 3));
            p.drawArc(arc, 0, 180 * 16);
            QPointF centre(arc.center());
            // 0 percent points left, 50 straight up and 100 right. The sine is negated below
            // because y grows downwards.
            double angle = std::numbers::pi * (1.0 - percent / 100.0);
            double r = g.height() - 8;
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(centre, centre + QPointF(r * std::cos(angle), -r * std::sin(angle)));
            break;
        }
        }
        if (place.border) {
            p.setPen(QPen(Qt::gray, 1));
            p.drawRect(QRectF(place.gauge).adjusted(0.5, 0.5, -0.5, -0.5));
            p.drawRect(QRectF(place.label).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        // The narrow vertical bar has no room for it; its label tells the value.
        if (kind == GaugeKind::horizontal) {
            p.setPen(Qt::black);
            p.drawText(place.gauge, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
        }
    }
}

} // namespace grapher
