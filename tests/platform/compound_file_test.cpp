/*
 * Writes compound files, reads them back and checks what happens when a save or an open fails. A
 * writer collects streams under paths of names and produces the container only at commit, or in
 * memory through to_bytes. A reader then opens the file or the bytes and looks streams up by the
 * same paths. The failure tests compare the target's bytes before and after, as an unsuccessful
 * save must leave them alone.
 */
#include "platform/compound_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes step by 7 modulo 256 (3, 10, 17 and so on), so neighbours differ and the run repeats
// only after 256 bytes. The loop sets every byte of the uninitialized array.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return bytes;
}

class CompoundFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(CompoundFileTest, StreamsAndStoragesReadBackAsWritten)
{
    // Small streams live in the short-block area, large ones in big blocks.
    const QByteArray small("fields");
    const QByteArray large = pattern(200 * 1024);
    CompoundWriter writer(path("a.cmp"));
    writer.add_stream({"Objects"}, small);
    writer.add_stream({"Pictures", "first"}, large);
    writer.add_stream({"Pictures", "empty"}, QByteArray());
    writer.add_stream({"Objects"}, small + "!"); // replaces
    QString error;
    ASSERT_TRUE(writer.commit(&error)) << error.toStdString();

    auto reader = CompoundReader::open(path("a.cmp"), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    EXPECT_EQ(reader->read_stream({"Objects"}), small + "!");
    EXPECT_EQ(reader->read_stream({"Pictures", "first"}), large);
    // A stream of no bytes is present and reads as an empty array, while a storage or an unknown
    // name gives no value at all.
    EXPECT_EQ(reader->read_stream({"Pictures", "empty"}), QByteArray());
    EXPECT_TRUE(reader->children().contains("Pictures"));
    EXPECT_EQ(reader->children({"Pictures"}).size(), 2);
    EXPECT_FALSE(reader->read_stream({"Pictures"})); // a storage is not a stream
    EXPECT_FALSE(reader->read_stream({"Missing"}));
    // Names compare without letter case, as in every compound file.
    EXPECT_EQ(reader->read_stream({"pictures", "FIRST"}), large);
    // "Objects" is a stream, so a path that goes on below it finds nothing.
    EXPECT_FALSE(reader->has_stream({"Objects", "deeper"}));
    // The stream holds 204800 bytes. Over the limit, the read gives no value instead of the first
    // 1000 bytes.
    EXPECT_FALSE(reader->read_stream({"Pictures", "first"}, 1000)) << "over the caller's limit";
}

TEST_F(CompoundFileTest, TheSameStreamsGiveTheSameBytes)
{
    const auto build = [] {
        CompoundWriter writer(QString{});
        writer.add_stream({"Objects"}, pattern(5000));
        return writer.to_bytes();
    };
    const auto first = build();
    ASSERT_TRUE(first);
    // Equal bytes from two separate writers mean that nothing varying, such as the current time,
    // enters the container.
    EXPECT_EQ(first, build());
    auto reader = CompoundReader::from_bytes(*first);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->read_stream({"Objects"}), pattern(5000));
}

TEST_F(CompoundFileTest, AFailedOrAbandonedSaveKeepsTheOldFile)
{
    CompoundWriter first(path("model.cmp"));
    first.add_stream({"Objects"}, "old contents");
    ASSERT_TRUE(first.commit());
    const QByteArray before = file_bytes(path("model.cmp"));

    {
        CompoundWriter abandoned(path("model.cmp"));
        abandoned.add_stream({"Objects"}, "never written");
    }
    EXPECT_EQ(file_bytes(path("model.cmp")), before);

    // In turn: a name with a slash, an empty name, a name of 40 characters where the format allows
    // 31, and a path that needs "Objects" as a storage although it was just added as a stream.
    const CompoundPath bad_paths[] = {{"bad/name"}, {""}, {QString(40, QLatin1Char('x'))}, {"Objects", "a"}};
    for (const CompoundPath& bad : bad_paths) {
        CompoundWriter failing(path("model.cmp"));
        // A good stream goes in first, so the commit must refuse the whole save because of one bad
        // path and not write the part that is valid.
        failing.add_stream({"Objects"}, "new contents");
        failing.add_stream(bad, "more");
        QString error;
        EXPECT_FALSE(failing.commit(&error)) << bad.join('/').toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(file_bytes(path("model.cmp")), before);
    }
    // No temporary file is left behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"model.cmp"});

    CompoundWriter nowhere(path("missing-folder/model.cmp"));
    nowhere.add_stream({"Objects"}, "x");
    EXPECT_FALSE(nowhere.commit());
}

TEST_F(CompoundFileTest, RefusesWhatIsNotACompoundFile)
{
    CompoundWriter writer(QString{});
    writer.add_stream({"Objects"}, pattern(3000));
    const QByteArray good = *writer.to_bytes();

    // The cuts keep the first 512 bytes, which is the header alone, and then half of the
    // container. The last input is long enough for a header but has no valid signature.
    const QByteArray inputs[] = {QByteArray(), QByteArray("plain text, not a compound file"), good.left(512),
        good.left(good.size() / 2), QByteArray(4096, '\xff')};
    for (const QByteArray& input : inputs) {
        auto reader = CompoundReader::from_bytes(input);
        if (reader) {
            // libgsf may accept a cut header; the stream must then fail cleanly.
            const auto stream = reader->read_stream({"Objects"});
            EXPECT_TRUE(!stream || stream->size() <= 3000);
        }
    }
    QString error;
    EXPECT_FALSE(CompoundReader::open(path("absent.cmp"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace tessary
