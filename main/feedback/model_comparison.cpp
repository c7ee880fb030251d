/*
 * Joins the structural and the behavioural comparison into one verdict with its list of hints, and
 * gives the enums their fixed names. Both structures are read before the models run, because the
 * runs change the models' values. The verdict then depends only on which of the two hint lists is
 * empty.
 */
#include "feedback/model_comparison.h"

#include "feedback/model_course.h"
#include "feedback/model_structure.h"

#include <algorithm>

namespace tessary {

// These names use underscores, while the course and verdict names below contain spaces. They are
// not translated, so a change here also changes what is written to files under them.
QString hint_class_name(HintClass kind)
{
    switch (kind) {
    case HintClass::MissingObject:
        return QStringLiteral("missing_object");
    case HintClass::ExtraObject:
        return QStringLiteral("extra_object");
    case HintClass::MissingRelation:
        return QStringLiteral("missing_relation");
    case HintClass::ExtraRelation:
        return QStringLiteral("extra_relation");
    case HintClass::WrongDirection:
        return QStringLiteral("wrong_direction");
    case HintClass::WrongSign:
        return QStringLiteral("wrong_sign");
    case HintClass::WrongFamily:
        return QStringLiteral("wrong_family");
    case HintClass::WrongCoefficient:
        return QStringLiteral("wrong_coefficient");
    case HintClass::LinkInsteadOfComputing:
        return QStringLiteral("link_instead_of_computing");
    case HintClass::WrongCourse:
        return QStringLiteral("wrong_course");
    case HintClass::WrongFinalValue:
        return QStringLiteral("wrong_final_value");
    case HintClass::BehaviourAgrees:
        return QStringLiteral("behaviour_agrees");
    }
    return {};
}

QString course_name(Course course)
{
    switch (course) {
    case Course::Constant:
        return QStringLiteral("constant");
    case Course::Rises:
        return QStringLiteral("rises");
    case Course::Falls:
        return QStringLiteral("falls");
    case Course::RisesThenFalls:
        return QStringLiteral("rises then falls");
    case Course::FallsThenRises:
        return QStringLiteral("falls then rises");
    case Course::Varies:
        return QStringLiteral("varies");
    }
    return {};
}

QString verdict_name(CheckVerdict verdict)
{
    switch (verdict) {
    case CheckVerdict::Agrees:
        return QStringLiteral("agrees");
    case CheckVerdict::BehaviourAgrees:
        return QStringLiteral("behaviour agrees");
    case CheckVerdict::Differs:
        return QStringLiteral("differs");
    }
    return {};
}

bool Comparison::has(HintClass kind) const
{
    return count(kind) > 0;
}

// Counts by a pass over the list, so it also sees the BehaviourAgrees hint that compare_models may
// append.
int Comparison::count(HintClass kind) const
{
    return static_cast<int>(std::count_if(hints.begin(), hints.end(), [&](const Hint& h) { return h.kind == kind; }));
}

Comparison compare_models(SheetModel& pupil, SheetModel& reference, const ComparisonOptions& options)
{
    const ModelStructure pupil_structure = structure_of(pupil);
    const ModelStructure reference_structure = structure_of(reference);
    Comparison c;
    c.hints = compare_structures(pupil_structure, reference_structure);
    // The structures hold plain pointers to the objects and relations of both models, so none of
    // those may be removed before this returns.
    std::vector<Hint> behaviour = compare_behaviour(pupil, pupil_structure, reference, reference_structure, options);
    if (c.hints.empty() && behaviour.empty()) {
        c.verdict = CheckVerdict::Agrees;
    } else if (behaviour.empty()) {
        // The structural hints stay in the list, and the added hint comes last to say that the run
        // showed no difference.
        c.verdict = CheckVerdict::BehaviourAgrees;
        Hint agrees;
        agrees.kind = HintClass::BehaviourAgrees;
        c.hints.push_back(std::move(agrees));
    } else {
        // One behaviour hint is enough for this verdict, even when the structures match.
        // Structural hints stay ahead of those from the run.
        c.verdict = CheckVerdict::Differs;
        for (Hint& h : behaviour)
            c.hints.push_back(std::move(h));
    }
    return c;
}

} // namespace tessary
