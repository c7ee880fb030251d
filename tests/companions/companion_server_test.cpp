/*
 * Tests the companion server at three levels: parsing one message out of raw bytes, reading a
 * stream that starts with a token handshake, and a live server on a local TCP port. The fixture
 * starts a server on a free port, and its client helpers either prove the token or write raw bytes
 * in its place. What the server accepts ends up in one recording object that the tests inspect.
 * Sockets work asynchronously, so a test waits for a counter or a handler count to reach its value
 * before it checks the details.
 */
#include "companions/companion_server.h"
#include "wire/proof.h"

#include "fake_peer.h"

#include <QNetworkInterface>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <memory>

namespace tessary {
namespace {

using testing::wait_for;

// Stands in for both handler interfaces at once, which is why the same address is passed twice to
// the server. Each kind of report has its own list, so order is kept within a kind but not between
// kinds.
struct Handlers final : GraphReportHandler, EditorMessageHandler {
    std::vector<int> closed;
    std::vector<std::uint32_t> opened;
    std::vector<std::pair<int, QByteArray>> editor;
    void window_closed(int id) override { closed.push_back(id); }
    void window_opened(std::uint32_t handle) override { opened.push_back(handle); }
    void editor_message(std::uint8_t code, const QByteArray& payload) override { editor.emplace_back(code, payload); }
    // Tests wait on this sum to know that all expected reports are in, and compare it with zero to
    // show that nothing was dispatched.
    std::size_t total() const { return closed.size() + opened.size() + editor.size(); }
};

// 32 hex characters, the same form that make_companion_token() returns.
const QByteArray token = "5eb63bbbe01eeed093cb22bb8f5acdc3";

// Each test gets a fresh server and empty handler lists, so counts and counters start from
// nothing.
class CompanionServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so clients must ask server->port() for the real
        // one. The idle timeout of a minute keeps slow test runs from losing connections; the
        // timeout test starts its own server with a short one.
        CompanionServer::Options options;
        options.port = 0;
        options.token = token;
        options.idle_timeout_ms = 60000;
        start(options);
    }

    // Can be called again within a test: the new server is constructed while the old one still
    // exists, then replaces it. Ports read from the old server are stale after that.
    void start(const CompanionServer::Options& options)
    {
        server = std::make_unique<CompanionServer>(options, &handlers, &handlers);
        ASSERT_TRUE(server->start());
    }

