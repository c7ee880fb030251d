/*
 * Stores the table as rows of strings and derives difference columns from them by parsing the text
 * back into numbers. Values arrive as a record: add_new_row, then add_property_value for each
 * value, then process_difference_row, which reads the cells just written. Reads outside the grid
 * give an empty string and writes there are dropped, so callers grow the table first. columns_ is
 * the common width of the rows and has to change together with them.
 */
#include "grapher/core/calc_table.h"

#include "wire/wire.h"

#include <QStringList>

#include <algorithm>

namespace grapher {

namespace {

const QChar delta(0x0394);

} // namespace

CalcTable::CalcTable()
{
    // With no rows yet, clear() builds the starting grid: a blank header and one blank row.
    clear();
}

QString CalcTable::cell(int column, int row) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= columns_)
        return {};
    const auto& line = cells_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < line.size() ? line[static_cast<std::size_t>(column)] : QString();
}

void CalcTable::set_cell(int column, int row, const QString& text)
{
    if (row < 0 || row >= rows() || column < 0 || column >= columns_)
        return;
    auto& line = cells_[static_cast<std::size_t>(row)];
    if (line.size() <= static_cast<std::size_t>(column))
        line.resize(static_cast<std::size_t>(columns_));
    line[static_cast<std::size_t>(column)] = text;
}

QString CalcTable::display(int column, int row) const
{
    QString text = cell(column, row);
    // Headers, row numbers and full precision need no shortening.
    if (row == 0 || column == 0 || precision_ == 4)
        return text;
    auto number = wire::parse_number(text.toStdString());
    if (!number)
        return text;
    // Shorten the 4-decimal text, never below its integer part.
    QString fixed = text.contains(QLatin1Char('.')) && text.size() - text.indexOf(QLatin1Char('.')) == 5
        ? text
        : number_text(static_cast<double>(*number));
    // Digits are cut off, not rounded: 1.2399 at precision 2 loses 2 characters and shows 1.23.
    // Precision -1 cuts 5, which also takes the point, so 12.3456 shows 12.
    int cut = 4 - precision_;
    return fixed.left(std::max<qsizetype>(fixed.indexOf(QLatin1Char('.')), fixed.size() - cut));
}

void CalcTable::clear()
{
    // The header is saved before the rows go, so column names survive. The width and the
    // difference settings stay too, and new rows go on filling those columns.
    std::vector<QString> header
        = cells_.empty() ? std::vector<QString>(static_cast<std::size_t>(columns_)) : cells_.front();
    cells_.clear();
    cells_.push_back(std::move(header));
    cells_.emplace_back(static_cast<std::size_t>(columns_));
    current_row_ = 1;
}

void CalcTable::add_column()
{
    ++columns_;
    for (auto& line : cells_)
        line.resize(static_cast<std::size_t>(columns_));
}

void CalcTable::add_row()
{
    cells_.emplace_back(static_cast<std::size_t>(columns_));
}

void CalcTable::add_property_column(const QString& name)
{
    // A new table already has a blank column 1, which takes the first name. The second name finds
    // it used, widens the table to 3 columns and goes into column 2.
    if (!cell(1, 0).isEmpty())
        add_column();
    set_cell(columns_ - 1, 0, name);
}

void CalcTable::add_new_row()
{
    // An empty number cell in row 1 means that row is still the blank one left by clear(), so the
    // first record fills it instead of adding a row.
    if (!cell(0, 1).isEmpty())
        add_row();
}

void CalcTable::add_property_value(int index, double value)
{
    // The value goes into the newest row. index counts data columns from 0, so index 0 is column
    // 1. Writing the row number is also what tells add_new_row that row 1 is in use.
    int row = rows() - 1;
    set_cell(0, row, QString::number(row));
    set_cell(index + 1, row, number_text(value));
    current_row_ = row;
}

void CalcTable::set_precision(int precision)
{
    // Any other precision is ignored and the current one stays.
    if (precision == 4 || precision == 2 || precision == 1 || precision == -1)
        precision_ = precision;
}

bool CalcTable::value_at(int column, int row, double& value) const
{
    auto number = wire::parse_number(cell(column, row).toStdString());
    if (!number)
        return false;
    value = static_cast<double>(*number);
    return true;
}

bool CalcTable::add_difference_column(const QString& a, const QString& b)
{
    int column_a = column_index(a);
    int column_b = column_index(b);
    // Rejects a name that was not found (-1) as well as the row number column 0.
    if (column_a < 1 || column_b < 1)
        return false;
    // There is one A - B column at a time: a second call reuses it and overwrites its header and
    // cells.
    if (diff_column_ < 0) {
        add_column();
        diff_column_ = columns_ - 1;
    }
    diff_a_ = column_a;
    diff_b_ = column_b;
    set_cell(diff_column_, 0, a + QStringLiteral(" - ") + b);
    // Fills the rows that already exist; later ones are filled by process_difference_row. A row
    // where either cell is no number stays blank.
    for (int row = 1; row < rows(); ++row) {
        double x = 0, y = 0;
        bool ok = value_at(diff_a_, row, x) && value_at(diff_b_, row, y);
        set_cell(diff_column_, row, ok ? number_text(x - y) : QString());
    }
    return true;
}

