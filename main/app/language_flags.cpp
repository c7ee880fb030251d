/*
 * Paints the flag icons in code, so no image files are needed. language_flag checks the index,
 * lets one painter function fill a 48 by 32 pixmap, and then draws a common grey outline over it.
 * The painter functions share one QPainter and may leave its pen, brush and render hints changed.
 */
#include "app/language_flags.h"

#include <QPainter>
#include <QPixmap>

namespace tessary {

namespace {

constexpr int flag_width = 48;
constexpr int flag_height = 32;

void paint_greek(QPainter& painter)
{
    const QColor blue(13, 94, 175);
    // A real number, about 3.56, because 32 does not divide by 9; whole-pixel stripes of 3 would
    // leave 5 rows unpainted.
    const qreal stripe = flag_height / 9.0;
    for (int i = 0; i < 9; ++i)
        painter.fillRect(QRectF(0, i * stripe, flag_width, stripe), i % 2 == 0 ? blue : Qt::white);
    // The canton covers five stripes, and its cross arms start after two, which leaves two on
    // either side.
    const qreal canton = 5 * stripe;
    painter.fillRect(QRectF(0, 0, canton, canton), blue);
    painter.fillRect(QRectF(0, 2 * stripe, canton, stripe), Qt::white);
    painter.fillRect(QRectF(2 * stripe, 0, stripe, canton), Qt::white);
}

void paint_english(QPainter& painter)
{
    // The cross of England.
    painter.fillRect(QRect(0, 0, flag_width, flag_height), Qt::white);
    const QColor red(206, 17, 36);
    // Half the thickness is taken off the middle: the bar covers rows 13 to 18, and the upright
    // one columns 21 to 26.
    painter.fillRect(QRect(0, flag_height / 2 - 3, flag_width, 6), red);
    painter.fillRect(QRect(flag_width / 2 - 3, 0, 6, flag_height), red);
}

void paint_french(QPainter& painter)
{
    const int third = flag_width / 3;
    painter.fillRect(QRect(0, 0, third, flag_height), QColor(0, 35, 149));
    painter.fillRect(QRect(third, 0, third, flag_height), Qt::white);
    // The last band takes whatever the division leaves over, so the flag is filled for any width.
    painter.fillRect(QRect(2 * third, 0, flag_width - 2 * third, flag_height), QColor(237, 41, 57));
}

void paint_portuguese(QPainter& painter)
{
    // Integer division: 48 * 2 / 5 gives 19, and the red part takes the other 29 columns.
    const int green_width = flag_width * 2 / 5;
    painter.fillRect(QRect(0, 0, green_width, flag_height), QColor(0, 102, 0));
    painter.fillRect(QRect(green_width, 0, flag_width - green_width, flag_height), QColor(255, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 204, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(green_width, flag_height / 2.0), 8, 8);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(QPointF(green_width, flag_height / 2.0), 4, 5);
}

} // namespace

QIcon language_flag(int language_index)
{
    if (language_index < 1 || language_index > 4)
        return {};
    QPixmap pixmap(flag_width, flag_height);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    switch (language_index) {
    case 1:
        paint_greek(painter);
        break;
    case 2:
        paint_english(painter);
        break;
    case 3:
        paint_french(painter);
        break;
    default:
        paint_portuguese(painter);
        break;
    }
    // Pen, brush and hint are set anew because paint_portuguese leaves a red brush, which would
    // fill the whole flag here.
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel outline reaches one pixel beyond the given size, so 47 by 31 touches the last
    // column and row.
    painter.drawRect(0, 0, flag_width - 1, flag_height - 1);
    return QIcon(pixmap);
}

} // namespace tessary