    // A connection that proves the token, or that writes `first_bytes` instead.
    std::unique_ptr<QTcpSocket> connect_client(const std::optional<QByteArray>& first_bytes = std::nullopt)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        // EXPECT is used here because googletest's ASSERT macros only work in functions that
        // return void, and this one returns the socket.
        EXPECT_TRUE(socket->waitForConnected(5000));
        if (!first_bytes) {
            // The callback runs Qt events while the handshake waits. Without it, a server living
            // on this same thread could not read the challenge or send its reply, and the wait
            // would run out.
            EXPECT_TRUE(grapher::wire::prove_to_listener(
                *socket, token.toStdString(), 5000, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
        } else if (!first_bytes->isEmpty()) {
            // An empty array, unlike nullopt, reaches neither branch: the client connects and
            // stays silent.
            socket->write(*first_bytes);
        }
        return socket;
    }

    // Sends `bytes` over a fresh, authorised connection.
    std::unique_ptr<QTcpSocket> send(const QByteArray& bytes)
    {
        auto socket = connect_client();
        socket->write(bytes);
        socket->flush();
        // The caller must keep the returned socket, as destroying it closes the connection.
        // flush() writes what the system takes at once; any remainder goes out while events are
        // processed.
        return socket;
    }

    static bool closed_by_server(QTcpSocket& socket)
    {
        return wait_for([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }

    // Declared before the server so that it is destroyed after it, which keeps the handler
    // pointers valid for the server's whole life.
    Handlers handlers;
    std::unique_ptr<CompanionServer> server;
};

TEST(CompanionParseTest, FindsEachMessageEndFromItsKind)
{
    struct Case {
        QByteArray bytes;
        CompanionParse::Status status;
        std::size_t used;
        CompanionMessage::Kind kind;
        std::uint32_t value;
    };
    using S = CompanionParse::Status;
    using K = CompanionMessage::Kind;
    // The first byte selects the family and the second the message. Numbers are little-endian: 78
    // 56 34 12 gives 0x12345678. In that row seven bytes go in but six are used, so the trailing
    // 02 is left for the next message. Editor message 04 carries a length byte, so 04 03 lib is
    // complete, while a length of 5 with three bytes present needs more.
    const Case cases[] = {
        {QByteArray("\x02\x04\x03", 3), S::Complete, 3, K::GraphWindowClosed, 3},
        {QByteArray("\x02\x04\xc8", 3), S::Complete, 3, K::GraphWindowClosed, 200},
        {QByteArray("\x02\x05\x78\x56\x34\x12\x02", 7), S::Complete, 6, K::GraphWindowOpened, 0x12345678},
        {QByteArray("\x02\x05\x01\x02", 4), S::NeedMore, 0, K::Editor, 0},
        {QByteArray("\x02", 1), S::NeedMore, 0, K::Editor, 0},
        {QByteArray("\x02\x09", 2), S::Unknown, 0, K::Editor, 0},
        {QByteArray("\x03\x01", 2), S::Unknown, 0, K::Editor, 0},
        {QByteArray("\x00", 1), S::Unknown, 0, K::Editor, 0},
        {QByteArray("\x01\x03", 2), S::Complete, 2, K::Editor, 0},
        {QByteArray("\x01\x04\x03lib", 6), S::Complete, 6, K::Editor, 0},
        {QByteArray("\x01\x04\x05lib", 6), S::NeedMore, 0, K::Editor, 0},
        {QByteArray("\x01\x12\x01\x00\x00\x80", 6), S::Complete, 6, K::Editor, 0x80000001},
        {QByteArray("\x01\x63", 2), S::Unknown, 0, K::Editor, 0},
        {QByteArray(), S::NeedMore, 0, K::Editor, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().constData());
        const auto parsed
            = parse_companion_message(std::string_view(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size())));
        EXPECT_EQ(parsed.status, c.status);
        // For rows that are not complete only the status is compared; their remaining columns are
        // fillers.
        if (c.status != S::Complete)
            continue;
        EXPECT_EQ(parsed.used, c.used);
        ASSERT_TRUE(parsed.message.has_value());
        EXPECT_EQ(parsed.message->kind, c.kind);
        EXPECT_EQ(parsed.message->value, c.value);
    }
}

TEST(CompanionParseTest, RandomBytesNeverReadPastTheEnd)
{
    auto* random = QRandomGenerator::global();
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 11, so empty input and messages cut short both occur.
        QByteArray bytes(static_cast<qsizetype>(random->bounded(12)), '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random->bounded(4)); // small values hit the known kinds
        const auto parsed
            = parse_companion_message(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (parsed.status == CompanionParse::Status::Complete) {
            ASSERT_LE(parsed.used, static_cast<std::size_t>(bytes.size()));
        }
    }
}

// What the reader makes of `stream` handed over in pieces of `piece` bytes:
// one line per message or event, "refused" ending the connection.
QStringList read_in_pieces(const QByteArray& stream, qsizetype piece, bool proved = true)
{
    CompanionReader reader(token, 64);
    QStringList seen;
    if (proved) {
        // The handshake first, whole: the pieces are the messages'.
        grapher::wire::ProvingClient client(token.toStdString());
        // The handshake has a fixed order: the reader takes the challenge, next() processes it,
        // take_reply() hands back the answer, and only from that answer can the client compute its
        // proof. next() reports NeedMore throughout, since no handshake step counts as a message.
        reader.append(client.challenge());
        EXPECT_EQ(reader.next().kind, CompanionReader::Step::Kind::NeedMore);
        client.feed(reader.take_reply().toStdString());
        const QByteArray proof = client.proof();
        EXPECT_FALSE(proof.isEmpty());
        // A proof of 65 bytes goes in as 32, 32 and 1, with next() called after each piece so the
        // reader can work on it before more arrives.
        for (qsizetype at = 0; at < proof.size(); at += 32) {
            reader.append(proof.mid(at, 32));
            EXPECT_EQ(reader.next().kind, CompanionReader::Step::Kind::NeedMore);
        }
        EXPECT_TRUE(reader.token_accepted());
    }
    for (qsizetype at = 0; at < stream.size();) {
        // A full buffer would add a line to the result. The expected lists hold no such line, so
        // they also show that the reader never gets stuck with a full buffer.
        if (reader.room() == 0)
            seen << QStringLiteral("full %1").arg(reader.drop_buffer());
        // The piece is cut to the room left, so append() is never given more than fits; the
        // position then advances by what was really taken.
        const qsizetype take = std::min({piece, stream.size() - at, static_cast<qsizetype>(reader.room())});
        reader.append(stream.mid(at, take));
        at += take;
        // One piece may complete several messages, so steps are drained until the reader asks for
        // more or drops its bytes.
        for (;;) {
            const CompanionReader::Step step = reader.next();
            using Kind = CompanionReader::Step::Kind;
            if (step.kind == Kind::NeedMore)
                break;
            if (step.kind == Kind::TokenRefused)
                return seen << QStringLiteral("refused");
            if (step.kind == Kind::Unsplittable) {
                seen << QStringLiteral("dropped %1").arg(step.dropped);
                break;
            }
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(static_cast<int>(step.message->kind))
                        .arg(step.message->value)
                        .arg(step.message->editor_code)
                        .arg(QString::fromLatin1(step.message->payload.toHex()));
        }
    }
    return seen;
}

// The server's reader gives the same messages however a socket cuts the
// bytes: the token line and the messages across any boundary, unknown bytes
// dropped up to the end of what has arrived.
TEST(CompanionReaderTest, MessagesDoNotDependOnHowTheBytesAreCut)
{
    const QByteArray messages = QByteArray("\x02\x04\x03", 3) + QByteArray("\x01\x04\x03lib", 6)
        + QByteArray("\x02\x05\x78\x56\x34\x12", 6) + QByteArray("\x01\x03", 2);
    // Each line is kind, value, editor code and payload in hex. The second is an editor message
    // with code 4 and payload 6c6962, which is lib; in the third, 305419896 is 0x12345678 in
    // decimal.
    const QStringList expected{QStringLiteral("0 3 0 "), QStringLiteral("2 0 4 6c6962"),
        QStringLiteral("1 305419896 0 "), QStringLiteral("2 0 3 ")};
    // The messages total 17 bytes, so the sizes range from single bytes to everything in one
    // piece.
    for (qsizetype piece = 1; piece <= 80; ++piece) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(read_in_pieces(messages, piece), expected);
        EXPECT_EQ(read_in_pieces("wrong\n" + messages, piece, false), QStringList{QStringLiteral("refused")});
        EXPECT_EQ(read_in_pieces(token + '\n' + messages, piece, false), QStringList{QStringLiteral("refused")});
    }
    // An unknown kind drops what has arrived with it; the next piece starts afresh.
    EXPECT_EQ(read_in_pieces(QByteArray(11, '\x07') + QByteArray("\x02\x04\x09", 3), 11),
        (QStringList{QStringLiteral("dropped 11"), QStringLiteral("0 9 0 ")}));
    // No token line ever ends within the buffer: the peer is refused, not kept.
    EXPECT_EQ(read_in_pieces(QByteArray(300, 'a'), 16, false), QStringList{QStringLiteral("refused")});
}

TEST_F(CompanionServerTest, ListensOnLoopbackOnly)
{
    EXPECT_TRUE(server->listening());
    EXPECT_TRUE(server->status().contains(QStringLiteral("Warte...")));
    // The machine's other addresses are not served (when it has any).
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        // Loopback is the address that must work, and only IPv4 addresses are tried.
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        SCOPED_TRACE(address.toString().toStdString());
        QTcpSocket outside;
        outside.connectToHost(address, server->port());
        EXPECT_FALSE(outside.waitForConnected(2000));
    }
}

TEST_F(CompanionServerTest, DispatchesEachReportByItsFirstBytes)
{
    // Three separate connections, whose reports may arrive in any order; the checks below rely
    // only on the list each report lands in.
    auto a = send(QByteArray("\x02\x04\x03", 3));
    auto b = send(QByteArray("\x02\x05\x78\x56\x34\x12", 6));
    auto c = send(QByteArray("\x01\x04\x07library", 10));
    ASSERT_TRUE(wait_for([&] { return handlers.total() == 3; }));
    EXPECT_EQ(handlers.closed, std::vector<int>{3});
    EXPECT_EQ(handlers.opened, std::vector<std::uint32_t>{0x12345678});
    ASSERT_EQ(handlers.editor.size(), 1u);
    EXPECT_EQ(handlers.editor[0].first, 4);
    // The length byte 07 is consumed by the parser and is not part of the payload.
    EXPECT_EQ(handlers.editor[0].second, QByteArray("library"));
}

TEST_F(CompanionServerTest, ConnectionsWithoutTheTokenAreClosedUnheard)
{
    const QByteArray report("\x02\x04\x05", 3);
    const QByteArray wrong_tokens[] = {
        QByteArray("\x02\x04\x05\n", 4), // a message where the challenge belongs
        token + "\n", // the token itself, as it was once sent
        "?5eb63bbbe01eeed093cb22bb8f5acd\n", // a challenge too short
        QByteArray(300, 'a'), // no line end within the limit
    };
    for (const QByteArray& first : wrong_tokens) {
        SCOPED_TRACE(first.left(40).toHex().constData());
        auto socket = connect_client(first);
        // A valid report follows each bad opening. If it were dispatched, the handler total
        // checked after the loop would not be zero.
        socket->write(report);
        EXPECT_TRUE(closed_by_server(*socket));
    }
    EXPECT_EQ(handlers.total(), 0u);
    EXPECT_EQ(server->counters().refused_token, std::size(wrong_tokens));
}

TEST_F(CompanionServerTest, MessagesSplitOrJoinedArriveWhole)
{
    // Two reports and an editor message in one write, then one report
    // written a byte at a time with the token split too.
    auto joined = send(QByteArray("\x02\x04\x01\x02\x05\x01\x00\x00\x00\x01\x03", 11));
    ASSERT_TRUE(wait_for([&] { return handlers.total() == 3; }));

    // Read after the three joined messages were handled, so the byte counts below start from a
    // known base.
    const std::size_t before_proof = server->counters().received_bytes;
    auto slow = connect_client();
    const QByteArray bytes = QByteArray("\x02\x05\xff\xff\xff\xff", 6);
    // Each byte is written only once the server has read the one before;
    // the challenge (34 bytes) and the proof (65) came first.
    const std::size_t before = before_proof + 34 + 65;
    // Waiting for the exact count ensures the handshake is fully read before the first message
    // byte is sent; otherwise the per-byte counts would not line up.
    ASSERT_TRUE(wait_for([&] { return server->counters().received_bytes == before; }));
    for (int i = 0; i < bytes.size(); ++i) {
        slow->write(bytes.constData() + i, 1);
        slow->flush();
        ASSERT_TRUE(wait_for([&] { return server->counters().received_bytes == before + i + 1; }));
    }
    ASSERT_TRUE(wait_for([&] { return handlers.total() == 4; }));
    EXPECT_EQ(handlers.closed, std::vector<int>{1});
    EXPECT_EQ(handlers.opened, (std::vector<std::uint32_t>{1, 0xffffffff}));
    EXPECT_EQ(handlers.editor.size(), 1u);
}

TEST_F(CompanionServerTest, TruncatedAndUnknownMessagesAreNotActedUpon)
{
    auto truncated = send(QByteArray("\x02\x05\x01\x02", 4));
    truncated->disconnectFromHost();
    // The last three bytes would be a valid report on their own, but they arrive behind an unknown
    // kind and are dropped with it.
    auto unknown = send(QByteArray("\x03\x04\x05\x02\x04\x09", 6)); // no length to go by: dropped
    ASSERT_TRUE(wait_for([&] { return server->counters().ignored_bytes >= 6; }));
    // The truncated client must be gone as well before the zero below means anything: its four of
    // six bytes must not turn into a report when it disconnects.
    ASSERT_TRUE(wait_for([&] { return server->connected_clients() == 1; }));
    EXPECT_EQ(handlers.total(), 0u);

    // The connection is still usable after the unknown bytes.
    unknown->write(QByteArray("\x02\x04\x08", 3));
    ASSERT_TRUE(wait_for([&] { return handlers.total() == 1; }));
    EXPECT_EQ(handlers.closed, std::vector<int>{8});
}

TEST_F(CompanionServerTest, RandomBytesAndFloodsStayBoundedAndLaterMessagesStillArrive)
{
    auto* random = QRandomGenerator::global();
    QByteArray noise(256 * 1024, '\0');
    for (auto& b : noise)
        b = static_cast<char>(random->bounded(256));
    auto noisy = send(noise);
    // A flood of well-formed reports behind each other.
    QByteArray flood;
    // Ids cycle from 1 to 127: i = 126 gives 127 and i = 127 gives 1 again.
    for (int i = 0; i < 20000; ++i)
        flood += QByteArray("\x02\x04", 2) + static_cast<char>(1 + i % 127);
    auto flooding = send(flood);
    ASSERT_TRUE(wait_for([&] { return handlers.closed.size() >= 20000; }, 30000));
    EXPECT_GE(handlers.closed.size(), 20000u);
    EXPECT_EQ(handlers.closed[126], 127);

    auto later = send(QByteArray("\x02\x05\x04\x03\x02\x01", 6));
    ASSERT_TRUE(wait_for([&] { return !handlers.opened.empty() && handlers.opened.back() == 0x01020304; }));
}

TEST_F(CompanionServerTest, TwentyFirstClientIsClosedAtOnce)
{
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 20; ++i)
        clients.push_back(connect_client());
    ASSERT_TRUE(wait_for([&] { return server->connected_clients() == 20; }));
    // Sends nothing, since the server is expected to close it without waiting for a handshake.
    auto extra = connect_client(QByteArray());
    EXPECT_TRUE(closed_by_server(*extra));
    EXPECT_TRUE(server->status().contains(QStringLiteral("Keine freie Verbindung mehr!")));

