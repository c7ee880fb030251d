/*
 * Checks both directions of the editor's byte protocol against frames written out by hand. Reports
 * are encoded and compared byte for byte, and their payloads go through read_editor_report, which
 * must refuse malformed ones. Commands are encoded, fed whole or in pieces to a CommandDecoder and
 * drained with next() until it returns nothing. Commands close with "xxx" while reports have no
 * end mark, and the last tests rely on that mark to show that the decoder recovers after damaged
 * input.
 */
#include "wire/editor_wire.h"

#include <gtest/gtest.h>

#include <string>

using namespace editor_wire;

namespace {

// Groups of 8, 4 and 20 uppercase hex digits with two dashes make 34 characters, the 0x22 that the
// trial report gives as its length.
const char* const guid = "0A1B2C3D-4E5F-0123456789ABCDEF0123";

std::string bytes(const QByteArray& a)
{
    return a.toStdString();
}

// Closes a hand-written command body with the end mark.
std::string with_end(std::string m)
{
    return m + "xxx";
}

// Stops at the first empty result, which means that no further command is complete; the decoder
// may still hold the start of one.
std::vector<Command> decode_all(CommandDecoder& decoder)
{
    std::vector<Command> out;
    while (auto c = decoder.next())
        out.push_back(std::move(*c));
    return out;
}

// Throws if the command is of another kind, which fails the test.
std::vector<StatePair> pairs_of(const Command& c)
{
    return std::get<SelectCombination>(c).pairs;
}

} // namespace

