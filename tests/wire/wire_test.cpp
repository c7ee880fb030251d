/*
 * Checks the byte format of the wire code from both ends: numbers as text, messages, window
 * reports and the token handshake. The decoder tests mostly feed bytes put together by hand, so
 * they do not depend on the encoder, and the encoder tests then send its output back through the
 * decoder. Both decoders work the same way: feed() adds bytes, and next() is called until it
 * yields nothing. Several tests cut one stream at each possible place, because a reader may get a
 * message in pieces. The handshake runs in a fixed order: challenge to the listener, its reply to
 * the connector, then the connector's proof.
 */
#include "wire/proof.h"
#include "wire/wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace grapher::wire;

namespace {

// The length comes from the QByteArray, so zero bytes inside a message survive. A window-opened
// report for 77 holds three of them.
std::string bytes(const QByteArray& a)
{
    return a.toStdString();
}

// Builds an open message by hand: type 10, id, kind and series count, then for each series three
// texts (name, minimum, maximum), each after a one-byte length, and "xxx" as the line end. One
// series named "a" gives 4 + 2 + 5 + 6 + 3 = 20 bytes. Names must stay under 256 bytes to fit
// their length byte.
std::string open_bytes(std::uint8_t id, std::uint8_t kind, std::initializer_list<std::string> names)
{
    std::string m{char(10), char(id), char(kind), char(names.size())};
    for (const auto& name : names) {
        m += char(name.size()) + name;
        m += char(4) + std::string("0.00");
        m += char(5) + std::string("10.00");
    }
    return m + "xxx";
}

// Drains only what is complete now; an unfinished message stays in the decoder, so the caller can
// feed more and call this again.
std::vector<Message> decode_all(MessageDecoder& decoder)
{
    std::vector<Message> out;
    while (auto m = decoder.next())
        out.push_back(std::move(*m));
    return out;
}

} // namespace

TEST(NumberText, IsFixedWithPointAndAppendedZero)
{
    struct Case {
        double value;
        const char* text;
    };
    // The text is the plain decimal form with a point and one more zero: 0.25 becomes "0.25" and
    // "0", while 12 becomes "12." and "0". Digits are limited, so 123456789.123 keeps a single
    // decimal. Negative zero loses its sign, and 1e-40, below the smallest normal float, comes out
    // as zero.
    const Case cases[] = {
        {12, "12.0"},
        {0.25, "0.250"},
        {-3.5, "-3.50"},
        {0, "0.0"},
        {-0.0, "0.0"},
        {1e20, "100000000000000000000.0"},
        {1.5e-5, "0.0000150"},
        {123456789.123, "123456789.10"},
        {1e-40, "0.0"},
        {100, "100.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_number(c.value).value_or("<none>"), c.text) << c.value;
}

TEST(NumberText, NonFiniteIsNeverSentAndHugeIsClamped)
{
    EXPECT_FALSE(format_number(std::nan("")));
    EXPECT_FALSE(format_number(std::numeric_limits<double>::infinity()));
    auto huge = format_number(1e300);
    // Stops the test here if there is no text, since the lines below dereference it.
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->find('e'), std::string::npos);
    EXPECT_LT(huge->size(), 60u);
    // Neighbouring floats at this size are about 2e31 apart, so a tolerance of 1e31 accepts the
    // largest float but not the one below it.
    EXPECT_NEAR(*parse_number(*huge), std::numeric_limits<float>::max(), 1e31);
}

TEST(NumberText, RoundTripsThroughTheReader)
{
    // Compared as floats, because the text does not carry every digit of a double.
    for (double v : {0.1, -7.25, 3.14159265, 1e-30, 4e37, 42.0, -1e-3})
        EXPECT_FLOAT_EQ(*parse_number(*format_number(v)), static_cast<float>(v)) << v;
}

TEST(NumberText, ReaderRefusesWhatIsNotAWholeFiniteNumber)
{
    EXPECT_FLOAT_EQ(*parse_number("12,0"), 12.0F); // a comma as the decimal mark
    EXPECT_FLOAT_EQ(*parse_number("12.0"), 12.0F);
    for (const char* bad : {"", "nan0", "inf0", "12.0abc", "1e+200", "--1", ".", "1,2.3x", "0x10"})
        EXPECT_FALSE(parse_number(bad)) << bad;
}

TEST(Decoder, OpenMessageWhetherSplitOrJoined)
{
    std::string stream = open_bytes(3, 3, {"a"}) + open_bytes(4, 2, {"b", "c"});
    // Every split point, including inside the line end, gives the same result.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        MessageDecoder decoder;
        decoder.feed(std::string_view(stream).substr(0, cut));
        // Draining between the two feeds makes the decoder hold a half message across calls to
        // next(), which feeding both parts first would not test.
        auto messages = decode_all(decoder);
        decoder.feed(std::string_view(stream).substr(cut));
        for (auto& m : decode_all(decoder))
            messages.push_back(std::move(m));
        ASSERT_EQ(messages.size(), 2u) << "cut at " << cut;
        const auto& first = std::get<OpenMessage>(messages[0]);
        EXPECT_EQ(first.id, 3);
        ASSERT_EQ(first.series.size(), 1u);
        EXPECT_EQ(first.series[0].name, "a");
        EXPECT_EQ(first.series[0].minimum, 0.0);
        EXPECT_EQ(first.series[0].maximum, 10.0);
        EXPECT_EQ(std::get<OpenMessage>(messages[1]).series.size(), 2u);
        EXPECT_EQ(decoder.dropped_messages(), 0u);
    }
}

