/*
 * Decodes pictures within size limits, draws thumbnails from them, and imports them into a folder
 * under a free name. An import decodes the source first, so a damaged file is refused even when
 * its bytes are then copied unchanged. The bytes to store are built in memory before a name is
 * chosen, because the choice compares them with files already there. Nothing is kept between
 * calls; failures come back as a null image or an error status.
 */
#include "editor/core/picture_import.h"

#include "entities/safe_names.h"
#include "platform/atomic_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace formwright {

using tessary::ErrorCode;
using tessary::Expected;
using tessary::Status;

// Goes by the last extension, in any letter case, and does not look at the content: "Cat.JPG"
// counts, "cat.jpg.png" does not.
bool is_stored_as_is(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
        || suffix == QLatin1String("gif");
}

QImage load_picture_bounded(const QString& path, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return QImage();
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("The picture %1 does not exist.").arg(path));
    if (info.size() > max_picture_file_size)
        return fail(QStringLiteral("The picture %1 is too large.").arg(path));
    QImageReader reader(path);
    // Orientation tags are not applied, so the width and height tested below are not swapped by a
    // rotation.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return fail(QStringLiteral("%1 is not a picture.").arg(path));
    // Where the format tells its size without decoding, a picture over the limit is refused before
    // memory is taken for its pixels. A side of exactly 8192 passes.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > max_picture_side || size.height() > max_picture_side))
        return fail(
            QStringLiteral("The picture %1 is too large (%2 x %3).").arg(path).arg(size.width()).arg(size.height()));
    // Scalable pictures (SVG) have no size of their own: draw them at icon size.
    if (!size.isValid())
        reader.setScaledSize(QSize(256, 256));
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("The picture %1 is damaged: %2").arg(path, reader.errorString()));
    // Repeats the limit for pictures whose size was unknown until they were decoded.
    if (image.width() > max_picture_side || image.height() > max_picture_side)
        return fail(QStringLiteral("The picture %1 is too large.").arg(path));
    return image;
}

QImage make_thumbnail(const QString& path, int side)
{
    QImage thumbnail(side, side, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    // A picture that cannot be loaded gives the plain white square, with no error reported.
    const QImage image = load_picture_bounded(path);
    if (image.isNull())
        return thumbnail;
    QPainter painter(&thumbnail);
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Centres the picture: with side 100, a 200 x 100 picture scales to 100 x 50 and is drawn at
    // (0, 25).
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    return thumbnail;
}

namespace {

// A free name in `folder` for `bytes`: the same name when absent or when it
// already holds these bytes, else name_2, name_3, ...
Expected<QString> free_path(const QString& folder, const QString& base, const QString& suffix, const QByteArray& bytes)
{
    // Tries the plain name, then the numbers 2 to 999: if cat.bmp holds other bytes, cat_2.bmp is
    // next.
    for (int n = 1; n < 1000; ++n) {
        const QString name
            = n == 1 ? base + QLatin1Char('.') + suffix : QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(suffix);
        const auto path = confined_path(folder, name);
        if (!path)
            return Status::error(ErrorCode::Refused, QStringLiteral("The picture name %1 is not accepted.").arg(name));
        if (!QFileInfo::exists(*path))
            return *path;
        // A file that cannot be read back counts as different, so the search goes on to the next
        // number.
        const auto existing = tessary::read_whole_file(*path, max_picture_file_size);
        if (existing && *existing == bytes)
            return *path;
    }
    return Status::error(ErrorCode::TooLarge, QStringLiteral("Too many pictures named %1.").arg(base));
}

} // namespace

Expected<QString> import_picture(const QString& source, const QString& folder)
{
    QString error;
    const QImage image = load_picture_bounded(source, &error);
    if (image.isNull())
        return Status::error(ErrorCode::BadFormat, error);
    if (!QDir().mkpath(folder))
        return Status::error(ErrorCode::WriteFailed, QStringLiteral("Could not create %1").arg(folder));
    // Drops the last extension alone, so a.b.png gives a.b; a name that is not accepted becomes
    // "picture".
    QString base = QFileInfo(source).completeBaseName();
    if (!is_safe_file_name(base))
        base = QStringLiteral("picture");
    QByteArray bytes;
    QString suffix;
    if (is_stored_as_is(source)) {
        auto read = tessary::read_whole_file(source, max_picture_file_size);
        if (!read)
            return read.status();
        bytes = std::move(*read);
        suffix = QFileInfo(source).suffix().toLower();
    } else {
        // BMP keeps no transparency: flatten onto white as the sheet shows it.
        QImage flat(image.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        {
            // The block ends the painter before the image is encoded.
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!flat.save(&buffer, "BMP"))
            return Status::error(ErrorCode::WriteFailed, QStringLiteral("Could not convert %1").arg(source));
        suffix = QStringLiteral("bmp");
    }
    const auto target = free_path(folder, base, suffix, bytes);
    if (!target)
        return target.status();
    if (Status written = tessary::write_file_atomically(*target, bytes); !written)
        return written;
    return *target;
}

} // namespace formwright
