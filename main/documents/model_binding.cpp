/*
 * Turns a sheet model into plain records for saving, and rebuilds a model from such records.
 * Capturing numbers objects and their sliders first, then relations, so that one id names one
 * thing and members can be stored as ids. Restoring goes the other way: objects and sliders come
 * first and are then indexed by id. Relations are planned as a whole against those indexes,
 * created, and only then joined to their members. The check functions run the same validations on
 * records alone, without touching a sheet. A refusal comes back as a RestoreResult with a trace
 * line and a detail text.
 */
#include "documents/model_binding.h"

#include "documents/id_index.h"

#include "library/prototype_lookup.h"
#include "platform/log.h"
#include "run/sheet_model.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// --- capture -----------------------------------------------------------------

FlaggedText activation_of(Prototype& prototype)
{
    // The flag decides, not the text: a condition is read only when the prototype says it has one,
    // and otherwise the record carries nothing.
    if (prototype.has_activation_condition() == 0) {
        return std::nullopt;
    }
    return prototype.get_activation_condition();
}

// Here no flag is asked. An empty text and the literal word "none" both mean that there is no
// condition, so neither reaches the record as a text.
FlaggedText deactivation_of(Prototype& prototype)
{
    const QString text = prototype.get_deactivation_condition();
    if (text.isEmpty() || text == QLatin1String("none")) {
        return std::nullopt;
    }
    return text;
}

FlaggedText formula_of(Prototype& prototype)
{
    const QString text = prototype.get_formula();
    // Only a null string counts as no formula. An empty but non-null one is kept, so on restore
    // set_formula() is called with an empty text instead of being skipped.
    if (text.isNull()) {
        return std::nullopt;
    }
    return text;
}

// Gives a null string when there is no attribute at `i`, so callers need not check the count
// first.
QString attribute_name(const Prototype& prototype, int i)
{
    const Attribute* a = prototype.get_attributes().get(i);
    return a != nullptr ? a->name : QString();
}

// Drops the fraction towards zero: 7.9 gives 7 and -7.9 gives -7. NaN, infinities and magnitudes
// from 2147483647 up give 0, because converting a double that does not fit an int is undefined.
int truncated(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) {
        return 0;
    }
    return static_cast<int>(std::trunc(v));
}

// Writes ids into the live object and its sliders while recording them, since relations captured
// later refer to members by these ids. An object takes the next id and its filled sliders the ones
// after it: with next_id at 5 and two filled sliders, the object gets 5, the sliders 6 and 7, and
// next_id ends at 8. The object must have a prototype.
ObjectRecord capture_object(SheetObject& object, int& next_id, int& sliders_given)
{
    Prototype& prototype = *object.prototype();
    ObjectRecord record;
    object.id = next_id++;
    record.id = object.id;
    record.library = object.is_library_entity();
    // Library entities are identified by their source file and built-in ones by name. The lookup
    // on restore picks its search by the same `library` flag.
    record.source = record.library ? prototype.get_source_file() : prototype.get_name();
    record.x = object.x;
    record.y = object.y;
    record.kind = static_cast<int>(object.kind());
    // Only numeric and discrete objects have slider records. For the other kinds the count stays 0
    // and the function returns before the slider loop.
    const bool with_sliders = record.kind == attribute_numeric || record.kind == attribute_discrete;
    record.slider_count = with_sliders ? object.sliders().count() : 0;
    // The count normally includes one empty slider, hence one record fewer than sliders. The max()
    // keeps a count of 0 from becoming -1 and then a huge size_t.
    record.sliders.reserve(static_cast<size_t>(std::max(record.slider_count - 1, 0)));
    if (record.kind == attribute_text) {
        const Attribute* a0 = prototype.get_attributes().get(0);
        record.text = a0 != nullptr ? a0->text : QString();
    }
    if (!with_sliders) {
        return record;
    }
    for (int i = 0; i < object.sliders().count(); ++i) {
        Slider& slider = *object.sliders().get(i);
        const Attribute* a = slider.attribute();
        // An empty slider gets neither a record nor an id, so the ids stay without gaps.
        if (slider.is_empty() || a == nullptr) {
            continue;
        }
        slider.save_id = next_id++;
        ++sliders_given;
        SliderRecord s;
        s.save_id = slider.save_id;
        s.attribute_index = slider.attribute_index();
        s.position = slider.position();
        s.locked = slider.is_locked() ? 1 : 0;
        s.member_role = role_number(slider.member_role());
        s.show_values = slider.show_values ? 1 : 0;
        s.start = a->start;
        s.minimum = a->minimum;
        s.maximum = a->maximum;
        s.value = a->value;
        if (record.kind == attribute_discrete && a->is_eventual()) {
            s.eventual = true;
            // Values run from 0 to the maximum inclusive, so a maximum of 3 stores four
            // probabilities. The clamp keeps the index inside the attribute's value slots even if
            // the maximum is negative or very large.
            const int last = std::clamp(truncated(a->maximum), 0, Attribute::value_slots - 1);
            for (int v = 0; v <= last; ++v) {
                s.probabilities.push_back(a->probability(v));
            }
        }
        record.sliders.push_back(std::move(s));
    }
    return record;
}

// The number a member reference is written as; -1 for an empty place.
int member_reference(const RelationMember* member)
{
    // The ids read here must already have been given: capture_model() numbers all objects, sliders
    // and relations before it captures the first relation.
    if (member == nullptr) {
        return -1;
    }
    if (member->slider != nullptr) {
        return member->slider->save_id;
    }
    if (member->object != nullptr) {
        return member->object->id;
    }
    if (member->relation != nullptr) {
        return static_cast<int>(member->relation->file_id);
    }
    return -1;
}

