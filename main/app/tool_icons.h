#pragma once
// The pictures of the tool bars, drawn in code so that they stay sharp at
// any screen scale.

#include <QIcon>

namespace tessary {

enum class ToolIcon {
    Play,
    Stop,
    Step,
    Repeat,
    Graph,
    BarChart,
    ValuesTable,
    DecisionsTable,
    NewModel,
    OpenModel,
    SaveModel,
    Print,
    Export,
    Representation,
    ReferenceModel,
    Quantitative,
    Logical,
    Experiment, // a fan of curves: the runs of a sweep
};

QIcon tool_icon(ToolIcon which);

} // namespace tessary
