#pragma once
// A sweep: one model run again and again, each time with another value of
// one quantity (a free input slider held at the value, or a relation's
// constant), the watched sliders collected step by step. Works on a copy of
// the model that the caller hands over and may change at will: the open
// sheet is never touched. No windows; a host may run it on a thread of its
// own and cancel it between steps.

#include "run/run_rows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

class SheetModel;
class SheetRelation;
class Slider;

// What a sweep varies.
struct SweepTarget {
    enum class Kind { Input, Constant };
    Kind kind = Kind::Input;
    Slider* slider = nullptr; // Input: a free input of a computing relation
    SheetRelation* relation = nullptr; // Constant: a semi-quantitative relation
    // "object:attribute" as the run's columns head it, or "relation:constant".
    QString header;
    // The short name the legends use ("Speed", "constant").
    QString name;
    double minimum = 0; // the values an input takes; a constant takes any
    double maximum = 0;
};

inline constexpr int sweep_max_runs = 20;
inline constexpr int sweep_max_watched = 5;
inline const QString sweep_constant_name = QStringLiteral("constant");

// Every quantity a sweep can vary: the free numeric inputs of computing
// relations (inputs no relation writes), in column order, then the
// constants of semi-quantitative relations in relation order, named
// "<relation>:constant" ("#n" tells relations of the same name apart).
std::vector<SweepTarget> sweep_targets(SheetModel& model);
std::optional<SweepTarget> find_sweep_target(SheetModel& model, const QString& header);

// The sliders a sweep watches unless told: the outputs of computing
// relations, in column order, at most five.
std::vector<RunColumn> default_watched(SheetModel& model);

// `count` values evenly from `from` to `to` (both included; one value is
// `from`). Empty when count is outside 1..sweep_max_runs or a bound is not
// finite.
std::vector<double> evenly_spaced(double from, double to, int count);

struct SweepPlan {
    SweepTarget target;
    std::vector<double> values;
    std::vector<RunColumn> watched;
    int steps = 0; // 0: one full timed run (the engine's resolution)
};

enum class SweepPlanProblem {
    None,
    NoValues,
    TooManyRuns, // more than sweep_max_runs values
    NoWatched,
    TooManyWatched, // more than sweep_max_watched sliders
    ValueNotFinite,
    ValueOutOfRange, // an input value outside the attribute's range
    NoComputingRelation,
};
SweepPlanProblem check_plan(SheetModel& model, const SweepPlan& plan);

struct SweepRun {
    double value = 0;
    RunRowsOutcome outcome;
    std::vector<RunRow> rows; // values in the order of plan.watched
};

struct SweepResult {
    SweepPlanProblem problem = SweepPlanProblem::None; // set: nothing was run
    bool cancelled = false;
    std::vector<SweepRun> runs; // the runs finished, in the order of plan.values
};

// Told before each run and after each step (`run` of `runs`, `step` of
// `steps`); returning false cancels the sweep there.
using SweepProgress = std::function<bool(int run, int runs, int step, int steps)>;

// Runs the plan on `copy`, which the plan's target and columns belong to.
// Every run starts from the sliders as they stood when the sweep began; the
// engine's play then puts the inputs at their start values.
SweepResult run_sweep(SheetModel& copy, const SweepPlan& plan, const SweepProgress& progress = {});

// "Speed = 20": the legend of one run.
QString sweep_run_label(const SweepTarget& target, double value);
// The table as comma-separated lines: "step" and, for each watched slider,
// one column per run headed "<watched> (<target>=<value>)"; then one line
// per step. Runs that stopped early leave their later cells empty.
QStringList sweep_csv_lines(const SweepPlan& plan, const SweepResult& result);

} // namespace tessary