// The kind number chooses which one optional block is filled; a kind without a case, such as a
// plain link, gets none. Flags are reduced to 0 or 1, the only values plan_relation() accepts for
// them in a semi-quantitative block. The relation must have a prototype.
RelationRecord capture_relation(SheetRelation& relation)
{
    Prototype& prototype = *relation.prototype();
    RelationRecord record;
    record.file_id = static_cast<int>(relation.file_id);
    record.name = prototype.get_name();
    record.x = relation.x;
    record.y = relation.y;
    record.kind = kind_number(relation.kind);
    switch (record.kind) {
    case record_kind_semi_quantitative: {
        SemiQuantitativeBlock block;
        block.inverted = prototype.is_inverted() != 0 ? 1 : 0;
        if (const ConstantControl* constant = relation.constant_control()) {
            // A constant bound to a slider is stored as that slider's id, and a free one as its
            // truncated value. has_constant_slider tells the two apart, since both go into the
            // same field.
            if (constant->bound_slider() != nullptr) {
                block.has_constant_slider = 1;
                block.constant = constant->bound_slider()->save_id;
            } else {
                block.constant = truncated(constant->value());
            }
            block.scale = constant->values;
        }
        block.activation = activation_of(prototype);
        block.deactivation = deactivation_of(prototype);
        block.result_linked = relation.result_linked() ? 1 : 0;
        record.semi_quantitative = block;
        break;
    }
    case record_kind_user_function: {
        UserFunctionBlock block;
        block.inverted = prototype.is_inverted() != 0 ? 1 : 0;
        block.formula = formula_of(prototype);
        block.member0_name = attribute_name(prototype, 0);
        block.member1_name = attribute_name(prototype, 1);
        block.activation = activation_of(prototype);
        block.deactivation = deactivation_of(prototype);
        // Names from the third attribute on, at most seven, ending at the first one called "none".
        // With attributes named a, b, c, none, d the two member names are a and b, and
        // further_names holds just c.
        for (int i = 2; i < prototype.get_attributes().count() && block.further_names.size() < 7; ++i) {
            const QString name = attribute_name(prototype, i);
            if (name == QLatin1String("none")) {
                break;
            }
            block.further_names.push_back(name);
        }
        record.user_function = block;
        break;
    }
    case record_kind_functional: {
        FunctionalBlock block;
        block.inverted = prototype.is_inverted() != 0 ? 1 : 0;
        // Coefficients from this count on keep the block's initial values. Restoring passes all
        // four places to the prototype whatever the count is.
        block.coefficient_count = std::clamp(prototype.get_coefficient_count(), 0, 4);
        const std::array<int, 4> all{prototype.get_coefficient1(), prototype.get_coefficient2(),
            prototype.get_coefficient3(), prototype.get_coefficient4()};
        for (int i = 0; i < block.coefficient_count; ++i) {
            block.coefficients[static_cast<size_t>(i)] = all[static_cast<size_t>(i)];
        }
        block.activation = activation_of(prototype);
        record.functional = block;
        break;
    }
    case record_kind_logical:
    case record_kind_logical_result: {
        LogicalBlock block;
        block.result_linked = relation.result_linked() ? 1 : 0;
        // The flags matter only when a result is linked. There is then exactly one per member
        // place, and plan_relation() refuses a list of any other length.
        if (block.result_linked != 0) {
            for (int i = 0; i < relation.member_count; ++i) {
                block.member_is_result.push_back(relation.member_kind(i) == attribute_result_link ? 1 : 0);
            }
        }
        record.logical = block;
        break;
    }
    default:
        break;
    }
    // Only links whose name calls for a label store one. It lives as the text of the prototype's
    // first attribute, and apply_block() puts it back there.
    if (record.kind == record_kind_link && link_has_label(record.name)) {
        const Attribute* a0 = prototype.get_attributes().get(0);
        record.label = a0 != nullptr ? a0->text : QString();
    }
    record.members.reserve(static_cast<size_t>(std::max(relation.member_count, 0)));
    // Empty places are written as -1 rather than skipped, because a member's position selects the
    // attribute, and so the kind, that it is checked against.
    for (int i = 0; i < relation.member_count; ++i) {
        record.members.push_back(member_reference(relation.member(i)));
    }
    return record;
}

// --- restore -----------------------------------------------------------------

bool finite(double v)
{
    return std::isfinite(v);
}

// Relations of logical modelling, and those of quantitative modelling, by
// the names their prototypes carry in every language of the libraries.
bool is_logical_name(const QString& name)
{
    // Built once, on the first call. Names are compared exactly, letter case and accents included,
    // so a prototype renamed in a library needs its new name here as well.
    static const QSet<QString> names{QStringLiteral("ΑΝ"), QStringLiteral("ΤΟΤΕ"), QStringLiteral("Διαφορετικά"),
        QStringLiteral("Ή"), QStringLiteral("ΟΧΙ"), QStringLiteral("ΚΑΙ")};
    return names.contains(name);
}

// Spellings with a trailing underscore are entries of their own, because the match is exact. A
// name in neither set leaves the modelling mode as it is.
bool is_quantitative_name(const QString& name)
{
    static const QSet<QString> names{QStringLiteral("Αντίστροφο τετράγωνο"), QStringLiteral("Παραβολή"),
        QStringLiteral("Αναλογία"), QStringLiteral("Εφαπτόμενη"), QStringLiteral("Λογάριθμος"),
        QStringLiteral("Εκθετική"), QStringLiteral("Συνημιτονοειδής"), QStringLiteral("Ημιτονοειδής"),
        QStringLiteral("Αντίστροφη Αναλογία"), QStringLiteral("ax^3"), QStringLiteral("Α βαθμού Γραμμική"),
        QStringLiteral("Πολυώνυμο β βαθμού"), QStringLiteral("Ομογραφική"), QStringLiteral("Πολυώνυμο γ βαθμού"),
        QStringLiteral("Νιοστή Δύναμη"), QStringLiteral("Τετραγωνική Ρίζα"), QStringLiteral("Ρίζα"),
        QStringLiteral("Συνημιτονοειδής_"), QStringLiteral("Εκθετική_"), QStringLiteral("Λογαριθμική_"),
        QStringLiteral("Ημιτονοειδής_"), QStringLiteral("Νιοστή_"), QStringLiteral("Μεγαλώνει-Μικραίνει"),
        QStringLiteral("Αντίστροφη αναλογία_"), QStringLiteral("Αναλογία_"), QStringLiteral("Ανάλογο Σταθερό"),
        QStringLiteral("Αντίστροφο Σταθερό"), QStringLiteral("Συνάρτηση")};
    return names.contains(name);
}

// Builds a refusal and traces it as two lines, the general one and the detail. `ok` is left as
// RestoreResult initialises it. The detail can hold names from the file, so it is passed as an
// argument to "%s" and not as the format, where a percent sign would be interpreted.
RestoreResult failed(const char* trace_line, const QString& detail)
{
    RestoreResult r;
    r.trace = QString::fromUtf8(trace_line);
    r.detail = detail;
    trace(0, 0, "%s", trace_line);
    trace(0, 1, "%s", qUtf8Printable(detail));
    return r;
}

