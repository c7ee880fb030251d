/*
 * Paints the launcher and role pictures at fixed coordinates on a transparent square pixmap and
 * returns them as icons. school_picture() picks the shapes by enum value and shares person() and
 * page() with several or single cases. Each shape takes the pen and brush set last, so the order
 * of the calls decides both its colours and what covers what.
 */
#include "app/school_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tessary {

namespace {

// Side of the canvas in pixels. The coordinates below are literals for 64 and don't follow a
// change of this value.
constexpr int size = 64;

void person(QPainter& p, const QColor& colour, bool board)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(22, 8, 20, 20));
    QPainterPath body;
    body.moveTo(14, 58);
    // The shoulders are highest at y = (58 + 3*36 + 3*36 + 58) / 8 = 41.5, which keeps them clear
    // of the head, whose circle ends at y = 28.
    body.cubicTo(14, 36, 50, 36, 50, 58);
    body.closeSubpath();
    p.drawPath(body);
    if (board) {
        p.setBrush(QColor(40, 90, 60));
        p.drawRect(QRectF(2, 4, 16, 22));
        // The pen was off for the figure and has to come back here, or the lines on the board
        // would not be drawn.
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(5, 10), QPointF(15, 10));
        p.drawLine(QPointF(5, 16), QPointF(12, 16));
    }
}

void page(QPainter& p, const QColor& paper)
{
    p.setPen(QPen(QColor(70, 70, 70), 2));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(12, 6, 40, 52), 4, 4);
}

} // namespace

QIcon school_picture(SchoolPicture picture)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case SchoolPicture::Student:
        person(p, QColor(52, 120, 200), false);
        break;
    case SchoolPicture::Teacher:
        person(p, QColor(200, 90, 50), true);
        break;
    case SchoolPicture::Subjects:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(190, 60, 60));
        p.drawRect(QRectF(8, 14, 14, 42));
        p.setBrush(QColor(60, 130, 190));
        p.drawRect(QRectF(24, 8, 14, 48));
        p.setBrush(QColor(230, 180, 50));
        p.drawRect(QRectF(40, 18, 14, 38));
        break;
    case SchoolPicture::Model:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(250, 250, 240));
        p.drawRect(QRectF(4, 8, 56, 46));
        p.setBrush(QColor(90, 160, 90));
        p.drawEllipse(QRectF(10, 16, 16, 16));
        p.setBrush(QColor(70, 120, 200));
        p.drawRect(QRectF(38, 30, 16, 16));
        p.setPen(QPen(QColor(200, 80, 40), 3));
        p.drawLine(QPointF(24, 28), QPointF(40, 36));
        break;
    case SchoolPicture::Notepad:
        page(p, QColor(255, 250, 200));
        p.setPen(QPen(QColor(120, 150, 200), 2));
        // Rules lines at y = 18, 26, 34, 42 and 50, inside the page that ends at y = 58.
        for (int y = 18; y < 54; y += 8)
            p.drawLine(QPointF(18, y), QPointF(46, y));
        break;
    case SchoolPicture::Entities:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(240, 190, 80));
        p.drawEllipse(QRectF(6, 6, 24, 24));
        p.setBrush(QColor(120, 180, 230));
        p.drawRect(QRectF(34, 8, 24, 22));
        p.setBrush(QColor(160, 210, 140));
        p.drawPolygon(QPolygonF({QPointF(32, 36), QPointF(50, 60), QPointF(14, 60)}));
        break;
    case SchoolPicture::TeachersSpace:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(200, 170, 120));
        p.drawRect(QRectF(6, 22, 52, 34));
        p.setBrush(QColor(150, 110, 70));
        p.drawRect(QRectF(22, 12, 20, 10));
        p.setPen(QPen(QColor(90, 60, 30), 3));
        p.drawLine(QPointF(6, 36), QPointF(58, 36));
        break;
    case SchoolPicture::Exit:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(140, 100, 70));
        p.drawRect(QRectF(14, 6, 30, 52));
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QRectF(36, 30, 5, 5));
        p.setPen(QPen(QColor(200, 40, 40), 4));
        p.drawLine(QPointF(44, 20), QPointF(60, 20));
        p.drawLine(QPointF(54, 14), QPointF(60, 20));
        p.drawLine(QPointF(54, 26), QPointF(60, 20));
        break;
    }
    // Painting has to be over before the pixmap is copied into the icon, as the painter is still
    // active on it until here.
    p.end();
    return QIcon(pixmap);
}

} // namespace tessary
