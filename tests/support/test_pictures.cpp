/*
 * Assembles a GIF block by block and lets Qt encode the JPEG and PNG into memory.
 */
#include "test_pictures.h"

#include <QBuffer>
#include <QImage>

namespace tessary::test {

QByteArray tiny_gif(int frames)
{
    QByteArray gif("GIF89a");
    // Lengths are passed because the blocks contain zero bytes, where a plain C string would end.
    gif.append("\x01\x00\x01\x00", 4); // 1 x 1
    gif.append("\x80\x00\x00", 3); // two-colour global table
    gif.append("\x00\x00\x00\xff\xff\xff", 6); // black, white
    // A loop count of 0 repeats the animation forever.
    if (frames > 1)
        gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        gif.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8); // 0.1 s per frame
        gif.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // image descriptor
        // Even frames are black and odd ones white, so neighbouring frames differ.
        gif.append(i % 2 ? "\x02\x02\x4c\x01\x00" : "\x02\x02\x44\x01\x00", 5); // one pixel
    }
    gif.append('\x3b');
    return gif;
}

static QByteArray encoded(const char* format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray tiny_jpeg()
{
    return encoded("JPG");
}

QByteArray tiny_png()
{
    return encoded("PNG");
}

} // namespace tessary::test
