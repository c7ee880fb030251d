#pragma once
// The rows of a run as comma-separated values: a header "step" and one
// "object:attribute" column per slider, then one line per step with the
// values in 10 significant digits, independent of the locale.

#include "run/run_rows.h"

#include <QString>

#include <vector>

namespace tessary {

// One field, quoted when it holds a comma, a quote or a line break.
QString csv_field(const QString& text);
// "step,<header>,<header>..." without a line end.
QString csv_header_line(const std::vector<RunColumn>& columns);
// "<step>,<value>,<value>..." without a line end.
QString csv_row_line(const RunRow& row);
// A value as the rows write it ("%.10g", point as decimal separator).
QString csv_number(double value);

} // namespace tessary
