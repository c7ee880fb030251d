// The history as a teacher reads it: the writer's lines become timeline rows
// with their kind, and the CSV for a grade sheet parses back to the rows.

#include "documents/history_timeline.h"
#include "documents/history_writer.h"
#include "platform/clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <map>

namespace tessary {
namespace {

// Greek texts for a few keys, as in a pupil's history written in Greek.
QString greek_text(const QString& section, const QString& key)
{
    // The map is built once, on the first call. Its keys have the same section/key form that the
    // lookup below puts together.
    static const std::map<QString, QString> texts{
        {QStringLiteral("History/Run Model"), QStringLiteral("Εκτέλεση μοντέλου")},
        {QStringLiteral("History/connect with"), QStringLiteral("σύνδεση με")},
        {QStringLiteral("History/Test Model"), QStringLiteral("Έλεγχος μοντέλου")},
    };
    // A key without an entry comes back as itself, so "Open Model" and "Delete Relation" are
    // written in English among Greek lines, and one history mixes both languages.
    const auto found = texts.find(section + u'/' + key);
    return found == texts.end() ? key : found->second;
}

// A small CSV reader: quoted fields with doubled quotes, CR LF rows.
std::vector<QStringList> parse_csv(const QString& csv)
{
    // A row is stored only at a line feed. Text after the last one is dropped, so a CSV without a
    // final line end gives one row too few and fails the size checks.
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            // This test must come before the one for a closing quote. In a quoted field, two
            // quotes add one quote and the second is skipped; the size check keeps csv[i + 1] in
            // range.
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
            // An unquoted carriage return is skipped above, so CR LF ends a row once. Inside
            // quotes a line feed never gets here and stays in the field, as "two\nlines" needs.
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
    // The start time fixes every expected value below: 9:05:03 plus 65 seconds is 9:06:08, and
    // 3600 more make 10:06:08, with 3665 seconds elapsed, or 1:01:05.
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3)));
    HistoryWriter writer(clock, &greek_text);
    writer.write_header(QStringLiteral("anna"));
    writer.record(QStringLiteral("Open Model"), {QStringLiteral("Lamp")});
    clock.advance_seconds(65);
    writer.record(QStringLiteral("connect with"), {QStringLiteral("IF"), QStringLiteral("Lamp 1")});
    clock.advance_seconds(3600);
    writer.record(QStringLiteral("Run Model"));
    // The clock stands still for the last three records, so their times agree and only the kind
    // tells the rows apart.
    writer.record(QStringLiteral("Test Model"), {QStringLiteral("Well done, = all right")});
    writer.record(QStringLiteral("Delete Relation"), {QStringLiteral("and")});

    // The reader gets the same text function as the writer, because the kind is found from the
    // action's written text. Without it the Greek action for "Run Model" counts as Other, as the
    // last check shows.
    const std::vector<HistoryRow> rows = history_rows(writer.text(), &greek_text);
    // Five records give five rows, the header none. The test stops here on another count, since
    // the loop below uses the row index on the five expected entries.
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
    std::vector<HistoryRow> rows(3);
    // The last two fields stay empty, and the CSV then has a time without a date and a blank user.
    // The comma and the quotes in the detail force quoting.
    rows[0] = {QStringLiteral("9 : 05 : 03"), QStringLiteral("00 : 00 : 00"), QStringLiteral("Open model"),
        {QStringLiteral("Lamp, \"the first\"")}, HistoryKind::File, {}, {}};
    rows[1] = {QStringLiteral("9 : 06 : 00"), QStringLiteral("00 : 00 : 57"), QStringLiteral("Test model"),
        {QStringLiteral("=HYPERLINK(\"x\")")}, HistoryKind::Test, {}, {}};
    rows[2] = {QStringLiteral("9 : 07 : 00"), QStringLiteral("00 : 01 : 57"), QStringLiteral("Note"),
        {QStringLiteral("two\nlines")}, HistoryKind::Other, {}, {}};
    const std::vector<QStringList> parsed = parse_csv(history_csv(rows));
    // The column names take the first line, so three rows parse to four. A line feed that was not
    // quoted would make it five.
    ASSERT_EQ(parsed.size(), 4U);
    EXPECT_EQ(parsed[0], (QStringList{"date_time", "elapsed", "user", "class", "kind", "action", "details"}));
    EXPECT_EQ(parsed[1], (QStringList{"09:05:03", "00:00:00", "", "", "file", "Open model", "Lamp, \"the first\""}));
    EXPECT_EQ(parsed[2][4], QStringLiteral("test"));
    // The apostrophe put in front makes a spreadsheet take the cell as text. It stays in the
    // parsed field, so this detail does not come back letter for letter.
    EXPECT_EQ(parsed[2][6], QStringLiteral("'=HYPERLINK(\"x\")"));
    EXPECT_EQ(parsed[3][6], QStringLiteral("two\nlines"));
}

