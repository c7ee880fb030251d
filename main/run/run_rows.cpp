/*
 * Turns the sliders of a sheet into table columns and drives the engine by hand to fill one row
 * per computed step. The columns hold raw pointers to objects and sliders, so the sheet has to
 * keep both alive until the run is over. During a run a wrapper around the engine's graph update
 * fills the current row, the tick loop passes it on, and the earlier callback is put back at the
 * end.
 */
#include "run/run_rows.h"

#include "run/sheet_model.h"

#include <map>

namespace tessary {

std::vector<RunColumn> run_columns(SheetModel& model)
{
    std::vector<RunColumn> columns;
    std::map<QString, int> objects_named;
    SheetObjectList& objects = model.objects();
    for (int i = 0; i < objects.count(); ++i) {
        const SheetObject* o = objects.get(i);
        if (o->prototype() != nullptr)
            ++objects_named[o->prototype()->get_name()];
    }
    // A second pass is needed because the first object of a name can only get its number once the
    // total is known. Two objects Car and one Road, each showing speed, give Car#1:speed,
    // Car#2:speed and Road:speed. An object without sliders still uses up its number.
    std::map<QString, int> seen;
    for (int i = 0; i < objects.count(); ++i) {
        const SheetObject* o = objects.get(i);
        if (o->prototype() == nullptr)
            continue;
        const QString name = o->prototype()->get_name();
        const int nth = ++seen[name];
        const QString label = objects_named[name] > 1 ? name + QStringLiteral("#%1").arg(nth) : name;
        const SliderList& sliders = o->sliders();
        for (int k = 0; k < sliders.count(); ++k) {
            const Slider* s = sliders.get(k);
            const Attribute* a = s != nullptr ? s->attribute() : nullptr;
            if (a == nullptr)
                continue;
            columns.push_back({o->display_name(), a->name, o, s, label + QLatin1Char(':') + a->name});
        }
    }
    return columns;
}

bool sheet_has_computing_relation(SheetModel& model)
{
    SheetRelationList& relations = model.relations();
    for (int i = 0; i < relations.count(); ++i) {
        const Prototype* p = relations.get(i)->prototype();
        const Attribute* a0 = p != nullptr ? p->get_attributes().get(0) : nullptr;
        if (a0 != nullptr && (a0->type == attribute_numeric || a0->type == attribute_function_member))
            return true;
    }
    return false;
}

RunRowsOutcome run_rows(SheetModel& model, const std::vector<RunColumn>& columns, int steps,
    const std::function<void(const RunRow&)>& row, const std::function<bool()>& go_on)
{
    RunRowsOutcome outcome;
    RunEngine& engine = model.engine();
    const bool repeat_before = engine.repeat();
    const std::function<void()> graph_update = engine.graph_update();
    bool step_computed = false;
    RunRow current;
    // The engine calls its graph update at the end of every computed step,
    // also of the step after which a loop stops the run.
    engine.set_graph_update([&] {
        if (graph_update)
            graph_update();
        current.step = engine.current_step();
        current.values.clear();
        for (const RunColumn& c : columns) {
            // The attribute is looked up afresh at every step. A missing one gives 0.0, as
            // skipping it would shift the later values away from their columns.
            const Attribute* a = c.slider->attribute();
            current.values.push_back(a != nullptr ? a->value : 0.0);
        }
        step_computed = true;
    });
    if (steps > engine.resolution())
        engine.loop_on();
    if (steps > 0)
        outcome.play = engine.play();
    if (outcome.play == RunEngine::PlayOutcome::Started) {
        outcome.started = true;
        while (outcome.rows < steps) {
            step_computed = false;
            engine.tick();
            if (step_computed) {
                ++outcome.rows;
                if (row)
                    row(current);
            }
            if (outcome.rows < steps && go_on && !go_on()) {
                outcome.cancelled = true;
                break;
            }
            // Looked at only after the row was handed over, so the step that ended the run still
            // counts.
            if (!engine.timer_running()) {
                outcome.stopped_early = outcome.rows < steps;
                outcome.loop = engine.loop_found();
                break;
            }
        }
        engine.stop_run();
    }
    if (!repeat_before)
        engine.loop_off();
    // The wrapper refers to locals of this function, so it must not stay in the engine after the
    // return.
    engine.set_graph_update(graph_update);
    return outcome;
}

} // namespace tessary
