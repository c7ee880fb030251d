/*
 * Turns a verdict or a typed hint into a sentence for the pupil, with every wording looked up by
 * key under "Feedback" in the language texts. A hint's class selects a pair of patterns, the level
 * picks one of the two, and the hint's parts, courses, values or sign then replace the numbered
 * markers. Which value belongs to which marker is settled in hint_text, so the texts and that
 * function have to agree on the numbering. Nothing here keeps state or changes the hint.
 */
#include "feedback/hint_wording.h"

#include "platform/language.h"
#include "platform/number_format.h"

#include <QStringList>

namespace tessary {

namespace {

QString feedback_text(const QString& key)
{
    return text(QStringLiteral("Feedback"), key);
}

// %1 .. %n replaced by `values`; a text that leaves one out stays sound.
QString filled(QString text, const QStringList& values)
{
    // Counts down so that a long marker is replaced before a shorter one that begins it: going up,
    // "%1" would also match the start of "%10" and leave the first value followed by a 0.
    for (qsizetype i = values.size(); i > 0; --i)
        text.replace(QLatin1Char('%') + QString::number(i), values.at(i - 1));
    return text;
}

QString part_text(const PartName& part)
{
    // An empty attribute stands for the whole object, so the entity's name alone is enough.
    // Otherwise PartOf gets the attribute as %1 and the entity as %2, and a language may put them
    // in either order.
    if (part.attribute.isEmpty())
        return part.entity;
    return filled(feedback_text(QStringLiteral("PartOf")), {part.attribute, part.entity});
}

QString sign_text(int sign)
{
    if (sign > 0)
        return feedback_text(QStringLiteral("SignIncrease"));
    if (sign < 0)
        return feedback_text(QStringLiteral("SignDecrease"));
    // A sign of 0 means the direction is not known, so it has a key of its own that is neither of
    // the two above.
    return feedback_text(QStringLiteral("SignChange"));
}

QString course_text(Course course)
{
    switch (course) {
    case Course::Constant:
        return feedback_text(QStringLiteral("CourseConstant"));
    case Course::Rises:
        return feedback_text(QStringLiteral("CourseRises"));
    case Course::Falls:
        return feedback_text(QStringLiteral("CourseFalls"));
    case Course::RisesThenFalls:
        return feedback_text(QStringLiteral("CourseRisesThenFalls"));
    case Course::FallsThenRises:
        return feedback_text(QStringLiteral("CourseFallsThenRises"));
    case Course::Varies:
        return feedback_text(QStringLiteral("CourseVaries"));
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point at a new course that has no text yet.
    return {};
}

struct Pattern {
    QString general;
    QString particular;
};

// Looks up both levels at once and leaves the markers unfilled. A new hint class needs a case here
// and two keys; without the case both patterns are empty and so is the hint's text.
Pattern pattern_of(HintClass kind)
{
    switch (kind) {
    case HintClass::MissingObject:
        return {feedback_text(QStringLiteral("MissingObjectGeneral")),
            feedback_text(QStringLiteral("MissingObjectParticular"))};
    case HintClass::ExtraObject:
        return {feedback_text(QStringLiteral("ExtraObjectGeneral")),
            feedback_text(QStringLiteral("ExtraObjectParticular"))};
    case HintClass::MissingRelation:
        return {feedback_text(QStringLiteral("MissingRelationGeneral")),
            feedback_text(QStringLiteral("MissingRelationParticular"))};
    case HintClass::ExtraRelation:
        return {feedback_text(QStringLiteral("ExtraRelationGeneral")),
            feedback_text(QStringLiteral("ExtraRelationParticular"))};
    case HintClass::WrongDirection:
        return {feedback_text(QStringLiteral("WrongDirectionGeneral")),
            feedback_text(QStringLiteral("WrongDirectionParticular"))};
    case HintClass::WrongSign:
        return {
            feedback_text(QStringLiteral("WrongSignGeneral")), feedback_text(QStringLiteral("WrongSignParticular"))};
    case HintClass::WrongFamily:
        return {feedback_text(QStringLiteral("WrongFamilyGeneral")),
            feedback_text(QStringLiteral("WrongFamilyParticular"))};
    case HintClass::WrongCoefficient:
        return {feedback_text(QStringLiteral("WrongCoefficientGeneral")),
            feedback_text(QStringLiteral("WrongCoefficientParticular"))};
    case HintClass::LinkInsteadOfComputing:
        return {feedback_text(QStringLiteral("LinkInsteadOfComputingGeneral")),
            feedback_text(QStringLiteral("LinkInsteadOfComputingParticular"))};
    case HintClass::WrongCourse:
        return {feedback_text(QStringLiteral("WrongCourseGeneral")),
            feedback_text(QStringLiteral("WrongCourseParticular"))};
    case HintClass::WrongFinalValue:
        return {feedback_text(QStringLiteral("WrongFinalValueGeneral")),
            feedback_text(QStringLiteral("WrongFinalValueParticular"))};
    case HintClass::BehaviourAgrees:
        return {feedback_text(QStringLiteral("BehaviourAgreesGeneral")),
            feedback_text(QStringLiteral("BehaviourAgreesParticular"))};
    }
    return {};
}

} // namespace

QString verdict_text(CheckVerdict verdict)
{
    switch (verdict) {
    case CheckVerdict::Agrees:
        return feedback_text(QStringLiteral("VerdictAgrees"));
    case CheckVerdict::BehaviourAgrees:
        return feedback_text(QStringLiteral("VerdictBehaviourAgrees"));
    case CheckVerdict::Differs:
        return feedback_text(QStringLiteral("VerdictDiffers"));
    }
    return {};
}

QString hint_text(const Hint& hint, HintLevel level)
{
    const Pattern pattern = pattern_of(hint.kind);
    // The two flags sort the classes by the fields they fill: an object's hint has only `from`, a
    // run hint names its attribute in `to`. All others take the relation wording, and so does
    // BehaviourAgrees, whose names are empty.
    const bool on_object = hint.kind == HintClass::MissingObject || hint.kind == HintClass::ExtraObject;
    const bool on_run = hint.kind == HintClass::WrongCourse || hint.kind == HintClass::WrongFinalValue;
    if (level == HintLevel::General) {
        if (on_run)
            return filled(pattern.general, {part_text(hint.to)});
        // An object's hint has no `to`, so %2 repeats the entity of %1 instead of leaving a gap.
        // At this level a relation is named by its entities only, without the attributes.
        const QString to = hint.to.entity.isEmpty() ? hint.from.entity : hint.to.entity;
        return filled(pattern.general, {hint.from.entity, to});
    }
    if (on_object)
        return filled(pattern.particular, {hint.from.entity});
    // %1 is the attribute, %2 what the reference does and %3 what the pupil's model does; the
    // final values below keep the same order.
    if (hint.kind == HintClass::WrongCourse)
        return filled(pattern.particular,
            {part_text(hint.to), course_text(hint.expected_course), course_text(hint.found_course)});
    if (hint.kind == HintClass::WrongFinalValue)
        return filled(pattern.particular,
            {part_text(hint.to), QString::fromStdString(general_number_text(hint.expected_value, 4)),
                QString::fromStdString(general_number_text(hint.found_value, 4))});
    // The sign is the reference's: it tells what the result should do, not what the pupil's
    // relation does now. A sign of +1 puts the SignIncrease text in %3.
    return filled(pattern.particular, {part_text(hint.from), part_text(hint.to), sign_text(hint.sign)});
}

} // namespace tessary
