// Starts the built grapher offscreen on free ports and plays the main
// program's side: open, values, control, quit.

#include "wire/proof.h"
#include "wire/wire.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "test_paths.h"
#include <gtest/gtest.h>
#include <set>

using namespace grapher::wire;

namespace {

// Listening on port 0 makes the system pick an unused port. The probe closes as it goes out of
// scope, so the grapher can bind the same number afterwards.
quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Each test gets a grapher process of its own, started in SetUp and ended by the test's quit
// message or, failing that, by TearDown. The order of the members matters: the application comes
// before the server, process and socket that need its event loop, and outlives them because
// members are destroyed in reverse. It also keeps references to argc and argv, so these stand
// before it.
struct GrapherProcess : ::testing::Test {
    int argc = 1;
    char name[8] = "tests";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    QTcpServer reports; // the main program's companion port
    QProcess grapher;
    quint16 grapher_port = 0;
    std::string token = "7f3a9c0e5b";
    QTcpSocket* report_socket = nullptr;
    // Every byte received since the start, never trimmed, so wait_for_reports can decode the
    // stream again from its beginning.
    std::string report_bytes;

    void SetUp() override
    {
        ASSERT_TRUE(reports.listen(QHostAddress::LocalHost, 0));
        // The report server already holds its port here, so the probe cannot be given the same
        // one.
        grapher_port = free_port();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TESSARY_TOKEN"), QString::fromStdString(token));
        env.insert(QStringLiteral("TESSARY_PORT_GRAPHER"), QString::number(grapher_port));
        env.insert(QStringLiteral("TESSARY_PORT_SERVER"), QString::number(reports.serverPort()));
        grapher.setProcessEnvironment(env);
        // The child's output goes straight to the test's own, so nobody has to drain its pipes.
        grapher.setProcessChannelMode(QProcess::ForwardedChannels);
        grapher.start(QStringLiteral(TESSARY_PROGRAM_DIR "/grapher"), {QStringLiteral("tessary"), QStringLiteral("2")});
        ASSERT_TRUE(grapher.waitForStarted(10000));
    }

    void TearDown() override
    {
        // After a quit the process is gone already; this catches a test that stopped early at a
        // failed ASSERT. The wait lets the child end before QProcess is destroyed.
        if (grapher.state() != QProcess::NotRunning) {
            grapher.kill();
            grapher.waitForFinished(5000);
        }
    }

    // Connects to grapher, retrying while it starts to listen.
    std::unique_ptr<QTcpSocket> connect_to_grapher(bool with_token = true)
    {
        // A started process need not be listening yet, so refusals are normal at first. A hundred
        // attempts of at most 200 ms, each followed by a 100 ms pause, give up after about 30
        // seconds.
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, grapher_port);
            if (socket->waitForConnected(200)) {
                if (with_token) {
                    // A failed proof is recorded, but the socket is still returned; a caller's
                    // ASSERT on it tells only that the connection was made.
                    EXPECT_TRUE(grapher::wire::prove_to_listener(*socket, token, 5000));
                }
                return socket;
            }
            QTest::qWait(100);
        }
        return nullptr;
    }

    // Waits until the report stream holds `count` reports.
    std::vector<Report> wait_for_reports(std::size_t count)
    {
        std::vector<Report> out;
        ReportDecoder decoder;
        // Polls for up to 200 rounds of 50 ms, about ten seconds, and then returns what it has.
        // That can be fewer or more reports than asked for, so callers check the size.
        for (int i = 0; i < 200 && out.size() < count; ++i) {
            if (!report_socket && reports.hasPendingConnections()) {
                // Taken once and kept for later calls. The socket belongs to the report server,
                // which deletes it.
                report_socket = reports.nextPendingConnection();
                // grapher asks the main program to prove the token first.
                EXPECT_TRUE(grapher::wire::prove_to_connector(*report_socket, token, 5000));
            }
            QTest::qWait(50);
            if (report_socket) {
                report_bytes += report_socket->readAll().toStdString();
                // A fresh decoder gets the whole stream each round, so a report cut in two by a
                // read is completed on a later one. Earlier reports are counted again, which makes
                // `count` a total since the process started.
                decoder = ReportDecoder();
                decoder.feed(report_bytes);
                out.clear();
                while (auto r = decoder.next())
                    out.push_back(*r);
            }
        }
        return out;
    }
};

} // namespace

