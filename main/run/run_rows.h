#pragma once
// Runs a model without a timer and hands over one row of values per step:
// the engine's play, then one tick after another until the requested number
// of rows is reached or the run stops by itself (a loop between relations).
// Used by the command-line runner; the main program can export a run's
// values with it.

#include "run/run_engine.h"

#include <QString>

#include <functional>
#include <vector>

namespace tessary {

class SheetObject;
class Slider;
class SheetModel;

// One slider that shows an attribute: a column of the rows.
struct RunColumn {
    // The object's display name with its number, "Car (2)": two objects of
    // one entity give two legends.
    QString object_name;
    QString attribute_name;
    const SheetObject* object = nullptr;
    const Slider* slider = nullptr;
    // "object:attribute"; objects of the same name are told apart by "#n"
    // after the name (n counts those objects in sheet order from 1).
    QString header;
};

// Every slider with an attribute: objects in sheet order, sliders in their
// order on the object.
std::vector<RunColumn> run_columns(SheetModel& model);

// Whether a run can start: some relation's prototype has attribute 0 of
// the semi-quantitative or functional type (what play asks for).
bool sheet_has_computing_relation(SheetModel& model);

struct RunRow {
    int step = 0; // the engine's step (0 .. resolution - 1)
    std::vector<double> values; // one per column: the attribute's value
};

struct RunRowsOutcome {
    bool started = false; // false: play was refused, as `play` says
    RunEngine::PlayOutcome play = RunEngine::PlayOutcome::NoComputingRelation;
    int rows = 0;
    // True when the run stopped by itself before the rows requested (a
    // loop between relations).
    bool stopped_early = false;
    // The run stopped on relations that feed each other in a loop ("Msg97").
    bool loop = false;
    // `go_on` said no before the rows requested.
    bool cancelled = false;
};

// Presses play on `model` (which must have no run timer) and advances it
// until `steps` steps were computed, calling `row` after each one, after the
// engine's own graph update. More steps than the engine's resolution repeat
// the run, as the repeat option does (the tick that starts over computes
// nothing and gives no row). The run is stopped at the end; the attributes
// keep the last step's values. The outcome says why a run did not start or
// stopped early. `go_on`, when given, is asked after each row; false stops
// the run there.
RunRowsOutcome run_rows(SheetModel& model, const std::vector<RunColumn>& columns, int steps,
    const std::function<void(const RunRow&)>& row, const std::function<bool()>& go_on = {});

} // namespace tessary
