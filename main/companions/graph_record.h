#pragma once
// The graph records: for every graph, bar-chart or value-table window that
// the graph program shows for us, which sliders it shows, under which
// legends, and its window number. After each run step the values of every
// recorded slider go out in one values message; a record goes when its
// window is closed, its slider is destroyed or the model is cleared.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// The window kind as the graph program knows it (the page shown first).
enum class GraphKind : std::uint8_t { ValueTable = 1, Bars = 2, Graph = 3 };

// The sheet's graph commands: 1 graph, 2 bar chart, 3 value table.
std::optional<GraphKind> graph_kind_of_command(int type);

// Requests to the graph program beyond windows and values.
enum class GraphControl : std::uint8_t { KeepGraphs, Minimise, Restore, Raise };

// One slider's attribute as a graph window sees it. Sliders implement it;
// the records only point at them and are told when one goes away.
class GraphSeriesSource {
public:
    virtual ~GraphSeriesSource() = default;
    virtual double value() const = 0;
    virtual double minimum() const = 0;
    virtual double maximum() const = 0;
};

struct GraphOpenSeries {
    QString legend;
    double minimum = 0;
    double maximum = 0;
};

struct GraphValuesRecord {
    std::uint8_t id = 0;
    // (1-based position, value) pairs in series order.
    std::vector<std::pair<std::uint8_t, double>> values;
};

// What the records ask of the graph program; the wire encoding lives behind
// it (one implementation writes the protocol bytes to the link).
class GraphMessageWriter {
public:
    virtual ~GraphMessageWriter() = default;
    virtual void open(std::uint8_t id, GraphKind kind, const std::vector<GraphOpenSeries>& series) = 0;
    virtual void values(const std::vector<GraphValuesRecord>& records) = 0;
    virtual void control(GraphControl code) = 0;
    virtual void quit() = 0;
};

struct GraphRecord {
    static constexpr int max_series = 5;

    std::uint8_t id = 0;
    GraphKind kind = GraphKind::Graph;
    std::vector<const GraphSeriesSource*> sliders;
    std::vector<QString> legends;
    // Set once the open message went out; values go only to opened windows.
    bool opened = false;
    // A formula plot has no sliders: its values come from the plot itself.
    bool formula_plot = false;

    int count() const { return static_cast<int>(sliders.size()); }
    bool holds(const GraphSeriesSource* slider) const;
};

// A formula drawn over a range of its variable without any model: a
// value-table window with the result column first and the variable second.
struct FormulaPlot {
    QString result_legend; // e.g. "y"
    QString variable_legend; // e.g. "x"
    double from = 0;
    double to = 100;
    int steps = 120; // the engine resolution
    // The formula's value for one value of the variable; empty when it
    // cannot be computed there (that step leaves the result out).
    std::function<std::optional<double>(double)> evaluate;
};

class GraphRegistry {
public:
    // Window numbers travel as one byte, and the close report is read as a
    // signed one: numbers stay in 1..127 and are reused when windows close.
    static constexpr int max_id = 127;
    static constexpr std::size_t max_companion_windows = 200;

    // `history` receives one user action: the text and, for a chosen
    // series, its legend. May be empty.
    using HistoryFn = std::function<void(const QString& action, const QString& detail)>;

    explicit GraphRegistry(GraphMessageWriter& writer, HistoryFn history = {});

    // Starts defining a window of the sheet's graph command type (1 graph,
    // 2 bar chart, 3 value table). Returns the new record, or nothing when no
    // computing relation is on the sheet or no window number is free; the
    // window tells the user why.
    GraphRecord* open_graph(int type, bool sheet_has_computing_relation);
    bool add_series(GraphRecord* record, const QString& legend, const GraphSeriesSource* slider);
    // "OK" of the attribute choice: opens the window when it has at least two
    // series, otherwise drops the record. Returns whether it was opened.
    bool confirm(std::uint8_t id);
    // "Exit" of the attribute choice: drops the record.
    void cancel(std::uint8_t id);

    // After each run step and propagation: one values message (split when
    // long) with every opened window's current values.
    void graph_update();

    void window_closed(int id);
    void drop_records_of(const GraphSeriesSource* slider);
    void clear_all();

    // "play" starts a run: the graph program keeps the graphs drawn so far.
    void keep_graphs();
    // The user closes the model window.
    void quit();

    // Sends the formula plot's open and one values message per step.
    // Returns the window number, or 0 when none was opened.
    int plot_formula(const FormulaPlot& plot);

    // The graph program reported an opened window (an opaque number).
    void companion_window_opened(std::uint32_t handle);
    // 0 minimise, 1 restore, 3 no longer on top, 4 on top: the graph
    // program moves its own windows when asked.
    void show_companions(int mode);
    const std::vector<std::uint32_t>& companion_windows() const { return companion_windows_; }

    const std::vector<std::unique_ptr<GraphRecord>>& records() const { return records_; }
    const GraphRecord* find(int id) const;

private:
    std::optional<std::uint8_t> next_id();
    void release(int id);

    GraphMessageWriter& writer_;
    HistoryFn history_;
    std::vector<std::unique_ptr<GraphRecord>> records_;
    int last_id_ = 0;
    std::vector<std::uint32_t> companion_windows_;
};

} // namespace tessary
