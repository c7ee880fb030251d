/*
 * Paints the tool icons in code on a 32 by 32 grid. tool_icon makes a normal and a double-density
 * pixmap, and draw runs once on each with the same coordinates. Each run gets a fresh painter, so
 * a pen, brush or font set for one picture never reaches another.
 */
#include "app/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tessary {

namespace {

void draw(QPainter& p, ToolIcon which)
{
    const QColor ink(40, 40, 40);
    const QColor blue(40, 90, 200);
    const QColor green(30, 140, 60);
    const QColor red(200, 40, 40);
    // The dark outline is the starting pen; cases that need another colour or width replace it
    // after drawing their dark parts.
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // There is no default branch, so a value without a case would leave the pixmap transparent.
    switch (which) {
    case ToolIcon::Play: {
        p.setBrush(green);
        const QPointF t[] = {{10, 6}, {26, 16}, {10, 26}};
        // The count must match the array; drawPolygon joins the last point to the first itself.
        p.drawPolygon(t, 3);
        break;
    }
    case ToolIcon::Stop:
        p.setBrush(red);
        p.drawRect(QRectF(8, 8, 16, 16));
        break;
    case ToolIcon::Step: {
        p.setBrush(blue);
        const QPointF t[] = {{7, 7}, {19, 16}, {7, 25}};
        p.drawPolygon(t, 3);
        p.drawRect(QRectF(21, 7, 4, 18));
        break;
    }
    case ToolIcon::Repeat: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 60 and sweeping 300 leaves the gap at the upper right, where the arrowhead
        // sits on the arc's starting end.
        p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 300 * 16);
        p.setBrush(blue);
        // Without a pen the arrowhead keeps its exact size; the 3-wide stroke would swell it.
        p.setPen(Qt::NoPen);
        const QPointF t[] = {{20, 2}, {27, 9}, {18, 11}};
        p.drawPolygon(t, 3);
        break;
    }
    case ToolIcon::Graph: {
        p.drawLine(QPointF(5, 4), QPointF(5, 27));
        p.drawLine(QPointF(5, 27), QPointF(28, 27));
        p.setPen(QPen(blue, 2.5));
        QPainterPath curve(QPointF(6, 24));
        curve.cubicTo(QPointF(14, 22), QPointF(18, 8), QPointF(27, 6));
        // drawPath fills even an open path with the current brush, so the brush must be off for a
        // bare line.
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        break;
    }
    case ToolIcon::Experiment: {
        p.drawLine(QPointF(5, 4), QPointF(5, 27));
        p.drawLine(QPointF(5, 27), QPointF(28, 27));
        p.setBrush(Qt::NoBrush);
        const QColor colours[] = {blue, green, red};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(colours[i], 2));
            // The lines fan out from one point and end at heights 20, 13 and 6, y growing
            // downwards.
            p.drawLine(QPointF(6, 25), QPointF(27, 20 - 7.0 * i));
        }
        break;
    }
    case ToolIcon::BarChart:
        p.drawLine(QPointF(4, 27), QPointF(28, 27));
        p.setBrush(blue);
        // For each bar, top plus height gives 27, the baseline: 15 + 12, 8 + 19, 19 + 8. Change
        // both numbers together.
        p.drawRect(QRectF(7, 15, 5, 12));
        p.setBrush(green);
        p.drawRect(QRectF(14, 8, 5, 19));
        p.setBrush(red);
        p.drawRect(QRectF(21, 19, 5, 8));
        break;
    case ToolIcon::ValuesTable:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 6, 24, 20));
        p.drawLine(QPointF(4, 12), QPointF(28, 12));
        p.drawLine(QPointF(4, 19), QPointF(28, 19));
        p.drawLine(QPointF(14, 6), QPointF(14, 26));
        break;
    case ToolIcon::DecisionsTable: {
        QFont font(QStringLiteral("Arial"));
        // A size in pixels follows the 32-unit grid, while one in points would vary with the
        // device's resolution.
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setBrush(QColor(255, 240, 200));
        p.drawRoundedRect(QRectF(3, 6, 26, 20), 4, 4);
        // Text takes the pen's colour, not the brush's, so it comes out dark on the pale box.
        p.drawText(QRectF(3, 6, 26, 20), Qt::AlignCenter, QStringLiteral("IF"));
        break;
    }
    case ToolIcon::NewModel:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 16, 24));
        p.setPen(QPen(green, 2.5));
        p.drawLine(QPointF(16, 11), QPointF(16, 21));
        p.drawLine(QPointF(11, 16), QPointF(21, 16));
        break;
    case ToolIcon::OpenModel:
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(4, 10, 24, 16));
        // The tab goes on after the body and overlaps it by one unit, from 10 to 11.
        p.drawRect(QRectF(4, 7, 10, 4));
        break;
    case ToolIcon::SaveModel:
        p.setBrush(blue);
        p.drawRect(QRectF(5, 5, 22, 22));
        // The white parts must follow the blue square, which would otherwise cover them.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 5, 12, 8));
        p.drawRect(QRectF(9, 17, 14, 10));
        break;
    case ToolIcon::Print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 8));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(4, 12, 24, 10));
        p.setBrush(Qt::white);
        // Drawn last so that the lower sheet covers the grey body from 19 to 22 and seems to come
        // out of it.
        p.drawRect(QRectF(9, 19, 14, 9));
        break;
    case ToolIcon::Export:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 8, 16, 20));
        p.setPen(QPen(green, 2.5));
        // The shaft starts inside the page, whose right edge is at 20, and ends at 27, where both
        // head strokes meet it.
        p.drawLine(QPointF(14, 12), QPointF(27, 12));
        p.drawLine(QPointF(22, 7), QPointF(27, 12));
        p.drawLine(QPointF(22, 17), QPointF(27, 12));
        break;
    case ToolIcon::Representation: {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        font.setItalic(true);
        p.setFont(font);
        p.setBrush(QColor(199, 255, 212));
        p.drawRect(QRectF(3, 6, 26, 20));
        p.drawText(QRectF(3, 6, 26, 20), Qt::AlignCenter, QStringLiteral("y=x"));
        break;
    }
    case ToolIcon::ReferenceModel:
        p.setBrush(QColor(152, 137, 184));
        p.drawEllipse(QRectF(5, 5, 22, 22));
        p.setBrush(Qt::white);
        // Both circles are centred on (16, 16), leaving a ring 6 units wide; the middle is opaque
        // white, not a hole.
        p.drawEllipse(QRectF(11, 11, 10, 10));
        break;
    case ToolIcon::Quantitative: {
        p.setPen(QPen(blue, 2.5));
        QPainterPath curve(QPointF(4, 26));
        curve.cubicTo(QPointF(12, 24), QPointF(18, 6), QPointF(28, 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        break;
    }
    case ToolIcon::Logical: {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setBrush(QColor(255, 240, 200));
        p.drawRoundedRect(QRectF(2, 8, 28, 16), 4, 4);
        p.drawText(QRectF(2, 8, 28, 16), Qt::AlignCenter, QStringLiteral("AND"));
        break;
    }
    }
}

} // namespace

QIcon tool_icon(ToolIcon which)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(32 * scale, 32 * scale);
        // Set before the painter opens, this keeps draw in 32-unit coordinates even on the
        // 64-pixel pixmap.
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's contents are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, which);
        // Painting has to finish before the icon takes its copy of the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tessary