// Why a slider record cannot be shown on an object of `prototype`; empty
// when it can.
QString slider_problem(const SliderRecord& s, const Prototype& prototype, int object_kind)
{
    // The index comes from the file, so a null attribute is the test for one out of range. It must
    // come before any other use of `a`.
    const Attribute* a = prototype.get_attributes().get(s.attribute_index);
    if (a == nullptr) {
        return QStringLiteral("attribute index %1 is not one of the entity's %2 attributes")
            .arg(s.attribute_index)
            .arg(prototype.get_attributes().count());
    }
    // This goes before the range comparison because a NaN compares false with everything and would
    // slip through `minimum > maximum`.
    if (!finite(s.start) || !finite(s.minimum) || !finite(s.maximum) || !finite(s.value)) {
        return QStringLiteral("a value is not a finite number");
    }
    if (s.minimum > s.maximum) {
        return QStringLiteral("minimum %1 is above maximum %2").arg(s.minimum).arg(s.maximum);
    }
    if ((s.locked != 0 && s.locked != 1) || (s.show_values != 0 && s.show_values != 1)) {
        return QStringLiteral("a flag is neither 0 nor 1");
    }
    if (!member_role_from_number(s.member_role)) {
        return QStringLiteral("member role %1 is out of range").arg(s.member_role);
    }
    if (a->type == attribute_numeric) {
        if (s.eventual) {
            return QStringLiteral("a numeric attribute cannot be eventual");
        }
        // A numeric slider's position is a step from 1 to 70, not a value. Discrete sliders below
        // use an index counted from 0 instead.
        if (s.position < 1 || s.position > 70) {
            return QStringLiteral("position %1 is outside 1..70").arg(s.position);
        }
        return {};
    }
    // What is left must be a discrete attribute on a discrete object. A numeric attribute was
    // accepted above whatever the kind of the object.
    if (a->type != attribute_discrete || object_kind != attribute_discrete) {
        return QStringLiteral("attribute %1 cannot be shown on a slider").arg(s.attribute_index);
    }
    // The values a discrete slider can show: the range, no more than the
    // texts the entity has for them.
    int values = std::min(static_cast<int>(std::trunc(std::min(s.maximum, 1e6))) + 1, Attribute::max_value_count);
    // The texts can only lower the number of values: a maximum of 3 gives four values, but with
    // three texts just the indexes 0 to 2 are allowed. An empty list of texts sets no limit.
    if (a->value_texts && !a->value_texts->isEmpty()) {
        values = std::min(values, static_cast<int>(a->value_texts->size()));
    }
    if (s.maximum < 0 || values < 1) {
        return QStringLiteral("the attribute has no values");
    }
    if (s.eventual) {
        if (!a->is_eventual()) {
            return QStringLiteral("attribute %1 is not eventual").arg(s.attribute_index);
        }
        // Fewer probabilities than values are accepted, and restore_slider() then sets just those
        // that are given.
        if (static_cast<int>(s.probabilities.size()) > values) {
            return QStringLiteral("%1 probabilities for %2 values").arg(s.probabilities.size()).arg(values);
        }
        for (const double p : s.probabilities) {
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
            if (!(p >= 0 && p <= 1)) {
                return QStringLiteral("a probability is outside 0..1");
            }
        }
        // An eventual slider is described by its probabilities, so its position is not compared
        // with the number of values.
        return {};
    }
    if (s.position < 0 || s.position >= values) {
        return QStringLiteral("value index %1 is beyond the attribute's %2 values").arg(s.position).arg(values);
    }
    return {};
}

// Why an object record cannot be restored from `prototype`; empty when it can.
QString object_problem(const ObjectRecord& record, const Prototype& prototype, IdIndex<bool>& ids)
{
    const Attribute* a0 = prototype.get_attributes().get(0);
    const int kind = a0 != nullptr ? a0->type : 0;
    // A kind of 0 in the record means that it states none, and the entity's own kind is taken. Any
    // other number must agree with the type of the entity's first attribute.
    if (record.kind != 0 && record.kind != kind) {
        return QStringLiteral("the record is of kind %1 but the entity of kind %2").arg(record.kind).arg(kind);
    }
    // Ids go into the shared index as they are met, so a refused record may leave some of its ids
    // behind. The callers therefore stop at the first problem and do not reuse the index.
    if (!ids.insert(record.id, true)) {
        return QStringLiteral("id %1 is given twice").arg(record.id);
    }
    const bool with_sliders = kind == attribute_numeric || kind == attribute_discrete;
    const int records = static_cast<int>(record.sliders.size());
    if (!with_sliders && records > 0) {
        return QStringLiteral("an entity without sliders has slider records");
    }
    // The stored count includes the empty slider, so two slider records need a count of 3. With no
    // records the count is not looked at.
    if (records > 0 && record.slider_count != records + 1) {
        return QStringLiteral("slider count %1 with %2 slider records").arg(record.slider_count).arg(records);
    }
    // An object has a handful of sliders: looking back over them costs less
    // than a set made for every object of a large model.
    for (auto it = record.sliders.begin(); it != record.sliders.end(); ++it) {
        const SliderRecord& s = *it;
        // Objects and sliders share one id space, so a slider may not reuse the id of its own
        // object, of another object or of another slider.
        if (!ids.insert(s.save_id, true)) {
            return QStringLiteral("id %1 is given twice").arg(s.save_id);
        }
        if (std::any_of(record.sliders.begin(), it,
                [&s](const SliderRecord& earlier) { return earlier.attribute_index == s.attribute_index; })) {
            return QStringLiteral("attribute %1 has two sliders").arg(s.attribute_index);
        }
        if (const QString problem = slider_problem(s, prototype, kind); !problem.isEmpty()) {
            return QStringLiteral("slider %1: %2").arg(s.save_id).arg(problem);
        }
    }
    return {};
}

// Expects a record that has passed slider_problem() for this object's prototype; nothing is
// validated again here.
void restore_slider(SheetObject& object, const SliderRecord& s)
{
    Slider* slider = object.add_slider(s.attribute_index);
    if (slider == nullptr) {
        return; // checked before: cannot happen
    }
    if (detail_tracing()) {
        trace(0, 0, "Loading slider with id=%d", s.save_id);
    }
    // Relation members in the file name sliders by this id, and restore_relations() builds its
    // index from it.
    slider->save_id = s.save_id;
    slider->value_from_file = true;
    Attribute& a = *slider->attribute();
    // The range first: the position and the value are read against it.
    a.start = s.start;
    a.minimum = s.minimum;
    a.maximum = s.maximum;
    slider->lock(s.locked != 0);
    // Numeric positions are steps and discrete ones value indexes, so each slider kind has its own
    // call.
    if (slider->kind() == Slider::Kind::Numeric) {
        slider->move_to_position(s.position, false);
    } else if (slider->kind() == Slider::Kind::Discrete) {
        slider->set_slider_pos(s.position, false);
    }
    // The record passed slider_problem(), so its role is in range.
    slider->set_member_role(member_role_from_number(s.member_role).value_or(MemberRole::None));
    // The stored value comes after the move, so that it is not replaced by one worked out from the
    // position, which is coarser.
    a.set_value(s.value);
    slider->show_values = s.show_values != 0;
    if (s.eventual) {
        for (size_t v = 0; v < s.probabilities.size(); ++v) {
            a.set_probability(static_cast<int>(v), s.probabilities[v]);
        }
    }
}

