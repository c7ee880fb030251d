#include "sheet/scaled_pictures.h"

#include <QCache>
#include <QPainter>

#include <tuple>

namespace tessary {

namespace {

// Enough for a screenful of large pictures and thousands of small ones.
constexpr qsizetype cache_bytes = 48 * 1024 * 1024;
// Beyond this a picture is drawn directly: caching it would cost more
// memory than it saves time.
constexpr int largest_cached_side = 2048;
// An item keeps its own copy only of pictures this small: thousands of them
// share a zoomed-out screen, and the copy must not hold large pictures
// beyond the shared cache's budget.
constexpr qsizetype largest_memo_bytes = 16 * 1024;

struct Key {
    qint64 picture;
    int width;
    int height;
    friend bool operator==(const Key& a, const Key& b)
    {
        return std::tie(a.picture, a.width, a.height) == std::tie(b.picture, b.width, b.height);
    }
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.picture, key.width, key.height);
}

QCache<Key, QImage>& cache()
{
    static QCache<Key, QImage> pictures(cache_bytes);
    return pictures;
}

bool opaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

QImage make_scaled(const QImage& picture, QSize size)
{
    QImage scaled
        = picture.size() == size ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled = scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (opaque(scaled))
        scaled = scaled.convertToFormat(QImage::Format_RGB32);
    return scaled;
}

} // namespace

QImage scaled_picture(const QImage& picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    const Key key{picture.cacheKey(), size.width(), size.height()};
    if (const QImage* found = cache().object(key))
        return *found;
    QImage scaled = make_scaled(picture, size);
    const qsizetype cost = std::max<qsizetype>(1, scaled.sizeInBytes());
    cache().insert(key, new QImage(scaled), cost);
    return scaled;
}

namespace {

// The device pixels `area` covers when the painter only moves and scales
// and the picture is small enough to cache; an empty rectangle otherwise.
QRect cached_target(const QPainter& painter, const QRectF& area, const QImage& picture)
{
    const QTransform& transform = painter.worldTransform();
    if (picture.isNull() || transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0)
        return {};
    const QRectF device = transform.mapRect(area);
    const QRect target(QPoint(qRound(device.left()), qRound(device.top())),
        QPoint(qRound(device.right()), qRound(device.bottom())) - QPoint(1, 1));
    if (target.isEmpty() || target.width() > largest_cached_side || target.height() > largest_cached_side)
        return {};
    return target;
}

void put(QPainter& painter, const QRect& target, const QImage& scaled)
{
    const QTransform transform = painter.worldTransform();
    painter.setWorldTransform(QTransform());
    painter.drawImage(target.topLeft(), scaled);
    painter.setWorldTransform(transform);
}

} // namespace

void PictureMemo::draw(QPainter& painter, const QRectF& area, const QImage& picture)
{
    const QRect target = cached_target(painter, area, picture);
    if (target.isEmpty()) {
        painter.drawImage(area, picture);
        return;
    }
    const qint64 key = picture.cacheKey();
    if (key != key_ || scaled_.size() != target.size()) {
        QImage scaled = scaled_picture(picture, target.size());
        key_ = key;
        scaled_ = scaled.sizeInBytes() <= largest_memo_bytes ? scaled : QImage();
        if (scaled_.isNull()) {
            put(painter, target, scaled);
            return;
        }
    }
    put(painter, target, scaled_);
}

void clear_scaled_pictures()
{
    cache().clear();
}

} // namespace tessary