    // A slot freed is a slot to use again.
    clients.front()->disconnectFromHost();
    // The server must have noticed the disconnect first, or the next client could still find all
    // slots taken.
    ASSERT_TRUE(wait_for([&] { return server->connected_clients() == 19; }));
    auto next = send(QByteArray("\x02\x04\x02", 3));
    ASSERT_TRUE(wait_for([&] { return handlers.closed == std::vector<int>{2}; }));
}

TEST_F(CompanionServerTest, StrangersThatDoNotProveTheTokenInTimeGiveBackTheirSlot)
{
    CompanionServer::Options options;
    options.port = 0;
    options.token = token;
    options.idle_timeout_ms = 50;
    start(options);
    auto trusted = connect_client();
    auto silent = connect_client(QByteArray());
    // The start of a challenge without its line end: having sent some bytes does not save a client
    // from the timeout.
    auto halfway = connect_client(QByteArray("?5eb63bbbe0"));
    EXPECT_TRUE(closed_by_server(*silent));
    EXPECT_TRUE(closed_by_server(*halfway));
    EXPECT_EQ(server->counters().timed_out, 2u);

    // The companion that proved the token may stay quiet for longer: it came
    // before the two strangers, so its time would have run out before theirs.
    EXPECT_EQ(server->connected_clients(), 1);
    ASSERT_EQ(trusted->state(), QAbstractSocket::ConnectedState);
    trusted->write(QByteArray("\x02\x04\x09", 3));
    ASSERT_TRUE(wait_for([&] { return handlers.closed == std::vector<int>{9}; }));
}

