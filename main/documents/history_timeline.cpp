/*
 * Turns the tab-separated text of a history into rows, and rows into CSV. history_rows() splits
 * the text into lines, keeps those that open with two clock texts, and has history_kind() sort
 * each action by a fixed table of keys; history_csv() then puts the free texts through
 * csv_text_cell(). Nothing but constant tables and patterns is kept between calls.
 */
#include "documents/history_timeline.h"

#include <QRegularExpression>

#include <utility>

namespace tessary {

namespace {

struct KindKeys {
    HistoryKind kind;
    QStringList keys;
};

const std::vector<KindKeys>& kind_keys()
{
    // The strings serve both as lookup keys and as the English texts to compare with, so changing
    // a spelling here changes what both comparisons match.
    static const std::vector<KindKeys> table{
        {HistoryKind::Run, {"Run Model", "Stop Model", "Run Ste by Step", "Pause", "Reset"}},
        {HistoryKind::Attach, {"connect with", "Insert Relation", "Choose Attribute"}},
        {HistoryKind::Delete, {"Delete Object", "Delete Relation", "Delete Model"}},
        {HistoryKind::Test, {"Test Model", "Define Reference Model"}},
        {HistoryKind::File,
            {"Save Model", "Open Model", "Import Model", "Export Model", "Send Model", "Save Reference Model"}},
    };
    return table;
}

// The clock texts the writer makes: "9 : 05 : 03", "00 : 00 : 07".
bool is_time_text(const QString& s)
{
    // Hours may have one digit or more, minutes and seconds exactly two: "123 : 04 : 05" matches,
    // "9 : 5 : 03" does not.
    static const QRegularExpression time(QStringLiteral("^\\d+ : \\d\\d : \\d\\d$"));
    return time.match(s).hasMatch();
}

} // namespace

HistoryKind history_kind(const QString& action, const HistoryTextLookup& lookup)
{
    const QString wanted = action.trimmed();
    for (const KindKeys& entry : kind_keys()) {
        for (const QString& k : entry.keys) {
            // `lookup` may be an empty function, so it is tested before the call; the English
            // comparison then decides alone.
            if ((lookup && wanted.compare(lookup(QStringLiteral("History"), k).trimmed(), Qt::CaseInsensitive) == 0)
                || wanted.compare(k, Qt::CaseInsensitive) == 0)
                return entry.kind;
        }
    }
    return HistoryKind::Other;
}

std::vector<HistoryRow> history_rows(const QString& text, const HistoryTextLookup& lookup)
{
    std::vector<HistoryRow> rows;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r?\\n")));
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // The size test must come first, since the tests after it index into parts.
        if (parts.size() < 3 || !is_time_text(parts[0].trimmed()) || !is_time_text(parts[1].trimmed()))
            continue;
        HistoryRow row;
        row.time = parts[0].trimmed();
        row.elapsed = parts[1].trimmed();
        row.action = parts[2].trimmed();
        // Empty parts are dropped, so an index into details need not match the column in the line.
        for (qsizetype i = 3; i < parts.size(); ++i) {
            if (!parts[i].trimmed().isEmpty())
                row.details.push_back(parts[i].trimmed());
        }
        row.kind = history_kind(row.action, lookup);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString csv_text_cell(const QString& text)
{
    QString cell = text;
    // This must come before the quoting, which would hide the first character: =1,2 becomes '=1,2
    // and then "'=1,2".
    if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    const bool needs_quotes = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
        || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
    if (!needs_quotes)
        return cell;
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString history_kind_name(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::Run:
        return QStringLiteral("run");
    case HistoryKind::Attach:
        return QStringLiteral("attach");
    case HistoryKind::Delete:
        return QStringLiteral("delete");
    case HistoryKind::Test:
        return QStringLiteral("test");
    case HistoryKind::File:
        return QStringLiteral("file");
    case HistoryKind::Other:
        break;
    }
    return QStringLiteral("other");
}

QString history_csv(const std::vector<HistoryRow>& rows)
{
    const QString crlf = QStringLiteral("\r\n");
    QString csv = QStringLiteral("time,elapsed,kind,action,details") + crlf;
    for (const HistoryRow& row : rows) {
        // All details share one cell, so a row has five fields however many there are: a and b
        // become "a | b".
        csv += csv_text_cell(row.time) + QLatin1Char(',') + csv_text_cell(row.elapsed) + QLatin1Char(',')
            + history_kind_name(row.kind) + QLatin1Char(',') + csv_text_cell(row.action) + QLatin1Char(',')
            + csv_text_cell(row.details.join(QStringLiteral(" | "))) + crlf;
    }
    return csv;
}

} // namespace tessary
