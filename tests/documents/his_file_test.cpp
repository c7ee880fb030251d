// ".his" files: the compound file with its one stream, in the writer's form
// and in the window's form.

#include "documents/his_file.h"
#include "documents/rtf_writer.h"
#include "platform/log.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Scans the log ring from the oldest line to the newest for a substring. Nothing here empties the
// ring, so a line logged earlier in the same run also counts as a match.
bool log_contains(const char* text)
{
    const LogRing& ring = log_ring();
    for (int age = 0; age < ring.count(); ++age) {
        if (ring.line_from_oldest(age).text.contains(QLatin1String(text)))
            return true;
    }
    return false;
}

TEST(HisFile, StreamSurvivesTheCompoundFile)
{
    // The compound file format keeps streams below 4096 bytes in a separate mini stream, so the
    // lengths fall on both sides of that limit. At 512 bytes a sector, 70000 bytes take 137
    // sectors, more than the 128 entries that one allocation table sector holds.
    const QByteArray streams[] = {QByteArray(), QByteArray("\r\n\r\n\r\nDate:1 - 2 - 2025\r\n"), QByteArray(5000, 'x'),
        QByteArray(70000, '\xe1')};
    for (const QByteArray& stream : streams) {
        const std::optional<QByteArray> file = build_his_file(stream);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->startsWith("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"));
        EXPECT_EQ(his_stream_of(*file), stream) << stream.size();
    }
}

TEST(HisFile, WhatTheWindowShows)
{
    RichDoc rich = RichDoc::from_plain_text(QStringLiteral("annotated\r\nby the teacher\r\n"));
    // Bold is the one thing plain text cannot carry, so it shows at the end of the test whether
    // the window form kept the formatting.
    rich.paragraphs[0].runs[0].bold = true;
    struct Case {
        const char* name;
        QByteArray stream;
        std::optional<QString> text;
    };
    // A text of nullopt means the stream is refused, while a null QString means a document that
    // exists but is empty. The last case passes its length of 9 because conversion from a C string
    // would stop at the first zero byte.
    const Case cases[] = {
        // The writer's form loses its first four bytes: two of the opening
        // line breaks.
        {"writer form", "\r\n\r\n\r\nDate:15 - 12 - 2024\r\nline\r\n",
            QStringLiteral("\r\nDate:15 - 12 - 2024\r\nline\r\n")},
        {"window form", his_window_stream(rich), QStringLiteral("annotated\r\nby the teacher\r\n")},
        {"Greek single-byte text", "\r\n\r\n\r\n\xc1\xe8\xde\xed\xe1\r\n", QStringLiteral("\r\nΑθήνα\r\n")},
        {"four bytes only", "\r\n\r\n", QString()},
        // A history that lost its header keeps its first event whole.
        {"writer form without a header", "9 : 00 : 00\t00 : 00 : 00\tOpen model\r\n",
            QStringLiteral("9 : 00 : 00\t00 : 00 : 00\tOpen model\r\n")},
        {"too short", "\x01\x00\x00", std::nullopt},
        {"window form that is not RTF", QByteArray("\x01\x00\x00\x00hello", 9), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<RichDoc> doc = his_document_of(c.stream);
        // Has to be an ASSERT: the comparison below dereferences c.text, which is only valid when
        // both sides hold a value.
        ASSERT_EQ(doc.has_value(), c.text.has_value()) << c.name;
        if (doc) {
            EXPECT_EQ(doc->to_plain_text(), *c.text) << c.name;
        }
    }
    EXPECT_TRUE(his_document_of(his_window_stream(rich))->paragraphs[0].runs[0].bold);
    EXPECT_TRUE(log_contains("NOT FOUND OPENFILE CHISTORY ID RTF"));
}

TEST(HisFile, WrittenAndReadFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Falling.his"));
    const RichDoc doc = RichDoc::from_plain_text(QStringLiteral("one\r\ntwo\r\n"));
    ASSERT_EQ(write_his_file(path, his_window_stream(doc)), QString());
    const std::optional<RichDoc> read = read_his_file(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->to_plain_text(), doc.to_plain_text());

    // Not a compound file, or no file at all.
    QFile junk(dir.filePath(QStringLiteral("junk.his")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("{\\rtf1 not a compound file}");
    // Closing flushes the buffered bytes, so the read below sees the whole content.
    junk.close();
    EXPECT_FALSE(read_his_file(junk.fileName()));
    EXPECT_FALSE(read_his_file(dir.filePath(QStringLiteral("missing.his"))));
    // A failed read must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.his"))));
}

TEST(HisFile, TruncatedAndDamagedCompoundFilesAreRefused)
{
    const std::optional<QByteArray> file = build_his_file(QByteArray(10000, 'h'));
    ASSERT_TRUE(file);
    // The cuts leave nothing, the signature alone, a header one byte short, the 512-byte header
    // without any sector, and half of the file.
    for (const qsizetype size : {qsizetype{0}, qsizetype{8}, qsizetype{511}, qsizetype{512}, file->size() / 2}) {
        const std::optional<QByteArray> stream = his_stream_of(file->left(size));
        EXPECT_FALSE(stream) << "cut to " << size << " bytes";
    }
    QByteArray damaged = *file;
    // These header bytes include the start of the directory and the first allocation table entry.
    // The signature stays intact, so it cannot be what causes the refusal.
    for (qsizetype i = 0x30; i < 0x50; ++i)
        damaged[i] = '\xff';
    EXPECT_FALSE(his_stream_of(damaged));
}

} // namespace
} // namespace tessary
