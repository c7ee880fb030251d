#pragma once
// Small pictures built in the tests: Qt writes no GIF, so GIFs are put
// together byte by byte.

#include <QByteArray>

namespace tessary::test {

// A 1x1 GIF with `frames` frames (animated when frames > 1).
QByteArray tiny_gif(int frames);
// A small JPEG and PNG drawn with QImage.
QByteArray tiny_jpeg();
QByteArray tiny_png();

} // namespace tessary::test