TEST_F(GrapherProcess, OpensReportsClosesAndQuits)
{
    auto socket = connect_to_grapher();
    ASSERT_TRUE(socket);
    std::vector<SeriesHeader> series{{"t", 0, 100}, {"x", 0, 200}, {"y", -10, 10}};
    for (const auto& m : encode_open(3, PageKind::graph, series))
        socket->write(m);
    // Value numbers start at 1 and follow the order of the headers. The numbers stay in the
    // declared ranges: at step 19 the second is 19 * 19 * 0.5 = 180.5 of 200, and the third runs
    // from -3 to 3.
    for (int step = 0; step < 20; ++step)
        for (const auto& m : encode_values({{3, {{1, step}, {2, step * step * 0.5}, {3, step % 7 - 3.0}}}}))
            socket->write(m);
    socket->write(encode_control(Control::keep));
    // Garbage and a record for a window that is not open change nothing.
    socket->write(QByteArray("\x42garbage xxx"));
    for (const auto& m : encode_values({{99, {{1, 1.0}}}}))
        socket->write(m);
    socket->flush();

    auto opened = wait_for_reports(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, ReportKind::window_opened);
    EXPECT_EQ(opened[0].value, 3u);

    // A second window; minimised, restored, then both closed as a user would.
    for (const auto& m : encode_open(4, PageKind::bars, series))
        socket->write(m);
    socket->write(encode_control(Control::minimise));
    socket->write(encode_control(Control::restore));
    socket->write(encode_control(Control::close));
    socket->flush();
    // Four in total: two windows opened and two closed. The second open follows the garbage on the
    // same stream, so its report also shows that the grapher read on past it.
    auto all = wait_for_reports(4);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].kind, ReportKind::window_opened);
    EXPECT_EQ(all[1].value, 4u);
    // The windows may close in either order, so the ids go into a set. The same window reported
    // twice would leave one id and fail the comparison.
    std::set<std::uint32_t> closed;
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(all[i].kind, ReportKind::window_closed);
        closed.insert(all[i].value);
    }
    EXPECT_EQ(closed, (std::set<std::uint32_t>{3, 4}));

    // The id of a closed window can be opened again.
    for (const auto& m : encode_open(3, PageKind::value_table, series))
        socket->write(m);
    socket->flush();
    auto again = wait_for_reports(5);
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[4].kind, ReportKind::window_opened);

    // Window 3 is open again here, so quitting must also work with a window on screen.
    socket->write(encode_quit());
    socket->flush();
    ASSERT_TRUE(grapher.waitForFinished(10000));
    EXPECT_EQ(grapher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(grapher.exitCode(), 0);
}

TEST_F(GrapherProcess, AConnectionWithoutTheTokenIsClosed)
{
    auto intruder = connect_to_grapher(false);
    ASSERT_TRUE(intruder);
    intruder->write("wrong\n");
    // A quit from a connection that gave no proof must have no effect, which the Running check
    // below confirms.
    intruder->write(encode_quit());
    intruder->flush();
    EXPECT_TRUE(intruder->waitForDisconnected(5000));
    EXPECT_EQ(grapher.state(), QProcess::Running);

    // The refusal must not stop the grapher from listening: a proven connection still gets in, and
    // its quit is obeyed.
    auto socket = connect_to_grapher();
    ASSERT_TRUE(socket);
    socket->write(encode_quit());
    socket->flush();
    EXPECT_TRUE(grapher.waitForFinished(10000));
}
