#pragma once
// The text history read back as a timeline: one row per action with its
// clock time, the time since the history began, the action and its details,
// and the kind of action a teacher filters by. Also its CSV form for a grade
// sheet.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tessary {

enum class HistoryKind { Other, Run, Attach, Delete, Test, File };

struct HistoryRow {
    QString time; // "9 : 05 : 03"
    QString elapsed;
    QString action; // the text of the action in the history's language
    QStringList details;
    HistoryKind kind = HistoryKind::Other;
    QDate date; // of the date header above it; invalid when there is none
    QString user; // named by that header
};

// Looks up a text of the language files by section and key.
using HistoryTextLookup = std::function<QString(const QString& section, const QString& key)>;

// The kind of an action text, by the action keys of section "History" in
// the language `lookup` gives (and the English texts, for histories written
// in another language).
HistoryKind history_kind(const QString& action, const HistoryTextLookup& lookup);

// The event lines of a text history (date headers and blank lines skipped).
std::vector<HistoryRow> history_rows(const QString& text, const HistoryTextLookup& lookup);

// A CSV field: quoted when needed, and a leading =, +, - or @ made plain
// text, so that a spreadsheet never runs a name typed by a pupil.
QString csv_text_cell(const QString& text);

// The class a user belongs to, for the CSV's class column.
using ClassOfUser = std::function<QString(const QString& user)>;

// "date_time,elapsed,user,class,kind,action,details" and one line per row,
// CR LF ends; the date-time in ISO 8601 (local time, "2026-03-02T09:05:03",
// the time alone without a date header) and the elapsed time as
// "hh:mm:ss", so that a spreadsheet reads both.
QString history_csv(const std::vector<HistoryRow>& rows, const ClassOfUser& class_of = {});
// "9 : 05 : 03" as ISO 8601 on `date`; empty when it is no clock text.
QString iso_date_time(const QString& time, const QDate& date);
QString history_kind_name(HistoryKind kind);

} // namespace tessary
