#pragma once
// Compares a pupil's model with the teacher's reference model and says,
// as typed hints, what the pupil can act on: parts missing, extra or wrong
// in the structure, and attributes whose course in a run differs. The
// hints carry the names of the parts, never the reference itself; the
// windows and tessary-cli word them, from the general to the particular.

#include <QString>

#include <array>
#include <vector>

namespace tessary {

class SheetModel;

enum class HintClass {
    MissingObject, // an entity of the reference is on no object of the pupil
    ExtraObject, // an entity the reference does not use
    MissingRelation,
    ExtraRelation,
    WrongDirection, // the relation runs from the result to the source
    WrongSign, // the result rises where it should fall, or the other way
    WrongFamily, // another kind or family of relation, with the same sign
    WrongCoefficient, // a function with other numbers or another formula
    LinkInsteadOfComputing, // a qualitative link where a relation must compute
    WrongCourse, // in a run: rises, falls, stays ... not as the reference
    WrongFinalValue, // in a run: the same course, another final value
    BehaviourAgrees, // the structure differs, the behaviour agrees
};
inline constexpr std::array<HintClass, 12> all_hint_classes{HintClass::MissingObject, HintClass::ExtraObject,
    HintClass::MissingRelation, HintClass::ExtraRelation, HintClass::WrongDirection, HintClass::WrongSign,
    HintClass::WrongFamily, HintClass::WrongCoefficient, HintClass::LinkInsteadOfComputing, HintClass::WrongCourse,
    HintClass::WrongFinalValue, HintClass::BehaviourAgrees};

// A stable name of each class, for files (CSV columns) and history lines.
QString hint_class_name(HintClass kind);

// The course of an attribute over a run.
enum class Course { Constant, Rises, Falls, RisesThenFalls, FallsThenRises, Varies };
QString course_name(Course course);

// A part of a model by the names a pupil sees: an entity, and one of its
// attributes (empty for the whole object).
struct PartName {
    QString entity;
    QString attribute;
    bool operator==(const PartName&) const = default;
};

struct Hint {
    HintClass kind = HintClass::MissingRelation;
    PartName from; // the source, or the object itself
    PartName to; // the result; empty for an object's hint
    int sign = 0; // what the result should do as the source rises: +1, -1, 0 unknown
    Course expected_course = Course::Constant;
    Course found_course = Course::Constant;
    double expected_value = 0;
    double found_value = 0;
    // The pupil's objects and relations the hint is about (SheetObject* or
    // SheetRelation*), for highlighting; never the reference's.
    std::vector<const void*> pupil_parts;
};

enum class CheckVerdict {
    Agrees, // nothing to say
    BehaviourAgrees, // another structure, the same behaviour
    Differs,
};
QString verdict_name(CheckVerdict verdict);

struct ComparisonOptions {
    // How far a final value may lie from the reference's, as a share of
    // the attribute's range.
    double tolerance = 0.05;
};

struct Comparison {
    CheckVerdict verdict = CheckVerdict::Agrees;
    std::vector<Hint> hints;
    bool has(HintClass kind) const;
    int count(HintClass kind) const;
};

// Compares both structures, then runs both models from the reference's
// start (the pupil's matching attributes take the reference's ranges and
// start values, and its resolution) and compares the courses. The runs
// change the models' values: callers hand in models they may change.
Comparison compare_models(SheetModel& pupil, SheetModel& reference, const ComparisonOptions& options = {});

} // namespace tessary
