// The "SHEET" and "Notepad" streams: format versions, the background path
// and the nine notepad texts.

#include "model_codec_test_support.h"

#include "platform/log.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::Bytes;
using testing::w1253;

// The names are more than labels: the model description prints them, as in its line "version
// ver08", so renaming one changes that output too.
TEST(ModelCodecSheet, FormatNames)
{
    EXPECT_EQ(model_format_name(ModelFormat::ver07), QStringLiteral("ver07"));
    EXPECT_EQ(model_format_name(ModelFormat::ver08), QStringLiteral("ver08"));
    EXPECT_EQ(model_format_name(ModelFormat::ver081), QStringLiteral("ver081"));
}

// The record's own format plays no part in writing. The ver07 case yields the same bytes as a
// ver081 record with that path: 200, flag 1, then the counted path.
TEST(ModelCodecSheet, AlwaysWritesTheNewestMarker)
{
    const QString path = QStringLiteral("C:\\Εικόνες\\φόντο.bmp");
    struct Case {
        const char* what;
        SheetRecord sheet;
        Bytes bytes;
    };
    // The length limit counts the terminator. 259 bytes are written with the prefix 260 and pass,
    // while 260 bytes would need 261, so the flag becomes 0 and no path follows.
    const Case cases[] = {
        {"no background", SheetRecord{ModelFormat::ver081, {}}, Bytes().i32(200).i32(0)},
        {"background", SheetRecord{ModelFormat::ver081, path}, Bytes().i32(200).i32(1).counted(w1253(path))},
        {"read from an older file", SheetRecord{ModelFormat::ver07, path},
            Bytes().i32(200).i32(1).counted(w1253(path))},
        // 259 bytes and the terminator: the longest path a reader takes.
        {"longest path", SheetRecord{ModelFormat::ver081, QString(259, QLatin1Char('p'))},
            Bytes().i32(200).i32(1).counted(QByteArray(259, 'p'))},
        // One byte more could not be read back: the background is dropped.
        {"path too long", SheetRecord{ModelFormat::ver081, QString(260, QLatin1Char('p'))}, Bytes().i32(200).i32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encode_sheet(c.sheet), QByteArray(c.bytes));
    }
}

// A first int of 200 means ver081 and 100 means ver08, each followed by a separate background
// flag. Other values mean ver07, which has no marker: there the int is itself the flag, and only 1
// announces a path.
TEST(ModelCodecSheet, TheFirstIntTellsTheVersion)
{
    const QString path = QStringLiteral("C:\\Εικόνες\\φόντο.bmp");
    struct Case {
        const char* what;
        Bytes bytes;
        ModelFormat format;
        QString background;
    };
    const Case cases[] = {
        {"ver081 without background", Bytes().i32(200).i32(0), ModelFormat::ver081, {}},
        {"ver081 with background", Bytes().i32(200).i32(1).counted(w1253(path)), ModelFormat::ver081, path},
        {"ver08 with background", Bytes().i32(100).i32(1).counted(w1253(path)), ModelFormat::ver08, path},
        {"ver07: first int 0 is no background", Bytes().i32(0), ModelFormat::ver07, {}},
        {"ver07: first int 1 is the background flag", Bytes().i32(1).counted(w1253(path)), ModelFormat::ver07, path},
        {"ver07: another first int is no background", Bytes().i32(5), ModelFormat::ver07, {}},
        {"a flag other than 1 is no background", Bytes().i32(200).i32(2), ModelFormat::ver081, {}},
        {"UTF-8 path", Bytes().i32(200).i32(1).counted(QStringLiteral("/home/μαθητής/日本.png").toUtf8()),
            ModelFormat::ver081, QStringLiteral("/home/μαθητής/日本.png")},
        {"bytes after the path are ignored", Bytes().i32(200).i32(0).i32(99), ModelFormat::ver081, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case keeps a path decoded earlier from passing as the result of
        // a case that expects none.
        SheetRecord sheet;
        DecodeFailure failure;
        ASSERT_TRUE(decode_sheet(c.bytes, sheet, failure)) << failure.detail;
        EXPECT_EQ(sheet.format, c.format);
        EXPECT_EQ(sheet.background_path, c.background);
    }
}

TEST(ModelCodecNotepad, NineTextsWithTheirLengthsAndNoTerminator)
{
    // Texts 0, 2 and 8 are filled and the rest stay empty, so a text written to the wrong place
    // shifts the bytes and the test notices.
    std::array<QString, notepad_text_count> texts;
    texts[0] = QStringLiteral("Τι παρατηρώ;\nΤο νερό βράζει.");
    // The arrow and the Japanese characters do not exist in windows-1253, so this text is expected
    // as UTF-8 while its neighbours stay in the Greek code page. The choice is made for each text,
    // not for the whole stream.
    texts[2] = QStringLiteral("E = m·c² → 日本");
    texts[8] = QStringLiteral("τέλος");
    Bytes expected;
    expected.notepad(w1253(texts[0])).notepad({}).notepad(texts[2].toUtf8());
    // Indices 3 to 7 add five empty texts, which brings the total to eight; an empty text still
    // takes its four length bytes.
    for (int i = 3; i < 8; ++i)
        expected.notepad({});
    // The bytes of the last text are spelled out, so this check does not rest on the w1253 helper.
    // Five Greek letters give five bytes and a length of 5.
    expected.notepad(QByteArray("\xF4\xDD\xEB\xEF\xF2"));
    EXPECT_EQ(encode_notepad(texts), QByteArray(expected));

    std::array<QString, notepad_text_count> decoded;
    DecodeFailure failure;
    ASSERT_TRUE(decode_notepad(expected, decoded, failure)) << failure.detail;
    EXPECT_EQ(decoded, texts);
}

TEST(ModelCodecTraces, DecodingTracesWhatTheStreamsSay)
{
    std::array<QString, notepad_text_count> texts;
    texts[1] = QStringLiteral("δεύτερο");
    ObjectRecord object;
    object.source = QStringLiteral("Εικόνα");
    object.kind = 3;
    RelationRecord relation;
    relation.name = QStringLiteral("Ομάδα");
    relation.kind = 7;

    // The log has to be set up before the decoders run, because their trace lines are read back
    // from its ring below.
    init_log();
    std::vector<ObjectRecord> objects;
    std::vector<RelationRecord> relations;
    std::array<QString, notepad_text_count> decoded;
    DecodeFailure failure;
    const testing::FakeKinds kinds;
    ASSERT_TRUE(decode_objects(encode_objects({object, object}), ModelFormat::ver081, kinds, objects, failure));
    ASSERT_TRUE(decode_relations(encode_relations({relation}), kinds, relations, failure));
    ASSERT_TRUE(decode_notepad(encode_notepad(texts), decoded, failure));

    QStringList lines;
    for (int age = 0; age < log_ring().count(); ++age)
        lines << log_ring().line_from_oldest(age).text;
    EXPECT_TRUE(lines.contains(QStringLiteral("Trying to load 2 objects"))) << lines.join(u'|');
    EXPECT_TRUE(lines.contains(QStringLiteral("Trying to load 1 relations"))) << lines.join(u'|');
    EXPECT_TRUE(lines.contains(QStringLiteral("text = δεύτερο"))) << lines.join(u'|');
    // The list counts whole lines, so "text = δεύτερο" is not included: one filled text out of
    // nine leaves eight empty ones, each traced.
    EXPECT_EQ(lines.count(QStringLiteral("text = ")), notepad_text_count - 1);
}

} // namespace
} // namespace tessary