TEST(Decoder, LineEndBytesInsideABodyDoNotSplitIt)
{
    // A name "Taxxx" and id = n = p = 120 ('x') are read by their lengths.
    std::string stream = open_bytes(120, 3, {"Taxxx", "xxx"});
    // One values message: type 9, one record, id 120, one entry, position 120, and a text of 4
    // bytes. Both 120s are the same byte as the line end's 'x'.
    std::string values{char(9), char(1), char(120), char(1), char(120), char(4)};
    values += "5.00xxx";
    MessageDecoder decoder;
    decoder.feed(stream + values);
    auto messages = decode_all(decoder);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<OpenMessage>(messages[0]).series[0].name, "Taxxx");
    const auto& record = std::get<ValuesMessage>(messages[1]).records.at(0);
    EXPECT_EQ(record.id, 120);
    EXPECT_EQ(record.entries.at(0).position, 120);
    EXPECT_FLOAT_EQ(*record.entries.at(0).value, 5.0F);
}

TEST(Decoder, BrokenMessagesAreDroppedAndTheStreamGoesOn)
{
    std::string quit{char(8)};
    quit += "xxx";
    struct Case {
        const char* what;
        std::string broken;
    };
    // A correct quit message follows each broken one, and seeing it come out is the proof that the
    // decoder found its place again. The length of 200 claims more bytes than the message has, so
    // the decoder cannot judge it before the padding arrives.
    const Case cases[] = {
        {"length past the end", std::string{char(10), 1, 3, 1, char(200)} + "abcxxx"},
        {"no line end after the body", std::string{char(7), 1} + "yyyxxx"},
        {"huge counts", std::string{char(9), char(255), 1, char(255), 1, char(250)} + "1.0xxx"},
        {"unknown kind", std::string{char(77), 1, 2, 3} + "xxx"},
    };
    for (const auto& c : cases) {
        MessageDecoder decoder;
        decoder.feed(c.broken + quit);
        // Pad so a message waiting for its lengths is known to be broken.
        decoder.feed(std::string(1000, '\0'));
        // Other messages may come out before the quit, so the loop looks for it among all of them
        // instead of expecting it first.
        bool quit_seen = false;
        while (auto m = decoder.next())
            quit_seen |= std::holds_alternative<QuitMessage>(*m);
        EXPECT_TRUE(quit_seen) << c.what;
        EXPECT_LE(decoder.buffered_bytes(), max_message_bytes) << c.what;
    }
}

TEST(Decoder, RandomBytesKeepMemoryBounded)
{
    MessageDecoder decoder;
    std::uint32_t state = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string chunk(97, '\0');
        for (auto& ch : chunk) {
            // A fixed seed gives the same bytes on each run. The arithmetic wraps at 32 bits, and
            // the top byte is taken because the low bits of such a generator repeat quickly.
            state = state * 1103515245U + 12345U;
            ch = static_cast<char>(state >> 24);
        }
        decoder.feed(chunk);
        while (decoder.next()) { }
        // The bound leaves room for one chunk above the message limit.
        ASSERT_LE(decoder.buffered_bytes(), max_message_bytes + chunk.size());
    }
}

