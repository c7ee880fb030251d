/*
 * Paints the plug-in's pictures with QPainter on images made in memory and returned by value;
 * nothing is kept between calls, so each call draws anew. A drawing first fills its image and then
 * lays shapes over one another, so the order of the painter calls decides what stays visible. The
 * clock and digit strips stack equal cells from top to bottom, and a cell's offset is its index
 * times the cell height.
 */
#include "pictures.h"

#include "primset_module.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace primset {

namespace {

// The fill is needed because a new QImage starts with undefined pixels.
QImage blank(int width, int height, QColor fill = Qt::white)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

double sample_function(int family, double x)
{
    switch (family) {
    case 0:
        return 0.6 * std::sin(2 * x) + 0.3 * x; // a formula of one's own
    case 1:
        return x;
    case 2:
        // Near zero the divisor is held at 0.05, which gives 0.25 / 0.05 = 5. That is above 1, so
        // the caller drops the sample and the two branches stay apart.
        return 0.25 / (std::fabs(x) < 0.05 ? 0.05 : x);
    case 3:
        return x * x;
    case 4:
        return 0.5 * x + 0.3;
    case 5:
        return x * x - 0.5 * x - 0.2;
    case 6:
        return x * x * x - 0.5 * x * x;
    case 7:
        return x < 0 ? std::nan("") : std::sqrt(x);
    case 8:
        return std::sin(3 * x);
    case 9:
        return std::cos(3 * x);
    case 10:
        return std::tan(1.4 * x);
    case 11:
        // NaN marks x outside the domain. The curve starts at the sample x = 0.1667, where the
        // value is about -0.90; at 0.1333 it is about -1.01 and the caller drops it.
        return x <= 0 ? std::nan("") : std::log(x) / 2;
    case 12:
        return std::exp(2 * x) / 4 - 0.8;
    case 13:
        return (x + 0.2) / (std::fabs(x - 0.2) < 0.05 ? 0.05 : (x - 0.2)) / 8;
    case 14:
        return x * x * x;
    default:
        return x * x * x * x;
    }
}

} // namespace

QImage draw_function_symbol(int family, int width, int height)
{
    QImage image = blank(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 120), 2));
    painter.setBrush(QColor(235, 240, 255));
    painter.drawRoundedRect(QRectF(1, 1, width - 2, height - 2), 6, 6);

    // Axes through the middle, then the curve over x in [-1, 1].
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // One unit spans half the picture less a margin of 5 pixels, so x = -1 lands at 5 and x = 1 at
    // width - 5, the ends of the axis.
    const double sx = (width - 10) / 2.0;
    const double sy = (height - 10) / 2.0;
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.drawLine(QPointF(5, cy), QPointF(width - 5, cy));
    painter.drawLine(QPointF(cx, 5), QPointF(cx, height - 5));

    painter.setPen(QPen(QColor(200, 30, 30), 2));
    QPainterPath path;
    bool drawing = false;
    for (int i = 0; i <= 60; ++i) {
        const double x = -1.0 + i / 30.0;
        const double y = sample_function(family, x);
        // A sample that is not finite or leaves the box ends the current stroke. The next good
        // sample then begins a new one with moveTo, so no line bridges the gap.
        if (!std::isfinite(y) || std::fabs(y) > 1.0) {
            drawing = false;
            continue;
        }
        const QPointF point(cx + x * sx, cy - y * sy);
        if (drawing) {
            path.lineTo(point);
        } else {
            path.moveTo(point);
            drawing = true;
        }
    }
    // The brush of the box is still set, and drawPath would fill the area between the curve and
    // its closing chord.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return image;
}

