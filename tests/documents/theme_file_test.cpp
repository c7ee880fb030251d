// Theme files: the two streams, refusals that keep the caller's document,
// atomic saves, confined paths, and the rich-text model on a QTextDocument
// surviving the trip through RTF and a ".prb" file.

#include "documents/rich_text_document.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "documents/theme_file.h"
#include "platform/compound_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "test_paths.h"
#include <cerrno>

namespace tessary {
namespace {

// Packs RTF text and an optional sound into theme files, in memory and on disk, and checks what is
// read back, what is refused and which paths are allowed. The document tests follow the whole
// route: a QTextDocument becomes a RichDoc, then RTF, then a file, and is parsed and filled into a
// new QTextDocument that must look the same. formats_of() turns a document into text for that
// comparison. small_rtf is the smallest useful text stream, shared by the storage tests; tests
// that touch the disk work in temporary folders of their own.
const QByteArray small_rtf = "{\\rtf1\\ansi\\ansicpg1253 Hello\\par}";

QByteArray fixture(const char* name)
{
    // The folder macro is joined to its neighbour by the compiler, so it must expand to a string
    // literal.
    QFile file(QStringLiteral(TESSARY_TEST_DATA_DIR "/themes/") + QLatin1String(name));
    // An ASSERT macro cannot be used in a function that returns a value. On failure the function
    // goes on and returns an empty array, which read_rtf() refuses, so the caller's own assertion
    // stops the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(ThemeFile, SoundIsStoredOnlyWhenThereIsOne)
{
    const Expected<QByteArray> without = build_theme_file(small_rtf, std::nullopt);
    ASSERT_TRUE(without);
    const auto reader = CompoundReader::from_bytes(*without);
    ASSERT_TRUE(reader);
    // The whole list is compared, so an empty SOUND stream written for a silent theme would fail
    // here.
    EXPECT_EQ(reader->children(), QStringList{QStringLiteral("RTFContent")});
    const Expected<ThemeContent> plain = parse_theme_file(*without);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->rtf, small_rtf);
    EXPECT_FALSE(plain->sound);

    const WaveSound tone = make_tone(660, 100);
    const Expected<QByteArray> with = build_theme_file(small_rtf, tone);
    ASSERT_TRUE(with);
    // The stream must hold exactly the encoder's bytes, with nothing added by the container.
    EXPECT_EQ(CompoundReader::from_bytes(*with)->read_stream({QStringLiteral("SOUND")}), encode_sound_stream(tone));
    const Expected<ThemeContent> sounding = parse_theme_file(*with);
    ASSERT_TRUE(sounding);
    ASSERT_TRUE(sounding->sound);
    EXPECT_EQ(sounding->sound->samples, tone.samples);
}

TEST(ThemeFile, RefusesBrokenFilesAndDropsOnlyABrokenSound)
{
    const QByteArray good = *build_theme_file(small_rtf, make_tone(440, 50));
    // The braces matter: with parentheses this line would declare a function instead of an object.
    CompoundWriter no_text{QString()};
    no_text.add_stream({QStringLiteral("SOUND")}, encode_sound_stream(make_tone(440, 50)));
    CompoundWriter junk_text{QString()};
    junk_text.add_stream({QStringLiteral("RTFContent")}, QByteArray("\x89PNG binary junk", 16));
    CompoundWriter deep{QString()};
    // The outer group is fine and only the depth is wrong, so this shows that the reader's nesting
    // limit also guards theme files.
    deep.add_stream({QStringLiteral("RTFContent")}, "{\\rtf1" + QByteArray(5000, '{'));
    const std::vector<std::pair<const char*, QByteArray>> refused{
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"no text stream", *no_text.to_bytes()},
        {"text not RTF", *junk_text.to_bytes()},
        {"RTF nested too deep", *deep.to_bytes()},
    };
    for (const auto& [what, bytes] : refused)
        EXPECT_FALSE(parse_theme_file(bytes)) << what;