// One member of a relation, resolved before anything is created.
struct PlannedMember {
    Slider* slider = nullptr;
    SheetObject* object = nullptr;
    int relation = -1; // index into the records
    int kind = 0; // the member kind the relation expects
};

// The outcome of checking one relation record. `members` has one entry per member in the record,
// empty places included, so index k is also the attribute index. `constant_slider` stays null when
// the constant is a plain value, and also when only records are checked.
struct PlannedRelation {
    Prototype* prototype = nullptr;
    RelationKind kind = RelationKind::None;
    Slider* constant_slider = nullptr;
    std::vector<PlannedMember> members;
};

// What planning needs to know of a slider or an object a member may name;
// the pointer is null while only records are checked.
struct SliderTarget {
    Slider* slider = nullptr;
    int type = 0; // the type of the slider's attribute
    bool numeric = false; // a numeric slider (not discrete, not eventual)
};

// The kind is held beside the pointer so that a member can be judged when no sheet object exists
// yet.
struct ObjectTarget {
    SheetObject* object = nullptr;
    SheetObject::Kind kind = SheetObject::Kind::None;
};

// A function member is a slider place too; plan_relation() gives it a numeric slider.
bool is_slider_member_kind(int kind)
{
    return kind == attribute_numeric || kind == attribute_discrete || kind == attribute_function_member;
}

// Resolves the record's members by the kind each place expects and checks its
// kind block; fills `plan`. Returns the problem, empty when there is none.
QString plan_relation(const RelationRecord& record, int index, Prototype& prototype,
    const IdIndex<SliderTarget>& sliders, const IdIndex<ObjectTarget>& objects, const IdIndex<int>& relation_index,
    const std::vector<RelationRecord>& records, PlannedRelation& plan)
{
    // The kind is taken from the loaded prototype. The record may state 0 for none, but a
    // different kind is refused, since its blocks and members would be read by the wrong rules.
    plan.prototype = &prototype;
    plan.kind = relation_kind_of(prototype);
    if (record.kind != 0 && record.kind != kind_number(plan.kind)) {
        return QStringLiteral("the record is of kind %1 but the relation of kind %2")
            .arg(record.kind)
            .arg(kind_number(plan.kind));
    }
    const auto block_missing = [&](bool present) { return !present; };
    // Chosen by the prototype's kind, so a record that states no kind still has to bring the block
    // its relation needs.
    switch (plan.kind) {
    case RelationKind::SemiQuantitative:
        if (block_missing(record.semi_quantitative.has_value())) {
            return QStringLiteral("the semi-quantitative block is missing");
        }
        break;
    case RelationKind::UserFunction:
        if (block_missing(record.user_function.has_value())) {
            return QStringLiteral("the function block is missing");
        }
        break;
    case RelationKind::Functional:
        if (block_missing(record.functional.has_value())) {
            return QStringLiteral("the functional block is missing");
        }
        break;
    case RelationKind::Logical:
    case RelationKind::LogicalResult:
        if (block_missing(record.logical.has_value())) {
            return QStringLiteral("the logical block is missing");
        }
        break;
    default:
        break;
    }

    // The prototype's attributes are the member places, and a record may fill fewer of them but
    // not more. This bound also makes the unchecked get(i) below valid for each i under `count`.
    const int places = std::min(prototype.get_attributes().count(), max_relation_members);
    const int count = static_cast<int>(record.members.size());
    if (count > places) {
        return QStringLiteral("%1 members for a relation of %2").arg(count).arg(places);
    }
    // A copy of the expected kinds, because linked results change some of them for this relation
    // alone. The prototype from the lookup stays unchanged during planning, so a refused file
    // leaves no trace in it.
    std::vector<int> kinds;
    kinds.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        kinds.push_back(prototype.get_attributes().get(i)->type);
    }
    if (const auto& b = record.semi_quantitative) {
        if (b->inverted < 0 || b->inverted > 1 || b->result_linked < 0 || b->result_linked > 1) {
            return QStringLiteral("a flag is neither 0 nor 1");
        }
        if (!finite(b->scale[0]) || !finite(b->scale[1]) || !finite(b->scale[2])) {
            return QStringLiteral("a constant value is not a finite number");
        }
        // `constant` is a slider id in this case and must name a numeric slider. Otherwise it is a
        // plain number, and restore_constant() interprets it.
        if (b->has_constant_slider != 0) {
            const SliderTarget* constant = sliders.find(b->constant);
            if (constant == nullptr || !constant->numeric) {
                return QStringLiteral("the constant refers to %1, which is no numeric slider").arg(b->constant);
            }
            plan.constant_slider = constant->slider;
        }
        // With a linked result the second place takes another relation instead of the slider or
        // object its attribute would ask for.
        if (b->result_linked != 0 && count > 1) {
            kinds[1] = member_relation_result;
        }
    }
    if (const auto& b = record.user_function) {
        // The first two names have fields of their own, hence the 2: a relation with five places
        // can take three further names.
        if (b->further_names.size() > 7 || b->further_names.size() + 2 > places) {
            return QStringLiteral("%1 further member names").arg(b->further_names.size());
        }
    }
    if (const auto& b = record.functional) {
        if (b->coefficient_count < 0 || b->coefficient_count > 4) {
            return QStringLiteral("coefficient count %1 is outside 0..4").arg(b->coefficient_count);
        }
    }
    if (const auto& b = record.logical) {
        if (b->result_linked != 0) {
            // The length is checked before the loop indexes the flags by member. A set flag turns
            // that place into one for the result of another logical relation.
            if (static_cast<int>(b->member_is_result.size()) != count) {
                return QStringLiteral("%1 result flags for %2 members").arg(b->member_is_result.size()).arg(count);
            }
            for (int i = 0; i < count; ++i) {
                if (b->member_is_result[static_cast<size_t>(i)] != 0) {
                    kinds[static_cast<size_t>(i)] = attribute_result_link;
                }
            }
        }
    }

    plan.members.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int ref = record.members[static_cast<size_t>(i)];
        PlannedMember m;
        m.kind = kinds[static_cast<size_t>(i)];
        // This test stands before the search for repeats, so several places may be empty in one
        // relation.
        if (ref == -1) {
            plan.members.push_back(m); // a place left empty when its member went
            continue;
        }
        // A relation has a few members: looking back costs less than a set.
        if (std::find(record.members.begin(), record.members.begin() + i, ref) != record.members.begin() + i) {
            return QStringLiteral("member %1 repeats %2").arg(i).arg(ref);
        }
        if (is_slider_member_kind(m.kind)) {
            const SliderTarget* slider = sliders.find(ref);
            if (slider == nullptr) {
                return QStringLiteral("member %1 refers to %2, which is no slider").arg(i).arg(ref);
            }
            // Discrete places need a discrete slider. Numeric places and function members both
            // need a numeric attribute.
            const int wanted = m.kind == attribute_discrete ? attribute_discrete : attribute_numeric;
            if (slider->type != wanted) {
                return QStringLiteral("member %1 refers to slider %2 of the wrong type").arg(i).arg(ref);
            }
            m.slider = slider->slider;
        } else if (m.kind == attribute_object) {
            // A link joins only picture and abstract objects. A numeric or discrete object is
            // refused here; it takes part in relations through its sliders.
            const ObjectTarget* object = objects.find(ref);
            if (object == nullptr) {
                return QStringLiteral("member %1 refers to %2, which is no object").arg(i).arg(ref);
            }
            const SheetObject::Kind k = object->kind;
            if (k != SheetObject::Kind::Picture && k != SheetObject::Kind::Abstract) {
                return QStringLiteral("member %1 refers to object %2, which a link cannot join").arg(i).arg(ref);
            }
            m.object = object->object;
        } else if (m.kind == attribute_result_link || m.kind == member_relation_result) {
            const int* other_index = relation_index.find(ref);
            if (other_index == nullptr) {
                return QStringLiteral("member %1 refers to %2, which is no relation").arg(i).arg(ref);
            }
            if (*other_index == index) {
                return QStringLiteral("member %1 refers to the relation itself").arg(i);
            }
            // The other record's stated kind is used because that relation may come later in the
            // file and not be planned yet. A result link needs a logical relation, while a linked
            // semi-quantitative result takes any kind except functional and user function.
            const RelationRecord& other = records[static_cast<size_t>(*other_index)];
            const bool fits = m.kind == attribute_result_link
                ? (other.kind == record_kind_logical || other.kind == record_kind_logical_result)
                : (other.kind != record_kind_functional && other.kind != record_kind_user_function);
            if (!fits) {
                return QStringLiteral("member %1 refers to relation %2 of the wrong kind").arg(i).arg(ref);
            }
            // Kept as an index into the records because no relation exists yet;
            // restore_relations() turns it into a pointer once all are made.
            m.relation = *other_index;
        } else {
            return QStringLiteral("member %1 has kind %2, which takes no member").arg(i).arg(m.kind);
        }
        plan.members.push_back(m);
    }
    return {};
}

