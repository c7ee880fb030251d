#pragma once
// Pictures drawn at the size they take on the screen. Scaling a picture
// while painting costs more than all the rest of a sheet object, and the
// same few pictures are drawn at the same size again and again: each is
// scaled once per size (smoothly, so it also looks better) and then copied
// pixel for pixel.

#include <QImage>
#include <QRectF>

class QPainter;

namespace tessary {

// One item's picture as last drawn. Zoomed out, a large sheet draws
// thousands of small pictures, and looking each up in the shared cache
// costs more than copying its pixels: the item keeps its small copy and
// asks the cache again only when the picture or its size changes.
class PictureMemo {
public:
    // Draws `picture` into `area` (item coordinates) as QPainter::drawImage
    // would, taking a scaled copy from the cache when the painter only
    // moves and scales.
    void draw(QPainter& painter, const QRectF& area, const QImage& picture);

private:
    qint64 key_ = 0;
    QImage scaled_;
};

// `picture` at `size` pixels from the cache (made on a miss). Opaque
// pictures come back without an alpha channel so that they are copied, not
// blended.
QImage scaled_picture(const QImage& picture, QSize size);

// Empties the cache (tests, and when pictures are reloaded).
void clear_scaled_pictures();

} // namespace tessary
