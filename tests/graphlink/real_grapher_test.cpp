// Starts the real graph program as the main program does (arguments,
// token and ports in its environment) and plays the main program's side.
#include "documents/companion_server.h"
#include "engine/graph_link.h"
#include "engine/graph_messages.h"
#include "engine/graph_record.h"
#include "engine/graph_reports.h"

#include "fake_peer.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::closed_port;
using testing::wait_for;

// A source whose value the test sets directly. Nothing clamps it to the range: b runs down to -19,
// below the minimum of -10.
struct Slider final : GraphSeriesSource {
    double v = 0;
    double value() const override { return v; }
    double minimum() const override { return -10; }
    double maximum() const override { return 10; }
};

// True once something accepts connections on `port`.
bool wait_until_listening(quint16 port, int bound_ms)
{
    // The time is checked between attempts, so the wait can run over by one attempt and its pause.
    QDeadlineTimer deadline(bound_ms);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        // The condition is never true, so this is simply a pause of 100 ms before the next
        // attempt.
        wait_for([] { return false; }, 100);
    }
    return false;
}

TEST(RealGrapher, OpensAWindowReportsItAndEndsOnQuit)
{
    const QString program = QStringLiteral(TESSARY_PROGRAM_DIR "/grapher");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "grapher is not built";

    // The same token goes into the link's greeting, the server and the child's environment; the
    // check for zero refused tokens below depends on that.
    const QByteArray token = make_companion_token();
    RecordingNotifier notifier;
    CompanionLink::Options link_options;
    link_options.port = closed_port();
    link_options.greeting = companion_greeting(token);
    CompanionLink link(link_options);
    WireGraphWriter writer(link);
    GraphRegistry registry(writer, notifier);
    GraphReportsToRecords reports(registry);
    CompanionServer::Options server_options;
    // Port 0 lets the system pick a free one, so the port is read from the server after start().
    server_options.port = 0;
    server_options.token = token;
    CompanionServer server(server_options, &reports, nullptr);
    ASSERT_TRUE(server.start());

    CompanionEnvironment environment;
    environment.token = token;
    environment.server_port = server.port();
    environment.grapher_port = link_options.port;
    environment.editor_port = closed_port();
    // Set before the process starts, so that the child can inherit it and needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CompanionProcess process;
    ASSERT_TRUE(process.start(program, companion_arguments(2), environment));
    ASSERT_TRUE(wait_until_listening(link_options.port, 20000));

    Slider a;
    Slider b;
    GraphRecord* record = registry.open_graph(1, true);
    ASSERT_NE(record, nullptr);
    registry.add_series(record, QStringLiteral("level : barrel"), &a);
    registry.add_series(record, QStringLiteral("flow : tap"), &b);
    ASSERT_TRUE(registry.confirm(record->id));
    for (int step = 0; step < 20; ++step) {
        a.v = step * 0.5;
        b.v = -step;
        registry.graph_update();
    }
    // The report comes back from another process, so it is waited for and not read straight after
    // the updates.
    ASSERT_TRUE(wait_for([&] { return registry.companion_windows().size() == 1; }, 20000));
    EXPECT_EQ(server.counters().refused_token, 0u);

    registry.show_companions(0);
    registry.show_companions(1);
    registry.quit();
    // Lets the queued messages, quit included, leave first; otherwise the dropped count would be
    // read too early.
    ASSERT_TRUE(link.wait_until_idle(5000));
    EXPECT_EQ(link.counters().dropped, 0u);
    EXPECT_TRUE(process.wait_for_exit(20000));
    EXPECT_EQ(process.process()->exitStatus(), QProcess::NormalExit);
}

} // namespace
} // namespace tessary