// Whether the relation-to-relation members form a loop.
bool has_cycle(const std::vector<PlannedRelation>& plans)
{
    enum class Mark { None, Open, Done };
    // None is not visited, Open is on the current path, and Done is fully explored without finding
    // a loop. Meeting an Open relation means that the path has come back to itself: if 0 takes 1
    // and 1 takes 0, the walk opens both and finds 0 still Open. A Done one may be shared by many
    // relations without harm.
    std::vector<Mark> marks(plans.size(), Mark::None);
    // Iterative depth-first walk: a hostile file may chain many relations.
    for (size_t start = 0; start < plans.size(); ++start) {
        if (marks[start] != Mark::None) {
            continue;
        }
        std::vector<std::pair<size_t, size_t>> stack{{start, 0}};
        marks[start] = Mark::Open;
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            const auto& members = plans[node].members;
            if (next >= members.size()) {
                marks[node] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // `next` moves on before anything is pushed. emplace_back() may relocate the stack and
            // leave `node` and `next` dangling, so neither is used after it in this pass.
            const int target = members[next++].relation;
            // Sliders, objects and empty places have -1 here and cannot lead to another relation.
            if (target < 0) {
                continue;
            }
            const auto t = static_cast<size_t>(target);
            if (marks[t] == Mark::Open) {
                return true;
            }
            if (marks[t] == Mark::None) {
                marks[t] = Mark::Open;
                stack.emplace_back(t, 0);
            }
        }
    }
    return false;
}

// Chooses the constant control's position from a stored value: the scale
// value nearest to it (the file keeps the value truncated).
void restore_constant(ConstantControl& constant, int stored)
{
    // Positions count from 1 and the scale array from 0. For a scale of 2.5, 5 and 7.9 and a
    // stored 7 the distances are 4.5, 2 and 0.9, so position 3 is chosen. On a tie the lower
    // position stays, as only a smaller distance replaces it.
    int best = 1;
    double best_distance = std::fabs(constant.values[0] - stored);
    for (int p = 2; p <= 3; ++p) {
        const double d = std::fabs(constant.values[static_cast<size_t>(p - 1)] - stored);
        if (d < best_distance) {
            best = p;
            best_distance = d;
        }
    }
    constant.set_position(best);
}

// Applies everything in a record except its members. It is meant to run once on a newly added
// relation: the inversion is a toggle, so a second call would turn it back. The record must have
// passed plan_relation().
void apply_block(SheetRelation& relation, const RelationRecord& record, const PlannedRelation& plan)
{
    Prototype& prototype = *relation.prototype();
    if (const auto& b = record.semi_quantitative) {
        if (b->inverted != 0) {
            relation.toggle_inverted();
        }
        if (ConstantControl* constant = relation.constant_control()) {
            // The scale goes in first because restore_constant() compares the stored number with
            // these values.
            constant->values = b->scale;
            if (plan.constant_slider != nullptr) {
                constant->bind(plan.constant_slider);
            } else {
                restore_constant(*constant, b->constant);
            }
        }
        if (b->activation) {
            relation.set_activation_condition(*b->activation);
        }
        if (b->deactivation) {
            relation.set_deactivation_condition(*b->deactivation);
        }
        relation.set_result_linked(b->result_linked != 0);
    }
    if (const auto& b = record.user_function) {
        if (b->inverted != 0) {
            relation.toggle_inverted();
        }
        if (b->formula) {
            prototype.set_formula(*b->formula);
        }
        // The names are written to the prototype reached through the relation, the same place
        // capture_relation() reads them from. Further names start at the third attribute.
        AttributeList& members = prototype.get_attributes();
        members.get(0)->name = b->member0_name;
        if (Attribute* a = members.get(1)) {
            a->name = b->member1_name;
        }
        for (int i = 0; i < static_cast<int>(b->further_names.size()); ++i) {
            if (Attribute* a = members.get(i + 2)) {
                a->name = b->further_names[i];
            }
        }
        if (b->activation) {
            relation.set_activation_condition(*b->activation);
        }
        if (b->deactivation) {
            relation.set_deactivation_condition(*b->deactivation);
        }
    }
    if (const auto& b = record.functional) {
        if (b->inverted != 0) {
            relation.toggle_inverted();
        }
        const auto& c = b->coefficients;
        prototype.set_coefficients(c[0], c[1], c[2], c[3]);
        if (b->activation) {
            relation.set_activation_condition(*b->activation);
        }
    }
    if (const auto& b = record.logical) {
        // Only the overall flag is set here. Which places take results is carried by the planned
        // member kinds, applied when the members are joined.
        relation.set_result_linked(b->result_linked != 0);
    }
    // The label needs both a text in the record and a relation that is a link, so a stray label on
    // another kind is ignored.
    if (record.label && relation.kind == RelationKind::Link) {
        if (Attribute* a0 = prototype.get_attributes().get(0)) {
            a0->text = *record.label;
        }
    }
}

} // namespace

