/*
 * Reduces a model to its entities and the shapes of its relations, then matches two such
 * reductions and reports the differences as hints. Entities and attributes are matched by key, so
 * positions on the sheet and the order of attachment do not count. Each reference relation looks
 * for a partner among the pupil's relations, from the exact match to ever looser ones, and uses it
 * up. What is left over on the pupil's side at the end is reported as extra. The shapes point into
 * the model they were read from, which therefore has to outlive them.
 */
#include "feedback/model_structure.h"

#include "formula/compiled_expression.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "run/sheet_model.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// Gives an empty Part when no object owns the slider or it shows no attribute. The cast is needed
// because objects() is not a const method; the owner is only read.
Part part_of_slider(const SheetModel& model, const Slider& slider)
{
    const SheetObject* owner = const_cast<SheetModel&>(model).objects().owner_of(&slider);
    const Attribute* attribute = slider.attribute();
    if (owner == nullptr || attribute == nullptr)
        return {};
    return {entity_key_of(*owner), attribute->name};
}

// Which way the result goes as the input rises, from the relation's own
// formula: evaluated at two inputs with its constant and 1 elsewhere.
int sign_of(const SheetRelation& relation)
{
    // Zero is the answer wherever no direction can be found: no prototype, a formula that does not
    // compile, an input it does not use, or an evaluation that fails.
    Prototype* prototype = relation.prototype();
    if (prototype == nullptr)
        return 0;
    CompiledExpression formula(prototype->get_formula().toStdString());
    if (!formula.ok())
        return 0;
    // Gives every variable a value before the known ones are set. With 0 instead of 1, a factor
    // that is not set later would wipe out the whole product and hide the direction.
    for (int slot = 0; slot < formula.variable_count(); ++slot)
        formula.set_slot(slot, 1.0);
    QString input;
    const AttributeList& members = prototype->get_attributes();
    for (int i = 0; i < members.count(); ++i) {
        const Attribute* member = members.get(i);
        const MemberRole role = role_of(*member);
        // Only the first input is varied; further inputs stay at 1.
        if (role == MemberRole::Input && input.isEmpty())
            input = member->name;
        if (role == MemberRole::Constant && relation.constant_control() != nullptr)
            formula.set_variable(member->name.toStdString(), relation.constant_control()->value());
    }
    // A prototype that names no input is tried with the variable x. A negative slot means the
    // formula does not contain the variable, so the result cannot follow it.
    const int slot = formula.slot_of(input.isEmpty() ? std::string("x") : input.toStdString());
    if (slot < 0)
        return 0;
    double low = 0;
    double high = 0;
    try {
        // Two samples decide: 3 * x gives 3 and then 6, so +1, while 10 / x gives 10 and then 5,
        // so -1. Only the trend between 1 and 2 is seen, so a formula that turns elsewhere is
        // judged by this stretch alone.
        formula.set_slot(slot, 1.0);
        low = formula.evaluate();
        formula.set_slot(slot, 2.0);
        high = formula.evaluate();
    } catch (const ExpressionError&) {
        return 0;
    }
    // Infinite or undefined results and a practically flat formula give no direction.
    if (!std::isfinite(low) || !std::isfinite(high) || std::abs(high - low) < 1e-12)
        return 0;
    const int sign = high > low ? 1 : -1;
    // The formula does not include the inversion, so it is applied here: an inverted 3 * x counts
    // as -1.
    return prototype->is_inverted() == 1 ? -sign : sign;
}

// A text that stands for the relation's numbers and is compared only for equality. Coefficients 1,
// 2, 0 and 0 give "1 2 0 0". Kinds other than the two below give an empty text, so two of them
// never differ in their numbers.
QString numbers_of(const SheetRelation& relation)
{
    Prototype* p = relation.prototype();
    if (p == nullptr)
        return {};
    if (relation.kind == RelationKind::Functional) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(p->get_coefficient1())
            .arg(p->get_coefficient2())
            .arg(p->get_coefficient3())
            .arg(p->get_coefficient4());
    }
    // Only spaces are ignored: "2 * x" equals "2*x", but "x*2" counts as another formula.
    if (relation.kind == RelationKind::UserFunction)
        return p->get_formula().remove(QLatin1Char(' '));
    return {};
}

