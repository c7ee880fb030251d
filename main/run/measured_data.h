#pragma once
// Measurements a class took, read from a CSV file to lie beside a sweep's
// runs: a first column of times or input values, then one or more measured
// quantities. Fields are separated by commas or by semicolons; with
// semicolons a number may carry a decimal comma ("3,5", or a point), as
// spreadsheets in many languages write it. The file is outside input: its size, its rows,
// columns and fields are bounded and every row is counted against the
// header.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace tessary {

struct MeasuredData {
    // The first column's heading, then one per measured quantity; a file
    // without a heading line gets "x", "1", "2"...
    QStringList names;
    std::vector<double> x; // one per row
    // [quantity][row]; an empty cell is NaN (no point there).
    std::vector<std::vector<double>> values;
    int rows() const { return static_cast<int>(x.size()); }
};

enum class MeasuredReadFailure {
    None,
    Unreadable, // the file could not be opened or read
    TooLarge, // more than measured_max_bytes
    NotText, // holds NUL bytes or is no UTF-8
    NoRows, // no row of numbers
    TooManyRows,
    TooManyColumns,
    NoMeasuredColumn, // a single column
    FieldTooLong,
    WrongCellCount, // a row with more or fewer cells than the heading
    NotANumber, // a cell that is neither a number nor empty (the first column must be a number)
};

inline constexpr qint64 measured_max_bytes = 4 * 1024 * 1024;
inline constexpr int measured_max_rows = 100000;
inline constexpr int measured_max_columns = 17; // the first column and 16 quantities
inline constexpr int measured_max_field = 200;

struct MeasuredReadResult {
    MeasuredReadFailure failure = MeasuredReadFailure::None;
    int line = 0; // the line (from 1) that failed, 0 when none applies
    MeasuredData data;
    bool ok() const { return failure == MeasuredReadFailure::None; }
};

MeasuredReadResult read_measured_data(const QByteArray& bytes);
MeasuredReadResult read_measured_file(const QString& path);

} // namespace tessary
