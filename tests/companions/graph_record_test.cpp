/*
 * Follows a graph window from the user's choice to the bytes sent for it. GraphRegistry keeps a
 * record per window and passes its requests to a GraphMessageWriter; the registry tests plug in a
 * writer that merely notes them. The GraphWire tests put the real WireGraphWriter on top of a sink
 * that collects bytes, which they decode with the protocol's own decoder or compare directly. A
 * window has to be defined with open_graph(), given at least two series and confirmed before
 * graph_update() sends its values. The last test reads the same registry through RunTrace.
 */
#include "companions/graph_messages.h"
#include "companions/graph_record.h"
#include "companions/run_trace.h"

#include "wire/wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

namespace tessary {
namespace {

namespace wire = grapher::wire;

// The registry holds a pointer to the slider and asks for its value at each update, so a test
// changes `v` and sees it in the next message.
struct FakeSlider final : GraphSeriesSource {
    double v = 0;
    double lo = 0;
    double hi = 100;
    double value() const override { return v; }
    double minimum() const override { return lo; }
    double maximum() const override { return hi; }
};

// Notes each request in the order it came, before any encoding, so the tests can check what the
// registry asks for apart from how it is written.
struct RecordingWriter final : GraphMessageWriter {
    struct Open {
        std::uint8_t id;
        GraphKind kind;
        std::vector<GraphOpenSeries> series;
    };
    std::vector<Open> opens;
    // The outer index counts the calls and the inner one the windows within a call:
    // values_messages[0][1] is the second window of the first update.
    std::vector<std::vector<GraphValuesRecord>> values_messages;
    std::vector<GraphControl> controls;
    int quits = 0;

    void open(std::uint8_t id, GraphKind kind, const std::vector<GraphOpenSeries>& series) override
    {
        opens.push_back({id, kind, series});
    }
    void values(const std::vector<GraphValuesRecord>& records) override { values_messages.push_back(records); }
    void control(GraphControl code) override { controls.push_back(code); }
    void quit() override { ++quits; }
};

// Takes the place of the link to the companion and keeps each message as a separate array, so the
// split into messages stays visible.
struct RecordingSink final : MessageSink {
    std::vector<QByteArray> messages;
    void send(QByteArray message) override { messages.push_back(std::move(message)); }
};

class GraphRegistryTest : public ::testing::Test {
protected:
    // Defines and opens a window of `type` showing `sliders`.
    int open_window(int type, std::initializer_list<FakeSlider*> sliders)
    {
        // A null record means that the type is unknown or that no number is free; the helper
        // reports this as 0, which is never a window number.
        GraphRecord* record = registry.open_graph(type, true);
        if (!record)
            return 0;
        int n = 0;
        for (FakeSlider* s : sliders)
            registry.add_series(record, QStringLiteral("a%1 : obj").arg(++n), s);
        // The number is copied before confirm(), because confirm() removes a record with fewer
        // than two series and the pointer must not be used after that. The number is returned even
        // when no window was opened.
        const int id = record->id;
        registry.confirm(record->id);
        return id;
    }

