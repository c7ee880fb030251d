/*
 * Drives a GraphSession with encoded wire bytes and checks the documents and signals that come
 * out. Messages go in through send(), which decodes the bytes and applies each decoded message;
 * open() and values() build their messages and hand them to it. The session and the decoder are
 * fixture members, so each fixture test starts with both fresh. The last two tests leave the
 * session out and work on a GraphDocument directly.
 */
#include "grapher/core/graph_session.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace grapher;
using namespace grapher::wire;

namespace {

// A session fed through the real decoder, as the dispatcher feeds it.
struct SessionFixture : ::testing::Test {
    GraphSession session;
    MessageDecoder decoder;

    // The decoder keeps its state between calls and is drained after each feed, so a chunk that
    // completes several messages has them applied in order before the test looks at the session.
    void send(const QByteArray& bytes)
    {
        decoder.feed(bytes.toStdString());
        while (auto m = decoder.next())
            session.apply(*m);
    }
    void open(int id, int kind, std::vector<std::string> names)
    {
        std::vector<SeriesHeader> series;
        for (const auto& n : names)
            series.push_back({QByteArray::fromStdString(n), 0, 10});
        // The id travels as one byte, so callers must stay within 0 to 255.
        for (const auto& m : encode_open(static_cast<std::uint8_t>(id), static_cast<PageKind>(kind), series))
            send(m);
    }
    void values(int id, std::vector<double> row)
    {
        OutgoingRecord record{static_cast<std::uint8_t>(id), {}};
        // Positions on the wire count from 1: the row {1, 5} goes out as {1, 1.0} and {2, 5.0}.
        for (std::size_t i = 0; i < row.size(); ++i)
            record.values.push_back({static_cast<std::uint8_t>(i + 1), row[i]});
        for (const auto& m : encode_values({record}))
            send(m);
    }
    const std::vector<float>& series_values(int id, int index)
    {
        // The window must be open, as the document pointer is not checked here. The reference
        // points into the document and is good only while that document lives.
        return session.document(id)->series().at(static_cast<std::size_t>(index)).values;
    }
};

} // namespace

TEST_F(SessionFixture, OpenMakesOneWindowWithItsSeriesAndAxes)
{
    QSignalSpy opened(&session, &GraphSession::window_opened);
    open(3, 2, {"t", "a", "a", "b"}); // "a" named twice
    ASSERT_EQ(opened.count(), 1);
    GraphDocument* document = session.document(3);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->kind(), 2);
    // Four names give three series, because the second "a" is dropped; "b" therefore sits at index
    // 2, not 3.
    ASSERT_EQ(document->series().size(), 3u);
    EXPECT_EQ(document->x_index(), 0);
    EXPECT_TRUE(document->series()[1].shown);
    EXPECT_FALSE(document->series()[2].shown);
    EXPECT_EQ(document->series()[0].colour, QColor(107, 157, 194));
    EXPECT_EQ(document->series()[2].colour, QColor(4, 172, 181));
    // cell() takes the column first, then the row. Column 0 holds row numbers, so series index 2
    // is found in column 3 of the header row.
    EXPECT_EQ(document->value_table().cell(3, 0), "b");
}

TEST_F(SessionFixture, AContinuedOpenAddsToTheSameWindow)
{
    QSignalSpy opened(&session, &GraphSession::window_opened);
    open(5, 3, {"t"});
    // The id is already open, so the new series joins window 5 and the signal count stays at one.
    open(5, 3, {"u"});
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(session.document(5)->series().size(), 2u);
}

TEST_F(SessionFixture, ARepeatedRowIsCommittedOnce)
{
    open(1, 3, {"t", "x"});
    values(1, {1, 5});
    values(1, {1, 5});
    // A row is a repeat only if the whole row matches the one before it. Here x is still 5 but t
    // has moved from 1 to 2, so the row is kept.
    values(1, {2, 5});
    EXPECT_EQ(series_values(1, 0), (std::vector<float>{1, 2}));
    EXPECT_EQ(series_values(1, 1), (std::vector<float>{5, 5}));
    const CalcTable& table = session.document(1)->value_table();
    EXPECT_EQ(table.rows(), 3); // header and two rows
    EXPECT_EQ(table.cell(1, 2), "2.0000");
    EXPECT_EQ(table.cell(0, 2), "2");
    EXPECT_DOUBLE_EQ(session.document(1)->gauge_values()[1], 5.0);
}

TEST_F(SessionFixture, RecordsForClosedWindowsAndBadPositionsAreSkipped)
{
    open(3, 3, {"t", "x"});
    open(7, 3, {"t"});
    session.take(7);
    // The record for the closed window comes first, so the test also shows that skipping it does
    // not lose the record after it. In the second record, positions 0 and 9 lie outside the two
    // series, while 1 and 2 still land.
    std::vector<OutgoingRecord> records{
        {7, {{1, 4.0}}},
        {3, {{1, 1.0}, {0, 9.0}, {2, 2.0}, {9, 8.0}}},
    };
    for (const auto& m : encode_values(records))
        send(m);
    EXPECT_EQ(session.document(7), nullptr);
    EXPECT_EQ(series_values(3, 0), (std::vector<float>{1}));
    EXPECT_EQ(series_values(3, 1), (std::vector<float>{2}));
}

