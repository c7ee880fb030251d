#pragma once
// A model's sliders as the series of one graph window: the sources that
// read each slider's attribute, and the record that shows them, opened
// through the graph records like the sheet's graph command does after the
// user chose the sliders. The window then receives the values of every run
// step from the records' graph update.

#include "companions/graph_record.h"
#include "run/run_rows.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace tessary {

class SheetModel;
class Slider;

// One slider's attribute as a graph series.
class SliderSeries final : public GraphSeriesSource {
public:
    explicit SliderSeries(const Slider& slider)
        : slider_(slider)
    {
    }
    double value() const override;
    double minimum() const override;
    double maximum() const override;
    const Slider& slider() const { return slider_; }

private:
    // Valid while the slider is on the sheet: the window drops the graph
    // when an edit takes the slider off (drop_graphs_of_gone_sliders).
    const Slider& slider_;
};

// "attribute : object", the legend of a series.
QString series_legend(const RunColumn& column);

class ModelGraph {
public:
    // The window is dropped from the records when this goes, so the records
    // never point at its series afterwards.
    explicit ModelGraph(GraphRegistry& registry)
        : registry_(registry)
    {
    }
    ~ModelGraph();
    ModelGraph(const ModelGraph&) = delete;
    ModelGraph& operator=(const ModelGraph&) = delete;

    enum class Outcome { Opened, TooFewSeries, NoComputingRelation, NoWindowNumber };

    // Opens a window of the sheet's graph command `type` (1 graph, 2 bar
    // chart, 3 value table) with the first GraphRecord::max_series columns.
    Outcome open(int type, const std::vector<RunColumn>& columns, bool sheet_has_computing_relation);

    int id() const { return id_; }
    int series_count() const { return static_cast<int>(series_.size()); }
    // Whether every slider it shows is in `sliders`.
    bool shows_only(const std::unordered_set<const Slider*>& sliders) const;

private:
    GraphRegistry& registry_;
    std::vector<std::unique_ptr<SliderSeries>> series_;
    int id_ = 0;
};

// A slider an edit takes off the sheet takes its graph windows with it:
// drops every graph of `graphs` that shows a slider no longer on the sheet
// of `model`, and its record. Returns how many went.
int drop_graphs_of_gone_sliders(std::vector<std::unique_ptr<ModelGraph>>& graphs, SheetModel& model);

} // namespace tessary