QImage draw_abstract_shape(int family, int width, int height)
{
    QImage image = blank(width, height, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The remainder picks both the fill and the pen width: family 4 gives style 1, the second fill
    // and a pen of 2. It indexes the array, so family must not be negative.
    const int style = family % 3;
    const QColor fills[] = {QColor(255, 255, 225), QColor(225, 245, 255), QColor(235, 255, 230)};
    painter.setBrush(fills[style]);
    painter.setPen(QPen(QColor(60, 60, 60), 3 - style));
    const QRectF box(2, 2, width - 4, height - 4);
    if (family < 3) {
        painter.drawRect(box);
    } else if (family < 6) {
        painter.drawRoundedRect(box, 12, 12);
    } else {
        // A cloud: a ring of overlapping ellipses around a filled core.
        QPainterPath cloud;
        // Under the default odd-even rule the overlaps of the ellipses would become holes. The
        // later simplified() merges them into one outline, so the pen does not trace the arcs
        // inside the cloud.
        cloud.setFillRule(Qt::WindingFill);
        const int puffs = 8;
        for (int i = 0; i < puffs; ++i) {
            const double angle = 2 * std::numbers::pi * i / puffs;
            const double px = box.center().x() + std::cos(angle) * (box.width() / 2 - box.height() / 4);
            const double py = box.center().y() + std::sin(angle) * (box.height() / 4);
            cloud.addEllipse(QPointF(px, py), box.height() / 4 + 2, box.height() / 4);
        }
        cloud.addEllipse(box.adjusted(box.width() / 8, box.height() / 6, -box.width() / 8, -box.height() / 6));
        painter.drawPath(cloud.simplified());
    }
    return image;
}

QImage draw_clock_strip()
{
    constexpr int size = 107;
    QImage strip = blank(size, size * clock_frames);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int frame = 0; frame < clock_frames; ++frame) {
        const QPointF centre(size / 2.0, frame * size + size / 2.0);
        painter.setPen(QPen(Qt::black, 3));
        // Set again for each frame, because the hub of the frame before leaves a black brush.
        painter.setBrush(QColor(250, 250, 240));
        painter.drawEllipse(centre, 48, 48);
        for (int mark = 0; mark < 12; ++mark) {
            const double a = 2 * std::numbers::pi * mark / 12;
            painter.setPen(QPen(Qt::black, mark % 3 == 0 ? 3 : 1));
            painter.drawLine(centre + QPointF(std::sin(a) * 40, -std::cos(a) * 40),
                centre + QPointF(std::sin(a) * 46, -std::cos(a) * 46));
        }
        const int minutes = frame * 5;
        const double minute_angle = 2 * std::numbers::pi * (minutes % 60) / 60.0;
        // Angles run clockwise from twelve, hence sin for x and -cos for y. Frame 15 stands for 75
        // minutes: the minute hand is at 90 degrees and the hour hand at 37.5.
        const double hour_angle = 2 * std::numbers::pi * (minutes % 720) / 720.0;
        painter.setPen(QPen(QColor(30, 30, 140), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre, centre + QPointF(std::sin(hour_angle) * 24, -std::cos(hour_angle) * 24));
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre, centre + QPointF(std::sin(minute_angle) * 38, -std::cos(minute_angle) * 38));
        painter.setBrush(Qt::black);
        painter.drawEllipse(centre, 3, 3);
    }
    return strip;
}

QImage draw_chronometer_dial()
{
    constexpr int size = 107;
    QImage dial = blank(size, size);
    QPainter painter(&dial);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    painter.setBrush(QColor(200, 205, 215));
    painter.drawEllipse(QPointF(53.5, 58), 46, 46);
    painter.drawRect(QRectF(46, 2, 15, 8)); // the crown
    painter.setPen(QPen(Qt::black, 1));
    // The same colour as the background of the digit strip, so glyphs match the window.
    painter.setBrush(QColor(215, 235, 200));
    painter.drawRect(QRectF(17, 41, 66, 22)); // the display window
    return dial;
}

QImage draw_digit_strip()
{
    QImage strip = blank(digit_width, digit_height * 11, QColor(215, 235, 200));
    QPainter painter(&strip);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    // Seven segments: a top, b top right, c bottom right, d bottom, e bottom
    // left, f top left, g middle.
    constexpr std::array<unsigned, 10> segments{
        0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110, 0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111};
    const double l = 2.5;
    const double r = digit_width - 2.5;
    for (int d = 0; d < 10; ++d) {
        // The inset of 2 keeps the strokes, 2 pixels wide, inside their own cell. Digit 3 has its
        // lines at 53, 59.5 and 66.
        const double top = d * digit_height + 2;
        const double mid = d * digit_height + digit_height / 2.0;
        const double bottom = (d + 1) * digit_height - 2;
        const unsigned s = segments[static_cast<std::size_t>(d)];
        // The order must follow the bits of the masks, a at bit 0 up to g at bit 6. Digit 1 is
        // 0b0000110, so only b and c are drawn, the right side.
        const std::array<QLineF, 7> lines{QLineF(l, top, r, top), QLineF(r, top, r, mid), QLineF(r, mid, r, bottom),
            QLineF(l, bottom, r, bottom), QLineF(l, mid, l, bottom), QLineF(l, top, l, mid), QLineF(l, mid, r, mid)};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if ((s >> i) & 1U) {
                painter.drawLine(lines[i]);
            }
        }
    }
    painter.setBrush(Qt::black);
    const double colon_top = colon_glyph * digit_height;
    painter.drawRect(QRectF(5, colon_top + 4, 2, 2));
    painter.drawRect(QRectF(5, colon_top + 11, 2, 2));
    return strip;
}

} // namespace primset

namespace primset {

QImage draw_relation_symbol(int bitmap_id, int width, int height, bool dotted)
{
    // At least one pixel each way, since a painter cannot draw on a null image.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    // A small pattern of dots from the id keeps the symbols apart.
    painter.setPen(Qt::darkBlue);
    // The low 12 bits fill a grid of 4 columns and 3 rows; ids that differ only in higher bits
    // look alike. With id 6 and a width of 38 the step is 8, so bits 1 and 2 put marks at x = 11
    // and 19.
    for (int bit = 0; bit < 12; ++bit) {
        if ((bitmap_id >> bit) & 1) {
            const int px = 3 + (bit % 4) * std::max(1, (image.width() - 6) / 4);
            const int py = 3 + (bit / 4) * std::max(1, (image.height() - 6) / 3);
            painter.drawRect(px, py, 2, 2);
        }
    }
    return image;
}

} // namespace primset
