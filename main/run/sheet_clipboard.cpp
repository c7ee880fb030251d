/*
 * Copies objects and relations into records of their own and builds new ones from them in a model.
 * The copy stores settings next to each cloned prototype and turns member pointers into index
 * numbers. The paste works in three passes, objects first, then bare relations, then members,
 * since a member can be an object, a slider of one or another relation. A paste uses the records
 * up, so a second one needs a new copy.
 */
#include "run/sheet_clipboard.h"

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/log.h"
#include "run/sheet_model.h"

#include <algorithm>

namespace tessary {

struct SheetClipboard::ObjectCopy {
    std::unique_ptr<Prototype> prototype;
    int x = 0;
    int y = 0;
    bool discrete = false;
    std::vector<int> slider_attributes;
};

namespace {

// A member by its place in the copy: a slider (object, attribute), a whole
// object, or a copied relation.
struct MemberPlace {
    // -1 means not set. Object 2 with attribute 3 names a slider, object 2 with attribute -1 the
    // whole object, and relation 0 the first copied relation; with all three at -1 the member was
    // not found in the copy.
    int object = -1;
    int attribute = -1;
    int relation = -1;
};

bool holds_slider(const SheetObject& o, const Slider* slider)
{
    for (int j = 0; j < o.sliders().count(); ++j) {
        if (o.sliders().get(j) == slider)
            return true;
    }
    return false;
}

} // namespace

struct SheetClipboard::RelationCopy {
    std::unique_ptr<Prototype> prototype;
    int x = 0;
    int y = 0;
    RelationKind kind = RelationKind::None;
    QString formula;
    int coefficient_count = 0;
    std::array<int, 4> coefficients{};
    bool has_activation = false;
    QString activation;
    QString deactivation;
    bool constant = false;
    std::array<double, 3> constant_values{};
    int constant_position = 1;
    // Members in attach order; a place that is not in the copy ends them.
    std::vector<MemberPlace> members;
};

SheetClipboard::SheetClipboard() = default;
// Defined here, where ObjectCopy and RelationCopy are complete: the vectors cannot destroy
// elements of a type that is only declared, as it is in the header.
SheetClipboard::~SheetClipboard() = default;

void SheetClipboard::copy(const std::vector<SheetObject*>& objects, const std::vector<SheetRelation*>& relations)
{
    objects_.clear();
    relations_.clear();
    for (SheetObject* o : objects) {
        if (o == nullptr || o->prototype() == nullptr)
            continue;
        ObjectCopy c;
        c.prototype = o->prototype()->clone();
        c.x = o->x;
        c.y = o->y;
        c.discrete = o->kind() == SheetObject::Kind::Discrete;
        for (int i = 0; i < o->sliders().count(); ++i) {
            const Slider* s = o->sliders().get(i);
            if (s != nullptr && !s->is_empty())
                c.slider_attributes.push_back(s->attribute_index());
        }
        objects_.push_back(std::move(c));
    }
    const auto object_index = [&objects](const SheetObject* o) {
        const auto it = std::find(objects.begin(), objects.end(), o);
        return it == objects.end() ? -1 : static_cast<int>(it - objects.begin());
    };
    // The relations to keep are listed before any is recorded, so a member can refer to one
    // further down, and its index here is also its index in relations_.
    std::vector<SheetRelation*> copied;
    for (SheetRelation* r : relations) {
        if (r != nullptr && r->prototype() != nullptr && r->kind != RelationKind::Logical
            && r->kind != RelationKind::LogicalResult)
            copied.push_back(r);
    }
    for (SheetRelation* r : copied) {
        Prototype& p = *r->prototype();
        RelationCopy c;
        c.prototype = p.clone();
        // With the offset of 50, a relation at x 100 is stored at 150 and lands at 305 in the
        // first paste, while an object at 100 lands at 255.
        c.x = r->x + relation_offset;
        c.y = r->y + relation_offset;
        c.kind = r->kind;
        c.formula = r->kind == RelationKind::UserFunction ? p.get_formula() : QString();
        c.coefficient_count = p.get_coefficient_count();
        c.coefficients = {p.get_coefficient1(), p.get_coefficient2(), p.get_coefficient3(), p.get_coefficient4()};
        c.has_activation = p.has_activation_condition() != 0;
        c.activation = p.get_activation_condition();
        c.deactivation = p.get_deactivation_condition();
        if (const ConstantControl* control = r->constant_control()) {
            c.constant = true;
            c.constant_values = control->values;
            c.constant_position = control->position();
        }
        for (int i = 0; i < r->member_count; ++i) {
            const RelationMember* m = r->member(i);
            MemberPlace place;
            if (m != nullptr && m->slider != nullptr) {
                for (size_t k = 0; k < objects.size() && place.object < 0; ++k) {
                    if (objects[k] != nullptr && holds_slider(*objects[k], m->slider)) {
                        place.object = static_cast<int>(k);
                        place.attribute = m->slider->attribute_index();
                    }
                }
            } else if (m != nullptr && m->object != nullptr) {
                place.object = object_index(m->object);
            } else if (m != nullptr && m->relation != nullptr) {
                const auto it = std::find(copied.begin(), copied.end(), m->relation);
                place.relation = it == copied.end() ? -1 : static_cast<int>(it - copied.begin());
            }
            // Pushed even when nothing was found, so that the gap stays visible to the paste,
            // which stops attaching there.
            c.members.push_back(place);
        }
        relations_.push_back(std::move(c));
    }
}

SheetClipboard::Pasted SheetClipboard::paste(SheetModel& model)
{
    Pasted pasted;
    if (empty())
        return pasted;
    // The first paste is shifted by 155, the second by 160. An empty paste has returned above and
    // leaves the counter alone, and copy does not reset it.
    const int d = counter_ + first_offset;
    counter_ += offset_step;

    std::vector<SheetObject*> made(objects_.size(), nullptr);
    for (size_t i = 0; i < objects_.size(); ++i) {
        ObjectCopy& c = objects_[i];
        // A discrete entity leaves a null at its place in made, so a relation that refers to it
        // stops taking members there.
        if (c.discrete)
            continue;
        SheetObject& o = model.add_object(c.prototype.get(), c.x + d, c.y + d);
        for (int attribute : c.slider_attributes)
            o.add_slider(attribute);
        made[i] = &o;
        pasted.objects.push_back(&o);
    }
    trace(0, 0, "PASTEEEEE RELATIONS%d", static_cast<int>(objects_.size()));

    std::vector<SheetRelation*> relations(relations_.size(), nullptr);
    for (size_t i = 0; i < relations_.size(); ++i) {
        RelationCopy& c = relations_[i];
        SheetRelation& r = model.add_relation(c.prototype.get(), c.x + d, c.y + d);
        Prototype& p = *r.prototype();
        if (c.kind == RelationKind::UserFunction && !c.formula.isEmpty())
            p.set_formula(c.formula);
        if (c.coefficient_count > 0)
            p.set_coefficients(c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3]);
        if (c.has_activation)
            r.set_activation_condition(c.activation);
        // Both an empty text and the word none stand for no condition and are not set.
        if (!c.deactivation.isEmpty() && c.deactivation != QLatin1String("none"))
            r.set_deactivation_condition(c.deactivation);
        if (ConstantControl* control = r.constant_control(); control != nullptr && c.constant) {
            control->values = c.constant_values;
            control->set_position(c.constant_position);
        }
        relations[i] = &r;
    }
    for (size_t i = 0; i < relations_.size(); ++i) {
        SheetRelation& r = *relations[i];
        for (const MemberPlace& place : relations_[i].members) {
            RelationMember target;
            if (place.relation >= 0) {
                target.relation = relations[static_cast<size_t>(place.relation)];
            } else if (place.object >= 0 && made[static_cast<size_t>(place.object)] != nullptr) {
                SheetObject* o = made[static_cast<size_t>(place.object)];
                if (place.attribute >= 0)
                    target.slider = o->sliders().find_by_attribute(place.attribute);
                else
                    target.object = o;
            }
            // Members fill the slots in attach order, so the first that cannot be attached ends
            // the list: from slider, missing, slider only the first slider is attached. Going on
            // would put the third member in the second slot.
            if (target.address() == nullptr || model.attach(r, target) != AttachOutcome::Attached)
                break;
        }
        // A link stands only between both its ends.
        if (relations_[i].kind == RelationKind::Link && !r.complete()) {
            // Other kinds stay on the sheet with the members they got; an incomplete link is
            // removed and not reported in the result.
            model.relations().remove(&r);
            continue;
        }
        pasted.relations.push_back(&r);
    }
    // Frees the clones, which add_object and add_relation were given only as raw pointers, so this
    // has to stay behind the loops.
    objects_.clear();
    relations_.clear();
    return pasted;
}

} // namespace tessary
