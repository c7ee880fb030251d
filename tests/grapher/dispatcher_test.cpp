// grapher's dispatcher in this process, on free ports, with short time
// limits: the token deadline, the connection cap, reconnecting to a main
// program that comes late, and values that arrive in one large write.

#include "grapher/app/dispatcher.h"
#include "wire/proof.h"
#include "wire/wire.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace grapher;

namespace {

const std::string token = "c0ffee5eed";

// Runs the event loop until `done` holds; the bound only keeps a broken
// test from hanging.
bool wait_for(const std::function<bool()>& done, int bound_ms = 5000)
{
    QDeadlineTimer deadline(bound_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct DispatcherTest : ::testing::Test {
    static QApplication& app()
    {
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name};
        // Never destroyed: Qt's own globals go first at exit.
        static auto* application = new QApplication(argc, argv);
        return *application;
    }

    void SetUp() override
    {
        app();
        settings.listen_port = free_port();
        settings.report_port = free_port(); // nobody there until a test listens
        settings.token = token;
        settings.token_deadline_ms = 100;
        settings.reconnect_ms = 20;
    }

    void start()
    {
        dispatcher = std::make_unique<Dispatcher>(settings);
        ASSERT_TRUE(dispatcher->listen());
    }

    std::unique_ptr<QTcpSocket> connect_client(bool with_token = true)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, dispatcher->port());
        EXPECT_TRUE(wait_for([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        if (with_token) {
            EXPECT_TRUE(prove(*socket));
        }
        return socket;
    }

    // Proves the token; the dispatcher answers on this thread's event loop.
    bool prove(QTcpSocket& socket) const
    {
        return wire::prove_to_listener(
            socket, token, 2000, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }

    // A connection that may be turned away before it is ever seen as made.
    std::unique_ptr<QTcpSocket> knock()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, dispatcher->port());
        if (wait_for([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 300))
            (void)prove(*socket);
        return socket;
    }

    static bool closed(QTcpSocket& socket)
    {
        return wait_for([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }

    // The dispatcher still serves `socket`: a window it opens appears.
    bool serves(QTcpSocket& socket, std::uint8_t id)
    {
        for (const QByteArray& m : wire::encode_open(id, wire::PageKind::value_table, {{"t", 0, 10}}))
            socket.write(m);
        socket.flush();
        return wait_for([&] { return dispatcher->session().document(id) != nullptr; });
    }

    DispatcherSettings settings;
    std::unique_ptr<Dispatcher> dispatcher;
};

TEST_F(DispatcherTest, APeerThatDoesNotSayTheTokenInTimeIsDropped)
{
    start();
    auto trusted = connect_client();
    auto silent = connect_client(false);
    auto halfway = connect_client(false);
    halfway->write(QByteArray::fromStdString(token.substr(0, 4)));
    auto wrong = connect_client(false);
    wrong->write("not the token\n");

    EXPECT_TRUE(closed(*wrong));
    EXPECT_TRUE(closed(*silent));
    EXPECT_TRUE(closed(*halfway));
    // The trusted peer came first; its deadline passed before the others'.
    ASSERT_EQ(trusted->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(serves(*trusted, 1));
}

TEST_F(DispatcherTest, AFifthConnectionIsClosedAndAFreedPlaceIsServedAgain)
{
    settings.token_deadline_ms = 60000;
    start();
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < Dispatcher::max_connections; ++i)
        peers.push_back(connect_client());
    ASSERT_TRUE(serves(*peers.back(), 1)); // all four were taken in by now
    auto fifth = knock();
    EXPECT_TRUE(closed(*fifth));

    peers.front()->disconnectFromHost();
    ASSERT_TRUE(closed(*peers.front()));
    // The dispatcher lets go of the place when it sees the peer leave; a new
    // peer is turned away until then, so keep knocking.
    std::unique_ptr<QTcpSocket> next;
    ASSERT_TRUE(wait_for([&] {
        next = knock();
        return !wait_for([&] { return next->state() == QAbstractSocket::UnconnectedState; }, 300)
            && next->state() == QAbstractSocket::ConnectedState;
    }));
    EXPECT_TRUE(serves(*next, 2));
}

TEST_F(DispatcherTest, ReportsWaitForAMainProgramThatComesLate)
{
    start();
    auto peer = connect_client();
    ASSERT_TRUE(serves(*peer, 3)); // "window 3 opened" has nowhere to go yet
    QCoreApplication::processEvents();

    QTcpServer main_program;
    ASSERT_TRUE(main_program.listen(QHostAddress::LocalHost, settings.report_port));
    ASSERT_TRUE(wait_for([&] { return main_program.hasPendingConnections(); }));
    QTcpSocket* reports = main_program.nextPendingConnection();
    ASSERT_TRUE(wire::prove_to_connector(
        *reports, token, 2000, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
    QByteArray got;
    const QByteArray expected = wire::encode_window_opened(3);
    ASSERT_TRUE(wait_for([&] {
        got += reports->readAll();
        return got.size() >= expected.size();
    }));
    EXPECT_EQ(got, expected);

    // The main program goes and comes back: the dispatcher finds it again.
    reports->abort();
    ASSERT_TRUE(wait_for([&] { return main_program.hasPendingConnections(); }));
    QTcpSocket* again = main_program.nextPendingConnection();
    ASSERT_TRUE(wire::prove_to_connector(
        *again, token, 2000, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
    got.clear();
    ASSERT_TRUE(serves(*peer, 4));
    const QByteArray after = wire::encode_window_opened(4);
    ASSERT_TRUE(wait_for([&] {
        got += again->readAll();
        return got.size() >= after.size();
    }));
    EXPECT_EQ(got, after);
}

TEST_F(DispatcherTest, ValuesWrittenInOneLargeBlockAllArrive)
{
    start();
    auto peer = connect_client();
    ASSERT_TRUE(serves(*peer, 5));
    // Far more than one read takes (64 KiB): the rest must not wait for
    // more bytes that never come.
    QByteArray block;
    constexpr int rows = 20000;
    for (int step = 1; step <= rows; ++step)
        for (const QByteArray& m : wire::encode_values({{5, {{1, static_cast<double>(step)}}}}))
            block += m;
    ASSERT_GT(block.size(), 3 * 64 * 1024);
    peer->write(block);
    peer->flush();
    GraphDocument* document = dispatcher->session().document(5);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(wait_for([&] { return document->row_count() == static_cast<std::size_t>(rows); }, 20000))
        << document->row_count();
    EXPECT_FLOAT_EQ(static_cast<float>(document->gauge_values()[0]), static_cast<float>(rows));
}

} // namespace
