/*
 * Lists the quantities a model lets vary, checks a plan built from them, runs it value by value
 * and lays the rows out as CSV. run_sweep() notes the sliders' range states once, then for each
 * value puts those states back, fixes the target at the value and collects the rows of one run.
 * The slider and relation pointers in targets, columns and saved states belong to the model they
 * were taken from, so a plan must be built on the same copy it runs on.
 */
#include "run/sweep.h"

#include "model/sheet_relation.h"
#include "model/slider.h"
#include "run/parameter_snapshot.h"
#include "run/run_csv.h"
#include "run/sheet_model.h"

#include <cmath>
#include <map>

namespace tessary {

namespace {

bool written_by_a_relation(SheetModel& model, const Slider* s)
{
    SheetRelationList& relations = model.relations();
    for (int i = 0; i < relations.count(); ++i) {
        if (relations.get(i)->has_slider_in_role(s, MemberRole::Output))
            return true;
    }
    return false;
}

bool read_by_a_computing_relation(SheetModel& model, const Slider* s)
{
    SheetRelationList& relations = model.relations();
    for (int i = 0; i < relations.count(); ++i) {
        const SheetRelation* r = relations.get(i);
        if (r->is_computing() && r->has_slider_in_role(s, MemberRole::Input))
            return true;
    }
    return false;
}

bool numeric(const Slider* s)
{
    return s != nullptr && s->attribute() != nullptr && s->kind() == Slider::Kind::Numeric;
}

// Every slider of the copy as it stood when the sweep began.
struct SliderStates {
    std::vector<std::pair<Slider*, AttributeRangeState>> states;

    explicit SliderStates(SheetModel& model)
    {
        SheetObjectList& objects = model.objects();
        for (int i = 0; i < objects.count(); ++i) {
            const SliderList& sliders = objects.get(i)->sliders();
            for (int k = 0; k < sliders.count(); ++k) {
                Slider* s = sliders.get(k);
                if (s != nullptr && s->attribute() != nullptr)
                    states.emplace_back(s, capture_range(*s));
            }
        }
    }
    void restore() const
    {
        for (const auto& [slider, state] : states)
            restore_range(*slider, state);
    }
};

void hold_value(SheetModel& model, const SweepTarget& target, double value)
{
    if (target.kind == SweepTarget::Kind::Input) {
        Slider& s = *target.slider;
        if (!s.is_locked())
            s.lock(true);
        Attribute* a = s.attribute();
        a->value = value;
        s.update_position_from_value();
        // Set again so that the exact sweep value stands, whatever the position update did to it.
        a->value = value;
    } else {
        ConstantControl* control = target.relation->constant_control();
        // Unbound first, so that the constant is not taken from a slider but from the control's
        // own table. position() counts from 1: position 3 is values[2].
        control->bind(nullptr);
        control->values[static_cast<std::size_t>(control->position() - 1)] = value;
    }
    model.relations().touch();
}

} // namespace

std::vector<SweepTarget> sweep_targets(SheetModel& model)
{
    std::vector<SweepTarget> targets;
    for (const RunColumn& c : run_columns(model)) {
        // Columns carry const pointers, but the slider belongs to the non-const model passed in,
        // so it may be changed.
        Slider* s = const_cast<Slider*>(c.slider);
        if (!numeric(s) || !read_by_a_computing_relation(model, s) || written_by_a_relation(model, s))
            continue;
        const Attribute* a = s->attribute();
        targets.push_back({SweepTarget::Kind::Input, s, nullptr, c.header, a->name, a->minimum, a->maximum});
    }
    SheetRelationList& relations = model.relations();
    // Names are counted before any label is made, so that the first of two relations called Flow
    // already becomes Flow#1.
    std::map<QString, int> named;
    for (int i = 0; i < relations.count(); ++i) {
        const SheetRelation* r = relations.get(i);
        if (r->prototype() != nullptr)
            ++named[r->prototype()->get_name()];
    }
    std::map<QString, int> seen;
    for (int i = 0; i < relations.count(); ++i) {
        SheetRelation* r = relations.get(i);
        if (r->prototype() == nullptr)
            continue;
        const QString name = r->prototype()->get_name();
        // Counted before the kind test, so the number is the place among all relations of that
        // name: if the first Flow is not semi-quantitative, the second is still offered as Flow#2.
        const int nth = ++seen[name];
        if (r->kind != RelationKind::SemiQuantitative || r->constant_control() == nullptr)
            continue;
        const QString label = named[name] > 1 ? name + QStringLiteral("#%1").arg(nth) : name;
        targets.push_back({SweepTarget::Kind::Constant, nullptr, r, label + QLatin1Char(':') + sweep_constant_name,
            sweep_constant_name, 0, 0});
    }
    return targets;
}

std::optional<SweepTarget> find_sweep_target(SheetModel& model, const QString& header)
{
    for (SweepTarget& t : sweep_targets(model)) {
        if (t.header == header)
            return t;
    }
    return std::nullopt;
}

std::vector<RunColumn> default_watched(SheetModel& model)
{
    std::vector<RunColumn> watched;
    for (const RunColumn& c : run_columns(model)) {
        if (watched.size() < static_cast<std::size_t>(sweep_max_watched) && written_by_a_relation(model, c.slider))
            watched.push_back(c);
    }
    return watched;
}

std::vector<double> evenly_spaced(double from, double to, int count)
{
    if (count < 1 || count > sweep_max_runs || !std::isfinite(from) || !std::isfinite(to))
        return {};
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count));
    // From 0 to 10 with count 5 the divisor is 4, giving 0, 2.5, 5, 7.5 and 10. With count 1 the
    // divisor becomes 1 instead of 0 and the one value is `from`. A `from` above `to` gives
    // falling values.
    for (int i = 0; i < count; ++i) {
        // The last one is `to` itself, not a sum that rounding moved.
        values.push_back(i == count - 1 && count > 1 ? to : from + (to - from) * i / (count - 1 > 0 ? count - 1 : 1));
    }
    return values;
}