    // The registry refers to the writer and its callback writes to `history`, so both have to be
    // declared before it.
    RecordingWriter writer;
    std::vector<std::pair<QString, QString>> history;
    GraphRegistry registry{writer, [this](const QString& a, const QString& d) { history.emplace_back(a, d); }};
    FakeSlider s1, s2, s3, s4, s5, s6;
};

TEST_F(GraphRegistryTest, WithoutAComputingRelationNothingIsDefined)
{
    EXPECT_EQ(registry.open_graph(1, false), nullptr);
    EXPECT_TRUE(registry.records().empty());
    EXPECT_EQ(history.size(), 1u); // the command itself is still a user action
}

TEST_F(GraphRegistryTest, CommandsGiveTheirWindowKinds)
{
    struct Case {
        int type;
        GraphKind kind;
    };
    for (const Case c : {Case{1, GraphKind::Graph}, Case{2, GraphKind::Bars}, Case{3, GraphKind::ValueTable}}) {
        GraphRecord* record = registry.open_graph(c.type, true);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, c.kind);
    }
    // Only types 1 to 3 stand for a window; another one gives no record even though a relation is
    // there.
    EXPECT_EQ(registry.open_graph(4, true), nullptr);
}

TEST_F(GraphRegistryTest, AddSeriesRefusesWhatAWindowCannotShow)
{
    GraphRecord* record = registry.open_graph(1, true);
    ASSERT_NE(record, nullptr);
    // Refused in turn are a missing record, a missing slider and an empty legend; further down,
    // the same slider under a second name and a sixth series.
    EXPECT_FALSE(registry.add_series(nullptr, QStringLiteral("x"), &s1));
    EXPECT_FALSE(registry.add_series(record, QStringLiteral("x"), nullptr));
    EXPECT_FALSE(registry.add_series(record, QString(), &s1));
    EXPECT_TRUE(registry.add_series(record, QStringLiteral("a : o"), &s1));
    EXPECT_FALSE(registry.add_series(record, QStringLiteral("again"), &s1));
    for (FakeSlider* s : {&s2, &s3, &s4, &s5})
        EXPECT_TRUE(registry.add_series(record, QStringLiteral("s"), s));
    EXPECT_FALSE(registry.add_series(record, QStringLiteral("sixth"), &s6));
    EXPECT_EQ(record->count(), 5);
    // One entry is for the command and five are for the accepted series. Refused additions leave
    // no entry in the history.
    ASSERT_EQ(history.size(), 1u + 5u);
    EXPECT_EQ(history[1].second, QStringLiteral("a : o"));
}

TEST_F(GraphRegistryTest, WindowWithFewerThanTwoSeriesIsNeverOpenedButUsesItsNumber)
{
    EXPECT_EQ(open_window(1, {&s1}), 1);
    EXPECT_TRUE(writer.opens.empty());
    EXPECT_TRUE(registry.records().empty());
    // Number 1 was spent on the window that never opened, so this one gets 2.
    EXPECT_EQ(open_window(1, {&s1, &s2}), 2);
    ASSERT_EQ(writer.opens.size(), 1u);
    EXPECT_EQ(writer.opens[0].id, 2);
    EXPECT_TRUE(registry.confirm(2)); // a second "OK" opens no second window
    EXPECT_EQ(writer.opens.size(), 1u);

    // "Exit" drops the record being defined, never an opened one.
    GraphRecord* record = registry.open_graph(2, true);
    ASSERT_NE(record, nullptr);
    registry.cancel(record->id);
    // Window 2 is already open, so cancelling it must change nothing; it leaves the screen through
    // window_closed().
    registry.cancel(2);
    ASSERT_EQ(registry.records().size(), 1u);
    EXPECT_EQ(registry.records()[0]->id, 2);
}

TEST_F(GraphRegistryTest, OpenCarriesLegendsAndRangesInTheOrderChosen)
{
    s1.lo = -5;
    s1.hi = 5;
    s2.lo = 0;
    s2.hi = 250;
    // The sliders are given as s2, s1, so "a1" belongs to s2 with its maximum of 250, and s1 with
    // its minimum of -5 comes second. Order follows the choice, not the sliders' names.
    open_window(2, {&s2, &s1});
    ASSERT_EQ(writer.opens.size(), 1u);
    const auto& open = writer.opens[0];
    EXPECT_EQ(open.kind, GraphKind::Bars);
    ASSERT_EQ(open.series.size(), 2u);
    EXPECT_EQ(open.series[0].legend, QStringLiteral("a1 : obj"));
    EXPECT_EQ(open.series[0].maximum, 250);
    EXPECT_EQ(open.series[1].minimum, -5);
}

TEST_F(GraphRegistryTest, UpdateSendsEveryOpenedWindowAndForgetsClosedOnes)
{
    registry.graph_update();
    EXPECT_TRUE(writer.values_messages.empty()); // no records: nothing sent

    const int a = open_window(1, {&s1, &s2});
    const int b = open_window(3, {&s3, &s1, &s4});
    registry.open_graph(1, true); // being defined: not sent yet
    s1.v = 1.5;
    s3.v = -2;
    registry.graph_update();
    // Both windows travel in one call, and the record still being defined is left out.
    ASSERT_EQ(writer.values_messages.size(), 1u);
    const auto& records = writer.values_messages[0];
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, a);
    // Positions count from 1 in the order the sliders were chosen. The same slider s1 therefore
    // appears as {1, 1.5} here and as {2, 1.5} in the other window.
    EXPECT_EQ(records[0].values, (std::vector<std::pair<std::uint8_t, double>>{{1, 1.5}, {2, 0}}));
    EXPECT_EQ(records[1].id, b);
    EXPECT_EQ(records[1].values, (std::vector<std::pair<std::uint8_t, double>>{{1, -2}, {2, 1.5}, {3, 0}}));