namespace {

// Capturing a large model waits on memory far more than it computes: every
// object, its prototype, its slider list, each slider and each attribute is
// a heap block of its own, met once. The blocks of the objects a few places
// ahead are asked for early, one level of pointers at a time, so that their
// loads overlap instead of following one another.
constexpr int prefetch_far = 8; // the object itself
// With the distances 8, 4 and 2, object 8 itself is requested at step 0, its prototype and slider
// list at step 4, its sliders and attributes at step 6, and it is captured at step 8. Each stage
// follows pointers that an earlier stage has had time to load.
constexpr int prefetch_near = 4; // what it points to

// Asks for a read (0) with the strongest wish to stay cached (3). It is only a hint, and a null or
// stale address does not fault, so callers may pass pointers unchecked.
void prefetch(const void* p)
{
    __builtin_prefetch(p, 0, 3);
}

// Only affects speed. Places past the end are skipped, and a null object is tolerated because
// capture_model() skips those as well.
void prefetch_object(const SheetObjectList& objects, int i, int count)
{
    if (i + prefetch_far < count) {
        prefetch(objects.get(i + prefetch_far));
    }
    if (i + prefetch_near < count) {
        if (const SheetObject* ahead = objects.get(i + prefetch_near)) {
            prefetch(ahead->prototype());
            prefetch(&ahead->sliders());
        }
    }
    const SheetObject* ahead = i + prefetch_near / 2 < count ? objects.get(i + prefetch_near / 2) : nullptr;
    if (ahead != nullptr) {
        const SliderList& sliders = ahead->sliders();
        for (int k = 0; k < sliders.count(); ++k) {
            prefetch(sliders.get(k));
        }
        if (const Prototype* prototype = ahead->prototype()) {
            const AttributeList& attributes = prototype->get_attributes();
            for (int k = 0; k < attributes.count(); ++k) {
                prefetch(attributes.get(k));
            }
        }
    }
}

// The same staging for relations: the relation, then its prototype and member array, then the
// members' sliders, whose ids member_reference() reads. Entries are dereferenced without a null
// check, as in the capture loop itself.
void prefetch_relation(const SheetRelationList& relations, int i, int count)
{
    if (i + prefetch_far < count) {
        prefetch(relations.get(i + prefetch_far));
    }
    if (i + prefetch_near < count) {
        const SheetRelation* ahead = relations.get(i + prefetch_near);
        prefetch(ahead->prototype());
        prefetch(ahead->members().data());
    }
    if (i + prefetch_near / 2 < count) {
        for (const RelationMember& m : relations.get(i + prefetch_near / 2)->members()) {
            prefetch(m.slider);
        }
    }
}

} // namespace

// Changes the model as well as reading it: objects, sliders and relations receive new ids from 0
// on. One object with two filled sliders and one relation get 0, then 1 and 2, then 3. Pointers in
// members are turned into these ids, so the records hold together without the model.
CapturedModel capture_model(SheetModel& model, const QString& background_path)
{
    CapturedModel captured;
    captured.records.sheet.format = ModelFormat::ver081;
    captured.records.sheet.background_path = background_path;
    int next_id = 0;
    int sliders = 0;
    captured.records.objects.reserve(static_cast<size_t>(model.objects().count()));
    captured.records.relations.reserve(static_cast<size_t>(model.relations().count()));
    const int object_count = model.objects().count();
    for (int i = 0; i < object_count; ++i) {
        prefetch_object(model.objects(), i, object_count);
        SheetObject* object = model.objects().get(i);
        // A skipped object uses up no id, so the numbering of the rest stays without gaps.
        if (object == nullptr || object->prototype() == nullptr) {
            continue;
        }
        captured.records.objects.push_back(capture_object(*object, next_id, sliders));
    }
    // Ids start at 0, so at this point the next id equals the number of objects and filled
    // sliders.
    captured.objects_and_sliders = next_id;
    // All relations are numbered before any is captured, because a relation may have a later one
    // as its member and must write that one's id.
    for (int i = 0; i < model.relations().count(); ++i) {
        model.relations().get(i)->file_id = static_cast<unsigned>(next_id++);
    }
    const int relation_count = model.relations().count();
    for (int i = 0; i < relation_count; ++i) {
        prefetch_relation(model.relations(), i, relation_count);
        SheetRelation* relation = model.relations().get(i);
        if (relation->prototype() == nullptr) {
            // Such a relation has been numbered but gets no record, so `relations` counts records
            // and can be lower than the number of ids given.
            continue;
        }
        captured.records.relations.push_back(capture_relation(*relation));
    }
    captured.relations = static_cast<int>(captured.records.relations.size());
    return captured;
}

} // namespace tessary

