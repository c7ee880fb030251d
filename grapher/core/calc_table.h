#pragma once
// The string grid behind the value table and the open table: row 0 holds the
// column headers, column 0 the row numbers. Numbers are written with 4
// decimals; the display precision only shortens what is shown.

#include <QString>

#include <cstddef>
#include <vector>

namespace grapher {

struct CellRange {
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive
};

struct PasteResult {
    int cells_written = 0;
    bool truncated = false; // the text held more cells than a paste takes
};

class CalcTable {
public:
    // Most cells one paste writes; the rest of a huge text is left out.
    static constexpr int max_pasted_cells = 100000;

    CalcTable();

    int rows() const { return static_cast<int>(cells_.size()); }
    int columns() const { return columns_; }
    QString cell(int column, int row) const;
    void set_cell(int column, int row, const QString& text);
    // The text as shown: numbers shortened to the precision.
    QString display(int column, int row) const;

    void clear();
    void add_column();
    void add_row();
    void add_property_column(const QString& name);
    void add_new_row();
    void add_property_value(int index, double value);
    int current_row() const { return current_row_; }
    void set_current_row(int row) { current_row_ = row; }

    int precision() const { return precision_; }
    void set_precision(int precision);

    // The A - B column; false when either name is not a column.
    bool add_difference_column(const QString& a, const QString& b);
    // The "Δ"+name column of step differences; false when `name` is not a column.
    bool add_difference_previous_column(const QString& name);
    // Fills the difference cells of the newest row.
    void process_difference_row();
    int difference_column() const { return diff_column_; }

    int column_index(const QString& name) const;
    void delete_column(int column);

    QString copy(const CellRange& range) const;
    PasteResult paste(const QString& text, int top, int left);

    // The open table keeps an empty row at its end.
    void ensure_empty_last_row();

    static QString number_text(double value) { return QString::number(value, 'f', 4); }

private:
    bool value_at(int column, int row, double& value) const;
    void fill_delta(int column, int source, int row);

    std::vector<std::vector<QString>> cells_; // [row][column]
    int columns_ = 2;
    int precision_ = 4;
    int diff_column_ = -1, diff_a_ = -1, diff_b_ = -1;
    std::vector<QString> delta_names_;
    int current_row_ = 1;
};

} // namespace grapher
