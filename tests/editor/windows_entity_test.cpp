// An entity file as the Windows editor wrote it: the stream "Objects" put
// together byte by byte, texts in windows-1253, the picture a BMP.

#include "editor/core/editor_document.h"
#include "platform/compound_file.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace formwright {
namespace {

class StreamBytes {
public:
    // Writes the lowest byte first, whatever the machine's own order: 1 becomes 01 00 00 00. The
    // cast to unsigned keeps the shift well defined for negative values. Like the other writers it
    // returns the object, so that fields can be chained in file order.
    StreamBytes& i32(qint32 value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((quint32(value) >> shift) & 0xff));
        return *this;
    }
    // A text: int32 (bytes + 1), the bytes, a zero byte.
    StreamBytes& str(const QByteArray& text)
    {
        // The count includes the zero byte: "1.0" is written as 4, then its three characters and
        // the zero.
        i32(qint32(text.size() + 1));
        bytes.append(text);
        bytes.append('\0');
        return *this;
    }
    // Unlike a text, the length is exact and no zero byte follows.
    StreamBytes& blob(const QByteArray& data)
    {
        i32(qint32(data.size()));
        bytes.append(data);
        return *this;
    }
    QByteArray bytes;
};

QByteArray bmp_picture()
{
    // A real, decodable picture, so the test can load the extracted file again.
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

TEST(WindowsEntityFile, GreekNamesInWindows1253AndABmpPictureAreRead)
{
    QTemporaryDir dir;
    // "Βαρέλι" and "Ένα βαρέλι νερού" in windows-1253.
    const QByteArray name("\xc2\xe1\xf1\xdd\xeb\xe9");
    const QByteArray description("\xb8\xed\xe1 \xe2\xe1\xf1\xdd\xeb\xe9 \xed\xe5\xf1\xef\xfd");
    StreamBytes stream;
    // The reader takes the fields one after the other, each by its own length, so a field left out
    // or swapped would shift everything after it.
    stream.str("OBJECT").str("1.0").str("0A1B2C3D-1A2B-3C4D5E6F708192A3B4C5").str(name).str(description);
    stream.str("barrel.bmp").blob(bmp_picture()).i32(1);
    const QString path = dir.filePath(QStringLiteral("barrel.mof"));
    tessary::CompoundWriter writer(path);
    writer.add_stream({QStringLiteral("Objects")}, stream.bytes);
    ASSERT_TRUE(writer.commit());

    EditorDocument document;
    // A fixed seed makes the random part of opening the same in each run.
    QRandomGenerator random(3);
    const tessary::Status opened = document.open(path, dir.filePath(QStringLiteral("tmp")), random);
    ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
    // The file holds windows-1253 and the literals here are Unicode, so equality shows that the
    // texts were decoded and not just copied.
    EXPECT_EQ(document.entity()->name, QStringLiteral("Βαρέλι"));
    EXPECT_EQ(document.entity()->description, QStringLiteral("Ένα βαρέλι νερού"));
    const QString picture = document.entity()->picture_path;
    EXPECT_TRUE(picture.endsWith(QLatin1String(".bmp"))) << picture.toStdString();
    // The picture is extracted below the folder given to open(), and loading it on the next line
    // shows that its bytes came through whole.
    EXPECT_TRUE(picture.startsWith(dir.filePath(QStringLiteral("tmp"))));
    EXPECT_FALSE(QImage(picture).isNull());

    // A picture name that climbs out of the extraction folder makes the file damaged.
    StreamBytes hostile;
    // The same fields as above except for the picture's name, so that name alone must be the
    // reason for the refusal.
    hostile.str("OBJECT").str("1.0").str("0A1B2C3D-1A2B-3C4D5E6F708192A3B4C5").str(name).str(description);
    hostile.str("../../escape.bmp").blob(bmp_picture()).i32(1);
    const QString bad = dir.filePath(QStringLiteral("bad.mof"));
    tessary::CompoundWriter bad_writer(bad);
    bad_writer.add_stream({QStringLiteral("Objects")}, hostile.bytes);
    ASSERT_TRUE(bad_writer.commit());
    EditorDocument other;
    // The folder is two levels deep on purpose: from tmp/x/y the name "../../escape.bmp" leads to
    // tmp/escape.bmp. That is still inside the temporary folder, where the next two checks can
    // look for a stray file.
    EXPECT_FALSE(other.open(bad, dir.filePath(QStringLiteral("tmp/x/y")), random).ok());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tmp/escape.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.bmp"))));
}

} // namespace
} // namespace formwright
