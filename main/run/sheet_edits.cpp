/*
 * Changes a sheet in ways that can be taken back: an edit saves what it is about to overwrite, and
 * a later call puts it back. An attach fills an AttachRecord for detach_last, a removal returns a
 * RemovedParts that owns what left the sheet until restore_parts hands it back, and a text edit
 * returns the old text. The records of attaches and removals hold raw pointers into the sheet, so
 * these edits have to be undone in reverse order, with the sheet as the edit left it.
 */
#include "run/sheet_edits.h"

#include "run/sheet_model.h"

#include <algorithm>

namespace tessary {

AttachOutcome attach_recorded(
    SheetModel& model, SheetRelation& relation, const RelationMember& target, AttachRecord& record)
{
    // The new member will take slot n, the current count, so the attribute with that index is
    // saved along with the value of attribute 0.
    const int n = relation.member_count;
    Prototype* prototype = relation.prototype();
    const Attribute* mine = prototype != nullptr ? prototype->get_attributes().get(n) : nullptr;
    const Attribute* a0 = prototype != nullptr ? prototype->get_attributes().get(0) : nullptr;
    AttachRecord before;
    before.index = n;
    if (mine != nullptr) {
        before.member_attribute = *mine;
    }
    before.attribute0_int_value = a0 != nullptr ? a0->int_value : 0;
    before.result_linked = relation.result_linked;
    if (target.slider != nullptr) {
        before.slider_role = target.slider->member_role;
        if (const Attribute* theirs = target.slider->attribute()) {
            before.slider_attribute_name = theirs->name;
        }
    }
    // Comparing sizes shows whether this attach added an entry to the member's outer_relations;
    // only then does the record name that relation for detach_last to clean up.
    const size_t outer_before = target.relation != nullptr ? target.relation->outer_relations.size() : 0;
    const AttachOutcome outcome = model.attach(relation, target);
    if (outcome != AttachOutcome::Attached) {
        return outcome;
    }
    if (target.relation != nullptr && target.relation->outer_relations.size() > outer_before) {
        before.outer_of = target.relation;
    }
    // Written only after success: a refused attach leaves the caller's record as it was.
    record = std::move(before);
    return outcome;
}

void detach_last(SheetModel& model, SheetRelation& relation, const AttachRecord& record)
{
    // Only the newest member can go. With three members a record of index 2 is accepted and one of
    // index 1 is silently ignored, so records must be used newest first.
    if (record.index < 0 || record.index != relation.member_count - 1) {
        return;
    }
    // Copied, because the slider is still needed after the member has been dropped.
    const RelationMember member = *relation.member(record.index);
    if (ConstantControl* c = relation.constant_control();
        c != nullptr && member.slider != nullptr && c->bound_slider() == member.slider) {
        c->bind(nullptr);
    }
    relation.drop_last_member();
    if (Prototype* prototype = relation.prototype()) {
        if (Attribute* mine = prototype->get_attributes().get(record.index)) {
            *mine = record.member_attribute;
        }
        if (Attribute* a0 = prototype->get_attributes().get(0)) {
            a0->int_value = record.attribute0_int_value;
        }
    }
    relation.result_linked = record.result_linked;
    if (member.slider != nullptr) {
        member.slider->member_role = record.slider_role;
        if (Attribute* theirs = member.slider->attribute()) {
            theirs->name = record.slider_attribute_name;
        }
    }
    if (record.outer_of != nullptr) {
        auto& outer = record.outer_of->outer_relations;
        // The search runs from the back to take out the newest entry for this relation. In A, R,
        // B, R it stops at index 3; base() of a reverse iterator lies one past its element, so
        // std::next is applied first to erase index 3 itself.
        const auto it = std::find(outer.rbegin(), outer.rend(), &relation);
        if (it != outer.rend()) {
            outer.erase(std::next(it).base());
        }
    }
    model.relations().touch();
}

RemovedParts::~RemovedParts()
{
    // Relations first: they point at sliders of the objects.
    relations_.clear();
    objects_.clear();
}

RemovedParts remove_parts(
    SheetModel& model, const std::vector<SheetObject*>& objects, const std::vector<SheetRelation*>& relations)
{
    RemovedParts parts;
    SheetRelationList& list = model.relations();
    SheetObjectList& object_list = model.objects();
    // Every relation and slider as it stands: the cascade may touch any.
    for (int i = 0; i < list.count(); ++i) {
        SheetRelation* r = list.get(i);
        const ConstantControl* c = r->constant_control();
        parts.states_.push_back(
            {r, r->members(), r->outer_relations, r->result_linked, c != nullptr ? c->bound_slider() : nullptr});
    }
    std::vector<int> relation_places;
    std::vector<int> object_places;
    relation_places.reserve(static_cast<size_t>(list.count()));
    object_places.reserve(static_cast<size_t>(object_list.count()));
    for (int i = 0; i < list.count(); ++i) {
        relation_places.push_back(i);
    }
    for (int i = 0; i < object_list.count(); ++i) {
        object_places.push_back(i);
        SheetObject* o = object_list.get(i);
        for (int s = 0; s < o->sliders().count(); ++s) {
            Slider* slider = o->sliders().get(s);
            parts.roles_.push_back({slider, slider->member_role});
        }
    }
    // The places before anything goes, to put things back in order.
    std::vector<SheetRelation*> relation_order;
    relation_order.reserve(static_cast<size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i) {
        relation_order.push_back(list.get(i));
    }
    std::vector<SheetObject*> object_order;
    object_order.reserve(static_cast<size_t>(object_list.count()));
    for (int i = 0; i < object_list.count(); ++i) {
        object_order.push_back(object_list.get(i));
    }

    std::vector<std::unique_ptr<SheetRelation>> gone_relations;
    std::vector<std::unique_ptr<SheetObject>> gone_objects;
    // From here the lists hand removed items to these vectors, which keeps them alive for a
    // restore. Both lists are reset below, before the vectors go out of scope.
    list.set_keep_removed(&gone_relations);
    object_list.set_keep_removed(&gone_objects);
    for (SheetRelation* r : relations) {
        list.remove(r);
    }
    for (SheetObject* o : objects) {
        model.delete_object(o);
    }
    list.set_keep_removed(nullptr);
    object_list.set_keep_removed(nullptr);

    // Gives the index from before anything was removed: when B and D leave A, B, C, D, their
    // places are 1 and 3.
    const auto place_of = [](const auto& order, const auto* p) {
        return static_cast<int>(std::find(order.begin(), order.end(), p) - order.begin());
    };
    for (auto& r : gone_relations) {
        // A removed relation lets go of its constant slider while it is away.
        if (ConstantControl* c = r->constant_control()) {
            c->bind(nullptr);
        }
        const int at = place_of(relation_order, r.get());
        parts.relations_.emplace_back(at, std::move(r));
    }
    for (auto& o : gone_objects) {
        const int at = place_of(object_order, o.get());
        parts.objects_.emplace_back(at, std::move(o));
    }
    return parts;
}

void restore_parts(SheetModel& model, RemovedParts& parts)
{
    // Lowest place first, since each place counts the items that stood before it. Into A, C goes B
    // at 1 and then D at 3; D first would have been past the end.
    auto by_place = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(parts.objects_.begin(), parts.objects_.end(), by_place);
    std::sort(parts.relations_.begin(), parts.relations_.end(), by_place);
    for (auto& [at, object] : parts.objects_) {
        model.objects().insert(at, std::move(object));
    }
    for (auto& [at, relation] : parts.relations_) {
        model.relations().insert(at, std::move(relation));
    }
    parts.objects_.clear();
    parts.relations_.clear();
    // Links are restored only once all parts are back, as members may point at any of them. The
    // saved lists are moved out, so one RemovedParts can be restored a single time.
    for (RemovedParts::RelationState& state : parts.states_) {
        SheetRelation* r = state.relation;
        r->restore_members(std::move(state.members));
        r->outer_relations = std::move(state.outer);
        r->result_linked = state.result_linked;
        if (ConstantControl* c = r->constant_control()) {
            c->bind(state.constant);
        }
    }
    for (const RemovedParts::SliderRole& role : parts.roles_) {
        role.slider->member_role = role.role;
    }
    parts.states_.clear();
    parts.roles_.clear();
    model.relations().touch();
}

namespace {

Attribute* attribute0(Prototype* prototype)
{
    return prototype != nullptr ? prototype->get_attributes().get(0) : nullptr;
}

// Text beyond max_text_length is cut. The returned old text can be passed in again to undo the
// change. Without an attribute nothing happens, and the empty result looks the same as an empty
// old text.
QString replace_text(Attribute* a, const QString& text)
{
    if (a == nullptr) {
        return {};
    }
    QString old = a->text;
    a->text = text.left(max_text_length);
    return old;
}

} // namespace

QString set_object_text(SheetObject& object, const QString& text)
{
    return replace_text(attribute0(object.prototype()), text);
}

QString set_link_label(SheetRelation& relation, const QString& text)
{
    return replace_text(attribute0(relation.prototype()), text);
}

QString object_text(const SheetObject& object)
{
    const Attribute* a = attribute0(object.prototype());
    return a != nullptr ? a->text : QString();
}

QString link_label(const SheetRelation& relation)
{
    const Attribute* a = attribute0(relation.prototype());
    return a != nullptr ? a->text : QString();
}

} // namespace tessary