TEST(Decoder, UnreadableNumberSpoilsOnlyItsEntry)
{
    std::string values{char(9), 1, 3, 2, 1, 4};
    values += "nan0";
    // The braces matter: they make the two bytes 2 (position) and 4 (length), while parentheses
    // would make two characters of value 4.
    values += std::string{2, 4} + "7.50xxx";
    MessageDecoder decoder;
    decoder.feed(values);
    auto m = decoder.next();
    ASSERT_TRUE(m);
    const auto& entries = std::get<ValuesMessage>(*m).records.at(0).entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].value);
    EXPECT_FLOAT_EQ(*entries[1].value, 7.5F);
}

TEST(Encoder, MessagesStayWithinTheLimitAndDecodeToWhatWasSent)
{
    std::vector<SeriesHeader> series;
    // A name's length is one byte, so 300 bytes must be cut to 255. Each name starts with its own
    // letter, which lets the loop below check that the series keep their order across messages.
    for (int i = 0; i < 5; ++i)
        series.push_back({QByteArray(300, char('a' + i)), -1e30, 1e30}); // names past 255 bytes
    auto opens = encode_open(7, PageKind::graph, series);
    EXPECT_GT(opens.size(), 1u);
    MessageDecoder decoder;
    std::size_t total_series = 0;
    for (const auto& m : opens) {
        EXPECT_LE(static_cast<std::size_t>(m.size()), max_message_bytes);
        decoder.feed(bytes(m));
        auto decoded = decoder.next();
        ASSERT_TRUE(decoded);
        const auto& open = std::get<OpenMessage>(*decoded);
        EXPECT_EQ(open.id, 7);
        for (const auto& s : open.series) {
            EXPECT_EQ(s.name.size(), 255);
            EXPECT_EQ(s.name[0], char('a' + total_series));
            ++total_series;
        }
    }
    EXPECT_EQ(total_series, 5u);

    std::vector<OutgoingRecord> records;
    // Long fixed-point texts such as the one for -1.234567891e-20 fill the messages, so the 40
    // records need more than one.
    for (int id = 0; id < 40; ++id)
        records.push_back({static_cast<std::uint8_t>(id), {{1, -1.234567891e-20}, {2, 3e37}, {3, NAN}, {4, 1}}});
    auto values = encode_values(records);
    EXPECT_GT(values.size(), 1u);
    int seen = 0;
    for (const auto& m : values) {
        EXPECT_LE(static_cast<std::size_t>(m.size()), max_message_bytes);
        decoder.feed(bytes(m));
        auto decoded = decoder.next();
        ASSERT_TRUE(decoded);
        for (const auto& record : std::get<ValuesMessage>(*decoded).records) {
            // The count runs on across messages, so a lost, repeated or reordered record fails
            // here.
            EXPECT_EQ(record.id, seen++);
            ASSERT_EQ(record.entries.size(), 3u); // the NaN was left out
            // Positions travel with the entries: leaving out position 3 does not renumber position
            // 4.
            EXPECT_EQ(record.entries[2].position, 4);
            EXPECT_FLOAT_EQ(*record.entries[1].value, 3e37F);
        }
    }
    EXPECT_EQ(seen, 40);
}

TEST(Encoder, ShortMessagesHaveTheirFixedBytes)
{
    EXPECT_EQ(bytes(encode_quit()), std::string("\x08xxx"));
    EXPECT_EQ(bytes(encode_control(Control::keep)), std::string("\x07\x03xxx"));
    EXPECT_EQ(bytes(encode_language(2)), std::string("E\x02xxx"));
    EXPECT_EQ(bytes(encode_window_closed(9)), std::string("\x02\x04\x09"));
    // The window number is sent lowest byte first. Reports carry no "xxx" end; their second byte
    // tells closed (4) from opened (5).
    EXPECT_EQ(bytes(encode_window_opened(0x01020304)), std::string("\x02\x05\x04\x03\x02\x01"));
}

TEST(Reports, AreSplitByKindInAnyChunking)
{
    // The stray byte 0x99 between two reports must be skipped and counted once, wherever the
    // stream is cut.
    std::string stream
        = bytes(encode_window_opened(77)) + "\x99" + bytes(encode_window_closed(120)) + bytes(encode_window_closed(3));
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        ReportDecoder decoder;
        std::vector<Report> reports;
        decoder.feed(std::string_view(stream).substr(0, cut));
        while (auto r = decoder.next())
            reports.push_back(*r);
        decoder.feed(std::string_view(stream).substr(cut));
        while (auto r = decoder.next())
            reports.push_back(*r);
        ASSERT_EQ(reports.size(), 3u);
        EXPECT_EQ(reports[0].kind, ReportKind::window_opened);
        EXPECT_EQ(reports[0].value, 77u);
        EXPECT_EQ(reports[1].value, 120u);
        EXPECT_EQ(reports[2].kind, ReportKind::window_closed);
        EXPECT_EQ(decoder.skipped_bytes(), 1u);
    }
}

