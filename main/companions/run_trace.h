#pragma once
// What each graph window showed in the last run: one row of its sliders'
// values per step, kept for the worksheet, which plots them without the
// graph program. A step after a run ended starts the trace afresh.

#include "companions/graph_record.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace tessary {

class RunTrace {
public:
    // Rows one graph keeps at most; later steps are not kept.
    static constexpr std::size_t max_rows = 100000;

    struct Graph {
        int id = 0;
        GraphKind kind = GraphKind::Graph;
        std::vector<QString> legends;
        std::vector<double> minimum;
        std::vector<double> maximum;
        // One row per step, one value per legend.
        std::vector<std::vector<double>> rows;
    };

    // After each run step: a row for every opened window with sliders.
    void step(const GraphRegistry& registry);
    // The run stopped; the next step begins a new trace.
    void run_ended() { ended_ = true; }
    void clear();

    // The graphs whose windows are still recorded in `registry`, in the
    // order they were first seen.
    std::vector<const Graph*> graphs_of(const GraphRegistry& registry) const;
    const std::vector<Graph>& graphs() const { return graphs_; }

private:
    std::vector<Graph> graphs_;
    bool ended_ = false;
};

} // namespace tessary