void sort_parts(std::vector<Part>& parts)
{
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.key() < b.key(); });
}

// Walks both lists in step, so both must already be sorted by key, as structure_of leaves them.
// The size test comes first because std::equal reads as many elements of b as a has.
bool same_parts(const std::vector<Part>& a, const std::vector<Part>& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](const Part& x, const Part& y) { return x.key() == y.key(); });
}

// Matches entity and attribute together, which the direction test needs; holds_entity below
// ignores the attribute and serves the links.
bool holds(const std::vector<Part>& parts, const Part& part)
{
    return std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.key() == part.key(); });
}

bool holds_entity(const std::vector<Part>& parts, const EntityKey& entity)
{
    return std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.entity == entity; });
}

// Every part a relation touches.
std::vector<Part> parts_of(const RelationShape& shape)
{
    // A link has no result, so its empty `result` must not be added as a part.
    std::vector<Part> parts = shape.sources;
    if (shape.kind == ShapeKind::Computing)
        parts.push_back(shape.result);
    return parts;
}

// Collects what to mark on the pupil's sheet: the relation first, if there is one, then every
// object of the given entities. An entity placed twice adds both objects.
std::vector<const void*> highlight(
    const ModelStructure& pupil, const std::vector<EntityKey>& entities, const SheetRelation* relation = nullptr)
{
    std::vector<const void*> parts;
    if (relation != nullptr)
        parts.push_back(relation);
    for (const EntityKey& e : entities)
        for (const SheetObject* o : pupil.objects_of(e.key))
            parts.push_back(o);
    return parts;
}

} // namespace

// The key is for matching, the name for showing. The prefix keeps a library entity apart from a
// built-in one of the same name, and the source file keeps apart library entities that share a
// name. An object without a prototype gets an empty key.
EntityKey entity_key_of(const SheetObject& object)
{
    const Prototype* p = object.prototype();
    if (p == nullptr)
        return {};
    const QString name = const_cast<Prototype*>(p)->get_name();
    if (object.is_library_entity())
        return {QStringLiteral("library:") + const_cast<Prototype*>(p)->get_source_file(), name};
    return {QStringLiteral("builtin:") + name, name};
}

std::vector<const SheetObject*> ModelStructure::objects_of(const QString& entity_key) const
{
    std::vector<const SheetObject*> found;
    for (const auto& [key, object] : objects)
        if (key == entity_key)
            found.push_back(object);
    return found;
}

