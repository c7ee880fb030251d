#pragma once
// The data of one graph window: its series, value table, open table, bar
// values and kept graphs. Display-free; the window paints from it.

#include "grapher/core/calc_table.h"
#include "grapher/core/gauges.h"
#include "plot/plot_renderer.h"
#include "plot/series.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <random>
#include <vector>

namespace grapher {

// The plot's parts live in shared/plot, where the main program draws them too.
using tessary::plot::KeptGraph;
using tessary::plot::paint_plot;
using tessary::plot::PlotData;
using tessary::plot::PlotPaintOptions;
using tessary::plot::PlotView;
using tessary::plot::Series;
using tessary::plot::series_colour;

class GraphDocument {
public:
    // Series one window holds at most; further ones are not added.
    static constexpr int max_series = 64;
    // Rows one window holds at most; values past it are not stored.
    static constexpr std::size_t max_rows = 200000;

    GraphDocument(int id, int kind);

    int id() const { return id_; }
    int kind() const { return kind_; }

    const std::vector<Series>& series() const { return series_; }
    std::vector<Series>& series() { return series_; }
    int x_index() const { return x_index_; }
    const Series* x_series() const;

    // Adds a series, or empties the values of the series of that name.
    // Returns the index of the series, -1 when the window is full.
    int add_series(const QString& name, float minimum, float maximum, bool from_open_table = false);

    // Stores a value for the series at `index` (0-based): its drag value in drag
    // mode, otherwise a new value. False for an index the window does not have.
    bool set_value(int index, float value, bool drag_mode);

    enum class Commit { row_added, unchanged, full };
    // Ends a values record: a row that repeats the previous one is taken back.
    Commit commit_row();
    std::size_t row_count() const { return rows_; }

    // X = the first series, the second shown as Y.
    void fill_axes();
    void choose_x(int index);
    void set_shown(int index, bool shown);

    void keep(bool legend);
    void delete_values();
    // "Clear values": values, value table, bars and kept graphs.
    void clear_values();
    const std::vector<KeptGraph>& kept() const { return kept_; }
    // The series and kept graphs as the plot renderer reads them.
    PlotData plot_data() const { return PlotData{&series_, x_index_, &kept_, markers_on_}; }

    bool markers_on() const { return markers_on_; }
    void set_markers(bool on);

    CalcTable& value_table() { return value_table_; }
    const CalcTable& value_table() const { return value_table_; }
    CalcTable& open_table() { return open_table_; }
    const CalcTable& open_table() const { return open_table_; }

    GaugeKind gauge_kind() const { return gauge_kind_; }
    void set_gauge_kind(GaugeKind kind) { gauge_kind_ = kind; }
    // Current value of each series' gauge, in series order (0 at start).
    const std::vector<double>& gauge_values() const { return gauge_values_; }

    // Turns the open table into series; false when it has no data rows.
    bool make_graph_from_open_table();

private:
    int id_;
    int kind_;
    std::vector<Series> series_;
    int x_index_ = -1;
    std::size_t rows_ = 0;
    std::vector<KeptGraph> kept_;
    bool markers_on_ = false;
    CalcTable value_table_;
    CalcTable open_table_;
    GaugeKind gauge_kind_ = GaugeKind::horizontal;
    std::vector<double> gauge_values_;
    std::mt19937 random_;
};

} // namespace grapher
