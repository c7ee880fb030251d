/*
 * Opens one graph window over a model's run columns by wrapping sliders in series objects that the
 * registry's record points to. The series belong to ModelGraph, so its destructor takes the
 * records out before they are freed.
 */
#include "companions/model_graph.h"

#include "model/slider.h"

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
    for (const auto& s : series_)
        registry_.drop_records_of(s.get());
}

ModelGraph::Outcome ModelGraph::open(int type, const std::vector<RunColumn>& columns, bool sheet_has_computing_relation)
{
    // Checked here as well, so the registry's warning to the user is not shown on this path.
    if (!sheet_has_computing_relation)
        return Outcome::NoComputingRelation;
    if (columns.size() < 2)
        return Outcome::TooFewSeries;
    GraphRecord* record = registry_.open_graph(type, true);
    // A type outside 1..3 also ends here.
    if (record == nullptr)
        return Outcome::NoWindowNumber;
    for (const RunColumn& c : columns) {
        if (record->count() >= GraphRecord::max_series)
            break;
        series_.push_back(std::make_unique<SliderSeries>(*c.slider));
        registry_.add_series(record, series_legend(c), series_.back().get());
    }
    // Read before confirm, which destroys the record when it refuses.
    id_ = record->id;
    if (!registry_.confirm(record->id)) {
        id_ = 0;
        return Outcome::TooFewSeries;
    }
    return Outcome::Opened;
}

} // namespace tessary