// Two sessions of two pupils: each row carries the date and user of the
// header above it, and the CSV writes them as a spreadsheet reads them.
TEST(HistoryTimeline, CsvRowsCarryTheirSessionsDateTimeUserAndClass)
{
    // Header dates are day first: "10 - 11 - 2026" must become 2026-11-10. The second row's detail
    // ends in a date of its own, which must not replace the session's date.
    const QString text = QStringLiteral("\r\n\r\n\r\nDate:2 - 3 - 2026\r\nUser actions-anna\r\n"
                                        "9 : 05 : 03\t00 : 00 : 00\tOpen model\tLamp\r\n"
                                        "23 : 59 : 59\t1 : 02 : 03\tRun Model\tends 1 - 2 - 2026\r\n"
                                        "\r\n\r\n\r\nDate:10 - 11 - 2026\r\nUser actions-nikos\r\n"
                                        "0 : 00 : 07\t00 : 00 : 07\tSave Model\r\n");
    const std::vector<HistoryRow> rows = history_rows(text, {});
    ASSERT_EQ(rows.size(), 3U);
    // The history holds no class, so the caller supplies it as a function of the user. The test
    // above passes none and gets an empty column.
    const auto class_of = [](const QString& user) { return user == QLatin1String("anna") ? "B1" : "B2"; };
    const std::vector<QStringList> parsed = parse_csv(history_csv(rows, class_of));
    ASSERT_EQ(parsed.size(), 4U);
    // The CSV pads each part of a time to two digits, so "1 : 02 : 03" in the history is expected
    // as "01:02:03".
    const struct {
        const char* date_time;
        const char* elapsed;
        const char* user;
        const char* school_class;
    } expected[] = {
        {"2026-03-02T09:05:03", "00:00:00", "anna", "B1"},
        {"2026-03-02T23:59:59", "01:02:03", "anna", "B1"},
        {"2026-11-10T00:00:07", "00:00:07", "nikos", "B2"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Index 0 holds the column names, so row i of the history is line i + 1 here.
        const QStringList& row = parsed[i + 1];
        EXPECT_EQ(row[0], QLatin1String(expected[i].date_time));
        EXPECT_TRUE(QDateTime::fromString(row[0], Qt::ISODate).isValid());
        EXPECT_EQ(row[1], QLatin1String(expected[i].elapsed));
        EXPECT_EQ(row[2], QLatin1String(expected[i].user));
        EXPECT_EQ(row[3], QLatin1String(expected[i].school_class));
    }
    EXPECT_EQ(parsed[2][6], QStringLiteral("ends 1 - 2 - 2026"));
}

TEST(HistoryTimeline, HeadersBlankLinesAndDamagedLinesAreNoRows)
{
    // The first damaged line has enough tabs but no times, and the last has a time of two numbers
    // instead of three. Counting tabs is therefore not enough to accept a line.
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