TEST(EditorReports, EncodeAsTheMainProgramReadsThem)
{
    struct Case {
        QByteArray encoded;
        std::string expected;
    };
    // A report is 0x01, its code and, where it has a text, a length byte and the text. "cars"
    // added gives 01 08 04 and four letters. The window handle has no length byte: the 04 after
    // 0x12 is the lowest byte of 0x01020304. Trial ended and closing stop after the code.
    const Case cases[] = {
        {encode_library_report(Report::library_added, QStringLiteral("cars")), std::string("\x01\x08\x04", 3) + "cars"},
        {encode_library_report(Report::library_changed, QStringLiteral("cars")),
            std::string("\x01\x04\x04", 3) + "cars"},
        {encode_library_report(Report::library_removed, QStringLiteral("cars")),
            std::string("\x01\x07\x04", 3) + "cars"},
        {encode_window_handle(0x01020304), std::string("\x01\x12\x04\x03\x02\x01", 6)},
        {encode_trial_started(QString::fromLatin1(guid)), std::string("\x01\x02\x22", 3) + guid},
        {encode_trial_ended(), std::string("\x01\x03", 2)},
        {encode_closing(), std::string("\x01\x06", 2)},
        // Greek names travel as UTF-8: the length counts bytes.
        {encode_library_report(Report::library_added, QStringLiteral("αβ")),
            std::string("\x01\x08\x04", 3) + "\xCE\xB1\xCE\xB2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes(c.encoded), c.expected);
}

// A refused report comes back as an empty array, so there is nothing to send. Names that could
// lead out of a folder are refused along with empty ones and those with a line break.
TEST(EditorReports, RefuseNamesThatAreNoPlainFolderOrGuid)
{
    const QString bad_names[] = {QStringLiteral(""), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../x"),
        QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a\nb"), QString(128, QLatin1Char('n'))};
    for (const QString& name : bad_names)
        EXPECT_TRUE(encode_library_report(Report::library_added, name).isEmpty()) << name.toStdString();
    // The limit lies between 127, accepted here, and 128, refused above.
    EXPECT_FALSE(encode_library_report(Report::library_added, QString(127, QLatin1Char('n'))).isEmpty());
    // The name is fine, but this kind of report carries none.
    EXPECT_TRUE(encode_library_report(Report::trial_ended, QStringLiteral("cars")).isEmpty());

    // In order: empty, lowercase digits, last group one digit short, a slash for a dash, and a
    // path.
    const char* const bad_guids[] = {"", "0a1b2c3d-4e5f-0123456789abcdef0123", "0A1B2C3D-4E5F-0123456789ABCDEF012",
        "0A1B2C3D/4E5F-0123456789ABCDEF0123", "../../../../../../../../../../etc/x"};
    for (const char* g : bad_guids)
        EXPECT_TRUE(encode_trial_started(QString::fromLatin1(g)).isEmpty()) << g;
}

TEST(EditorReports, PayloadsAreCheckedOnArrival)
{
    struct Case {
        std::uint8_t code;
        QByteArray payload;
        bool accepted;
    };
    // The receiver applies its own checks, whatever the sender did. Codes 3 and 6 must come
    // without payload, code 18 needs its four bytes, and codes 0, 9 and 255 are refused, the last
    // even with a good name. The explicit 5 keeps the zero byte inside "ok\0no".
    const Case cases[] = {
        {2, QByteArray(guid), true},
        {2, QByteArray("../../etc/passwd"), false},
        {2, QByteArray(guid).toLower(), false},
        {3, {}, true},
        {3, QByteArray("x"), false},
        {4, QByteArray("cars"), true},
        {4, QByteArray(".."), false},
        {4, QByteArray("a/../../b"), false},
        {7, QByteArray("..\\x"), false},
        {8, QByteArray("ok\0no", 5), false},
        {8, QByteArray("\xCE\xB1\xCE"), false}, // cut inside a character
        {8, QByteArray(128, 'n'), false},
        {6, {}, true},
        {18, QByteArray("\x04\x03\x02\x01", 4), true},
        {18, QByteArray("\x04\x03", 2), false},
        {9, {}, false},
        {0, {}, false},
        {255, QByteArray("cars"), false},
    };
    for (const Case& c : cases) {
        const auto report = read_editor_report(c.code, c.payload);
        EXPECT_EQ(report.has_value(), c.accepted) << int(c.code) << " " << c.payload.toStdString();
    }
    // The low byte comes first, so 04 03 02 01 reads as 0x01020304.
    EXPECT_EQ(read_editor_report(18, QByteArray("\x04\x03\x02\x01", 4))->handle, 0x01020304U);
    EXPECT_EQ(read_editor_report(4, QByteArray("cars"))->text, QStringLiteral("cars"));
}

TEST(EditorCommands, EncodeAndDecodeRoundTrip)
{
    const std::vector<StatePair> pairs{{1, 3}, {2, 1}};
    // The code 05 is followed by the number of pairs, 2, and then two bytes for each pair.
    EXPECT_EQ(bytes(encode_select_combination(pairs)), with_end(std::string("\x05\x02\x01\x03\x02\x01", 6)));
    EXPECT_EQ(bytes(encode_language(3)), with_end(std::string("\x45\x03", 2)));
    EXPECT_TRUE(encode_select_combination({}).isEmpty());
    EXPECT_TRUE(encode_select_combination({{0, 1}}).isEmpty());
    // The pair count travels in one byte, so 256 cannot be written; 255 pairs are sent in the next
    // test.
    EXPECT_TRUE(encode_select_combination(std::vector<StatePair>(256, {1, 1})).isEmpty());

    // A state index of 120 is an "x": the frame is found by its length.
    const std::vector<StatePair> xs{{120, 120}, {2, 120}};
    CommandDecoder decoder;
    // The first frame is 05 02 78 78 02 78 and then the end mark 78 78 78. A search for the first
    // "xxx" would match one byte early, at the last state index, and leave a stray x before the
    // next command.
    const QByteArray stream = encode_select_combination(xs) + encode_language(2) + encode_select_combination(pairs);
    decoder.feed(bytes(stream));
    const auto commands = decode_all(decoder);
    ASSERT_EQ(commands.size(), 3U);
    EXPECT_EQ(pairs_of(commands[0]), xs);
    EXPECT_EQ(std::get<SwitchLanguage>(commands[1]).index, 2);
    EXPECT_EQ(pairs_of(commands[2]), pairs);
    EXPECT_EQ(decoder.dropped(), 0U);
    // Nothing dropped and nothing left over: the three frames account for the whole stream.
    EXPECT_EQ(decoder.buffered_bytes(), 0U);
}

TEST(EditorCommands, ByteByByteGivesTheSameCommands)
{
    // The largest selection there is: 2 + 510 + 3 = 515 bytes. next() is asked after each of them
    // and must yield nothing until the frame is whole, without losing what has arrived.
    const std::vector<StatePair> most(255, {255, 255});
    const QByteArray stream = encode_select_combination(most) + encode_language(4);
    CommandDecoder decoder;
    std::vector<Command> commands;
    for (char c : stream) {
        decoder.feed(std::string_view(&c, 1));
        while (auto command = decoder.next())
            commands.push_back(*command);
    }
    ASSERT_EQ(commands.size(), 2U);
    EXPECT_EQ(pairs_of(commands[0]), most);
    EXPECT_EQ(std::get<SwitchLanguage>(commands[1]).index, 4);
}

TEST(EditorCommands, HostileInputIsDroppedAndTheNextMessageStillArrives)
{
    const std::string good = bytes(encode_select_combination({{1, 3}, {2, 1}}));
    struct Case {
        const char* what;
        std::string bad;
        std::size_t dropped;
        std::size_t unknown;
    };
    // The dropped figures are lower bounds, the unknown ones exact. A well-framed command with an
    // unknown code is handed out as UnknownCommand and needs no drop.
    const Case cases[] = {
        {"n = 0", with_end(std::string("\x05\x00", 2)), 1, 0},
        {"zero id", with_end(std::string("\x05\x01\x00\x01", 4)), 1, 0},
        {"length beyond the payload", with_end(std::string("\x05\x41\x01\x01", 4)), 1, 0},
        {"no end mark", std::string("\x45\x02yyy", 5), 1, 0},
        {"unknown code", with_end(std::string("\x07\x01\x02", 3)), 0, 1},
        {"a long run of garbage", std::string(40000, '\x05'), 1, 0},
    };
    for (const Case& c : cases) {
        CommandDecoder decoder;
        // The garbage, then good messages: a length that lies swallows some
        // of them, but the decoder finds its footing and the last arrive.
        std::string stream = c.bad;
        for (int i = 0; i < 40; ++i)
            stream += good;
        decoder.feed(stream);
        const auto commands = decode_all(decoder);
        std::size_t unknown = 0;
        std::size_t selects = 0;
        for (const Command& command : commands) {
            unknown += std::holds_alternative<UnknownCommand>(command);
            if (std::holds_alternative<SelectCombination>(command)) {
                ++selects;
                EXPECT_EQ(pairs_of(command), (std::vector<StatePair>{{1, 3}, {2, 1}})) << c.what;
            }
        }
        // The false count 0x41 claims 65 pairs, a frame of 135 bytes where 7 were sent. Skipping
        // all of it would eat 128 bytes of the 9-byte good messages, 15 of the 40 spoiled and 25
        // left, so the decoder has to resume earlier to reach 30.
        EXPECT_GE(selects, 30U) << c.what;
        ASSERT_FALSE(commands.empty()) << c.what;
        EXPECT_TRUE(std::holds_alternative<SelectCombination>(commands.back())) << c.what;
        EXPECT_GE(decoder.dropped(), c.dropped) << c.what;
        EXPECT_EQ(unknown, c.unknown) << c.what;
        EXPECT_EQ(decoder.buffered_bytes(), 0U) << c.what;
    }
}

// About 2 MB without an end mark. The bound is checked after draining, since that is when the
// decoder can discard what it cannot use.
TEST(EditorCommands, AFloodWithoutEndMarksKeepsMemoryBounded)
{
    CommandDecoder decoder;
    const std::string chunk(4096, '\x33');
    for (int i = 0; i < 500; ++i) {
        decoder.feed(chunk);
        while (decoder.next()) { }
        ASSERT_LE(decoder.buffered_bytes(), max_command_bytes);
    }
    decoder.feed(bytes(encode_language(1)));
    decoder.feed(bytes(encode_language(2)));
    std::vector<Command> commands = decode_all(decoder);
    // The first end mark only resynchronises; the message after it is whole.
    ASSERT_FALSE(commands.empty());
    // Looks at the last command and not at the count, because the first language command may be
    // lost with the garbage before it.
    EXPECT_EQ(std::get<SwitchLanguage>(commands.back()).index, 2);
}