// Both sides prove the token without writing it; bytes arrive in any
// pieces; a side holding another token gets nowhere, and the other side
// never learns the token from it.
TEST(TokenProof, BothSidesProveTheTokenWithoutSendingIt)
{
    struct Case {
        const char* what;
        std::string listener_token, connector_token;
        GreetingReader::State listener;
        ProvingClient::State connector;
    };
    // A listener with the wrong token stays waiting, because the connector refuses its reply and
    // sends no proof. A listener without a token refuses at once, and the connector is left
    // waiting for a reply.
    const Case cases[] = {
        {"same token", "s3cret-token", "s3cret-token", GreetingReader::State::accepted, ProvingClient::State::proven},
        {"a stranger listening", "guess", "s3cret-token", GreetingReader::State::waiting,
            ProvingClient::State::refused},
        {"a stranger connecting", "s3cret-token", "guess", GreetingReader::State::waiting,
            ProvingClient::State::refused},
        {"no token on the listener", "", "s3cret-token", GreetingReader::State::refused, ProvingClient::State::waiting},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            GreetingReader listener(c.listener_token);
            ProvingClient connector(c.connector_token);
            QByteArray on_wire;
            const auto send = [&](const QByteArray& bytes, auto& to) {
                on_wire += bytes;
                for (qsizetype at = 0; at < bytes.size(); at += static_cast<qsizetype>(piece)) {
                    const QByteArray part = bytes.mid(at, static_cast<qsizetype>(piece));
                    // feed() returns how many bytes it took; during the handshake that must be the
                    // whole piece, even once the reader has refused.
                    EXPECT_EQ(to.feed(std::string_view(part.constData(), static_cast<std::size_t>(part.size()))),
                        static_cast<std::size_t>(part.size()));
                }
            };
            send(connector.challenge(), listener);
            send(listener.take_reply(), connector);
            if (connector.state() == ProvingClient::State::proven)
                send(connector.proof(), listener);
            EXPECT_EQ(listener.state(), c.listener);
            EXPECT_EQ(connector.state(), c.connector);
            if (c.connector != ProvingClient::State::proven) {
                EXPECT_TRUE(connector.proof().isEmpty());
            }
            for (const std::string& token : {c.listener_token, c.connector_token}) {
                // An empty token is skipped, since an empty byte string is found in any other.
                if (!token.empty()) {
                    EXPECT_FALSE(on_wire.contains(QByteArray::fromStdString(token))) << on_wire.toStdString();
                }
            }
        }
    }
}

TEST(TokenProof, HostileLinesAreRefusedAndMessagesAfterTheProofAreLeft)
{
    // In turn: the token itself in clear, a challenge that is too short, 300 bytes without a line
    // end, and 32 letters just past the hexadecimal digits.
    for (const std::string& first : {std::string("s3cret\n"), std::string("?short\n"), std::string(300, 'a'),
             std::string("?") + std::string(32, 'G') + "\n"}) {
        GreetingReader reader("s3cret");
        reader.feed(first);
        EXPECT_EQ(reader.state(), GreetingReader::State::refused) << first;
        EXPECT_TRUE(reader.take_reply().isEmpty());
    }
    GreetingReader listener("tok");
    ProvingClient connector("tok");
    listener.feed(connector.challenge().toStdString());
    connector.feed(listener.take_reply().toStdString());
    const std::string stream = connector.proof().toStdString() + "\x08xxx";
    // The reader stops right after the proof, so its caller must pass the rest on to a message
    // decoder. Here that is the 4 bytes of a quit message.
    EXPECT_EQ(listener.feed(stream), stream.size() - 4); // the message is left for the decoder
    EXPECT_EQ(listener.state(), GreetingReader::State::accepted);
    // A replayed proof does not open another connection: its nonce is new.
    GreetingReader other("tok");
    other.feed(connector.challenge().toStdString());
    (void)other.take_reply();
    // The connector never gets the second listener's reply, so this proof still answers the first
    // one.
    other.feed(connector.proof().toStdString());
    EXPECT_EQ(other.state(), GreetingReader::State::refused);
}
