/*
 * Collects values into series and turns each finished record into a row. set_value appends to the
 * series, then commit_row compares the record with the previous one and either takes it back or
 * passes it to the value table, the gauges and the difference columns. rows_ counts committed
 * rows, and a series longer than that holds a value of the open record. Series made from the open
 * table are filled in one go and take no part in commits.
 */
#include "grapher/core/graph_document.h"

#include "wire/wire.h"

#include <algorithm>

namespace grapher {

// The generator is seeded from the id, so equal ids draw the same random sequence for their series
// colours.
GraphDocument::GraphDocument(int id, int kind)
    : id_(id)
    , kind_(kind)
    , random_(static_cast<unsigned>(id) + 1U)
{
    open_table_.ensure_empty_last_row();
}

const Series* GraphDocument::x_series() const
{
    if (x_index_ < 0 || x_index_ >= static_cast<int>(series_.size()))
        return nullptr;
    // Points into series_, so it must not be kept across add_series, which may move the elements.
    return &series_[static_cast<std::size_t>(x_index_)];
}

int GraphDocument::add_series(const QString& name, float minimum, float maximum, bool from_open_table)
{
    // A known name keeps its index, colour and range and just starts again without values.
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i].name == name) {
            series_[i].values.clear();
            return static_cast<int>(i);
        }
    }
    if (static_cast<int>(series_.size()) >= max_series)
        return -1;
    Series s;
    s.name = name;
    s.minimum = minimum;
    s.maximum = maximum;
    s.from_open_table = from_open_table;
    s.colour = series_colour(static_cast<int>(series_.size()) + 1, random_);
    series_.push_back(std::move(s));
    // gauge_values_ runs parallel to series_, and commit_row uses one index for both.
    gauge_values_.push_back(0);
    if (!from_open_table)
        value_table_.add_property_column(name);
    return static_cast<int>(series_.size()) - 1;
}

bool GraphDocument::set_value(int index, float value, bool drag_mode)
{
    if (index < 0 || index >= static_cast<int>(series_.size()))
        return false;
    auto& s = series_[static_cast<std::size_t>(index)];
    // A drag value is replaced each time and adds no row. Otherwise a series takes one value per
    // record: with 5 rows committed the sixth value is stored, and another before the commit is
    // dropped, still returning true.
    if (drag_mode)
        s.drag_value = value;
    else if (rows_ < max_rows && s.values.size() <= rows_)
        s.values.push_back(value);
    return true;
}

GraphDocument::Commit GraphDocument::commit_row()
{
    // Only series that received a value in this record take part.
    bool grown = false;
    // Stays true only if each series outside the open table received a value equal to its previous
    // one. One missing or changed value is enough to make a new row.
    bool repeated = true;
    for (const auto& s : series_) {
        if (s.from_open_table)
            continue;
        auto n = s.values.size();
        if (n <= rows_) {
            repeated = false;
            continue;
        }
        grown = true;
        if (n < 2 || s.values[n - 1] != s.values[n - 2])
            repeated = false;
    }
    // At max_rows set_value stores nothing more, so nothing has grown and the record is reported
    // as full.
    if (!grown)
        return rows_ >= max_rows ? Commit::full : Commit::unchanged;
    // Popping is safe here: repeated means each of these series has at least two values.
    if (repeated) {
        for (auto& s : series_)
            if (!s.from_open_table)
                s.values.pop_back();
        return Commit::unchanged;
    }

    // The row has to exist before values are written to the last row. A series without a new value
    // repeats its latest one there.
    value_table_.add_new_row();
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const auto& s = series_[i];
        if (s.from_open_table || s.values.empty())
            continue;
        // Looked up by name because columns can be deleted or moved; without a column the gauge is
        // still updated. add_property_value adds the 1 back.
        int column = value_table_.column_index(s.name);
        if (column > 0)
            value_table_.add_property_value(column - 1, static_cast<double>(s.values.back()));
        gauge_values_[i] = static_cast<double>(s.values.back());
    }
    // Runs after the values, since it reads the newest row's cells.
    value_table_.process_difference_row();
    ++rows_;
    return Commit::row_added;
}

void GraphDocument::fill_axes()
{
    if (series_.empty())
        return;
    choose_x(0);
    if (series_.size() >= 2)
        series_[1].shown = true;
}

void GraphDocument::choose_x(int index)
{
    // An index out of range leaves the plot without an X series. The is_x flags mirror x_index_,
    // so both are set here together.
    x_index_ = index >= 0 && index < static_cast<int>(series_.size()) ? index : -1;
    for (std::size_t i = 0; i < series_.size(); ++i)
        series_[i].is_x = static_cast<int>(i) == x_index_;
}

void GraphDocument::set_shown(int index, bool shown)
{
    if (index >= 0 && index < static_cast<int>(series_.size()))
        series_[static_cast<std::size_t>(index)].shown = shown;
}

void GraphDocument::keep(bool legend)
{
    // Kept graphs are copies of the points, so delete_values leaves them intact. Without an X
    // series there is nothing to plot against and nothing is kept.
    const Series* x = x_series();
    if (!x)
        return;
    for (const auto& s : series_) {
        if (!s.shown || s.values.empty())
            continue;
        KeptGraph graph;
        graph.colour = s.colour;
        graph.caption = s.name + QStringLiteral("( ") + x->name + QStringLiteral(" )");
        graph.minimum = s.minimum;
        graph.maximum = s.maximum;
        graph.legend = legend;
        // X and Y can differ in length, and only complete pairs are copied: 10 and 8 values give 8
        // points.
        std::size_t n = std::min(s.values.size(), x->values.size());
        graph.points.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            graph.points.emplace_back(static_cast<double>(x->values[i]), static_cast<double>(s.values[i]));
        kept_.push_back(std::move(graph));
    }
}

void GraphDocument::delete_values()
{
    for (auto& s : series_)
        s.values.clear();
    // Must fall to 0 with the values: set_value and commit_row compare series lengths with it.
    rows_ = 0;
}

void GraphDocument::clear_values()
{
    delete_values();
    value_table_.clear();
    std::fill(gauge_values_.begin(), gauge_values_.end(), 0.0);
    kept_.clear();
}

void GraphDocument::set_markers(bool on)
{
    markers_on_ = on;
    if (!on)
        for (auto& s : series_)
            s.marker = QPointF(-10, -10);
}

bool GraphDocument::make_graph_from_open_table()
{
    const CalcTable& table = open_table_;
    // The header and the empty last row already make two, so data starts at three rows.
    if (table.rows() < 3)
        return false;
    // All series are set up before any is filled. add_series empties a series whose name it knows,
    // so in a single pass a second column of the same name would wipe the values of the first.
    std::vector<int> targets;
    for (int column = 1; column < table.columns(); ++column)
        targets.push_back(add_series(table.cell(column, 0), -1000000.0F, 1000000.0F, true));
    // An X series that is already chosen is kept.
    if (x_index_ < 0)
        fill_axes();
    for (int column = 1; column < table.columns(); ++column) {
        int target = targets[static_cast<std::size_t>(column - 1)];
        if (target < 0)
            continue;
        auto& values = series_[static_cast<std::size_t>(target)].values;
        // Row 0 is the header. A cell that does not parse is skipped, and the values below it move
        // up.
        for (int row = 1; row < table.rows(); ++row) {
            auto number = wire::parse_number(table.cell(column, row).trimmed().toStdString());
            if (number && values.size() < max_rows)
                values.push_back(*number);
        }
    }
    return true;
}

} // namespace grapher
