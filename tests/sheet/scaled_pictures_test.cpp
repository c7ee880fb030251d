// Pictures drawn through the cache of scaled copies land where QPainter
// would put them, and a changed picture is not served from the cache.

#include "sheet/scaled_pictures.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace tessary;

// Left half red, right half blue.
QImage halves(int w, int h)
{
    // A new QImage holds undefined pixels; the two fills together cover it completely. For an odd
    // width the blue half gets the extra column: 107 splits into 53 red and 54 blue.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

// Draws on a white canvas, so a pixel that is still white was not touched by the picture.
QImage paint(const QTransform& transform, const QRectF& area, const QImage& picture)
{
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setWorldTransform(transform);
    PictureMemo().draw(p, area, picture); // a fresh memo: straight from the shared cache
    // The return hands over the canvas while the painter is still in scope, so painting has to be
    // over by then.
    p.end();
    return canvas;
}

TEST(ScaledPictures, LandWhereThePainterPutsThem)
{
    struct Case {
        const char* name;
        QTransform transform;
        QRectF area;
        QRect expected; // device pixels covered
    };
    // The expected rectangles follow from the transform. Zoomed out: the shift of 40 is itself
    // scaled, 40 * 0.25 = 10, and 400 by 200 shrinks to 100 by 50. Zoomed in: 5 + 2 * 10 = 25 and
    // 7 + 2 * 10 = 27, with 80 by 60 pixels. Stretched: 20 * 1.5 = 30 and 100 * 0.5 = 50.
    const Case cases[] = {
        {"unscaled", QTransform(), QRectF(10, 20, 100, 60), QRect(10, 20, 100, 60)},
        {"zoomed out", QTransform::fromScale(0.25, 0.25).translate(40, 40), QRectF(0, 0, 400, 200),
            QRect(10, 10, 100, 50)},
        {"zoomed in", QTransform::fromTranslate(5, 7).scale(2, 2), QRectF(10, 10, 40, 30), QRect(25, 27, 80, 60)},
        {"stretched", QTransform::fromScale(1.5, 0.5), QRectF(20, 100, 80, 160), QRect(30, 50, 120, 80)},
    };
    // At 107 by 107 the picture matches none of the areas, so even the case without a zoom has to
    // scale it.
    const QImage picture = halves(107, 107);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage canvas = paint(c.transform, c.area, picture);
        const QRect r = c.expected;
        // Well inside each half: its colour; just outside the area: untouched.
        EXPECT_EQ(canvas.pixelColor(r.left() + 2, r.center().y()), QColor(Qt::red));
        EXPECT_EQ(canvas.pixelColor(r.right() - 2, r.center().y()), QColor(Qt::blue));
        // QRect::right() is the last column inside, left + width - 1. In the first case that is
        // 109, so 110 is the first column that must stay white.
        EXPECT_EQ(canvas.pixelColor(r.left() - 1, r.center().y()), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(r.right() + 1, r.center().y()), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(r.center().x(), r.top() - 1), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(r.center().x(), r.bottom() + 1), QColor(Qt::white));
        // The outermost rows may be blended by the scaling, so they only have to differ from
        // white.
        EXPECT_NE(canvas.pixelColor(r.center().x(), r.top()), QColor(Qt::white));
        EXPECT_NE(canvas.pixelColor(r.center().x(), r.bottom()), QColor(Qt::white));
    }
}

// Both calls use the same size, area and transform and only the pixels change, so a cache that
// went by geometry alone would give back the red picture.
TEST(ScaledPictures, ChangedPictureIsScaledAgain)
{
    QImage picture = halves(64, 64);
    const QTransform half = QTransform::fromScale(0.5, 0.5);
    EXPECT_EQ(paint(half, QRectF(0, 0, 64, 64), picture).pixelColor(4, 16), QColor(Qt::red));
    picture.fill(Qt::green);
    EXPECT_EQ(paint(half, QRectF(0, 0, 64, 64), picture).pixelColor(4, 16), QColor(Qt::green));
}

TEST(ScaledPictures, TranslucentPicturesStayBlended)
{
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    // Cleared first, since a new image holds undefined pixels that would otherwise show around the
    // square.
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(5, 5, 10, 10, Qt::black);
    // The square covers 5 to 14 and lands on 10 to 29 when doubled: (20, 20) is inside it, while
    // (2, 2) is transparent and must let the white through.
    const QImage canvas = paint(QTransform::fromScale(2, 2), QRectF(0, 0, 20, 20), picture);
    EXPECT_EQ(canvas.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::black));
}

// An item's own copy follows its picture and its size on the screen, and
// pictures too large to keep are still drawn whole.
TEST(ScaledPictures, AnItemsCopyFollowsItsPictureAndSize)
{
    // One memo serves all the draws below, unlike in paint(), so a stale copy from an earlier draw
    // would show.
    PictureMemo memo;
    const auto draw = [&](const QTransform& transform, const QRectF& area, const QImage& picture) {
        QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setWorldTransform(transform);
        memo.draw(p, area, picture);
        p.end();
        return canvas;
    };
    QImage picture = halves(64, 64);
    const QTransform half = QTransform::fromScale(0.5, 0.5);
    EXPECT_EQ(draw(half, QRectF(0, 0, 64, 64), picture).pixelColor(4, 16), QColor(Qt::red));
    picture.fill(Qt::green);
    EXPECT_EQ(draw(half, QRectF(0, 0, 64, 64), picture).pixelColor(4, 16), QColor(Qt::green));

    // The same size as the picture before but other pixels. Doubled, it covers columns 0 to 127
    // with the change of colour at 64, so 129 lies outside.
    const QImage other = halves(64, 64);
    QImage canvas = draw(QTransform::fromScale(2, 2), QRectF(0, 0, 64, 64), other);
    EXPECT_EQ(canvas.pixelColor(10, 64), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(120, 64), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(129, 64), QColor(Qt::white));

    // The same picture at a quarter of the last width: red up to column 15, blue up to 31. Had the
    // memo kept its copy of 128 columns, 28 and 33 would both be red.
    canvas = draw(half, QRectF(0, 0, 64, 64), other);
    EXPECT_EQ(canvas.pixelColor(4, 16), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(28, 16), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(33, 16), QColor(Qt::white));
}

} // namespace
