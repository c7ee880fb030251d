/*
 * Reads the tab-separated text history into HistoryRow values and writes such rows as CSV.
 * history_rows() walks the lines once, carries the latest date and user header down to the event
 * lines below it, and has history_kind() sort each action text into a kind. history_csv() then
 * turns the spaced clock texts into forms a spreadsheet reads and passes the free text through
 * csv_text_cell().
 */
#include "documents/history_timeline.h"

#include <QRegularExpression>

#include <QTime>

#include <optional>
#include <utility>

namespace tessary {

namespace {

struct KindKeys {
    HistoryKind kind;
    QStringList keys;
};

const std::vector<KindKeys>& kind_keys()
{
    // Each string serves twice: as the key looked up in section "History" and as the text compared
    // directly. A changed spelling would break both matches.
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
    // Hours may have any number of digits, since the writer does not pad them and an elapsed time
    // can pass 99 hours. Minutes and seconds need two digits, and the spaces around the colons are
    // required.
    static const QRegularExpression time(QStringLiteral("^\\d+ : \\d\\d : \\d\\d$"));
    return time.match(s).hasMatch();
}

// "Date:2 - 3 - 2026": the date the writer puts above a session.
QDate header_date(const QString& line)
{
    // Anchored at the end alone, so the label before the date may be in any language. The day
    // comes first: "2 - 3 - 2026" is 2 March. An impossible date such as "31 - 2 - 2026" gives an
    // invalid QDate, and history_rows() then does not take the line as a date header.
    static const QRegularExpression date(QStringLiteral("(\\d{1,2}) - (\\d{1,2}) - (\\d{4})$"));
    const QRegularExpressionMatch match = date.match(line);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

// "User Actions-anna", in the history's language or in English.
std::optional<QString> header_user(const QString& line, const HistoryTextLookup& lookup)
{
    QStringList prefixes{QStringLiteral("User Actions")};
    if (lookup)
        prefixes.prepend(lookup(QStringLiteral("Tessary"), QStringLiteral("User Actions")));
    for (const QString& prefix : prefixes) {
        const QString with_dash = prefix.trimmed() + QLatin1Char('-');
        // An empty translation is passed over; its prefix would be a bare "-" and match any line
        // starting with a dash.
        if (!prefix.trimmed().isEmpty() && line.startsWith(with_dash, Qt::CaseInsensitive))
            return line.mid(with_dash.size()).trimmed();
    }
    return std::nullopt;
}

// "00 : 01 : 57" as "00:01:57".
QString plain_duration(const QString& elapsed)
{
    QStringList parts = elapsed.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return elapsed;
    // Padding does not cut longer parts: "9" becomes "09" and "123" stays "123".
    for (QString& part : parts)
        part = part.trimmed().rightJustified(2, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

} // namespace

QString iso_date_time(const QString& time, const QDate& date)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return {};
    // QTime accepts hours 0 to 23, so "25 : 00 : 00" gives an empty result. Elapsed times
    // therefore go through plain_duration() instead.
    const QTime clock(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
    if (!clock.isValid())
        return {};
    const QString time_text = clock.toString(QStringLiteral("HH:mm:ss"));
    return date.isValid() ? date.toString(Qt::ISODate) + QLatin1Char('T') + time_text : time_text;
}

HistoryKind history_kind(const QString& action, const HistoryTextLookup& lookup)
{
    const QString wanted = action.trimmed();
    for (const KindKeys& entry : kind_keys()) {
        for (const QString& k : entry.keys) {
            // Without a lookup just the English text is compared. The first entry that matches in
            // table order decides the kind.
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
    QDate date;
    QString user;
    for (const QString& line : lines) {
        // Headers stand on lines of their own; event lines have tabs.
        const bool may_be_header = !line.contains(QLatin1Char('\t'));
        // A new date leaves the user as it was until a user line follows, and the other way round.
        if (const QDate header = may_be_header ? header_date(line.trimmed()) : QDate(); header.isValid()) {
            date = header;
            continue;
        }
        if (const std::optional<QString> named
            = may_be_header ? header_user(line.trimmed(), lookup) : std::optional<QString>();
            named) {
            user = *named;
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('\t'));
        // An event needs time, elapsed time and action: "9 : 05 : 03", "00 : 01 : 57", "Delete
        // Object". Lines with fewer parts, or without clock texts in the first two, are skipped.
        if (parts.size() < 3 || !is_time_text(parts[0].trimmed()) || !is_time_text(parts[1].trimmed()))
            continue;
        HistoryRow row;
        row.time = parts[0].trimmed();
        row.elapsed = parts[1].trimmed();
        row.action = parts[2].trimmed();
        // Blank details are left out, so a detail's index need not match its tab position in the
        // line.
        for (qsizetype i = 3; i < parts.size(); ++i) {
            if (!parts[i].trimmed().isEmpty())
                row.details.push_back(parts[i].trimmed());
        }
        row.kind = history_kind(row.action, lookup);
        row.date = date;
        row.user = user;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString csv_text_cell(const QString& text)
{
    QString cell = text;
    // The apostrophe goes in before the quoting, so that it ends up inside the quotes: =1,2
    // becomes "'=1,2".
    if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    const bool needs_quotes = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
        || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
    if (!needs_quotes)
        return cell;
    // Inner quotes are doubled before the outer pair is added; the other way round would double
    // the outer pair too.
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

QString history_csv(const std::vector<HistoryRow>& rows, const ClassOfUser& class_of)
{
    const QString crlf = QStringLiteral("\r\n");
    QString csv = QStringLiteral("date_time,elapsed,user,class,kind,action,details") + crlf;
    for (const HistoryRow& row : rows) {
        const QString when = iso_date_time(row.time, row.date);
        const QString school_class = class_of && !row.user.isEmpty() ? class_of(row.user) : QString();
        // A time that iso_date_time() cannot read is written as it stands, so the row keeps its
        // clock text. The kind name is one of a fixed set without commas or quotes and needs no
        // csv_text_cell().
        csv += csv_text_cell(when.isEmpty() ? row.time : when) + QLatin1Char(',')
            + csv_text_cell(plain_duration(row.elapsed)) + QLatin1Char(',') + csv_text_cell(row.user) + QLatin1Char(',')
            + csv_text_cell(school_class) + QLatin1Char(',') + history_kind_name(row.kind) + QLatin1Char(',')
            + csv_text_cell(row.action) + QLatin1Char(',') + csv_text_cell(row.details.join(QStringLiteral(" | ")))
            + crlf;
    }
    return csv;
}

} // namespace tessary
