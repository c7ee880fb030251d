/*
 * Drives a CompanionLink through its sending side while the test itself plays the companion with
 * blocking socket calls, which works because the link connects and writes on a thread of its own.
 * Messages are queued with send(), the listener proves the token, and only then do the messages
 * flow; wait_until_idle() marks the point where the counters have settled. The tests cover order,
 * size limits, missing or late peers, lost connections and listeners that fail the proof. The
 * remaining ones check how ports are read from the environment and how a companion process is
 * started.
 */
#include "companions/graph_link.h"

#include "fake_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::closed_port;
using testing::FakeGrapher;
using testing::trace_contains;

// Timeouts are short so that failures show quickly, and a retry interval of 0 lets the link try
// again at once. Tests that need the link to stay away after a failure raise the interval
// themselves.
CompanionLink::Options options_for(quint16 port)
{
    CompanionLink::Options options;
    options.port = port;
    options.token = QByteArray::fromStdString(testing::test_token);
    options.connect_timeout_ms = 1000;
    options.write_timeout_ms = 1000;
    options.retry_interval_ms = 0;
    return options;
}

// `size` counts the whole message, including the leading 9 and the closing "xxx", and must be at
// least 4. For example, size 10 with 'b' gives 9, six b's and "xxx", while size 4 leaves no room
// for the fill.
QByteArray message_of(qsizetype size, char fill)
{
    QByteArray m(size - 3, fill);
    m[0] = '\x09';
    return m + "xxx";
}

TEST(CompanionLink, DeliversEveryMessageWholeAndInOrderAfterTheToken)
{
    FakeGrapher peer;
    CompanionLink link(options_for(peer.port()));

    // Sizes up to the receiver's limit, bytes that look like a line end or a
    // C string end inside the body, and many small ones behind each other.
    std::vector<QByteArray> messages;
    // 1000 bytes is the largest size that is still sent; the next test shows 1001 being refused.
    messages.push_back(message_of(1000, 'a'));
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end. The closing "xxx" also appears in the middle of the body.
    messages.push_back(QByteArray("\x0a\x78\x03\x01\x05Taxxx\x00\x01", 12) + "xxx");
    // Sizes run from 4 to 53 and the fill letter changes with each message, so a lost or swapped
    // message alters the expected bytes.
    for (int i = 0; i < 300; ++i)
        messages.push_back(message_of(4 + i % 50, static_cast<char>('A' + i % 26)));
    QByteArray expected;
    for (const auto& m : messages) {
        expected += m;
        link.send(m);
    }

    // Everything was queued before the peer accepted, so this also shows that messages wait for
    // the proof instead of being lost.
    ASSERT_NE(peer.accept(), nullptr);
    EXPECT_EQ(peer.read(expected.size()), expected);
    ASSERT_TRUE(link.wait_until_idle(5000));
    EXPECT_EQ(link.counters().sent, messages.size());
    EXPECT_EQ(link.counters().connections, 1u);
}

TEST(CompanionLink, RefusesEmptyAndOverlongMessagesWholeAndSendsTheRest)
{
    FakeGrapher peer;
    CompanionLink link(options_for(peer.port()));
    const QByteArray before = message_of(10, 'b');
    const QByteArray after = message_of(20, 'c');
    link.send(before);
    link.send(QByteArray());
    link.send(message_of(1001, 'z'));
    link.send(after);

    ASSERT_NE(peer.accept(), nullptr);
    const QByteArray expected = before + after;
    // Asks for one byte more than expected, so that a leftover piece of a refused message would
    // show up. With nothing more to come, the read ends at its one-second bound.
    EXPECT_EQ(peer.read(expected.size() + 1, 1000), expected);
    EXPECT_EQ(link.counters().refused, 2u);
    EXPECT_EQ(link.counters().sent, 2u);
}