    registry.window_closed(a);
    registry.window_closed(99); // unknown: nothing changes
    registry.graph_update();
    ASSERT_EQ(writer.values_messages.back().size(), 1u);
    EXPECT_EQ(writer.values_messages.back()[0].id, b);

    // A destroyed slider takes every window that shows it with it.
    open_window(1, {&s5, &s6});
    // Window b shows s1 as its second series and is dropped as a whole. What remains is the window
    // of s5 and s6, recognised by its two values where b had three.
    registry.drop_records_of(&s1);
    registry.graph_update();
    ASSERT_EQ(writer.values_messages.back().size(), 1u);
    EXPECT_EQ(writer.values_messages.back()[0].values.size(), 2u);
}

TEST_F(GraphRegistryTest, WindowNumbersStayInOneSignedByteAndComeBackAfterClosing)
{
    std::vector<int> ids;
    for (int i = 0; i < GraphRegistry::max_id; ++i)
        ids.push_back(open_window(1, {&s1, &s2}));
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 127);
    // Every number is taken: no window, and no number 0 or 128.
    EXPECT_EQ(registry.open_graph(1, true), nullptr);

    // They are closed in the order 40, 7 on purpose: the search for a free number goes upwards, so
    // the order of closing has no effect.
    registry.window_closed(40);
    registry.window_closed(7);
    EXPECT_EQ(open_window(1, {&s1, &s2}), 7); // counting on from 127 wraps to the first free
    // The search goes on from 7, finds 8 to 39 taken and stops at 40.
    EXPECT_EQ(open_window(1, {&s1, &s2}), 40);

    // clear_all releases everything but the counter goes on.
    registry.clear_all();
    EXPECT_TRUE(registry.records().empty());
    // All numbers are free again, yet counting goes on after 40. A late report about an old window
    // 1 thus does not immediately hit a new one.
    EXPECT_EQ(open_window(1, {&s1, &s2}), 41);
}

TEST_F(GraphRegistryTest, FormulaPlotSendsOneRowPerStepResultFirst)
{
    FormulaPlot plot;
    plot.result_legend = QStringLiteral("y");
    plot.variable_legend = QStringLiteral("x");
    plot.steps = 120;
    plot.evaluate = [](double x) -> std::optional<double> { return 2 * x; };
    const int id = registry.plot_formula(plot);
    ASSERT_EQ(id, 1);
    ASSERT_EQ(writer.opens.size(), 1u);
    EXPECT_EQ(writer.opens[0].kind, GraphKind::ValueTable);
    EXPECT_EQ(writer.opens[0].series[0].legend, QStringLiteral("y"));
    EXPECT_EQ(writer.opens[0].series[1].legend, QStringLiteral("x"));
    EXPECT_EQ(writer.opens[0].series[1].maximum, 100);
    ASSERT_EQ(writer.values_messages.size(), 120u);
    // Step 60 of 120 over the range 0 to 100 is x = 60 * 100 / 120 = 50, and y = 100. The result
    // has position 1 and the variable position 2.
    const auto& step60 = writer.values_messages[60];
    ASSERT_EQ(step60.size(), 1u);
    EXPECT_EQ(step60[0].values, (std::vector<std::pair<std::uint8_t, double>>{{1, 100.0}, {2, 50.0}}));
    EXPECT_EQ(writer.values_messages[0][0].values[1].second, 0.0);

    // The plot's window takes no part in the model's updates.
    writer.values_messages.clear();
    // The window exists for the user but has no sliders behind it, so an update finds nothing to
    // send.
    registry.graph_update();
    EXPECT_TRUE(writer.values_messages.empty());
}

