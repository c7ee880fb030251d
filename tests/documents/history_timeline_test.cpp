// The history as a teacher reads it: the writer's lines become timeline rows
// with their kind, and the CSV for a grade sheet parses back to the rows.

#include "documents/history_timeline.h"
#include "documents/history_writer.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <map>

namespace tessary {
namespace {

// Greek texts for a few keys, as in a pupil's history written in Greek.
QString greek_text(const QString& section, const QString& key)
{
    // Keys missing from this map come back unchanged, so one history mixes Greek and English
    // action texts, and the rows must get their kind from both.
    static const std::map<QString, QString> texts{
        {QStringLiteral("History/Run Model"), QStringLiteral("Εκτέλεση μοντέλου")},
        {QStringLiteral("History/connect with"), QStringLiteral("σύνδεση με")},
        {QStringLiteral("History/Test Model"), QStringLiteral("Έλεγχος μοντέλου")},
    };
    const auto found = texts.find(section + u'/' + key);
    return found == texts.end() ? key : found->second;
}

// A small CSV reader: quoted fields with doubled quotes, CR LF rows.
std::vector<QStringList> parse_csv(const QString& csv)
{
    // A row is stored only when its line feed arrives, so a last row without a line ending would
    // be dropped and the row count in the test would fail.
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        // The quoted state is checked before anything else, because commas and line breaks inside
        // quotes belong to the field.
        if (quoted) {
            // Two quotes in a row stand for one quote character. The second is skipped here,
            // otherwise it would end the field on the next pass.
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.push_back(field);
            field.clear();
        } else if (c == u'\r') {
        } else if (c == u'\n') {
            // The last field of a row has no comma after it, so it is pushed here. A carriage
            // return outside quotes is ignored, which makes CR LF count as one row end.
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

TEST(HistoryTimeline, WriterLinesBecomeRowsWithTheirKindAndElapsedTime)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3)));
    HistoryWriter writer(clock, &greek_text);
    // The header adds lines of its own to the text. The five records below must still give exactly
    // five rows.
    writer.write_header(QStringLiteral("anna"));
    writer.record(QStringLiteral("Open Model"), {QStringLiteral("Lamp")});
    // Elapsed time runs from the first event, not from the previous one: 65 seconds give 00 : 01 :
    // 05, and 3600 more give 3665 seconds, shown as 1 : 01 : 05.
    clock.advance_seconds(65);
    writer.record(QStringLiteral("connect with"), {QStringLiteral("IF"), QStringLiteral("Lamp 1")});
    clock.advance_seconds(3600);
    writer.record(QStringLiteral("Run Model"));
    writer.record(QStringLiteral("Test Model"), {QStringLiteral("Well done, = all right")});
    // This key has no Greek text, so the action is written in English and must still be recognised
    // as a deletion.
    writer.record(QStringLiteral("Delete Relation"), {QStringLiteral("and")});

    // The reader gets the same text function as the writer. Without it the Greek actions would not
    // be matched to their keys and would end up as Other.
    const std::vector<HistoryRow> rows = history_rows(writer.text(), &greek_text);
    // Stops the test on a wrong count, since the loop below uses the row index to read the five
    // expected entries.
    ASSERT_EQ(rows.size(), 5U) << writer.text().toStdString();
    const struct {
        const char* time;
        const char* elapsed;
        HistoryKind kind;
    } expected[] = {
        {"9 : 05 : 03", "00 : 00 : 00", HistoryKind::File},
        {"9 : 06 : 08", "00 : 01 : 05", HistoryKind::Attach},
        {"10 : 06 : 08", "1 : 01 : 05", HistoryKind::Run},
        {"10 : 06 : 08", "1 : 01 : 05", HistoryKind::Test},
        {"10 : 06 : 08", "1 : 01 : 05", HistoryKind::Delete},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].time.toStdString(), expected[i].time);
        EXPECT_EQ(rows[i].elapsed.toStdString(), expected[i].elapsed);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
    }
    EXPECT_EQ(rows[1].action, QStringLiteral("σύνδεση με"));
    EXPECT_EQ(rows[1].details, (QStringList{QStringLiteral("IF"), QStringLiteral("Lamp 1")}));

    // Read in English, a Greek history still finds the English keys only.
    EXPECT_EQ(history_kind(QStringLiteral("Run Model"), {}), HistoryKind::Run);
    EXPECT_EQ(history_kind(QStringLiteral("Εκτέλεση μοντέλου"), {}), HistoryKind::Other);
}

TEST(HistoryTimeline, CsvParsesBackToTheRowsAndNeverStartsAFormula)
{
    // Each row carries one hazard in its details: a comma with quotes, a leading equals sign, and
    // a line break.
    std::vector<HistoryRow> rows(3);
    rows[0] = {QStringLiteral("9 : 05 : 03"), QStringLiteral("00 : 00 : 00"), QStringLiteral("Open model"),
        {QStringLiteral("Lamp, \"the first\"")}, HistoryKind::File};
    rows[1] = {QStringLiteral("9 : 06 : 00"), QStringLiteral("00 : 00 : 57"), QStringLiteral("Test model"),
        {QStringLiteral("=HYPERLINK(\"x\")")}, HistoryKind::Test};
    rows[2] = {QStringLiteral("9 : 07 : 00"), QStringLiteral("00 : 01 : 57"), QStringLiteral("Note"),
        {QStringLiteral("two\nlines")}, HistoryKind::Other};
    const std::vector<QStringList> parsed = parse_csv(history_csv(rows));
    // Three rows and the line of column names.
    ASSERT_EQ(parsed.size(), 4U);
    EXPECT_EQ(parsed[0], (QStringList{"time", "elapsed", "kind", "action", "details"}));
    EXPECT_EQ(parsed[1], (QStringList{"9 : 05 : 03", "00 : 00 : 00", "file", "Open model", "Lamp, \"the first\""}));
    EXPECT_EQ(parsed[2][2], QStringLiteral("test"));
    // The apostrophe makes a spreadsheet take the cell as text instead of a formula. It is part of
    // the stored field, so this value differs from the one in the row.
    EXPECT_EQ(parsed[2][4], QStringLiteral("'=HYPERLINK(\"x\")"));
    EXPECT_EQ(parsed[3][4], QStringLiteral("two\nlines"));
}

TEST(HistoryTimeline, HeadersBlankLinesAndDamagedLinesAreNoRows)
{
    // The garbage line has tabs but no times, and the last line has a time without seconds. Only
    // the line with two complete times may become a row.
    const QString text = QStringLiteral("\r\n\r\n\r\nDate:2 - 3 - 2026\r\nUser actions-anna\r\n"
                                        "garbage\twithout\ttimes\r\n"
                                        "9 : 05 : 03\t00 : 00 : 00\tOpen model\tLamp\r\n"
                                        "9 : 05\t00 : 00 : 00\tcut short\r\n");
    const std::vector<HistoryRow> rows = history_rows(text, {});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].action, QStringLiteral("Open model"));
}

} // namespace
} // namespace tessary
