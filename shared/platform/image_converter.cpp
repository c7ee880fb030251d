/*
 * Decodes pictures through QImageReader and records how it went in last_result_. Single pictures
 * need one read, while whole animations go through read_frames(), which frames() and
 * gif_to_bitmaps() share. Since later calls overwrite last_result_, a caller has to look at it
 * before using the same converter again.
 */
#include "platform/image_converter.h"

#include "platform/log.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

namespace tessary {

namespace {

// Qt keeps this limit in a static setting, so the call affects every QImageReader in the process,
// not just the one passed. A picture of 8000 x 8000 pixels at 4 bytes each needs about 244 MB and
// is refused.
void limit(QImageReader& reader)
{
    reader.setAllocationLimit(ImageConverter::allocation_limit_mb);
}

std::vector<QImage> read_frames(QImageReader& reader, int& result)
{
    std::vector<QImage> frames;
    limit(reader);
    while (true) {
        QImage frame = reader.read();
        // A frame that cannot be decoded ends the loop, but the frames before it are kept and
        // count as success.
        if (frame.isNull())
            break;
        // Tested after decoding, so exactly 500 frames pass and a 501st discards them all.
        if (static_cast<int>(frames.size()) == ImageConverter::max_frames) {
            result = ImageConverter::result_too_many_frames;
            return {};
        }
        frames.push_back(std::move(frame));
        if (!reader.canRead())
            break;
    }
    result = frames.empty() ? ImageConverter::result_unreadable : ImageConverter::result_ok;
    return frames;
}

} // namespace

ImageConverter::ImageConverter()
{
    trace(0, 0, "Constructor CImage");
}

ImageConverter::~ImageConverter()
{
    trace(0, 0, "Destructor CImage");
}

bool ImageConverter::is_animated_gif(const QString& path)
{
    if (!path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        return false;
    QImageReader reader(path, "gif");
    limit(reader);
    if (!reader.canRead()) {
        last_result_ = result_unreadable;
        return false;
    }
    last_result_ = result_ok;
    if (reader.supportsAnimation() && reader.imageCount() > 1)
        return true;
    // Some GIF readers do not count frames ahead: step past the first one.
    if (reader.read().isNull())
        return false;
    return reader.canRead();
}

QImage ImageConverter::load_image(const QString& path)
{
    QImageReader reader(path);
    limit(reader);
    QImage image = reader.read();
    last_result_ = image.isNull() ? result_unreadable : result_ok;
    return image;
}

QImage ImageConverter::load_image_from_bytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader needs an open device that outlives it; declared first, the buffer is destroyed
    // last.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    limit(reader);
    QImage image = reader.read();
    last_result_ = image.isNull() ? result_unreadable : result_ok;
    return image;
}

std::vector<QImage> ImageConverter::frames(const QString& path)
{
    QImageReader reader(path);
    return read_frames(reader, last_result_);
}

int ImageConverter::gif_to_bitmaps(const QString& gif_path, const QString& folder)
{
    const QDir target(folder);
    if (!target.exists()) {
        last_result_ = result_write_failed;
        return -1;
    }
    QImageReader reader(gif_path, "gif");
    // Every frame is decoded before the first file is written, so an animation refused here leaves
    // the folder untouched. A save that fails later leaves the earlier bitmaps in place.
    const std::vector<QImage> all = read_frames(reader, last_result_);
    if (all.empty())
        return -1;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Numbers start at 1 and are padded to four digits, enough for max_frames: i = 6 gives
        // frame0007.bmp.
        const QString name = QStringLiteral("frame%1.bmp").arg(static_cast<int>(i + 1), 4, 10, QLatin1Char('0'));
        if (!all[i].save(target.filePath(name), "BMP")) {
            trace(1, 1, "gif2bmps: cannot write %s", qUtf8Printable(target.filePath(name)));
            last_result_ = result_write_failed;
            return -1;
        }
    }
    return static_cast<int>(all.size());
}

} // namespace tessary