TEST_F(GraphRegistryTest, FormulaPlotLeavesOutStepsWithoutAResult)
{
    FormulaPlot plot;
    // Four steps from -2 to 2 are 1 apart and give x = -2, -1, 0 and 1; the end value 2 itself is
    // not computed.
    plot.steps = 4;
    plot.from = -2;
    plot.to = 2;
    // 1/x: no value at 0, and a failing step.
    plot.evaluate = [](double x) -> std::optional<double> {
        // This covers the formula reporting failure itself, while 1 / 0 below gives an infinity
        // that the registry has to recognise.
        if (x == 1)
            return std::nullopt;
        return 1 / x;
    };
    ASSERT_NE(registry.plot_formula(plot), 0);
    ASSERT_EQ(writer.values_messages.size(), 4u);
    // The row is still sent, so that the steps keep their count, but it holds only the variable at
    // position 2.
    EXPECT_EQ(writer.values_messages[2][0].values, (std::vector<std::pair<std::uint8_t, double>>{{2, 0.0}}));
    EXPECT_EQ(writer.values_messages[3][0].values, (std::vector<std::pair<std::uint8_t, double>>{{2, 1.0}}));
    // The range comes from the results that exist: 1 / -2 = -0.5 and 1 / -1 = -1. The infinity at
    // 0 must not enter it.
    EXPECT_EQ(writer.opens[0].series[0].minimum, -1);
    EXPECT_EQ(writer.opens[0].series[0].maximum, -0.5);

    FormulaPlot broken;
    // Without a formula there is nothing to evaluate, and 0 says that no window was made.
    EXPECT_EQ(registry.plot_formula(broken), 0); // no formula
}