TEST(CompanionLink, MissingPeerLosesMessagesWithoutBlockingAndIsTraced)
{
    CompanionLink link(options_for(closed_port()));
    for (int i = 0; i < 100; ++i)
        link.send(message_of(30, 'd'));
    ASSERT_TRUE(link.wait_until_idle(20000));
    EXPECT_EQ(link.counters().sent, 0u);
    // Lost messages count as dropped, not as refused: refused is for messages the link will not
    // carry at all, whoever is listening.
    EXPECT_EQ(link.counters().dropped, 100u);
    EXPECT_TRUE(trace_contains(QStringLiteral("FAILURE WHILE CONNECT SOCKET")));
}

TEST(CompanionLink, PeerStartedLaterIsReachedOnlyAfterTheRetryInterval)
{
    struct Case {
        int retry_interval_ms;
        bool reached;
    };
    // With interval 0 the second message triggers a new connect and arrives. With 600000 ms, ten
    // minutes, it falls inside the waiting time and is lost although a listener is now there.
    for (const Case c : {Case{0, true}, Case{600000, false}}) {
        SCOPED_TRACE(c.retry_interval_ms);
        const quint16 port = closed_port();
        auto options = options_for(port);
        options.retry_interval_ms = c.retry_interval_ms;
        CompanionLink link(options);
        link.send(message_of(10, 'e'));
        ASSERT_TRUE(link.wait_until_idle(5000));
        EXPECT_EQ(link.counters().dropped, 1u);

        // A plain server is used because the peer must come up on the very port that was found
        // closed, whereas FakeGrapher picks its own. The proof therefore has to be made by hand
        // below.
        QTcpServer late;
        ASSERT_TRUE(late.listen(QHostAddress::LocalHost, port));
        const QByteArray second = message_of(12, 'f');
        link.send(second);
        if (c.reached) {
            ASSERT_TRUE(late.waitForNewConnection(5000));
            QTcpSocket* socket = late.nextPendingConnection();
            ASSERT_TRUE(grapher::wire::prove_to_connector(*socket, testing::test_token, 5000));
            QByteArray got;
            // TCP may deliver the message in pieces, so reading goes on until its full length is
            // there.
            while (got.size() < second.size() && socket->waitForReadyRead(5000))
                got += socket->readAll();
            EXPECT_EQ(got, second);
        }
        ASSERT_TRUE(link.wait_until_idle(5000));
        EXPECT_EQ(link.counters().sent, c.reached ? 1u : 0u);
    }
}