TEST_F(SessionFixture, DragModeMovesMarkersInsteadOfAddingRows)
{
    open(2, 3, {"t", "x"});
    values(2, {1, 1});
    send(encode_control(Control::drag_on));
    // With dragging on, the row {4, 6} becomes drag values: the row count stays at 1 and 6 is
    // stored on series 1.
    values(2, {4, 6});
    GraphDocument* document = session.document(2);
    EXPECT_EQ(document->row_count(), 1u);
    EXPECT_FLOAT_EQ(document->series()[1].drag_value, 6.0F);
    EXPECT_TRUE(document->markers_on());
    send(encode_control(Control::drag_off));
    EXPECT_FALSE(document->markers_on());
    // Switching dragging off parks the marker at (-10, -10).
    EXPECT_EQ(document->series()[1].marker, QPointF(-10, -10));
    values(2, {2, 2});
    EXPECT_EQ(document->row_count(), 2u);
}

TEST_F(SessionFixture, KeepFreezesTheShownSeriesAndEmptiesValues)
{
    open(4, 3, {"t", "v"});
    values(4, {0, 1});
    values(4, {1, 3});
    send(encode_control(Control::keep));
    GraphDocument* document = session.document(4);
    ASSERT_EQ(document->kept().size(), 1u);
    const KeptGraph& kept = document->kept()[0];
    EXPECT_EQ(kept.caption, "v( t )");
    EXPECT_FALSE(kept.legend);
    // Points pair the x series with the shown one, row by row: t {0, 1} and v {1, 3} become (0, 1)
    // and (1, 3).
    EXPECT_EQ(kept.points, (std::vector<QPointF>{{0, 1}, {1, 3}}));
    EXPECT_TRUE(series_values(4, 1).empty());
    // Clearing values drops the kept graphs, the table rows and the bars.
    values(4, {2, 4});
    document->clear_values();
    EXPECT_TRUE(document->kept().empty());
    EXPECT_EQ(document->value_table().rows(), 2);
    EXPECT_DOUBLE_EQ(document->gauge_values()[1], 0.0);
}

TEST_F(SessionFixture, QuitLanguageAndWindowRequestsAreSignalled)
{
    QSignalSpy quit(&session, &GraphSession::quit_requested);
    QSignalSpy language(&session, &GraphSession::language_requested);
    QSignalSpy windows(&session, &GraphSession::windows_requested);
    send(encode_language(2));
    send(encode_control(Control::raise));
    send(encode_quit());
    EXPECT_EQ(quit.count(), 1);
    ASSERT_EQ(language.count(), 1);
    EXPECT_EQ(language[0][0].toInt(), 2);
    ASSERT_EQ(windows.count(), 1);
    EXPECT_EQ(windows[0][0].toInt(), 6);
}

TEST_F(SessionFixture, AFloodOfOpensIsBounded)
{
    // The 256 ids fill the one-byte range. Rounds two and three bring new series names to windows
    // that are already open, so the number of windows cannot grow past 256.
    for (int round = 0; round < 3; ++round)
        for (int id = 0; id < 256; ++id)
            open(id, 3, {"s" + std::to_string(round)});
    EXPECT_EQ(session.ids().size(), 256u);
    // The names must differ, since a repeated name would be dropped before the limit mattered.
    // Window 9 already has s0, s1 and s2, so the loop offers 13 more than fit.
    for (int i = 0; i < GraphDocument::max_series + 10; ++i)
        open(9, 3, {"n" + std::to_string(i)});
    EXPECT_EQ(session.document(9)->series().size(), static_cast<std::size_t>(GraphDocument::max_series));
}

TEST(OpenTable, MakeGraphNeedsRowsAndMarksItsSeries)
{
    GraphDocument document(1, 3);
    EXPECT_FALSE(document.make_graph_from_open_table());
    document.open_table().paste(QStringLiteral("t\tv\r\n0\t1\r\n1\t4\r\n"), 0, 1);
    ASSERT_TRUE(document.make_graph_from_open_table());
    ASSERT_EQ(document.series().size(), 2u);
    const Series& v = document.series()[1];
    EXPECT_TRUE(v.from_open_table);
    EXPECT_EQ(v.minimum, -1000000.0F);
    // Three lines were pasted but v has two values, because the first line supplies no data.
    EXPECT_EQ(v.values, (std::vector<float>{1, 4}));
    EXPECT_EQ(document.x_index(), 0);
    EXPECT_EQ(document.value_table().columns(), 2); // no value-table column for them
}

TEST(GraphDocumentLimits, RowsStopAtTheWindowLimit)
{
    GraphDocument document(1, 3);
    document.add_series(QStringLiteral("t"), 0, 1);
    // The value changes from pass to pass, so repeated rows cannot be the reason that the count
    // stops.
    for (std::size_t i = 0; i < GraphDocument::max_rows + 5; ++i) {
        document.set_value(0, static_cast<float>(i), false);
        document.commit_row();
    }
    EXPECT_EQ(document.row_count(), GraphDocument::max_rows);
    EXPECT_EQ(document.series()[0].values.size(), GraphDocument::max_rows);
    EXPECT_EQ(document.commit_row(), GraphDocument::Commit::full);
    // Clearing makes room again.
    document.clear_values();
    document.set_value(0, 1, false);
    EXPECT_EQ(document.commit_row(), GraphDocument::Commit::row_added);
}