namespace tessary {

namespace {

// Records made between two progress reports: often enough for a bar that
// moves, seldom enough to cost nothing.
constexpr size_t progress_stride = 256;

} // namespace

// Makes the tests of restore_objects() without a model, so a caller can refuse a file before
// changing the sheet. Ids are compared only among the records; clashes with objects already on a
// sheet show up in restore_objects() alone. It stops at the first problem.
RestoreResult check_objects(const std::vector<ObjectRecord>& records, const PrototypeLookup& prototypes)
{
    // One id for each object and one for each of its sliders. This sizes the dense part of the
    // index; ids outside it are still found through the hash.
    std::size_t expected_ids = 0;
    for (const ObjectRecord& record : records) {
        expected_ids += 1 + record.sliders.size();
    }
    IdIndex<bool> ids(expected_ids);
    for (size_t n = 0; n < records.size(); ++n) {
        const ObjectRecord& record = records[n];
        const Prototype* prototype = record.library ? prototypes.find_library_entity(record.source)
                                                    : prototypes.find_builtin_entity(record.source);
        if (prototype == nullptr) {
            RestoreResult r = failed("Failed to Load Objects",
                QStringLiteral("object %1: no entity \"%2\" is loaded").arg(n).arg(record.source));
            // Set only for this cause, so that the caller can tell an entity that is not loaded
            // from a damaged record.
            r.missing_entity = true;
            return r;
        }
        if (const QString problem = object_problem(record, *prototype, ids); !problem.isEmpty()) {
            return failed("Failed to Load Objects", QStringLiteral("object %1: %2").arg(n).arg(problem));
        }
    }
    RestoreResult result;
    result.ok = true;
    result.objects = static_cast<int>(records.size());
    return result;
}

// Walks the relations in file order and lists the modes to change to. Starting in quantitative
// mode, a logical name, another logical name and then a quantitative one give two switches, to
// Logical and back to Quantitative. `current` is a local copy that follows the switches.
std::vector<ModellingMode> mode_switches(const std::vector<RelationRecord>& records, ModellingMode current)
{
    std::vector<ModellingMode> switches;
    for (const RelationRecord& record : records) {
        const bool logical_here = current == ModellingMode::Logical;
        if (logical_here ? is_quantitative_name(record.name) : is_logical_name(record.name)) {
            current = logical_here ? ModellingMode::Quantitative : ModellingMode::Logical;
            switches.push_back(current);
        }
    }
    return switches;
}

// Checks and adds one object at a time. On a refusal the objects added so far remain on the sheet,
// and `objects` in the result tells how many there are. Running check_objects() beforehand catches
// the problems that lie in the records themselves.
RestoreResult restore_objects(const std::vector<ObjectRecord>& records, SheetModel& model,
    const PrototypeLookup& prototypes, const LoadProgress& progress)
{
    // Ids already on the sheet count too: a reference must name one thing.
    std::size_t expected_ids = 0;
    for (int i = 0; i < model.objects().count(); ++i) {
        expected_ids += 1 + static_cast<std::size_t>(model.objects().get(i)->sliders().count());
    }
    for (const ObjectRecord& record : records) {
        expected_ids += 1 + record.sliders.size();
    }
    IdIndex<bool> ids(expected_ids);
    for (int i = 0; i < model.objects().count(); ++i) {
        const SheetObject* o = model.objects().get(i);
        ids.insert(o->id, true);
        for (int k = 0; k < o->sliders().count(); ++k) {
            // An empty slider is given no id when a model is captured, so its save_id must not
            // block an id from the file.
            if (!o->sliders().get(k)->is_empty()) {
                ids.insert(o->sliders().get(k)->save_id, true);
            }
        }
    }
    model.objects().reserve(model.objects().count() + static_cast<int>(records.size()));
    RestoreResult result;
    const int total = static_cast<int>(records.size());
    for (size_t n = 0; n < records.size(); ++n) {
        // The first report comes at record 0 and then one every 256 records. There is none on
        // completion, so a caller showing a bar has to finish it itself.
        if (progress && n % progress_stride == 0) {
            progress(static_cast<int>(n), total);
        }
        const ObjectRecord& record = records[n];
        Prototype* prototype = record.library ? prototypes.find_library_entity(record.source)
                                              : prototypes.find_builtin_entity(record.source);
        if (prototype == nullptr) {
            RestoreResult r = failed("Failed to Load Objects",
                QStringLiteral("object %1: no entity \"%2\" is loaded").arg(n).arg(record.source));
            r.missing_entity = true;
            r.objects = result.objects;
            return r;
        }
        if (const QString problem = object_problem(record, *prototype, ids); !problem.isEmpty()) {
            RestoreResult r = failed("Failed to Load Objects", QStringLiteral("object %1: %2").arg(n).arg(problem));
            r.objects = result.objects;
            return r;
        }
        SheetObject& object = model.add_object(prototype, record.x, record.y);
        object.id = record.id;
        // Only abstract objects carry a text. Their first attribute exists, since it is the type
        // of that attribute that makes them abstract.
        if (object.kind() == SheetObject::Kind::Abstract) {
            object.prototype()->get_attributes().get(0)->text = record.text;
        }
        for (const SliderRecord& s : record.sliders) {
            restore_slider(object, s);
        }
        if (detail_tracing()) {
            trace(0, 0, "Loaded %s at (%d,%d)", qUtf8Printable(prototype->get_name()), record.x, record.y);
        }
        ++result.objects;
    }
    trace(0, 0, "Loaded %d objects", result.objects);
    result.ok = true;
    return result;
}

namespace {

// Checks every relation record against the sliders and objects that its
// members may name and fills `plans`; a refusal, or ok.
RestoreResult plan_relations(const std::vector<RelationRecord>& records, const PrototypeLookup& prototypes,
    const IdIndex<SliderTarget>& sliders, const IdIndex<ObjectTarget>& objects, std::vector<PlannedRelation>& plans)
{
    // Relations share the id space of objects and sliders. Were an id given twice, a member
    // reference could mean either thing.
    const auto taken = [&](int id) { return objects.contains(id) || sliders.contains(id); };
    IdIndex<int> relation_index(records.size() + 1);
    for (size_t i = 0; i < records.size(); ++i) {
        const int id = records[i].file_id;
        if (taken(id) || !relation_index.insert(id, static_cast<int>(i))) {
            return failed(
                "Failed to Load Relations", QStringLiteral("relation %1: id %2 is given twice").arg(i).arg(id));
        }
    }
    // One plan for each record at the same index; has_cycle() and restore_relations() both rely on
    // that pairing.
    plans.assign(records.size(), {});
    for (size_t i = 0; i < records.size(); ++i) {
        const RelationRecord& record = records[i];
        Prototype* prototype = prototypes.find_relation(record.name);
        if (prototype == nullptr) {
            return failed("Failed to Load Relations",
                QStringLiteral("relation %1: no relation \"%2\" is loaded").arg(i).arg(record.name));
        }
        const QString problem = plan_relation(
            record, static_cast<int>(i), *prototype, sliders, objects, relation_index, records, plans[i]);
        if (!problem.isEmpty()) {
            return failed("Failed to Load Relations", QStringLiteral("relation %1: %2").arg(i).arg(problem));
        }
    }
    // Possible only after all the plans are filled, because a loop may run through relations that
    // come later in the file.
    if (has_cycle(plans)) {
        return failed("Failed to Load Relations", QStringLiteral("relations take each other as members in a loop"));
    }
    RestoreResult result;
    result.ok = true;
    result.relations = static_cast<int>(records.size());
    return result;
}

// Tells from the first attribute's type which kind a sheet object would have, for checking records
// when there is no object to ask. None is refused wherever a link expects an object.
SheetObject::Kind object_kind_of(int attribute0_type)
{
    switch (attribute0_type) {
    case attribute_numeric:
        return SheetObject::Kind::Numeric;
    case attribute_discrete:
        return SheetObject::Kind::Discrete;
    case attribute_object:
        return SheetObject::Kind::Picture;
    case attribute_text:
        return SheetObject::Kind::Abstract;
    default:
        return SheetObject::Kind::None;
    }
}

} // namespace

// Makes the tests of restore_relations() from records alone. The targets have null pointers and
// the plans are thrown away; only the verdict is returned. Repeated object or slider ids are not
// reported here: the index keeps the first, and check_objects() is the one that refuses them.
RestoreResult check_relations(const std::vector<ObjectRecord>& objects, const std::vector<RelationRecord>& relations,
    const PrototypeLookup& prototypes)
{
    std::size_t expected = relations.size();
    for (const ObjectRecord& record : objects) {
        expected += 1 + record.sliders.size();
    }
    IdIndex<SliderTarget> sliders(expected);
    IdIndex<ObjectTarget> object_index(expected);
    for (const ObjectRecord& record : objects) {
        const Prototype* prototype = record.library ? prototypes.find_library_entity(record.source)
                                                    : prototypes.find_builtin_entity(record.source);
        if (prototype == nullptr) {
            continue; // check_objects refuses it
        }
        const AttributeList& attributes = prototype->get_attributes();
        const Attribute* a0 = attributes.get(0);
        object_index.insert(record.id, {nullptr, object_kind_of(a0 != nullptr ? a0->type : 0)});
        for (const SliderRecord& s : record.sliders) {
            // The attribute index has not been checked at this point, so null is possible and is
            // entered as type 0 and not numeric.
            const Attribute* a = attributes.get(s.attribute_index);
            sliders.insert(s.save_id, {nullptr, a != nullptr ? a->type : 0, a != nullptr && !a->is_discrete()});
        }
    }
    std::vector<PlannedRelation> plans;
    return plan_relations(relations, prototypes, sliders, object_index, plans);
}

// Needs the objects and sliders on the sheet already, with the ids from the file. Because planning
// covers all records before anything is added, a refusal leaves the sheet's relations as they
// were. Creation and joining are two passes, since a relation may take as a member one that comes
// after it.
RestoreResult restore_relations(const std::vector<RelationRecord>& records, SheetModel& model,
    const PrototypeLookup& prototypes, const LoadProgress& progress)
{
    // One id space for objects, sliders and relations, counted first so
    // that the indexes are sized once.
    std::size_t expected = records.size();
    for (int i = 0; i < model.objects().count(); ++i) {
        expected += 1 + static_cast<std::size_t>(model.objects().get(i)->sliders().count());
    }
    IdIndex<SliderTarget> sliders(expected);
    IdIndex<ObjectTarget> objects(expected);
    for (int i = 0; i < model.objects().count(); ++i) {
        SheetObject* o = model.objects().get(i);
        objects.insert(o->id, {o, o->kind()});
        for (int k = 0; k < o->sliders().count(); ++k) {
            Slider* s = o->sliders().get(k);
            if (!s->is_empty()) {
                const Attribute* a = s->attribute();
                sliders.insert(s->save_id, {s, a != nullptr ? a->type : 0, s->kind() == Slider::Kind::Numeric});
            }
        }
    }
    // Everything is checked before the first relation is made.
    std::vector<PlannedRelation> plans;
    if (RestoreResult planned = plan_relations(records, prototypes, sliders, objects, plans); !planned.ok) {
        return planned;
    }

    // Pointers to the new relations, by record index, for the second pass. They must stay valid
    // while further relations are added to the model.
    std::vector<SheetRelation*> made;
    made.reserve(records.size());
    const int total = static_cast<int>(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (progress && i % progress_stride == 0) {
            progress(static_cast<int>(i), total);
        }
        SheetRelation& relation = model.add_relation(plans[i].prototype, records[i].x, records[i].y);
        relation.file_id = static_cast<unsigned>(records[i].file_id);
        relation.place(records[i].x, records[i].y);
        apply_block(relation, records[i], plans[i]);
        made.push_back(&relation);
    }
    // Now that each planned index has a relation behind it, references to later records can be
    // resolved as well as those to earlier ones.
    for (size_t i = 0; i < records.size(); ++i) {
        SheetRelation& relation = *made[i];
        AttributeList& places = relation.prototype()->get_attributes();
        for (size_t k = 0; k < plans[i].members.size(); ++k) {
            const PlannedMember& m = plans[i].members[k];
            // The member kinds of linked results are the relation's own state.
            places.get(static_cast<int>(k))->type = m.kind;
            // A place left empty in the file is added too, as a member with three null pointers,
            // so the members after it keep their positions.
            RelationMember member;
            member.slider = m.slider;
            member.object = m.object;
            member.relation = m.relation >= 0 ? made[static_cast<size_t>(m.relation)] : nullptr;
            relation.add_member(member, true);
            // The link is kept in both directions: the member relation also lists the relations
            // that use its result.
            if (member.relation != nullptr) {
                member.relation->outer_relations.push_back(&relation);
            }
        }
        // The sliders keep the positions the file gave them.
        relation.reset_sliders(false);
    }
    model.relations().touch();
    RestoreResult result;
    result.ok = true;
    result.relations = static_cast<int>(records.size());
    return result;
}

// The order matters, because relations look up their members among the objects on the sheet. If
// the relations are refused, the restored objects stay, and the returned result still carries
// their count along with the refusal.
RestoreResult restore_model(const ModelRecords& records, SheetModel& model, const PrototypeLookup& prototypes)
{
    RestoreResult objects = restore_objects(records.objects, model, prototypes);
    if (!objects.ok) {
        return objects;
    }
    RestoreResult relations = restore_relations(records.relations, model, prototypes);
    relations.objects = objects.objects;
    return relations;
}

// Gives the number that object_problem() compares with a record's kind. No value means that the
// entity is not loaded, while 0 means that it is loaded but has no attributes.
std::optional<int> PrototypeRecordKinds::object_kind(bool library, const QString& source) const
{
    const Prototype* prototype
        = library ? prototypes_->find_library_entity(source) : prototypes_->find_builtin_entity(source);
    if (prototype == nullptr) {
        return std::nullopt;
    }
    const Attribute* a0 = prototype->get_attributes().get(0);
    return a0 != nullptr ? a0->type : 0;
}

// The same for relations, giving the number plan_relation() compares with. No value means that no
// relation of that name is loaded.
std::optional<int> PrototypeRecordKinds::relation_kind(const QString& name) const
{
    const Prototype* prototype = prototypes_->find_relation(name);
    if (prototype == nullptr) {
        return std::nullopt;
    }
    return kind_number(relation_kind_of(*prototype));
}

} // namespace tessary
