/*
 * Shows model sliders as the series of one graph window and takes such windows away when their
 * sliders leave the sheet. open() wraps each column's slider in a SliderSeries that the graph owns
 * and gives the registry a raw pointer to it, so values are read from the slider's attribute at
 * the moment they are asked for.
 */
#include "companions/model_graph.h"

#include "model/slider.h"
#include "run/sheet_model.h"

#include <algorithm>

namespace tessary {

double SliderSeries::value() const
{
    const Attribute* a = slider_.attribute();
    return a != nullptr ? a->value : 0.0;
}

double SliderSeries::minimum() const
{
    const Attribute* a = slider_.attribute();
    return a != nullptr ? a->minimum : 0.0;
}

double SliderSeries::maximum() const
{
    const Attribute* a = slider_.attribute();
    return a != nullptr ? a->maximum : 0.0;
}

QString series_legend(const RunColumn& column)
{
    return column.attribute_name + QStringLiteral(" : ") + column.object_name;
}

ModelGraph::~ModelGraph()
{
    // The body runs before series_ is destroyed, so the records go while the pointers they were
    // given are still valid.
    for (const auto& s : series_)
        registry_.drop_records_of(s.get());
}

ModelGraph::Outcome ModelGraph::open(int type, const std::vector<RunColumn>& columns, bool sheet_has_computing_relation)
{
    if (!sheet_has_computing_relation)
        return Outcome::NoComputingRelation;
    if (columns.size() < 2)
        return Outcome::TooFewSeries;
    GraphRecord* record = registry_.open_graph(type, true);
    if (record == nullptr)
        return Outcome::NoWindowNumber;
    for (const RunColumn& c : columns) {
        if (record->count() >= GraphRecord::max_series)
            break;
        series_.push_back(std::make_unique<SliderSeries>(*c.slider));
        registry_.add_series(record, series_legend(c), series_.back().get());
    }
    id_ = record->id;
    if (!registry_.confirm(record->id)) {
        // An id of 0 marks a graph without a confirmed window.
        id_ = 0;
        return Outcome::TooFewSeries;
    }
    return Outcome::Opened;
}

bool ModelGraph::shows_only(const std::unordered_set<const Slider*>& sliders) const
{
    // True for a graph without series, so drop_graphs_of_gone_sliders() keeps one that got none.
    return std::all_of(series_.begin(), series_.end(), [&](const auto& s) { return sliders.count(&s->slider()) > 0; });
}

int drop_graphs_of_gone_sliders(std::vector<std::unique_ptr<ModelGraph>>& graphs, SheetModel& model)
{
    if (graphs.empty())
        return 0;
    // Addresses are enough here: the graphs' sliders are compared, not read.
    std::unordered_set<const Slider*> on_sheet;
    for (int i = 0; i < model.objects().count(); ++i) {
        const SliderList& sliders = model.objects().get(i)->sliders();
        for (int s = 0; s < sliders.count(); ++s)
            on_sheet.insert(sliders.get(s));
    }
    // A graph's destructor drops its record.
    return static_cast<int>(
        std::erase_if(graphs, [&](const std::unique_ptr<ModelGraph>& g) { return !g->shows_only(on_sheet); }));
}

} // namespace tessary
