/*
 * Keeps one record per graph window and turns changes into open, values and control requests on
 * the writer. A slider window goes through open_graph, add_series and then confirm, which sends
 * the open request; from then on graph_update includes it. A formula plot skips those steps and
 * sends its whole table at once. Both paths share records_ for the numbers in use and last_id_ for
 * choosing the next. Nothing here locks, so calls must not overlap across threads.
 */
#include "companions/graph_record.h"

#include "platform/language.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace tessary {

std::optional<GraphKind> graph_kind_of_command(int type)
{
    switch (type) {
    case 1:
        return GraphKind::Graph;
    case 2:
        return GraphKind::Bars;
    case 3:
        return GraphKind::ValueTable;
    default:
        return std::nullopt;
    }
}

bool GraphRecord::holds(const GraphSeriesSource* slider) const
{
    return std::find(sliders.begin(), sliders.end(), slider) != sliders.end();
}

GraphRegistry::GraphRegistry(GraphMessageWriter& writer, HistoryFn history)
    : writer_(writer)
    , history_(std::move(history))
{
}

// Each record has its own heap allocation, so the pointer stays valid while records_ grows, but
// dangles once that record is erased.
const GraphRecord* GraphRegistry::find(int id) const
{
    for (const auto& record : records_) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

std::optional<std::uint8_t> GraphRegistry::next_id()
{
    // Counts on from the last number given, skipping numbers in use, so that
    // a closed window's number comes back only after the others.
    for (int step = 1; step <= max_id; ++step) {
        // Stays in 1..127 and wraps: after 5 comes 6, after 127 comes (127 + 1 - 1) % 127 + 1 = 1.
        // With all 127 in use the loop runs out and the caller gets nothing.
        const int candidate = (last_id_ + step - 1) % max_id + 1;
        if (!find(candidate)) {
            last_id_ = candidate;
            return static_cast<std::uint8_t>(candidate);
        }
    }
    return std::nullopt;
}

GraphRecord* GraphRegistry::open_graph(int type, bool sheet_has_computing_relation)
{
    const auto kind = graph_kind_of_command(type);
    if (!kind)
        return nullptr;
    // Recorded before the checks below, so the history also shows attempts that open no window.
    // The index type - 1 fits the table because other types have already returned.
    if (history_) {
        static const char* const keys[] = {"Open Graph", "Bar Graph", "Value Matrix"};
        history_(text(QStringLiteral("History"), QString::fromLatin1(keys[type - 1])), {});
    }
    if (!sheet_has_computing_relation)
        return nullptr;
    trace(0, 0, "OpenGraph-type %d", type);
    const auto id = next_id();
    if (!id) {
        trace(2, 0, "no free graph window number");
        return nullptr;
    }
    trace(0, 0, "CREATE NEW GRAPF");
    auto record = std::make_unique<GraphRecord>();
    record->id = *id;
    record->kind = *kind;
    records_.push_back(std::move(record));
    return records_.back().get();
}

bool GraphRegistry::add_series(GraphRecord* record, const QString& legend, const GraphSeriesSource* slider)
{
    // A sixth series, a slider already in the record or an empty legend leaves the record
    // unchanged. Sliders and legends grow together here, so one index serves both.
    if (!record || !slider || legend.isEmpty() || record->count() >= GraphRecord::max_series || record->holds(slider))
        return false;
    record->sliders.push_back(slider);
    record->legends.push_back(legend);
    if (history_)
        history_(text(QStringLiteral("History"), QStringLiteral("Graph :Choose Attribute")), legend);
    trace(0, 0, "New legend:%s", qUtf8Printable(legend));
    return true;
}

bool GraphRegistry::confirm(std::uint8_t id)
{
    auto it = std::find_if(records_.begin(), records_.end(), [id](const auto& r) { return r->id == id; });
    if (it == records_.end())
        return false;
    GraphRecord& record = **it;
    // A repeated confirm succeeds without sending a second open request.
    if (record.opened)
        return true;
    trace(0, 0, "CID_ATTRS %d", record.count());
    // release destroys the record, so the pointer from open_graph must not be used after a false
    // result.
    if (record.count() < 2) {
        release(id);
        return false;
    }
    std::vector<GraphOpenSeries> series;
    for (int i = 0; i < record.count(); ++i) {
        const auto* slider = record.sliders[static_cast<std::size_t>(i)];
        series.push_back({record.legends[static_cast<std::size_t>(i)], slider->minimum(), slider->maximum()});
    }
    writer_.open(record.id, record.kind, series);
    record.opened = true;
    return true;
}

void GraphRegistry::cancel(std::uint8_t id)
{
    const GraphRecord* record = find(id);
    if (record && !record->opened)
        release(id);
}

void GraphRegistry::graph_update()
{
    std::vector<GraphValuesRecord> out;
    for (const auto& record : records_) {
        trace(0, 0, "LOOP GraphUpdateK windowsid =%d", record->id);
        // Formula plots are marked opened but have no sliders; without this test they would go out
        // as empty records.
        if (!record->opened || record->formula_plot)
            continue;
        trace(0, 0, "GraphUpdateK windowsid %d", record->id);
        GraphValuesRecord values{record->id, {}};
        for (int i = 0; i < record->count(); ++i)
            values.values.emplace_back(
                static_cast<std::uint8_t>(i + 1), record->sliders[static_cast<std::size_t>(i)]->value());
        out.push_back(std::move(values));
    }
    trace(0, 0, "NewUpdateValueBy GraphUpdate OPEN WINDOWS %d", static_cast<int>(records_.size()));
    if (!out.empty())
        writer_.values(out);
}

void GraphRegistry::release(int id)
{
    std::erase_if(records_, [id](const auto& r) { return r->id == id; });
}

void GraphRegistry::window_closed(int id)
{
    release(id);
}

// The whole record goes, even if its other sliders live on. This must run before the next confirm
// or graph_update once a slider goes away, since those read through the stored pointer.
void GraphRegistry::drop_records_of(const GraphSeriesSource* slider)
{
    std::erase_if(records_, [slider](const auto& r) { return r->holds(slider); });
}

void GraphRegistry::clear_all()
{
    records_.clear();
}

void GraphRegistry::keep_graphs()
{
    writer_.control(GraphControl::KeepGraphs);
}

void GraphRegistry::quit()
{
    writer_.quit();
}

int GraphRegistry::plot_formula(const FormulaPlot& plot)
{
    if (!plot.evaluate || plot.steps < 1 || !std::isfinite(plot.from) || !std::isfinite(plot.to))
        return 0;
    const auto id = next_id();
    if (!id)
        return 0;
    // Computed first, so that the result column's range is known when the
    // window opens.
    struct Step {
        double x;
        std::optional<double> y;
    };
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(plot.steps));
    double low = 0;
    double high = 0;
    bool any = false;
    for (int i = 0; i < plot.steps; ++i) {
        // With 0 to 100 in 120 steps, i = 60 gives 50 and the last, i = 119, about 99.17; the end
        // value itself is not sampled. A reversed range counts down.
        const double x = plot.from + (plot.to - plot.from) * i / plot.steps;
        auto y = plot.evaluate(x);
        // NaN and infinity count as not computable, which keeps them out of the column's range.
        if (y && !std::isfinite(*y))
            y.reset();
        if (y) {
            // The first result replaces the initial zeros, so results from 5 to 9 give the range
            // 5..9, not 0..9. With no result at all the range stays 0..0.
            low = any ? std::min(low, *y) : *y;
            high = any ? std::max(high, *y) : *y;
            any = true;
        }
        steps.push_back({x, y});
    }
    auto record = std::make_unique<GraphRecord>();
    record->id = *id;
    record->kind = GraphKind::ValueTable;
    record->legends = {plot.result_legend, plot.variable_legend};
    record->formula_plot = true;
    record->opened = true;
    records_.push_back(std::move(record));

    writer_.open(*id, GraphKind::ValueTable,
        {{plot.result_legend, low, high},
            {plot.variable_legend, std::min(plot.from, plot.to), std::max(plot.from, plot.to)}});
    for (const auto& step : steps) {
        GraphValuesRecord values{*id, {}};
        // Without a result only position 2 goes out; the explicit position keeps the variable from
        // being taken for the result.
        if (step.y)
            values.values.emplace_back(1, *step.y);
        values.values.emplace_back(2, step.x);
        writer_.values({values});
    }
    return *id;
}

void GraphRegistry::companion_window_opened(std::uint32_t handle)
{
    // A repeated report neither uses up one of the 200 places nor raises the windows again.
    if (std::find(companion_windows_.begin(), companion_windows_.end(), handle) != companion_windows_.end())
        return;
    if (companion_windows_.size() >= max_companion_windows) {
        trace(2, 0, "companion window %u not recorded: %zu already", handle, companion_windows_.size());
        return;
    }
    companion_windows_.push_back(handle);
    writer_.control(GraphControl::Raise);
}

void GraphRegistry::show_companions(int mode)
{
    if (companion_windows_.empty())
        return;
    switch (mode) {
    case 0:
        writer_.control(GraphControl::Minimise);
        break;
    case 1:
        writer_.control(GraphControl::Restore);
        break;
    case 4:
        writer_.control(GraphControl::Raise);
        break;
    default:
        // No longer on top: the graph program's windows are never held on
        // top, so there is nothing to undo.
        break;
    }
}

} // namespace tessary
