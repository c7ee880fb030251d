/*
 * Runs both models from the same start and turns differences in the computed attributes into
 * hints. The attributes to watch come from the reference's computing relations and are looked up
 * as sliders in each model. The pupil's model takes over the reference's ranges, start values and
 * resolution before either run, then each run records one series of values per attribute. Each
 * pair of series is reduced to a course and a final value, and these are what is compared. Both
 * models are left with changed values.
 */
#include "feedback/model_course.h"

#include "model/sheet_object.h"
#include "run/run_rows.h"
#include "run/sheet_model.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tessary {

namespace {

// The slider showing `part`: the one a relation writes when there are
// several (an object placed twice).
Slider* slider_of(SheetModel& model, const Part& part)
{
    // An Output slider ends the search at once; until one turns up, the first match in sheet order
    // is kept. Null means that this model has no slider for the part.
    Slider* found = nullptr;
    for (int i = 0; i < model.objects().count(); ++i) {
        SheetObject* o = model.objects().get(i);
        if (entity_key_of(*o).key != part.entity.key)
            continue;
        for (int k = 0; k < o->sliders().count(); ++k) {
            Slider* s = o->sliders().get(k);
            if (s->attribute() == nullptr || s->attribute()->name != part.attribute)
                continue;
            if (s->member_role() == MemberRole::Output)
                return s;
            if (found == nullptr)
                found = s;
        }
    }
    return found;
}

// The pupil's attributes start where the reference's do, over the same
// range, and the run takes as many steps.
void take_start_of(SheetModel& pupil, SheetModel& reference)
{
    // The separator 0x1F keeps the two halves of a key apart, so that "ab" with "c" and "a" with
    // "bc" stay different. When the reference holds an entity twice, emplace keeps the attribute
    // met first.
    std::unordered_map<QString, const Attribute*> starts;
    for (int i = 0; i < reference.objects().count(); ++i) {
        SheetObject* o = reference.objects().get(i);
        const QString entity = entity_key_of(*o).key;
        for (int k = 0; k < o->sliders().count(); ++k)
            if (const Attribute* a = o->sliders().get(k)->attribute())
                starts.emplace(entity + QChar(0x1f) + a->name, a);
    }
    for (int i = 0; i < pupil.objects().count(); ++i) {
        SheetObject* o = pupil.objects().get(i);
        const QString entity = entity_key_of(*o).key;
        for (int k = 0; k < o->sliders().count(); ++k) {
            Slider* s = o->sliders().get(k);
            Attribute* a = s->attribute();
            if (a == nullptr)
                continue;
            const auto it = starts.find(entity + QChar(0x1f) + a->name);
            // An attribute the reference does not have keeps its own range and start.
            if (it == starts.end())
                continue;
            a->minimum = it->second->minimum;
            a->maximum = it->second->maximum;
            a->start = it->second->start;
            a->set_value(a->start);
        }
    }
    pupil.engine().set_resolution(reference.engine().resolution());
}

// One attribute followed through both runs. The two lists are filled separately and never compared
// entry by entry, so their lengths may differ.
struct Watched {
    Part part;
    Slider* reference = nullptr;
    Slider* pupil = nullptr;
    std::vector<double> reference_values;
    std::vector<double> pupil_values;
};

// `reference` selects the slider and the list to use in each entry, so one set of entries serves
// both runs.
void run(SheetModel& model, std::vector<Watched>& watched, bool reference)
{
    const auto take = [&] {
        for (Watched& w : watched) {
            Slider* s = reference ? w.reference : w.pupil;
            if (s != nullptr && s->attribute() != nullptr)
                (reference ? w.reference_values : w.pupil_values).push_back(s->attribute()->value);
        }
    };
    // Without this, values left over from earlier use of the model would enter the series.
    model.engine().reset_to_start_values();
    const RunRowsOutcome outcome = run_rows(model, {}, model.engine().resolution(), [&](const RunRow&) { take(); });
    // A single sample is enough here: course_of finds no step in it and answers Constant, and the
    // sample also serves as the final value.
    if (!outcome.started || outcome.rows == 0)
        take(); // nothing computes: every value stays where it starts
}

} // namespace

// Reduces the series to its changes of direction and drops steps within epsilon. For example 1, 3,
// 3, 5, 2 leaves +1, -1 and so RisesThenFalls, while three or more directions give Varies. An
// empty series or a single value is Constant.
Course course_of(const std::vector<double>& values, double epsilon)
{
    std::vector<int> turns;
    for (size_t i = 1; i < values.size(); ++i) {
        const double d = values[i] - values[i - 1];
        if (std::abs(d) <= epsilon)
            continue;
        const int sign = d > 0 ? 1 : -1;
        if (turns.empty() || turns.back() != sign)
            turns.push_back(sign);
    }
    if (turns.empty())
        return Course::Constant;
    if (turns.size() == 1)
        return turns[0] > 0 ? Course::Rises : Course::Falls;
    if (turns.size() == 2)
        return turns[0] > 0 ? Course::RisesThenFalls : Course::FallsThenRises;
    return Course::Varies;
}

std::vector<Hint> compare_behaviour(SheetModel& pupil, const ModelStructure& pupil_structure, SheetModel& reference,
    const ModelStructure& reference_structure, const ComparisonOptions& options)
{
    std::vector<Watched> watched;
    for (const RelationShape& r : reference_structure.relations) {
        if (r.kind != ShapeKind::Computing || r.result.attribute.isEmpty())
            continue;
        // Several relations may share one result; it is watched once, so it cannot give the same
        // hint twice.
        const QString key = r.result.key();
        if (std::any_of(watched.begin(), watched.end(), [&](const Watched& w) { return w.part.key() == key; }))
            continue;
        Watched w;
        w.part = r.result;
        w.reference = slider_of(reference, r.result);
        w.pupil = slider_of(pupil, r.result);
        // A part without a slider in either model is not watched and gives no hint from the run.
        if (w.reference != nullptr && w.pupil != nullptr)
            watched.push_back(std::move(w));
    }
    std::vector<Hint> hints;
    if (watched.empty())
        return hints;
    take_start_of(pupil, reference);
    run(reference, watched, true);
    run(pupil, watched, false);

    for (const Watched& w : watched) {
        const Attribute* a = w.reference->attribute();
        // The floor keeps epsilon and the tolerance above zero when minimum and maximum are equal.
        // A range of 100 gives an epsilon of 1e-7, so rounding noise does not count as a rise or
        // fall.
        const double range = std::max(std::abs(a->maximum - a->minimum), 1e-9);
        const Course expected = course_of(w.reference_values, range * 1e-9);
        const Course found = course_of(w.pupil_values, range * 1e-9);
        Hint h;
        h.from = w.part.name();
        h.to = w.part.name();
        h.expected_course = expected;
        h.found_course = found;
        h.expected_value = w.reference_values.empty() ? a->value : w.reference_values.back();
        h.found_value = w.pupil_values.empty() ? w.pupil->attribute()->value : w.pupil_values.back();
        for (const SheetObject* o : pupil_structure.objects_of(w.part.entity.key))
            h.pupil_parts.push_back(o);
        if (expected != found) {
            h.kind = HintClass::WrongCourse;
            // Final values matter only when the courses agree, so an attribute gives at most one
            // hint. With a range of 100 and a tolerance of 0.05, a difference of 5 passes and 5.1
            // does not.
            hints.push_back(std::move(h));
        } else if (std::abs(h.expected_value - h.found_value) > options.tolerance * range) {
            h.kind = HintClass::WrongFinalValue;
            hints.push_back(std::move(h));
        }
    }
    return hints;
}

} // namespace tessary
