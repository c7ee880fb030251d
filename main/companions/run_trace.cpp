/*
 * Copies the slider values of opened sheet graphs into rows, one per step, so that the curves can
 * be read back later. Graphs are matched to registry records by number, kind and legends; a step
 * after the run has ended starts over with an empty trace.
 */
#include "companions/run_trace.h"

#include <algorithm>

namespace tessary {

void RunTrace::clear()
{
    graphs_.clear();
    ended_ = false;
}

void RunTrace::step(const GraphRegistry& registry)
{
    if (ended_)
        clear();
    for (const auto& record : registry.records()) {
        if (!record || !record->opened || record->formula_plot || record->sliders.empty())
            continue;
        auto graph = std::find_if(graphs_.begin(), graphs_.end(),
            [&](const Graph& g) { return g.id == record->id && g.kind == record->kind; });
        // A window number reused for another window starts a graph of its own.
        if (graph != graphs_.end() && graph->legends != record->legends) {
            graphs_.erase(graph);
            // The erase invalidates the iterator; end() sends the code on to create a fresh graph.
            graph = graphs_.end();
        }
        if (graph == graphs_.end()) {
            Graph fresh;
            fresh.id = record->id;
            fresh.kind = record->kind;
            fresh.legends = record->legends;
            graphs_.push_back(std::move(fresh));
            graph = std::prev(graphs_.end());
        }
        // Once full, a graph keeps its earliest rows and ignores later steps.
        if (graph->rows.size() >= max_rows)
            continue;
        if (graph->legends.size() != record->sliders.size())
            continue; // a record being filled
        std::vector<double> row;
        row.reserve(record->sliders.size());
        // Limits are overwritten on each recorded step, so they show the latest ones rather than
        // those of the first row.
        graph->minimum.resize(record->sliders.size());
        graph->maximum.resize(record->sliders.size());
        for (std::size_t i = 0; i < record->sliders.size(); ++i) {
            const GraphSeriesSource* slider = record->sliders[i];
            row.push_back(slider != nullptr ? slider->value() : 0.0);
            if (slider != nullptr) {
                graph->minimum[i] = slider->minimum();
                graph->maximum[i] = slider->maximum();
            }
        }
        graph->rows.push_back(std::move(row));
    }
}

std::vector<const RunTrace::Graph*> RunTrace::graphs_of(const GraphRegistry& registry) const
{
    // The pointers lead into graphs_, so a later step or clear can leave them dangling. A graph
    // whose window was closed is left out but not erased here.
    std::vector<const Graph*> shown;
    for (const Graph& graph : graphs_) {
        const GraphRecord* record = registry.find(graph.id);
        if (record != nullptr && record->kind == graph.kind && record->legends == graph.legends && !graph.rows.empty())
            shown.push_back(&graph);
    }
    return shown;
}

} // namespace tessary
