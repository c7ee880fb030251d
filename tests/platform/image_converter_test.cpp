/*
 * Checks how pictures are loaded, how animated GIFs are recognised and split into frames, and
 * which pictures are refused. Each test writes small generated pictures into a temporary folder
 * and passes their paths to a converter. A failure shows as a null image, an empty list or -1,
 * with the cause in last_result, where negative values are errors. The last test reads the shared
 * log for the lines a converter leaves when it is created and destroyed.
 */
#include "platform/image_converter.h"

#include "platform/log.h"
#include "test_pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using test::tiny_gif;
using test::tiny_jpeg;

class ImageConverterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

// Searches the kept log lines from the oldest to the newest for one that contains the text, so the
// rest of the line does not matter.
bool ring_has(const QString& text)
{
    const LogRing& ring = log_ring();
    for (int age = 0; age < ring.count(); ++age) {
        if (ring.line_from_oldest(age).text.contains(text))
            return true;
    }
    return false;
}

TEST_F(ImageConverterTest, TellsAnimatedGifsByExtensionAndFrames)
{
    ImageConverter converter;
    // The extension matches in any letter case, but a single frame, as in the next check, does not
    // count as animated.
    EXPECT_TRUE(converter.is_animated_gif(write("three.GIF", tiny_gif(3))));
    EXPECT_FALSE(converter.is_animated_gif(write("one.gif", tiny_gif(1))));
    // Another extension is never opened, whatever the file holds.
    EXPECT_FALSE(converter.is_animated_gif(write("three.png", tiny_gif(3))));
    EXPECT_FALSE(converter.is_animated_gif(dir.filePath("absent.gif")));
    EXPECT_LT(converter.last_result(), 0);
}

TEST_F(ImageConverterTest, LoadsJpegAndGifAndFailsCleanly)
{
    ImageConverter converter;
    const QImage jpeg = converter.load_image(write("a.jpg", tiny_jpeg()));
    EXPECT_EQ(jpeg.size(), QSize(8, 6));
    EXPECT_EQ(converter.last_result(), ImageConverter::result_ok);
    // For a GIF of several frames load_image still returns one picture.
    EXPECT_EQ(converter.load_image(write("b.gif", tiny_gif(2))).size(), QSize(1, 1));

    EXPECT_TRUE(converter.load_image(dir.filePath("missing.jpg")).isNull());
    EXPECT_LT(converter.last_result(), 0);
    EXPECT_TRUE(converter.load_image(write("junk.jpg", "not a picture")).isNull());
    EXPECT_LT(converter.last_result(), 0);
    // The first 40 bytes begin like a JPEG but hold no complete picture, so a valid start alone
    // must not yield an image.
    EXPECT_TRUE(converter.load_image_from_bytes(tiny_jpeg().left(40)).isNull());
}

TEST_F(ImageConverterTest, SplitsAnAnimatedGifIntoNumberedBitmaps)
{
    ImageConverter converter;
    const QString gif = write("walk.gif", tiny_gif(3));
    QDir frames(dir.path());
    // The target folder has to exist beforehand: the converter does not create it, and the call
    // with "no-such-folder" below returns -1.
    frames.mkdir("frames");
    ASSERT_EQ(converter.gif_to_bitmaps(gif, dir.filePath("frames")), 3);
    const QStringList names = QDir(dir.filePath("frames")).entryList(QDir::Files, QDir::Name);
    // Numbers start at 1 and are padded to four digits, so sorting by name gives the frame order.
    EXPECT_EQ(names, (QStringList{"frame0001.bmp", "frame0002.bmp", "frame0003.bmp"}));
    // Frame order survives: the second frame is the white one.
    EXPECT_EQ(QImage(dir.filePath("frames/frame0002.bmp")).pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(QImage(dir.filePath("frames/frame0001.bmp")).pixelColor(0, 0), QColor(Qt::black));

    EXPECT_EQ(converter.gif_to_bitmaps(gif, dir.filePath("no-such-folder")), -1);
    EXPECT_EQ(converter.frames(gif).size(), 3u);
}

TEST_F(ImageConverterTest, RefusesPicturesBeyondTheLimits)
{
    ImageConverter converter;
    // A GIF header claiming 65535 x 65535 pixels: 16 GiB decoded.
    QByteArray huge = tiny_gif(1);
    // Bytes 6 to 9 of a GIF are the screen's width and height, two little-endian bytes each, so FF
    // FF reads as 65535. The frame's own size is raised to match.
    huge[6] = huge[7] = huge[8] = huge[9] = '\xff';
    huge[32] = huge[33] = huge[34] = huge[35] = '\xff'; // frame size
    EXPECT_TRUE(converter.load_image(write("huge.gif", huge)).isNull());

    // One frame over the maximum refuses the whole GIF and does not return a shortened list.
    // Exactly the maximum is still accepted, as the last check shows.
    EXPECT_TRUE(converter.frames(write("many.gif", tiny_gif(ImageConverter::max_frames + 1))).empty());
    EXPECT_EQ(converter.last_result(), ImageConverter::result_too_many_frames);
    EXPECT_EQ(converter.frames(write("enough.gif", tiny_gif(ImageConverter::max_frames))).size(),
        static_cast<std::size_t>(ImageConverter::max_frames));
}

TEST(ImageConverterLife, TracesItsCreationAndEnd)
{
    {
        // The braces destroy the converter before the log is searched, otherwise the destructor's
        // line could not be there yet.
        ImageConverter converter;
    }
    EXPECT_TRUE(ring_has("Constructor CImage"));
    EXPECT_TRUE(ring_has("Destructor CImage"));
}

} // namespace
} // namespace tessary