void CalcTable::fill_delta(int column, int source, int row)
{
    // Source values 3, 5 and 4 in rows 1 to 3 give 0.0000, 2.0000 and -1.0000. From row 2 on, both
    // this cell and the one above must be numbers, else the result is blank.
    double now = 0, before = 0;
    if (row == 1) {
        // The first row has nothing before it; a header is no number.
        set_cell(column, row, value_at(source, row, now) ? number_text(0) : QString());
        return;
    }
    bool ok = value_at(source, row, now) && value_at(source, row - 1, before);
    set_cell(column, row, ok ? number_text(now - before) : QString());
}

bool CalcTable::add_difference_previous_column(const QString& name)
{
    int source = column_index(name);
    if (source < 1)
        return false;
    // Remembered so that process_difference_row can extend the column with each new row.
    delta_names_.push_back(name);
    add_column();
    int column = columns_ - 1;
    set_cell(column, 0, QString(delta) + name);
    for (int row = 1; row < rows(); ++row)
        fill_delta(column, source, row);
    return true;
}

void CalcTable::process_difference_row()
{
    int row = rows() - 1;
    if (row < 1)
        return;
    if (diff_column_ > 0 && diff_a_ > 0 && diff_b_ > 0) {
        double x = 0, y = 0;
        bool ok = value_at(diff_a_, row, x) && value_at(diff_b_, row, y);
        set_cell(diff_column_, row, ok ? number_text(x - y) : QString());
    }
    // Names are looked up again for each row because deleting a column moves the indexes. A
    // deleted source is skipped, and a deleted delta column simply finds no matching header.
    for (const auto& name : delta_names_) {
        int source = column_index(name);
        if (source < 1)
            continue;
        for (int column = 1; column < columns_; ++column)
            if (cell(column, 0) == QString(delta) + name)
                fill_delta(column, source, row);
    }
}

int CalcTable::column_index(const QString& name) const
{
    // The match is exact, and the leftmost of equal names wins.
    for (int column = 0; column < columns_; ++column)
        if (cell(column, 0) == name)
            return column;
    return -1;
}

void CalcTable::delete_column(int column)
{
    // Column 0 and the last remaining data column cannot be deleted, so a row keeps at least two
    // cells.
    if (column < 1 || column >= columns_ || columns_ <= 2)
        return;
    for (auto& line : cells_)
        if (static_cast<std::size_t>(column) < line.size())
            line.erase(line.begin() + column);
    --columns_;
    for (auto& line : cells_)
        line.resize(static_cast<std::size_t>(columns_));
    // Without its result or one of its sources the difference can no longer be kept up, so all
    // three indexes are dropped together. The next add_difference_column then starts a new column.
    if (column == diff_column_ || column == diff_a_ || column == diff_b_) {
        diff_column_ = diff_a_ = diff_b_ = -1;
    } else {
        // Columns right of the deleted one move left: deleting 2 turns index 4 into 3 and leaves 1
        // as it is. An unset -1 is never above column, so it stays.
        auto shift = [column](int& index) {
            if (index > column)
                --index;
        };
        shift(diff_column_);
        shift(diff_a_);
        shift(diff_b_);
    }
}

QString CalcTable::copy(const CellRange& range) const
{
    QString text;
    // The range is clamped to the grid, and an inverted one yields no text. Each cell, the last
    // one included, is followed by a tab, which paste takes off again.
    for (int row = std::max(0, range.top); row <= std::min(range.bottom, rows() - 1); ++row) {
        for (int column = std::max(0, range.left); column <= std::min(range.right, columns_ - 1); ++column) {
            text += cell(column, row);
            text += QLatin1Char('\t');
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

PasteResult CalcTable::paste(const QString& text, int top, int left)
{
    PasteResult result;
    top = std::max(0, top);
    left = std::max(0, left);
    // Splitting at the line feed and chopping a carriage return accepts both kinds of line end.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int row = top;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the text's final line end
        QStringList fields = line.split(QLatin1Char('\t'));
        // A trailing tab leaves an empty last field: it is no cell.
        if (fields.size() > 1 && fields.back().isEmpty())
            fields.removeLast();
        while (row >= rows())
            add_row();
        int column = left;
        for (const auto& field : fields) {
            // Checked before the columns grow, so a huge text cannot widen the table past the
            // limit. What was written so far stays.
            if (result.cells_written >= max_pasted_cells) {
                result.truncated = true;
                ensure_empty_last_row();
                return result;
            }
            while (column >= columns_)
                add_column();
            set_cell(column, row, field);
            ++result.cells_written;
            ++column;
        }
        ++row;
    }
    ensure_empty_last_row();
    return result;
}

void CalcTable::ensure_empty_last_row()
{
    const auto& last = cells_.back();
    // Column 0 is left out, so a row holding just its number counts as empty. The result is worked
    // out before add_row, which can move the rows and leave last dangling.
    bool empty = std::all_of(last.begin() + 1, last.end(), [](const QString& s) { return s.isEmpty(); });
    if (!empty || rows() < 2)
        add_row();
}

} // namespace grapher
