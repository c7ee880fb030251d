// The main program's whole side of the graph link: records, codec, link
// worker and companion server, against a fake graph program.
#include "companions/companion_server.h"
#include "companions/graph_link.h"
#include "companions/graph_messages.h"
#include "companions/graph_record.h"
#include "companions/graph_reports.h"

#include "fake_peer.h"
#include "wire/wire.h"

#include <gtest/gtest.h>

#include <variant>

namespace tessary {
namespace {

namespace wire = grapher::wire;
using testing::FakeGrapher;
using testing::wait_for;

// The range is fixed at 0 to 10, while the value is a plain field that the test changes at will.
// The range does not bind the value: the test sets 12.
struct StubSlider final : GraphSeriesSource {
    double v = 0;
    double value() const override { return v; }
    double minimum() const override { return 0; }
    double maximum() const override { return 10; }
};

// Reads whole messages from the fake graph program's connection.
class Received {
public:
    explicit Received(FakeGrapher& peer)
        : peer_(peer)
    {
    }

    // Returns the next whole message, or nothing once the connection stays silent for two seconds.
    std::optional<wire::Message> next()
    {
        // The call to read() below asks for one byte, so each round feeds at most one. The 100
        // rounds therefore limit how long a message one call can fetch; a longer open or values
        // message needs a higher bound.
        for (int i = 0; i < 100; ++i) {
            if (auto message = decoder_.next())
                return message;
            const QByteArray more = peer_.read(1, 2000);
            if (more.isEmpty())
                return std::nullopt;
            decoder_.feed(std::string_view(more.constData(), static_cast<std::size_t>(more.size())));
        }
        return std::nullopt;
    }

    wire::MessageDecoder decoder_;

private:
    FakeGrapher& peer_;
};

TEST(GraphLinkEndToEnd, WindowOpensReceivesValuesAndStopsWhenTheGraphProgramClosesIt)
{
    const QByteArray token = make_companion_token();
    FakeGrapher grapher(token.toStdString());

    CompanionLink::Options link_options;
    link_options.port = grapher.port();
    link_options.token = token;
    CompanionLink link(link_options);
    WireGraphWriter writer(link);
    GraphRegistry registry(writer);
    GraphReportsToRecords reports(registry);
    CompanionServer::Options server_options;
    server_options.port = 0;
    server_options.token = token;
    CompanionServer server(server_options, &reports, nullptr);
    ASSERT_TRUE(server.start());

    StubSlider a;
    StubSlider b;
    GraphRecord* record = registry.open_graph(1, true);
    ASSERT_NE(record, nullptr);
    registry.add_series(record, QStringLiteral("level : barrel"), &a);
    registry.add_series(record, QStringLiteral("flow : tap"), &b);
    const int id = record->id;
    ASSERT_TRUE(registry.confirm(record->id));
    a.v = 12;
    b.v = 0.25;
    registry.graph_update();

    // The graph program's side: the token proved both ways, then open and values.
    ASSERT_NE(grapher.accept(), nullptr);
    Received received(grapher);
    auto open = received.next();
    ASSERT_TRUE(open.has_value());
    const auto& opened = std::get<wire::OpenMessage>(*open);
    EXPECT_EQ(opened.id, id);
    EXPECT_EQ(opened.kind, 3);
    ASSERT_EQ(opened.series.size(), 2u);
    EXPECT_EQ(opened.series[0].name, QByteArray("level : barrel"));
    auto values = received.next();
    ASSERT_TRUE(values.has_value());
    const auto& row = std::get<wire::ValuesMessage>(*values);
    ASSERT_EQ(row.records.size(), 1u);
    EXPECT_EQ(row.records[0].entries[0].value, 12.0f);
    EXPECT_EQ(row.records[0].entries[1].value, 0.25f);

    // The graph program reports the window opened, then closed by the user.
    QTcpSocket report;
    report.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(report.waitForConnected(5000));
    // The server answers on the event loop of this thread.
    ASSERT_TRUE(wire::prove_to_listener(
        report, token.toStdString(), 5000, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
    report.write(wire::encode_window_opened(static_cast<std::uint32_t>(id)));
    report.write(wire::encode_window_closed(static_cast<std::uint8_t>(id)));
    ASSERT_TRUE(wait_for([&] { return registry.records().empty(); }));
    EXPECT_EQ(registry.companion_windows().size(), 1u);

    // Opening reported: the graph program was asked to raise its windows.
    auto raise = received.next();
    ASSERT_TRUE(raise.has_value());
    EXPECT_EQ(std::get<wire::ControlMessage>(*raise).code, static_cast<std::uint8_t>(wire::Control::raise));

    // No record left: the next step sends nothing; quitting still goes out.
    registry.graph_update();
    registry.quit();
    auto quit = received.next();
    ASSERT_TRUE(quit.has_value());
    EXPECT_TRUE(std::holds_alternative<wire::QuitMessage>(*quit));
    ASSERT_TRUE(link.wait_until_idle(5000));
    EXPECT_EQ(link.counters().dropped, 0u);
}

} // namespace
} // namespace tessary
