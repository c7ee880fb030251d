/*
 * Builds the lines of a table as text: the header and row functions join their fields with commas,
 * and csv_field and csv_number turn one text or value into a field.
 */
#include "run/run_csv.h"

#include "platform/number_format.h"

namespace tessary {

QString csv_field(const QString& text)
{
    const bool needs_quotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needs_quotes)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so the outer pair stays single: a"b
    // becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csv_header_line(const std::vector<RunColumn>& columns)
{
    QString line = QStringLiteral("step");
    for (const RunColumn& c : columns)
        line += QLatin1Char(',') + csv_field(c.header);
    return line;
}

QString csv_number(double value)
{
    return QString::fromStdString(general_number_text(value, 10));
}

QString csv_row_line(const RunRow& row)
{
    QString line = QString::number(row.step);
    for (double v : row.values)
        line += QLatin1Char(',') + csv_number(v);
    return line;
}

} // namespace tessary
