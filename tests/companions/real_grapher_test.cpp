// Starts the real graph program as the main program does (arguments,
// token and ports in its environment) and plays the main program's side.
#include "companions/companion_server.h"
#include "companions/graph_link.h"
#include "companions/graph_messages.h"
#include "companions/graph_record.h"
#include "companions/graph_reports.h"
#include "companions/grapher_session.h"

#include "fake_peer.h"

#include <QFileInfo>

#include "test_paths.h"
#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::closed_port;
using testing::wait_for;

// Runs a GrapherSession beside a live CompanionServer, once with the built graph program and once
// with a path that does not exist. Each StubSlider is a plotted value: the registry holds its
// address as a series, and the first test changes v before each graph_update. Messages leave
// through the session's link, and the session is built on the server, which therefore has to be
// started first.
struct StubSlider final : GraphSeriesSource {
    double v = 0;
    double value() const override { return v; }
    double minimum() const override { return -10; }
    double maximum() const override { return 10; }
};

class RealGrapher : public ::testing::Test {
protected:
    void SetUp() override
    {
        CompanionServer::Options options;
        options.port = 0;
        options.token = token;
        server = std::make_unique<CompanionServer>(options, nullptr, nullptr);
        ASSERT_TRUE(server->start());
        // Set before a session exists, because a child process gets its environment when it
        // starts. The offscreen platform lets Qt open windows on a machine without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    GrapherSession::Options session_options(const QString& program)
    {
        GrapherSession::Options options;
        options.program = program;
        options.grapher_port = closed_port();
        options.editor_port = closed_port();
        return options;
    }

    // One token per test, shared by the server and the session; the first test checks that the
    // server refused none.
    const QByteArray token = make_companion_token();
    std::unique_ptr<CompanionServer> server;
};

TEST_F(RealGrapher, OpensAWindowReportsItAndEndsOnQuit)
{
    const QString program = QStringLiteral(TESSARY_PROGRAM_DIR "/grapher");
    // grapher is built with the tests (a dependency of this target).
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    GrapherSession session(session_options(program), *server, token);
    ASSERT_TRUE(session.program_started());
    GraphRegistry& registry = session.registry();

    // No waiting for the program to listen: the first message waits on the
    // link's worker.
    StubSlider a;
    StubSlider b;
    GraphRecord* record = registry.open_graph(1, true);
    ASSERT_NE(record, nullptr);
    registry.add_series(record, QStringLiteral("level : barrel"), &a);
    registry.add_series(record, QStringLiteral("flow : tap"), &b);
    ASSERT_TRUE(registry.confirm(record->id));
    // a climbs from 0 to 9.5 and b falls from 0 to -19, so from step 11 on b is below the stub's
    // minimum of -10. Both series go out in one message per update, which makes 20 messages.
    for (int step = 0; step < 20; ++step) {
        a.v = step * 0.5;
        b.v = -step;
        registry.graph_update();
    }
    // The window is opened by another process, so its report arrives at no fixed moment. The sent
    // count below includes the raise that answers it, so the wait must come first.
    ASSERT_TRUE(wait_for([&] { return registry.companion_windows().size() == 1; }, 20000));
    EXPECT_EQ(server->counters().refused_token, 0u);

    registry.show_companions(0);
    registry.show_companions(1);
    session.quit(20000);
    EXPECT_EQ(session.link().counters().dropped, 0u);
    // open, 20 values, raise on the report, minimise, restore, quit
    EXPECT_EQ(session.link().counters().sent, 1u + 20u + 1u + 2u + 1u);
}

TEST_F(RealGrapher, AMissingProgramLeavesTheRecordsWorking)
{
    auto options = session_options(QStringLiteral("/nonexistent/grapher"));
    options.start_grace_ms = 0;
    GrapherSession session(options, *server, token);
    EXPECT_FALSE(session.program_started());
    StubSlider a;
    StubSlider b;
    GraphRecord* record = session.registry().open_graph(3, true);
    ASSERT_NE(record, nullptr);
    session.registry().add_series(record, QStringLiteral("a"), &a);
    session.registry().add_series(record, QStringLiteral("b"), &b);
    EXPECT_TRUE(session.registry().confirm(record->id));
    session.registry().graph_update();
    // The link works on its own thread. Without this wait, a count of 0 could just mean that
    // nothing had been tried yet.
    ASSERT_TRUE(session.link().wait_until_idle(10000));
    EXPECT_EQ(session.link().counters().sent, 0u);
    EXPECT_EQ(session.registry().records().size(), 1u);
}

} // namespace
} // namespace tessary