ModelStructure structure_of(SheetModel& model)
{
    ModelStructure s;
    for (int i = 0; i < model.objects().count(); ++i) {
        const SheetObject* o = model.objects().get(i);
        const EntityKey key = entity_key_of(*o);
        // `objects` lists every object, `entities` each entity once. Two objects of one entity
        // make two entries but a single entity, so a second copy is not reported as extra.
        s.objects.emplace_back(key.key, o);
        if (std::find(s.entities.begin(), s.entities.end(), key) == s.entities.end())
            s.entities.push_back(key);
    }
    for (int i = 0; i < model.relations().count(); ++i) {
        const SheetRelation* r = model.relations().get(i);
        // Logical relations, and those without a prototype, are left out on both sides and so
        // never lead to a hint.
        if (is_logical(r->kind) || r->prototype() == nullptr)
            continue;
        RelationShape shape;
        shape.relation = r;
        shape.relation_kind = kind_number(r->kind);
        shape.family = r->prototype()->get_name();
        shape.kind = r->is_computing() ? ShapeKind::Computing : ShapeKind::Link;
        bool has_result = false;
        for (int m = 0; m < r->member_count; ++m) {
            const RelationMember* member = r->member(m);
            if (member == nullptr)
                continue;
            Part part;
            if (member->slider != nullptr)
                part = part_of_slider(model, *member->slider);
            else if (member->object != nullptr)
                part = {entity_key_of(*member->object), {}};
            else
                continue; // another relation's result: its own relation is compared
            const MemberRole role = r->member_role(m);
            // A link has no direction, so all its members count as sources. In a computing
            // relation the role decides, and a member whose role is not listed here is dropped.
            if (shape.kind == ShapeKind::Link) {
                shape.sources.push_back(part);
            } else if (role == MemberRole::Output) {
                shape.result = part;
                has_result = true;
            } else if (role == MemberRole::Input || role == MemberRole::StartValue || is_further_variable(role)) {
                shape.sources.push_back(part);
            }
        }
        if (shape.kind == ShapeKind::Computing) {
            if (!has_result || shape.sources.empty())
                continue; // not attached yet: nothing it says
            // Only computing relations get a sign and numbers; a link keeps the defaults.
            shape.sign = sign_of(*r);
            shape.numbers = numbers_of(*r);
        }
        // Makes the order of attachment irrelevant for same_parts. It also means that the source
        // named in a hint is the first by key, not the first attached.
        sort_parts(shape.sources);
        s.relations.push_back(std::move(shape));
    }
    return s;
}