SweepPlanProblem check_plan(SheetModel& model, const SweepPlan& plan)
{
    if (!sheet_has_computing_relation(model))
        return SweepPlanProblem::NoComputingRelation;
    if (plan.values.empty())
        return SweepPlanProblem::NoValues;
    if (plan.values.size() > static_cast<std::size_t>(sweep_max_runs))
        return SweepPlanProblem::TooManyRuns;
    if (plan.watched.empty())
        return SweepPlanProblem::NoWatched;
    if (plan.watched.size() > static_cast<std::size_t>(sweep_max_watched))
        return SweepPlanProblem::TooManyWatched;
    for (double v : plan.values) {
        // NaN has to be caught here: both range comparisons below are false for it, so it would
        // pass as in range.
        if (!std::isfinite(v))
            return SweepPlanProblem::ValueNotFinite;
        if (plan.target.kind == SweepTarget::Kind::Input && (v < plan.target.minimum || v > plan.target.maximum))
            return SweepPlanProblem::ValueOutOfRange;
    }
    // hold_value() dereferences the target without a further test, so a target without the pointer
    // its kind needs is turned away here.
    if (plan.target.kind == SweepTarget::Kind::Input ? plan.target.slider == nullptr : plan.target.relation == nullptr)
        return SweepPlanProblem::NoValues;
    return SweepPlanProblem::None;
}

SweepResult run_sweep(SheetModel& copy, const SweepPlan& plan, const SweepProgress& progress)
{
    SweepResult result;
    result.problem = check_plan(copy, plan);
    if (result.problem != SweepPlanProblem::None)
        return result;
    // Taken before the first hold_value(), so that no run's value gets into the starting state.
    const SliderStates start(copy);
    const int steps = plan.steps > 0 ? plan.steps : copy.engine().resolution();
    const int runs = static_cast<int>(plan.values.size());
    for (int run = 0; run < runs; ++run) {
        if (progress && !progress(run, runs, 0, steps)) {
            result.cancelled = true;
            break;
        }
        // Restoring comes before holding: the other way round the old state would overwrite the
        // value just set, and without it a run would start from where the one before ended.
        start.restore();
        hold_value(copy, plan.target, plan.values[static_cast<std::size_t>(run)]);
        SweepRun done;
        done.value = plan.values[static_cast<std::size_t>(run)];
        done.rows.reserve(static_cast<std::size_t>(steps));
        // The number of rows collected so far serves as the step number for the progress callback.
        // A cancelled run is dropped below with its partial rows; a run that ended early for
        // another reason is kept with the rows it has.
        done.outcome = run_rows(
            copy, plan.watched, steps, [&](const RunRow& row) { done.rows.push_back(row); },
            [&] { return !progress || progress(run, runs, static_cast<int>(done.rows.size()), steps); });
        if (done.outcome.cancelled) {
            result.cancelled = true;
            break;
        }
        result.runs.push_back(std::move(done));
    }
    copy.engine().stop_run();
    return result;
}

QString sweep_run_label(const SweepTarget& target, double value)
{
    return target.name + QStringLiteral(" = ") + csv_number(value);
}

QStringList sweep_csv_lines(const SweepPlan& plan, const SweepResult& result)
{
    QStringList lines;
    QStringList header{QStringLiteral("step")};
    std::size_t longest = 0;
    // Columns go by watched slider first, then by run, and the cells below must follow the same
    // order: two watched sliders over three runs give "step" plus six columns.
    for (const RunColumn& w : plan.watched) {
        for (const SweepRun& run : result.runs)
            header.push_back(csv_field(
                w.header + QStringLiteral(" (") + plan.target.header + QLatin1Char('=') + csv_number(run.value) + ')'));
    }
    for (const SweepRun& run : result.runs)
        longest = std::max(longest, run.rows.size());
    lines.push_back(header.join(QLatin1Char(',')));
    // Steps count from 0 up to the longest run; with no finished run only the heading line
    // remains.
    for (std::size_t step = 0; step < longest; ++step) {
        QStringList cells{QString::number(step)};
        for (std::size_t w = 0; w < plan.watched.size(); ++w) {
            for (const SweepRun& run : result.runs)
                cells.push_back(step < run.rows.size() && w < run.rows[step].values.size()
                        ? csv_number(run.rows[step].values[w])
                        : QString());
        }
        lines.push_back(cells.join(QLatin1Char(',')));
    }
    return lines;
}

} // namespace tessary