TEST_F(CompanionServerTest, TakenPortFallsBackToAFreeOneOrReportsTheFailure)
{
    const quint16 taken = server->port();
    {
        // The fixture's server still holds this port, so binding it again must fail. Falling back
        // is the default, as the option is not set here.
        CompanionServer::Options options;
        options.port = taken;
        options.token = token;
        CompanionServer second(options, &handlers, &handlers);
        ASSERT_TRUE(second.start());
        EXPECT_NE(second.port(), taken);
        EXPECT_NE(second.port(), 0);
    }
    {
        CompanionServer::Options options;
        options.port = taken;
        options.fall_back_to_free_port = false;
        CompanionServer refused(options, &handlers, &handlers);
        int beeps = 0;
        // Set before start(), because the beep is expected during the failing call, and exactly
        // once.
        refused.set_beep([&] { ++beeps; });
        EXPECT_FALSE(refused.start());
        EXPECT_FALSE(refused.listening());
        EXPECT_EQ(beeps, 1);
        // Only the last five status lines are compared, so earlier lines may change without
        // breaking this test.
        const QStringList tail = refused.status().mid(refused.status().size() - 5);
        EXPECT_EQ(tail,
            (QStringList{QStringLiteral("Fehler bei bind()"), QStringLiteral("closesocket()"),
                QStringLiteral("Verbindungsaufnahme nicht möglich."),
                QStringLiteral("Überprüfen Sie Ihre Konfiguration "),
                QStringLiteral("und starten Sie den Server erneut!")}));
    }
}

TEST_F(CompanionServerTest, WithoutAGivenTokenTheServerMakesItsOwn)
{
    CompanionServer::Options options;
    options.port = 0;
    CompanionServer open_to_none(options, &handlers, &handlers);
    ASSERT_TRUE(open_to_none.start());
    EXPECT_EQ(open_to_none.token().size(), 32);
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, open_to_none.port());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    // An empty line where the challenge belongs, followed by a valid report: the connection is
    // closed and the report is not dispatched.
    stranger.write(QByteArray("\n\x02\x04\x01", 4));
    EXPECT_TRUE(closed_by_server(stranger));
    EXPECT_EQ(handlers.total(), 0u);
}

TEST(CompanionTokenTest, EachRunGetsItsOwnUnguessableToken)
{
    const QByteArray a = make_companion_token();
    const QByteArray b = make_companion_token();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    // The cast matters because isxdigit() is undefined for negative values, which a plain char can
    // hold.
    for (char c : a)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)));
}

} // namespace
} // namespace tessary
