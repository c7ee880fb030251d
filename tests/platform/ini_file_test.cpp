/*
 * Checks the INI reader and writer: lookups that ignore letter case, edits that keep the rest of
 * the text, byte blocks stored as hex, damaged input and text encodings. Most tests parse bytes in
 * memory, change or query the result, and compare what to_bytes gives back byte for byte, since
 * preserving a user's comments, order and line ends is part of the contract. One test goes through
 * load and save on disk. Damage is decided for the whole file: a damaged one answers with defaults
 * and refuses to be saved.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Takes the text up to its first zero byte, so cases that contain one build their QByteArray with
// an explicit length instead.
IniFile parse(const char* text)
{
    return IniFile::from_bytes(QByteArray(text));
}

// Holds the awkward cases together: a section that comes back in other letter case, a key that
// appears twice, an empty value, and a key and value with spaces around them.
const char* const sample = "; settings of a classroom\n"
                           "[Subjects]\n"
                           "SUBJECTS_NUM=2\n"
                           "sub0=Physics\n"
                           "\n"
                           "[USER_CLASSES]\n"
                           "teachers=\n"
                           "  Class A  =  \"  spaced  \"  \n"
                           "[subjects]\n"
                           "sub0=Shadowed\n"
                           "sub1=Chemistry\n";

TEST(IniFileRead, NamesIgnoreLetterCaseAndTheFirstMatchWins)
{
    const IniFile ini = parse(sample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected; // nullptr: missing
    };
    const Case cases[] = {
        {"SUBJECTS", "sub0", "Physics"}, // first of two blocks wins
        {"subjects", "SUB1", "Chemistry"}, // a later block of the same name adds keys
        {"user_classes", "class a", "  spaced  "}, // trimmed, then the quotes go
        {"USER_CLASSES", "teachers", ""},
        {"USER_CLASSES", "sub0", nullptr},
        {"Nowhere", "sub0", nullptr},
        {"Subjects", "; settings of a classroom", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        const std::optional<QString> value = ini.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
        if (c.expected == nullptr)
            EXPECT_FALSE(value.has_value());
        else
            EXPECT_EQ(value.value_or(QStringLiteral("<missing>")), QString::fromUtf8(c.expected));
    }
    // Blocks of the same name are reported once, in the spelling of the first.
    EXPECT_EQ(ini.section_names(), (QStringList{QStringLiteral("Subjects"), QStringLiteral("USER_CLASSES")}));
    const auto entries = ini.section_entries(QStringLiteral("SUBJECTS"));
    // The entries of both blocks are listed in file order, the shadowed sub0 included:
    // SUBJECTS_NUM, sub0, sub0, sub1.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].first, QStringLiteral("sub1"));
}

TEST(IniFileRead, IntegersTakeTheLeadingNumberElseTheDefault)
{
    // Digits are read until the first other character, so "12px" gives 12. A number too large for
    // an int gives the default rather than the nearest limit.
    const IniFile ini = parse("[n]\na=42\nb=-7\nc= 12px\nd=x12\ne=\nf=99999999999999\ng=+3\n");
    struct Case {
        const char* key;
        int expected;
    };
    const Case cases[] = {{"a", 42}, {"b", -7}, {"c", 12}, {"d", -1}, {"e", -1}, {"f", -1}, {"g", 3}, {"missing", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.read_int(QStringLiteral("N"), QString::fromUtf8(c.key), -1), c.expected) << c.key;
}

TEST(IniFileWrite, ReplacesInPlaceAndKeepsCommentsOrderAndSpelling)
{
    IniFile ini
        = parse("; top comment\r\n[Window]\r\nWinRect=old\r\n; keep me\r\nmedia_width=200\r\n[Other]\r\nx=1\r\n");
    ASSERT_TRUE(ini.write_string(QStringLiteral("WINDOW"), QStringLiteral("winrect"), QStringLiteral("new")));
    ASSERT_TRUE(ini.write_int(QStringLiteral("window"), QStringLiteral("media_height"), 300));
    ASSERT_TRUE(ini.write_string(QStringLiteral("Fresh"), QStringLiteral("k"), QStringLiteral("v")));
    // An existing key keeps its place and its own spelling although it was written in other letter
    // case. A new key goes after the last line of its section, and a new section goes to the end
    // after an empty line. The file's CRLF line ends are used for the added lines too.
    EXPECT_EQ(ini.to_bytes(),
        QByteArray("; top comment\r\n[Window]\r\nWinRect=new\r\n; keep me\r\nmedia_width=200\r\n"
                   "media_height=300\r\n[Other]\r\nx=1\r\n\r\n[Fresh]\r\nk=v\r\n"));
}

TEST(IniFileWrite, NullWriteDeletesEveryCopyAndSectionsGoWhole)
{
    IniFile ini = parse("[A]\nk=1\nk=2\nother=3\n[B]\nk=4\n[a]\nk=5\n");
    // Removes k from both [A] and [a], three lines in all. Deleting just the first would let the
    // next copy come to light at the following read.
    ini.remove_key(QStringLiteral("a"), QStringLiteral("K"));
    EXPECT_FALSE(ini.value(QStringLiteral("A"), QStringLiteral("k")).has_value());
    EXPECT_EQ(ini.read_string(QStringLiteral("B"), QStringLiteral("k"), {}), QStringLiteral("4"));

    ini.remove_section(QStringLiteral("A"));
    // The headers of both blocks and the remaining "other" go, while [B] between them stays.
    EXPECT_EQ(ini.to_bytes(), QByteArray("[B]\nk=4\n"));
}

TEST(IniFileWrite, RefusesNamesThatWouldBreakTheFileAndFlattensValues)
{
    IniFile ini;
    const struct {
        const char* section;
        const char* key;
    } refused[] = {{"", "k"}, {"s", ""}, {"s]", "k"}, {"s", "a=b"}, {"s\n[x]", "k"}, {"s", "k\nx"}, {"s", "[k"}};
    // Each name would be read back as something else: "]" ends a header early, "=" splits the key,
    // a line break starts a new line, and a leading "[" turns the key into a header.
    for (const auto& c : refused)
        EXPECT_FALSE(ini.write_string(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("v")))
            << c.section << "/" << c.key;
    // A refused write must not leave even an empty section header behind.
    EXPECT_TRUE(ini.to_bytes().isEmpty());

    // A value with line breaks cannot smuggle in another key.
    ASSERT_TRUE(ini.write_string(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("a\n[evil]\ninjected=1")));
    const IniFile reread = IniFile::from_bytes(ini.to_bytes());
    EXPECT_EQ(reread.section_names(), QStringList{QStringLiteral("s")});
    EXPECT_EQ(reread.read_string(QStringLiteral("s"), QStringLiteral("k"), {}), QStringLiteral("a [evil] injected=1"));
}

// A block is stored as two hex digits for each byte followed by a checksum byte, the sum of the
// data. Here 1 + 2 + 3 + 4 is 10, so the text ends in 0A, and 16 bytes take 34 digits.
TEST(IniFileStruct, RoundTripsAndRejectsBrokenValues)
{
    QByteArray rect(16, '\0');
    rect[0] = 1;
    rect[4] = 2;
    rect[8] = 3;
    rect[12] = 4;
    IniFile ini;
    ASSERT_TRUE(ini.write_struct(QStringLiteral("TESSARY"), QStringLiteral("winrect"), rect));
    EXPECT_EQ(ini.read_string(QStringLiteral("TESSARY"), QStringLiteral("winrect"), {}),
        QStringLiteral("010000000200000003000000040000000A"));
    EXPECT_EQ(ini.read_struct(QStringLiteral("tessary"), QStringLiteral("WINRECT"), 16), rect);

    struct Case {
        const char* stored;
        int size;
    };
    // The digits must match the requested size exactly: 4 bytes need 10 digits with the checksum.
    // Ten digits asked for as 5 bytes are refused, because 5 bytes would need 12.
    const Case broken[] = {
        {"0102030406", 4}, // bad checksum
        {"01020304", 4}, // no checksum
        {"010203040A00", 4}, // too long
        {"0102030G0A", 4}, // not hex
        {"0102030406", 5}, // asked for another size
        {"", 0}, // no checksum at all
    };
    for (const Case& c : broken)
        EXPECT_FALSE(IniFile::decode_struct(QString::fromLatin1(c.stored), c.size).has_value()) << c.stored;
    EXPECT_EQ(IniFile::decode_struct(QStringLiteral("0a0b15"), 2), QByteArray("\x0a\x0b", 2)); // lower case too
    // No data still needs its checksum, which is 0 for an empty sum; that is what separates this
    // from the empty text refused above.
    EXPECT_EQ(IniFile::decode_struct(QStringLiteral("00"), 0), QByteArray());
}

TEST(IniFileBadInput, DamagedFilesReadAsDefaultsAndAreNeverRewritten)
{
    QByteArray overlong = "[s]\nk=";
    // The line is longer than the limit by its value alone, so key k cannot be read, while the
    // next line still can.
    overlong += QByteArray(IniFile::max_line_length + 10, 'x');
    overlong += "\nok=1\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        bool damaged;
        // These defaults let the undamaged cases leave out the last two fields.
        IniFile::Damage damage = IniFile::Damage::None;
        int line = 0; // of the first NUL byte
    };
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"binary", QByteArray("[s]\nk=v\n\0\x01\x02", 11), true, IniFile::Damage::NulByte, 3},
        {"NUL inside a key of line 2", QByteArray("[s]\nk\0=v\n", 9), true, IniFile::Damage::NulByte, 2},
        {"NUL first", QByteArray("\0[s]\n", 5), true, IniFile::Damage::NulByte, 1},
        {"undefined single-byte code", QByteArray("[s]\nk=\xAA\xFF\n"), true, IniFile::Damage::NotText},
        {"overlong line", overlong, false},
        {"no sections", QByteArray("k=v\nrandom words\n]["), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini = IniFile::from_bytes(c.bytes, QStringLiteral("/nonexistent/x.ini"));
        EXPECT_EQ(ini.is_damaged(), c.damaged);
        EXPECT_EQ(ini.damage(), c.damage);
        EXPECT_EQ(ini.damaged_line(), c.line);
        EXPECT_EQ(ini.read_string(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("default")),
            QStringLiteral("default"));
        EXPECT_EQ(ini.read_int(QStringLiteral("s"), QStringLiteral("k"), 5), 5);
    }

    // The overlong line is kept when another key is written.
    IniFile long_lines = IniFile::from_bytes(overlong);
    EXPECT_EQ(long_lines.read_int(QStringLiteral("s"), QStringLiteral("ok"), 0), 1);
    ASSERT_TRUE(long_lines.write_int(QStringLiteral("s"), QStringLiteral("ok"), 2));
    EXPECT_TRUE(long_lines.to_bytes().contains(QByteArray(IniFile::max_line_length + 10, 'x')));
}

TEST(IniFileDisk, SavesAtomicallyAndLeavesDamagedFilesAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("deeper/folder/tessary.ini"));

    // A file that does not exist counts as empty, not as damaged, so it can be filled and saved.
    // Saving also creates the two folders missing on the way.
    IniFile missing = IniFile::load(path);
    EXPECT_FALSE(missing.is_damaged());
    ASSERT_TRUE(missing.write_int(QStringLiteral("PROBLEMER"), QStringLiteral("media_width"), 250));
    ASSERT_TRUE(missing.save());
    EXPECT_EQ(IniFile::load(path).read_int(QStringLiteral("problemer"), QStringLiteral("MEDIA_WIDTH"), 200), 250);

    const QByteArray garbage("[s]\nkeep=me\n\0\0\0binary", 21);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    IniFile damaged = IniFile::load(path);
    EXPECT_TRUE(damaged.is_damaged());
    damaged.write_int(QStringLiteral("s"), QStringLiteral("other"), 1);
    // Saving would replace content that was not understood, so it fails even after an edit in
    // memory, and the 21 bytes stay as they are.
    EXPECT_FALSE(damaged.save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

TEST(IniFileEncoding, ReadsUtf8AndWindows1253AndWritesBackTheSameWay)
{
    // "Φυσική" in windows-1253.
    const QByteArray greek_single_byte("[s]\nk=\xD6\xF5\xF3\xE9\xEA\xDE\n");
    IniFile old_file = IniFile::from_bytes(greek_single_byte);
    EXPECT_EQ(old_file.read_string(QStringLiteral("s"), QStringLiteral("k"), {}), QStringLiteral("Φυσική"));
    ASSERT_TRUE(old_file.write_string(QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("Χημεία")));
    // The old bytes come back unchanged although a new Greek value was added, so the text was
    // written in the encoding it was read in. Rewritten as UTF-8, the first value would differ.
    EXPECT_TRUE(old_file.to_bytes().startsWith(greek_single_byte));

    // The text starts with a byte order mark. If it were kept as part of the first line, "[s]"
    // would not be recognised as a header and the lookup below would fail.
    IniFile utf8 = IniFile::from_bytes(QStringLiteral("\uFEFF[s]\nk=Français\n").toUtf8());
    EXPECT_EQ(utf8.read_string(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("Français"));
    ASSERT_TRUE(utf8.write_string(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("Português")));
    EXPECT_TRUE(utf8.to_bytes().contains(QStringLiteral("Português").toUtf8()));
}

} // namespace
} // namespace tessary