    QByteArray lying = encode_sound_stream(make_tone(440, 50));
    // Bytes 4 to 7 hold the sample length in little-endian order, so byte 7 is the highest. The 50
    // ms tone has 400 bytes, 0x190, and the length now reads 0x7f000190.
    lying[7] = '\x7f'; // a buffer length near 2 GiB
    CompoundWriter bad_sound{QString()};
    bad_sound.add_stream({QStringLiteral("rtfcontent")}, small_rtf); // names match without case
    bad_sound.add_stream({QStringLiteral("SOUND")}, lying);
    const Expected<ThemeContent> text_only = parse_theme_file(*bad_sound.to_bytes());
    // A bad sound costs only the sound: parsing still succeeds and the text is kept, whereas a bad
    // text stream refuses the whole file.
    ASSERT_TRUE(text_only);
    EXPECT_EQ(text_only->document.to_plain_text(), QStringLiteral("Hello\r\n"));
    EXPECT_FALSE(text_only->sound);
}

TEST(ThemeFile, SavesAtomicallyAndKeepsTheOldFileOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Falling.prb"));
    ASSERT_TRUE(save_theme_file(path, small_rtf, std::nullopt));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // These bytes also serve as the expected content of x.prb below. That works because both files
    // are saved from the same input, so equal input has to give equal bytes.
    const QByteArray first = saved.readAll();
    saved.close();
    EXPECT_TRUE(read_theme_file(path));

    // A folder that cannot be written: the save fails and the old file stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    const QString old_path = locked + QStringLiteral("/x.prb");
    ASSERT_TRUE(save_theme_file(old_path, small_rtf, std::nullopt));
    // Only the folder loses its write permission, not x.prb itself. A save that overwrote the file
    // in place could still get through, while one that creates a new file beside it and renames it
    // cannot.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // An administrator account may write despite the permission bits. The failure cannot be
    // provoked then, so the check is skipped.
    if (!QFileInfo(locked).isWritable()) {
        // Text and sound both differ from the old file, so even a partial replacement would show
        // in the comparison below.
        EXPECT_FALSE(save_theme_file(old_path, "{\\rtf1 other\\par}", make_tone(440, 10)));
        QFile old_file(old_path);
        ASSERT_TRUE(old_file.open(QIODevice::ReadOnly));
        EXPECT_EQ(old_file.readAll(), first);
    }
    // Write permission is given back so that QTemporaryDir can delete the folder's contents at the
    // end.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(read_theme_file(dir.filePath(QStringLiteral("missing.prb"))));
    EXPECT_EQ(storage_error_text(EACCES), QStringLiteral("Insufficient permissions to create stream."));
    // The trailing space is part of the expected message.
    EXPECT_EQ(storage_error_text(ENOMEM), QStringLiteral("The stream was not created due to a lack of memory. "));
    // An error number without a message of its own gives an empty string, not a general text.
    EXPECT_TRUE(storage_error_text(EBADF).isEmpty());
}

TEST(ThemeFile, PathsStayInsideTheOwnerFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Physics")));
    const Expected<QString> path = theme_path(dir.path(), QStringLiteral("Physics"), QStringLiteral("Falling"));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, dir.filePath(QStringLiteral("Physics/Falling.prb")));
    // Each name is tried both as subject and as title, since either one becomes a path component.
    // Both kinds of slash are refused on every platform, as are dot names, blank names and control
    // characters.
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
             QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("  "), QStringLiteral("a\nb")}) {
        EXPECT_FALSE(theme_path(dir.path(), QStringLiteral("Physics"), bad)) << bad.toStdString();
        EXPECT_FALSE(theme_path(dir.path(), bad, QStringLiteral("Falling"))) << bad.toStdString();
    }
    EXPECT_TRUE(is_theme_name(QStringLiteral("Πτώση σώματος")));
    // Before a login there is no owner folder, not the working folder.
    EXPECT_FALSE(theme_path(QString(), QStringLiteral("Physics"), QStringLiteral("Falling")));
    // QDir reads an empty path as the current folder, so listing without a check would show
    // whatever lies there.
    EXPECT_TRUE(subject_names(QString()).isEmpty());

    // Files written elsewhere may have an upper-case extension.
    QFile upper(dir.filePath(QStringLiteral("Physics/Ramp.PRB")));
    // The file stays empty and is still listed below, so titles come from file names alone and not
    // from valid content.
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    QFile other(dir.filePath(QStringLiteral("Physics/notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(save_theme_file(*path, small_rtf, std::nullopt));
    // Titles lose their extension, whatever its case, and come in order; notes.txt is left out.
    EXPECT_EQ(theme_titles(dir.filePath(QStringLiteral("Physics"))),
        (QStringList{QStringLiteral("Falling"), QStringLiteral("Ramp")}));
    // When the theme exists, the path keeps the extension found on disk. Falling had no file when
    // its path was asked for above and got the lower-case default.
    EXPECT_EQ(*theme_path(dir.path(), QStringLiteral("Physics"), QStringLiteral("Ramp")),
        dir.filePath(QStringLiteral("Physics/Ramp.PRB")));
    EXPECT_EQ(subject_names(dir.path()), QStringList{QStringLiteral("Physics")});
}

// Every fragment's look, block by block, for comparing two documents.
std::string formats_of(const QTextDocument& document)
{
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Vertical flags and AlignAbsolute are masked out, so right alignment compares equal with
        // or without the absolute flag.
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
        out << QStringLiteral("block %1").arg(int(alignment));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Weight is reduced to bold or not bold, which is all that the model's bold flag can
            // carry. A missing foreground prints as "auto", which keeps it apart from explicit
            // black, "#000000".
            out << QStringLiteral("%1|b%2 i%3 u%4 %5pt %6 %7")
                       .arg(it.fragment().text())
                       .arg(f.fontWeight() >= QFont::DemiBold)
                       .arg(f.fontItalic())
                       .arg(f.fontUnderline())
                       .arg(f.fontPointSize())
                       .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : "auto")
                       .arg(f.fontFamilies().toStringList().join(u','));
        }
    }
    return out.join(u'\n').toStdString();
}

