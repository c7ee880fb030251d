/*
 * Turns the bytes of a CSV file into columns of numbers, or into one failure with its line.
 * read_measured_file() only fetches a bounded number of bytes; read_measured_data() does the rest
 * and also works on bytes from elsewhere. The first line that is not empty fixes the separator,
 * the decimal mark and the column count, and later lines are held to them. Any failure returns a
 * fresh result from failed(), so half-read data never reaches the caller.
 */
#include "run/measured_data.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <optional>

namespace tessary {

namespace {

// Splits one line at `separator`; quotes ("a;b", with "" for a quote) keep
// separators inside a field.
QStringList split_line(const QString& line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // A doubled quote inside quotes is one quote character, and the extra step skips its
            // second half: "a""b" in quotes becomes a"b. Without the look-ahead the first of the
            // pair would close the field.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            fields.push_back(field.trimmed());
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no separator after it, so it is added here. "1,2," therefore gives three
    // fields, the last one empty, and an open quote ends with its line.
    fields.push_back(field.trimmed());
    return fields;
}

// A number in C notation, or with a decimal comma when `decimal_comma`;
// nothing for any other text, for infinities and for NaN.
std::optional<double> number(QString text, bool decimal_comma)
{
    if (text.isEmpty())
        return std::nullopt;
    // With semicolons as separators "3,5" is 3.5, while "1.234,5" is refused, since its two marks
    // could be read in more than one way.
    if (decimal_comma) {
        // "3,5" or "3.5", never both marks nor two of them (no thousands).
        if (text.count(QLatin1Char(',')) + text.count(QLatin1Char('.')) > 1)
            return std::nullopt;
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    for (const QChar c : text) {
        // Only what a number is written with: no "inf", "nan" or "0x".
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+')
            && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return std::nullopt;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // The character check lets "1e999" and "--5" through; the conversion and the finite check
    // refuse them here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

MeasuredReadResult failed(MeasuredReadFailure failure, int line)
{
    MeasuredReadResult r;
    r.failure = failure;
    r.line = line;
    return r;
}

} // namespace

MeasuredReadResult read_measured_data(const QByteArray& bytes)
{
    if (bytes.size() > measured_max_bytes)
        return failed(MeasuredReadFailure::TooLarge, 0);
    // NUL is valid UTF-8, so the decoder below would not report it.
    if (bytes.contains('\0'))
        return failed(MeasuredReadFailure::NotText, 0);
    QStringDecoder decode(QStringDecoder::Utf8);
    // decode() returns a lazy object, and the assignment to a QString does the decoding.
    // hasError() tells something only after that.
    QString text = decode(bytes);
    if (decode.hasError())
        return failed(MeasuredReadFailure::NotText, 0);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Pairs go first: replacing single '\r' first would turn each "\r\n" into two line ends and
    // make the reported line numbers wrong.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));

    MeasuredReadResult result;
    MeasuredData& data = result.data;
    QChar separator;
    bool decimal_comma = false;
    int columns = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Blank lines are skipped but still counted, so the number matches what a text editor
        // shows.
        const int line_number = static_cast<int>(n + 1);
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty())
            continue;
        if (separator.isNull()) {
            // The first line decides: semicolons, else commas.
            separator = line.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
            decimal_comma = separator == QLatin1Char(';');
        }
        const QStringList fields = split_line(line, separator);
        if (fields.size() > measured_max_columns)
            return failed(MeasuredReadFailure::TooManyColumns, line_number);
        for (const QString& f : fields) {
            if (f.size() > measured_max_field)
                return failed(MeasuredReadFailure::FieldTooLong, line_number);
        }
        if (columns == 0) {
            columns = static_cast<int>(fields.size());
            if (columns < 2)
                return failed(MeasuredReadFailure::NoMeasuredColumn, line_number);
            data.values.assign(static_cast<std::size_t>(columns - 1), {});
            // Only the first cell decides: "t,1,2" is a heading and is done with here, while
            // "0,1,2" gets the names "x", "1", "2" and goes on below as the first row.
            if (!number(fields.front(), decimal_comma)) {
                data.names = fields;
                continue;
            }
            data.names.push_back(QStringLiteral("x"));
            for (int c = 1; c < columns; ++c)
                data.names.push_back(QString::number(c));
        }
        if (fields.size() != columns)
            return failed(MeasuredReadFailure::WrongCellCount, line_number);
        if (data.rows() >= measured_max_rows)
            return failed(MeasuredReadFailure::TooManyRows, line_number);
        const std::optional<double> x = number(fields.front(), decimal_comma);
        if (!x)
            return failed(MeasuredReadFailure::NotANumber, line_number);
        // x grows before the row's other cells are read. If one of them fails, the whole result is
        // dropped, so columns of unequal length are not returned.
        data.x.push_back(*x);
        for (int c = 1; c < columns; ++c) {
            const QString& cell = fields.at(c);
            const std::optional<double> v = number(cell, decimal_comma);
            if (!v && !cell.isEmpty())
                return failed(MeasuredReadFailure::NotANumber, line_number);
            data.values[static_cast<std::size_t>(c - 1)].push_back(v ? *v : std::nan(""));
        }
    }
    // Reached by an empty file and by one that holds nothing but a heading.
    if (data.rows() == 0)
        return failed(MeasuredReadFailure::NoRows, 0);
    return result;
}

MeasuredReadResult read_measured_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(MeasuredReadFailure::Unreadable, 0);
    // One byte more than allowed tells a file that is too large without
    // reading all of it.
    const QByteArray bytes = file.read(measured_max_bytes + 1);
    // A failed read gives an empty or short array; without this check it would be judged as if it
    // were the file's content.
    if (file.error() != QFileDevice::NoError)
        return failed(MeasuredReadFailure::Unreadable, 0);
    return read_measured_data(bytes);
}

} // namespace tessary