TEST_F(GraphRegistryTest, CompanionWindowsFollowTheModelWindow)
{
    registry.show_companions(0);
    EXPECT_TRUE(writer.controls.empty()); // nothing reported: nothing to move

    registry.companion_window_opened(77);
    // The same window reported twice is kept once, otherwise it would use up two places in the
    // limited list.
    registry.companion_window_opened(77);
    EXPECT_EQ(registry.companion_windows().size(), 1u);
    // A reported window is itself answered with a control, so the list is emptied before the modes
    // are tried.
    writer.controls.clear();
    struct Case {
        int mode;
        std::vector<GraphControl> sent;
    };
    // Only modes 0, 1 and 4 lead to a control; any other mode, such as 3 or 9, must send nothing.
    const Case cases[]
        = {{0, {GraphControl::Minimise}}, {1, {GraphControl::Restore}}, {4, {GraphControl::Raise}}, {3, {}}, {9, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        writer.controls.clear();
        registry.show_companions(c.mode);
        EXPECT_EQ(writer.controls, c.sent);
    }

    // Three hundred further handles exceed the limit, which keeps a companion that reports without
    // end from growing the list.
    for (std::uint32_t h = 1000; h < 1300; ++h)
        registry.companion_window_opened(h);
    EXPECT_EQ(registry.companion_windows().size(), GraphRegistry::max_companion_windows);
}

TEST_F(GraphRegistryTest, PlayKeepsGraphsAndClosingTheModelQuits)
{
    registry.keep_graphs();
    registry.quit();
    EXPECT_EQ(writer.controls, std::vector<GraphControl>{GraphControl::KeepGraphs});
    EXPECT_EQ(writer.quits, 1);
}

// ---- the same requests as protocol bytes ----

std::vector<wire::Message> decode_all(const std::vector<QByteArray>& messages)
{
    // One decoder takes all messages in turn, as on a single connection, so a message with a wrong
    // length would also disturb those after it.
    wire::MessageDecoder decoder;
    std::vector<wire::Message> out;
    for (const auto& m : messages) {
        // Each message is checked by itself before decoding, because the decoder sees only a
        // stream and would not tell which message was too long or lacked its ending.
        EXPECT_LE(static_cast<std::size_t>(m.size()), wire::max_message_bytes);
        EXPECT_TRUE(m.endsWith("xxx"));
        decoder.feed(std::string_view(m.constData(), static_cast<std::size_t>(m.size())));
        while (auto message = decoder.next())
            out.push_back(std::move(*message));
    }
    // The decoder skips what it cannot read, so without this check a damaged message would merely
    // be absent from the result.
    EXPECT_EQ(decoder.dropped_messages(), 0u);
    return out;
}

// The number text inside a values message of one value.
std::string number_text_of(double value)
{
    RecordingSink sink;
    WireGraphWriter writer(sink);
    writer.values({{1, {{1, value}}}});
    if (sink.messages.size() != 1)
        return "(none)";
    // For 12 the bytes are 9, 1, 1, 1, 1, 4, then "12.0" and "xxx". Byte 3 is the number of
    // values, and 0 there means the value was left out of its record.
    const QByteArray& m = sink.messages[0];
    // 9, w=1, id, n, p, L, text..., "xxx"
    if (m.size() < 9 || m[3] == 0)
        return "(left out)";
    const auto length = static_cast<unsigned char>(m[5]);
    return std::string(m.constData() + 6, length);
}

TEST(GraphWire, NumberTextsAlwaysHoldAPointAndNoExponent)
{
    struct Case {
        double value;
        const char* text;
    };
    // Each text ends in an extra 0 after the decimals, and whole numbers get ".0". One third keeps
    // ten decimals before that final 0.
    const Case cases[] = {
        {12, "12.0"},
        {0.25, "0.250"},
        {-3.5, "-3.50"},
        {0, "0.0"},
        {100, "100.0"},
        {50, "50.0"},
        {1.0 / 3, "0.33333333330"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(number_text_of(c.value), c.text);
    }
    // Values that are usually printed with an exponent, or that lie outside the range of a float
    // such as 1e300, must still come out as plain digits that read back as finite.
    for (double v : {1e20, -1e30, 1e-7, 123456789012.0, 3.4e38, 1e300, -1e-300}) {
        SCOPED_TRACE(v);
        const std::string t = number_text_of(v);
        EXPECT_NE(t.find('.'), std::string::npos) << t;
        EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << t;
        EXPECT_EQ(t.back(), '0') << t;
        const auto read = wire::parse_number(t);
        ASSERT_TRUE(read.has_value()) << t;
        EXPECT_TRUE(std::isfinite(*read));
    }
    // These have no digits to send. Either an empty record or no message at all is accepted here,
    // as long as no text for them goes out.
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        const std::string t = number_text_of(v);
        EXPECT_TRUE(t == "(left out)" || t == "(none)") << t;
    }
}

TEST(GraphWire, LongUpdatesAreSplitIntoWholeRecordsThatAllArrive)
{
    RecordingSink sink;
    WireGraphWriter writer(sink);
    // Sixty records with five numbers of about ten characters each come to more than 3000 bytes,
    // well over what one message may hold.
    std::vector<GraphValuesRecord> records;
    for (std::uint8_t id = 1; id <= 60; ++id) {
        GraphValuesRecord r{id, {}};
        for (std::uint8_t p = 1; p <= 5; ++p)
            r.values.emplace_back(p, -123456.789 * id + p);
        records.push_back(r);
    }
    writer.values(records);
    EXPECT_GT(sink.messages.size(), 1u);
    std::vector<std::uint8_t> ids;
    for (const auto& m : decode_all(sink.messages)) {
        const auto* values = std::get_if<wire::ValuesMessage>(&m);
        ASSERT_NE(values, nullptr);
        for (const auto& r : values->records) {
            ids.push_back(r.id);
            // A split may fall only between records, so each one must arrive with all five of its
            // values.
            ASSERT_EQ(r.entries.size(), 5u);
            EXPECT_EQ(r.entries[4].position, 5);
            ASSERT_TRUE(r.entries[4].value.has_value());
            // The fifth value for window 1 is -123456.789 + 5 = -123451.789. It is compared as a
            // float because that is the precision the receiver keeps.
            EXPECT_FLOAT_EQ(*r.entries[4].value, static_cast<float>(-123456.789 * r.id + 5));
        }
    }
    ASSERT_EQ(ids.size(), 60u);
    // Numbers 1 to 60 in sequence rule out lost, repeated and reordered records across the
    // messages.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], i + 1);
}

TEST(GraphWire, OpenWithLongLegendsFitsTheLimitAndKeepsEverySeries)
{
    RecordingSink sink;
    WireGraphWriter writer(sink);
    std::vector<GraphOpenSeries> series;
    // Each legend is 300 Greek letters of two bytes plus " xxx", so 604 bytes in UTF-8, and has to
    // be shortened. The first letter differs from series to series and serves to tell them apart.
    for (int i = 0; i < 5; ++i)
        series.push_back({QString(300, QChar(u'α' + i)) + QStringLiteral(" xxx"), -1e30, 1e30});
    writer.open(9, GraphKind::Graph, series);
    // Counts across messages, since the series of one window may be spread over several open
    // messages with the same number.
    std::size_t seen = 0;
    for (const auto& m : decode_all(sink.messages)) {
        const auto* open = std::get_if<wire::OpenMessage>(&m);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->id, 9);
        for (const auto& s : open->series) {
            EXPECT_TRUE(QString::fromUtf8(s.name).startsWith(QChar(u'α' + static_cast<int>(seen))));
            EXPECT_LE(s.name.size(), 255);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 5u);
}

TEST(GraphWire, FormulaPlotBytesDecodeToTheComputedColumns)
{
    RecordingSink sink;
    WireGraphWriter writer(sink);
    GraphRegistry registry(writer);
    FormulaPlot plot;
    plot.result_legend = QStringLiteral("y");
    plot.variable_legend = QStringLiteral("x");
    plot.evaluate = [](double x) -> std::optional<double> { return 2 * x; };
    ASSERT_EQ(registry.plot_formula(plot), 1);
    const auto messages = decode_all(sink.messages);
    // One open message and 120 rows, the default number of steps, make 121. Step 60 is therefore
    // found at index 61.
    ASSERT_EQ(messages.size(), 121u);
    EXPECT_TRUE(std::holds_alternative<wire::OpenMessage>(messages[0]));
    const auto& step60 = std::get<wire::ValuesMessage>(messages[61]);
    ASSERT_EQ(step60.records.size(), 1u);
    ASSERT_EQ(step60.records[0].entries.size(), 2u);
    EXPECT_EQ(step60.records[0].entries[0].value, 100.0f);
    EXPECT_EQ(step60.records[0].entries[1].value, 50.0f);
}

TEST(GraphWire, ControlsAreTheAgreedCodes)
{
    RecordingSink sink;
    WireGraphWriter writer(sink);
    writer.control(GraphControl::KeepGraphs);
    writer.control(GraphControl::Minimise);
    writer.control(GraphControl::Restore);
    writer.control(GraphControl::Raise);
    writer.quit();
    // A control is the byte 7 followed by its code, 3 to 6 in the order sent above; quitting is
    // the single byte 8 without a code.
    const std::vector<QByteArray> expected = {"\x07\x03xxx", "\x07\x04xxx", "\x07\x05xxx", "\x07\x06xxx", "\x08xxx"};
    EXPECT_EQ(sink.messages, expected);
}

TEST_F(GraphRegistryTest, TheRunTraceKeepsEachWindowsRowsOfTheLastRunOnly)
{
    const int id = open_window(1, {&s1, &s2});
    ASSERT_NE(id, 0);
    GraphRecord* pending = registry.open_graph(2, true); // still being chosen
    ASSERT_NE(pending, nullptr);
    registry.add_series(pending, QStringLiteral("chosen"), &s3);
    RunTrace trace;
    for (int step = 0; step < 3; ++step) {
        s1.v = step;
        s2.v = 10.0 * step;
        // The trace reads the sliders' values through the registry, so no graph_update() is needed
        // for a row to be recorded.
        trace.step(registry);
    }
    auto graphs = trace.graphs_of(registry);
    ASSERT_EQ(graphs.size(), 1u) << "only opened windows are traced";
    EXPECT_EQ(graphs[0]->id, id);
    ASSERT_EQ(graphs[0]->rows.size(), 3u);
    // A row holds the values in the order of the window's series: in the third step s1 is 2 and s2
    // is 20.
    EXPECT_EQ(graphs[0]->rows[2], (std::vector<double>{2, 20}));
    EXPECT_EQ(graphs[0]->maximum, (std::vector<double>{100, 100}));

    // The next run starts afresh.
    trace.run_ended();
    s1.v = 7;
    // The first step after run_ended() begins a new set of rows, so one row is found below instead
    // of four.
    trace.step(registry);
    graphs = trace.graphs_of(registry);
    ASSERT_EQ(graphs.size(), 1u);
    ASSERT_EQ(graphs[0]->rows.size(), 1u);
    EXPECT_EQ(graphs[0]->rows[0][0], 7);

    // A closed window is no longer shown.
    registry.window_closed(id);
    // The trace is asked together with the registry, so a window that has lost its record is left
    // out even though rows were recorded for it.
    EXPECT_TRUE(trace.graphs_of(registry).empty());
}

} // namespace
} // namespace tessary