TEST(CompanionLink, FirstMessageWaitsForAJustStartedPeerWithinTheGrace)
{
    const quint16 port = closed_port();
    auto options = options_for(port);
    options.first_connect_grace_ms = 20000;
    CompanionLink link(options);
    const QByteArray first = message_of(14, 'p');
    // Within the grace a failed connect does not cost the message: failed_connects goes up while
    // dropped stays 0 to the end.
    link.send(first);
    // The peer comes up only after the link has found it missing.
    ASSERT_TRUE(testing::wait_for([&] { return link.counters().failed_connects >= 1; }));

    QTcpServer late;
    ASSERT_TRUE(late.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(late.waitForNewConnection(20000));
    QTcpSocket* socket = late.nextPendingConnection();
    ASSERT_TRUE(grapher::wire::prove_to_connector(*socket, testing::test_token, 5000));
    QByteArray got;
    while (got.size() < first.size() && socket->waitForReadyRead(5000))
        got += socket->readAll();
    EXPECT_EQ(got, first);
    ASSERT_TRUE(link.wait_until_idle(5000));
    EXPECT_EQ(link.counters().dropped, 0u);
}

TEST(CompanionLink, DestroyedDuringItsFirstConnectGraceStopsAtOnce)
{
    // The companion never comes up; the program ends while the link is still
    // waiting for it. Ending must not wait out the grace.
    auto options = options_for(closed_port());
    options.first_connect_grace_ms = 10 * 60 * 1000;
    auto link = std::make_unique<CompanionLink>(options);
    link->send(message_of(10, 'q'));
    link->send(message_of(10, 'r'));
    // Waiting for a second failure makes sure the link is in the middle of its repeated attempts,
    // not still in its first one.
    ASSERT_TRUE(testing::wait_for([&] { return link->counters().failed_connects >= 2; }));
    EXPECT_EQ(link->counters().connections, 0u);

    QElapsedTimer ending;
    ending.start();
    link.reset();
    // The bound is a twentieth of the grace, 30 seconds out of ten minutes: generous for a slow
    // machine, yet far below waiting the grace out.
    EXPECT_LT(ending.elapsed(), options.first_connect_grace_ms / 20);
}

TEST(CompanionLink, PeerThatStopsReadingNeverBlocksTheSender)
{
    FakeGrapher peer;
    auto options = options_for(peer.port());
    // A short queue and a short write timeout make losses appear quickly, and the one-minute retry
    // interval keeps the link from spending the test on new attempts.
    options.max_queued = 8;
    options.write_timeout_ms = 200;
    options.retry_interval_ms = 60000;
    {
        CompanionLink link(options);
        // Far more than the kernel's buffers hold: every send() still
        // returns, and what cannot go is counted as lost.
        constexpr int count = 20000;
        for (int i = 0; i < count; ++i)
            link.send(message_of(1000, 'g'));
        ASSERT_TRUE(link.wait_until_idle(30000));
        const auto counters = link.counters();
        EXPECT_GT(counters.dropped, 0u);
        // Every message must end up in exactly one of the two counters. None can be refused, since
        // 1000 bytes is within the limit.
        EXPECT_EQ(counters.sent + counters.dropped, static_cast<std::size_t>(count));
    }
    // Leaving the scope ended the worker even though the peer still holds
    // the connection.
}

TEST(CompanionLink, AfterALostConnectionTheNextConnectionStartsWithTheTokenAndAWholeMessage)
{
    FakeGrapher peer;
    auto options = options_for(peer.port());
    CompanionLink link(options);
    const QByteArray first = message_of(16, 'h');
    link.send(first);
    ASSERT_NE(peer.accept(), nullptr);
    EXPECT_EQ(peer.read(first.size()), first);
    peer.socket()->abort();

    // Writes into the dead connection fail sooner or later; the link then
    // connects again and the receiver sees a clean start.
    const QByteArray next = message_of(24, 'i');
    QTcpSocket* again = nullptr;
    // A write to a connection the peer has dropped can still succeed locally, so one message may
    // not be enough to reveal the loss. Each round sends another and gives the link 100 ms to come
    // back.
    for (int i = 0; i < 50 && !again; ++i) {
        link.send(next);
        // A new connection waits for this side's proof before it is idle.
        if (peer.server().hasPendingConnections() || peer.server().waitForNewConnection(100))
            again = peer.accept(0);
        ASSERT_TRUE(link.wait_until_idle(5000));
    }
    ASSERT_NE(again, nullptr);
    // The first bytes after the new proof must be a whole message, not the rest of one that was
    // cut off by the loss.
    EXPECT_EQ(peer.read(next.size()), next);
    EXPECT_GE(link.counters().connections, 2u);
}

// A stranger listening on the port gets neither the token nor a message:
// it cannot prove the token, so the link says nothing after its challenge.
TEST(CompanionLink, AListenerThatCannotProveTheTokenGetsNothing)
{
    struct Case {
        const char* what;
        std::function<void(QTcpSocket&)> answer;
    };
    // The three answers are no reply at all, a line with invented values, and a properly formed
    // proof made with the wrong token.
    const Case cases[] = {
        {"silent", [](QTcpSocket&) {}},
        {"a made-up answer", [](QTcpSocket& s) { s.write("00112233445566778899aabbccddeeff 0123456789abcdef\n"); }},
        {"the proof of another token", [](QTcpSocket& s) { grapher::wire::prove_to_connector(s, "other", 2000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTcpServer squatter;
        ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
        auto options = options_for(squatter.serverPort());
        options.write_timeout_ms = 300;
        // The long interval prevents a second connection, which would bring a second challenge and
        // spoil the count below.
        options.retry_interval_ms = 60000;
        CompanionLink link(options);
        link.send(message_of(12, 's'));
        ASSERT_TRUE(squatter.waitForNewConnection(5000));
        QTcpSocket* socket = squatter.nextPendingConnection();
        QByteArray got;
        // The challenge ends with a line end; the answer is given only after it has arrived, as a
        // real peer would do.
        while (!got.contains('\n') && socket->waitForReadyRead(2000))
            got += socket->readAll();
        c.answer(*socket);
        ASSERT_TRUE(link.wait_until_idle(5000));
        // Reads on until 200 ms pass in silence, so that anything sent after the failed proof is
        // caught too.
        while (socket->waitForReadyRead(200))
            got += socket->readAll();
        EXPECT_FALSE(got.contains(options.token)) << got.toStdString();
        EXPECT_EQ(got.count('\n'), 1) << got.toStdString(); // the challenge only
        // The message is filled with 's' and the challenge has none, so a single 's' would betray
        // that part of the message went out.
        EXPECT_FALSE(got.contains('s')) << got.toStdString();
        EXPECT_EQ(link.counters().sent, 0u);
        EXPECT_EQ(link.counters().unproven_peers, 1u);
    }
}

TEST(CompanionEnvironmentTest, PortsComeFromTheEnvironmentOnlyWhenTheyAreValid)
{
    struct Case {
        const char* value; // nullptr: unset
        std::uint16_t expected;
    };
    // Surrounding blanks are accepted, but anything else that is not a whole port number gives the
    // default. 70000 in particular must not be cut down to 16 bits, which would yield 4464.
    const Case cases[] = {
        {nullptr, 5300},
        {"5301", 5301},
        {" 6000 ", 6000},
        {"0", 5300},
        {"70000", 5300},
        {"53a", 5300},
        {"-1", 5300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            qputenv("TESSARY_PORT_TEST", c.value);
        else
            qunsetenv("TESSARY_PORT_TEST");
        EXPECT_EQ(port_from_environment("TESSARY_PORT_TEST", 5300), c.expected);
    }
    // The environment belongs to the whole test process, so the variable is removed again for the
    // tests that follow.
    qunsetenv("TESSARY_PORT_TEST");
}

TEST(CompanionEnvironmentTest, CompanionGetsLanguageOnItsCommandLineAndTokenOnlyInItsEnvironment)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("probe.txt"));
    qputenv("TESSARY_PROBE_OUT", out.toLocal8Bit());
    CompanionEnvironment environment;
    environment.token = "feedface0123";
    environment.server_port = 41001;
    environment.editor_port = 41002;
    environment.grapher_port = 41003;
    {
        CompanionProcess process;
        ASSERT_TRUE(process.start(QStringLiteral(TESSARY_COMPANION_PROBE), companion_arguments(3), environment));
        // The probe must have ended before its file is read, or the exact comparison below could
        // see only part of it.
        ASSERT_TRUE(process.wait_for_exit(10000));
    }
    qunsetenv("TESSARY_PROBE_OUT");
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Comparing the whole text also proves that the token is not among the arguments, where other
    // users' process lists could show it.
    EXPECT_EQ(written,
        "arg=tessary\narg=3\nTESSARY_TOKEN=feedface0123\nTESSARY_PORT_SERVER=41001\n"
        "TESSARY_PORT_EDITOR=41002\nTESSARY_PORT_GRAPHER=41003\n");
    // Language 0 is replaced by 2, whereas 3 was passed on unchanged above.
    EXPECT_EQ(companion_arguments(0), (QStringList{QStringLiteral("tessary"), QStringLiteral("2")}));
}

TEST(CompanionEnvironmentTest, AMissingProgramIsReportedNotFatal)
{
    CompanionProcess process;
    // A program that cannot be started is reported through the return value, and the process
    // object is left in the not running state.
    EXPECT_FALSE(process.start(QStringLiteral("/nonexistent/grapher"), companion_arguments(1), {}));
    EXPECT_FALSE(process.running());
}

} // namespace
} // namespace tessary
