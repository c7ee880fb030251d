// Pictures a teacher picks: stored as BMP unless entity files keep them as
// they are; damaged, huge and non-picture files are refused.

#include "editor/core/picture_import.h"

#include "test_pictures.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace formwright {
namespace {

using tessary::test::tiny_gif;
using tessary::test::tiny_jpeg;
using tessary::test::tiny_png;

// Returns the full path, ready to be handed to import_picture. It uses EXPECT_TRUE because the
// ASSERT macros only work in functions that return void.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// A BMP header that claims 50000 x 50000 pixels and holds none.
QByteArray huge_bmp_header()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // BMP fields are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // The file size and the pixel offset are both 54, the 14 bytes of file header plus 40 of info
    // header, so no pixel data follows. At 24 bits the claimed size would need about 7.5 GB.
    out << quint32(54) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(50000) << qint32(50000) << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    return bytes;
}

TEST(PictureImport, ConvertsPngToBmpAndKeepsBmpJpegGif)
{
    QTemporaryDir dir;
    // The folder does not exist yet, so the first import has to create it.
    const QString store = dir.filePath(QStringLiteral("store"));
    const auto png = import_picture(write(dir, QStringLiteral("sun.png"), tiny_png()), store);
    ASSERT_TRUE(png.has_value()) << png.message().toStdString();
    EXPECT_EQ(QFileInfo(*png).fileName(), QStringLiteral("sun.bmp"));
    QFile stored(*png);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The first two bytes show that the content was converted, not just the extension.
    EXPECT_TRUE(stored.read(2) == "BM");

    // The extension is stored in lower case, and a JPEG stays a JPEG.
    const auto jpeg = import_picture(write(dir, QStringLiteral("cloud.JPG"), tiny_jpeg()), store);
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(QFileInfo(*jpeg).fileName(), QStringLiteral("cloud.jpg"));

    // Same name, other picture: a second file, the first stays.
    QImage other(4, 4, QImage::Format_RGB888);
    other.fill(Qt::blue);
    const QString second_png = dir.filePath(QStringLiteral("other/sun.png"));
    // The second sun.png needs its own folder, since the first one is still in dir. Both would
    // become sun.bmp, so the later one gets "_2".
    QDir().mkpath(dir.filePath(QStringLiteral("other")));
    ASSERT_TRUE(other.save(second_png, "PNG"));
    const auto second = import_picture(second_png, store);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("sun_2.bmp"));
}

TEST(PictureImport, RefusesWhatIsNoUsablePicture)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("store"));
    QByteArray damaged = tiny_png();
    // Half a PNG still starts with a valid signature, so looking at the first bytes is not enough
    // to refuse it.
    damaged.truncate(damaged.size() / 2);
    // The first three files are written while the array is built. The last path is never created.
    const QString cases[] = {
        write(dir, QStringLiteral("huge.bmp"), huge_bmp_header()),
        write(dir, QStringLiteral("damaged.png"), damaged),
        write(dir, QStringLiteral("text.png"), "just some text"),
        dir.filePath(QStringLiteral("missing.png")),
    };
    for (const QString& path : cases)
        EXPECT_FALSE(import_picture(path, store).has_value()) << path.toStdString();
    // A refused picture leaves no partial file in the store.
    EXPECT_TRUE(QDir(store).entryList(QDir::Files).isEmpty());
}

TEST(PictureImport, AnimatedGifKeepsItsFileAndThumbnailsItsFirstFrame)
{
    QTemporaryDir dir;
    const QString gif = write(dir, QStringLiteral("anim.gif"), tiny_gif(3));
    const auto stored = import_picture(gif, dir.filePath(QStringLiteral("store")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->endsWith(QLatin1String(".gif")));
    // The thumbnail has the requested square size, also for the missing file on the next line, so
    // callers get an image to show either way.
    EXPECT_EQ(make_thumbnail(gif, 40).size(), QSize(40, 40));
    EXPECT_EQ(make_thumbnail(dir.filePath(QStringLiteral("none.png")), 40).size(), QSize(40, 40));
}

} // namespace
} // namespace formwright