TEST(ThemeDocument, EveryFormatAndGreekSurviveTheFile)
{
    QTextDocument document;
    // The original starts from the same call that later fills the reopened document, so both have
    // the same defaults and differences come only from the round trip.
    fill_text_document(document, RichDoc{});
    QTextCursor cursor(&document);
    const auto write = [&](const QString& text, auto&& style) {
        // Every piece starts from a fresh default format, so no style leaks into the next piece.
        QTextCharFormat format = default_char_format();
        style(format);
        cursor.insertText(text, format);
    };
    write(QStringLiteral("Ένα αυτοκίνητο "), [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    write(QStringLiteral("ξεκινά "), [](QTextCharFormat& f) { f.setFontItalic(true); });
    write(QStringLiteral("από "), [](QTextCharFormat& f) { f.setFontUnderline(true); });
    write(QStringLiteral("την ηρεμία"), [](QTextCharFormat& f) { f.setFontPointSize(12); });
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    write(QStringLiteral("red "), [](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); });
    write(QStringLiteral("green "), [](QTextCharFormat& f) { f.setForeground(QColor(0, 190, 0)); });
    write(QStringLiteral("blue"), [](QTextCharFormat& f) { f.setForeground(QColor(0, 0, 255)); });
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    cursor.insertBlock(right);
    write(QStringLiteral("black, small, \u2200 x \u2208 \u211d"), [](QTextCharFormat& f) {
        f.setForeground(QColor(0, 0, 0));
        f.setFontPointSize(10);
    });
    // A fresh block format is passed because insertBlock() without one would carry the right
    // alignment over.
    cursor.insertBlock(QTextBlockFormat());
    write(
        QStringLiteral("a{b}\\c\ttab"), [](QTextCharFormat& f) { f.setFontFamilies({QStringLiteral("Courier New")}); });

    const QByteArray rtf = write_rtf(rich_doc_of(document));
    const WaveSound tone = make_tone(523, 200);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theme.prb"));
    ASSERT_TRUE(save_theme_file(path, rtf, tone));
    const Expected<ThemeContent> read = read_theme_file(path);
    ASSERT_TRUE(read) << read.message().toStdString();
    EXPECT_EQ(read->rtf, rtf);
    ASSERT_TRUE(read->sound);
    EXPECT_EQ(read->sound->samples, tone.samples);

    QTextDocument reopened;
    fill_text_document(reopened, read->document);
    // Formats, plain text and rewritten RTF are compared separately, so a failure shows whether
    // styling, text or the writer's input changed.
    EXPECT_EQ(formats_of(reopened), formats_of(document));
    EXPECT_EQ(reopened.toPlainText(), document.toPlainText());
    EXPECT_EQ(write_rtf(rich_doc_of(reopened)), rtf);
}

TEST(ThemeDocument, ReadsWhatAWindowsRichEditControlWrote)
{
    const std::optional<RichDoc> doc = read_rtf(fixture("windows_richedit.rtf"));
    ASSERT_TRUE(doc);
    QTextDocument document;
    fill_text_document(document, *doc);
    // This has to stop the test, because the code below steps through three blocks. It also shows
    // that the last \par does not add an empty fourth one.
    ASSERT_EQ(document.blockCount(), 3);
    const QTextBlock first = document.begin();
    EXPECT_EQ(first.text(), QStringLiteral("Ένα αυτοκίνητο ξεκινά"));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat heading = first.begin().fragment().charFormat();
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    // RTF sizes are in half-points, so 12 points correspond to \fs24.
    EXPECT_EQ(heading.fontPointSize(), 12.0);
    EXPECT_EQ(heading.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(heading.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});

    const QTextBlock second = first.next();
    EXPECT_EQ(second.text(), QStringLiteral("Speed 12 m/s"));
    const QTextCharFormat speed = second.begin().fragment().charFormat();
    EXPECT_TRUE(speed.fontItalic());
    EXPECT_EQ(speed.fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});

    const QTextBlock third = second.next();
    EXPECT_EQ(third.text(), QStringLiteral("αβ")); // \u escapes; the picture is not text
    // Testing the flag instead of equality allows AlignAbsolute to be set beside it.
    EXPECT_TRUE(third.blockFormat().alignment() & Qt::AlignRight);
    EXPECT_EQ(third.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));

    // What we write from it reads back to the same document.
    const QByteArray ours = write_rtf(rich_doc_of(document));
    QTextDocument again;
    fill_text_document(again, *read_rtf(ours));
    // Documents are compared, not bytes, since another program wrote the fixture and its RTF need
    // not match ours.
    EXPECT_EQ(formats_of(again), formats_of(document));
}

} // namespace
} // namespace tessary