// Hints come in a fixed order: missing objects, extra objects, the reference's relations in their
// own order, then the pupil's leftover relations.
std::vector<Hint> compare_structures(const ModelStructure& pupil, const ModelStructure& reference)
{
    std::vector<Hint> hints;
    const auto entity_hint = [&](HintClass kind, const EntityKey& e, const ModelStructure& where) {
        Hint h;
        h.kind = kind;
        h.from = {e.name, {}};
        // Comparing the addresses tells whose entity it is. A missing object has nothing on the
        // pupil's sheet to mark, so its list stays empty.
        if (&where == &pupil)
            h.pupil_parts = highlight(pupil, {e});
        hints.push_back(std::move(h));
    };
    for (const EntityKey& e : reference.entities)
        if (std::find(pupil.entities.begin(), pupil.entities.end(), e) == pupil.entities.end())
            entity_hint(HintClass::MissingObject, e, reference);
    for (const EntityKey& e : pupil.entities)
        if (std::find(reference.entities.begin(), reference.entities.end(), e) == reference.entities.end())
            entity_hint(HintClass::ExtraObject, e, pupil);

    // Marks the pupil's relations already matched, so that one relation cannot stand for two of
    // the reference.
    std::vector<bool> used(pupil.relations.size(), false);
    // Returns the first unused relation that fits, or -1. A hit is marked as used at once, so a
    // call is not a mere query: it takes the relation away from later searches.
    const auto find = [&](auto&& fits) -> int {
        for (size_t i = 0; i < pupil.relations.size(); ++i)
            if (!used[i] && fits(pupil.relations[i])) {
                used[i] = true;
                return static_cast<int>(i);
            }
        return -1;
    };
    const auto relation_hint = [&](HintClass kind, const Part& from, const Part& to, int sign, int pupil_index) {
        Hint h;
        h.kind = kind;
        h.from = from.name();
        h.to = to.name();
        h.sign = sign;
        // A negative index means no pupil relation is involved; the objects at both ends are still
        // marked if the pupil has them.
        const SheetRelation* r
            = pupil_index >= 0 ? pupil.relations[static_cast<size_t>(pupil_index)].relation : nullptr;
        h.pupil_parts = highlight(pupil, {from.entity, to.entity}, r);
        hints.push_back(std::move(h));
    };

    const auto reference_has_link = [&](const RelationShape& p) {
        return std::any_of(reference.relations.begin(), reference.relations.end(),
            [&](const RelationShape& r) { return r.kind == ShapeKind::Link && same_parts(r.sources, p.sources); });
    };
    for (const RelationShape& ref : reference.relations) {
        if (ref.kind == ShapeKind::Link) {
            // Links are compared by entity alone, and a relation that joins further entities as
            // well still fits.
            const auto joins = [&](const RelationShape& p) {
                const std::vector<Part> parts = parts_of(p);
                return std::all_of(ref.sources.begin(), ref.sources.end(),
                    [&](const Part& part) { return holds_entity(parts, part.entity); });
            };
            // A link is preferred, but a computing relation between the same entities is accepted
            // too. The && matters: the second search runs only if the first found nothing,
            // otherwise two relations would be used up.
            if (find([&](const RelationShape& p) { return p.kind == ShapeKind::Link && joins(p); }) < 0
                && find([&](const RelationShape& p) { return p.kind == ShapeKind::Computing && joins(p); }) < 0) {
                const Part& to = ref.sources.size() > 1 ? ref.sources.back() : Part{};
                relation_hint(HintClass::MissingRelation, ref.sources.front(), to, 0, -1);
            }
            continue;
        }
        // structure_of drops computing relations without sources, so front() has an element here.
        const Part& source = ref.sources.front();
        // The strict match comes first: same result and same sources. Were a looser search to run
        // before it, it could take a relation that fits exactly.
        int i = find([&](const RelationShape& p) {
            return p.kind == ShapeKind::Computing && p.result.key() == ref.result.key()
                && same_parts(p.sources, ref.sources);
        });
        if (i >= 0) {
            const RelationShape& p = pupil.relations[static_cast<size_t>(i)];
            // Only the first difference is reported, from the gravest down. A relation with the
            // opposite sign and other coefficients gives WrongSign alone; the coefficients show up
            // once the sign is right.
            if (p.sign != ref.sign)
                relation_hint(HintClass::WrongSign, source, ref.result, ref.sign, i);
            else if (p.family != ref.family || p.relation_kind != ref.relation_kind)
                relation_hint(HintClass::WrongFamily, source, ref.result, ref.sign, i);
            else if (p.numbers != ref.numbers)
                relation_hint(HintClass::WrongCoefficient, source, ref.result, ref.sign, i);
            continue;
        }
        // Finds the relation turned round: where the reference computes B from A, the pupil
        // computes A from B. One shared part at each end is enough, whatever the other sources
        // are.
        i = find([&](const RelationShape& p) {
            return p.kind == ShapeKind::Computing && holds(ref.sources, p.result) && holds(p.sources, ref.result);
        });
        if (i >= 0) {
            relation_hint(HintClass::WrongDirection, source, ref.result, ref.sign, i);
            continue;
        }
        // Links join only pictures and texts, never attributes: a link the
        // reference does not have stands for the relation the pupil meant.
        i = find([&](const RelationShape& p) { return p.kind == ShapeKind::Link && !reference_has_link(p); });
        // When no link was found, i is -1 and the hint carries no relation to mark.
        relation_hint(
            i >= 0 ? HintClass::LinkInsteadOfComputing : HintClass::MissingRelation, source, ref.result, ref.sign, i);
    }
    // Runs last, when every reference relation has had its choice. A computing relation with the
    // right result but another source can thus give two hints, one for the missing relation and
    // one for the extra.
    for (size_t i = 0; i < pupil.relations.size(); ++i) {
        if (used[i])
            continue;
        const RelationShape& p = pupil.relations[i];
        const Part& from = p.sources.empty() ? Part{} : p.sources.front();
        // Mixing an element with a temporary Part makes the expression a new value, and the const
        // reference keeps it alive to the end of the loop body. A link with a single member gets
        // an empty `to`.
        const Part& to = p.kind == ShapeKind::Computing ? p.result : (p.sources.size() > 1 ? p.sources.back() : Part{});
        relation_hint(HintClass::ExtraRelation, from, to, 0, static_cast<int>(i));
    }
    return hints;
}

} // namespace tessary
