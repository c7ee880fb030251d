// The operations of the sheet's object and relation lists that commands
// stand on: lookups, selection, moves, zoom, the logical relations'
// counters, and the relations that follow their discrete members.

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/log.h"

#include <QDir>

#include <algorithm>

namespace tessary {

namespace {

bool is_logical(const SheetRelation& r)
{
    return r.kind == RelationKind::Logical || r.kind == RelationKind::LogicalResult;
}

bool formula_is(SheetRelation& r, const QString& formula)
{
    // The plug-in spells the connectives in lower case ("and"), the
    // conditional words in upper case ("IF").
    return r.prototype() != nullptr && r.prototype()->get_formula().compare(formula, Qt::CaseInsensitive) == 0;
}

// Conditional words such as IF do not match, so a caller that wants those asks by formula instead.
bool is_connective(SheetRelation& r)
{
    return formula_is(r, QStringLiteral("AND")) || formula_is(r, QStringLiteral("OR"))
        || formula_is(r, QStringLiteral("NOT"));
}

// The free-place test reads the same on both lists: each item has `bounds`.
template <typename Items, typename Item> bool none_overlaps(const Items& items, const QRect& rect, const Item* except)
{
    // With a null `except` every item counts. QRect::intersects() is false for a null rectangle,
    // so such a `rect` is reported as free anywhere.
    return std::none_of(
        items.begin(), items.end(), [&](const auto& i) { return i.get() != except && i->bounds.intersects(rect); });
}

// Walks the list in order and counts down on matches only. With n = 1 and items no, yes, yes, the
// first match compares 1 with 0 and leaves 0, the second match is returned. Null when there are
// too few matches.
template <typename List, typename Item, typename Pred> Item* nth_where(const List& list, int n, Pred pred)
{
    // A negative n could not count down to 0, so no item would ever be picked.
    if (n < 0) {
        return nullptr;
    }
    for (int i = 0; i < list.count(); ++i) {
        Item* item = list.get(i);
        if (pred(*item) && n-- == 0) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

// --- SheetRelation ------------------------------------------------------------

void SheetRelation::reset_sliders(bool centre_first)
{
    trace(0, 0, "CSheetRelation::ResetSliders()");
    if (!prototype_) {
        return;
    }
    // The first member's slider gives its position to each numeric attribute below. An object, a
    // relation or a cleared place there leaves `first` null, and the values become 0.
    const RelationMember* m0 = member(0);
    Slider* first = m0 != nullptr ? m0->slider : nullptr;
    AttributeList& attributes = prototype_->get_attributes();
    // Stops at the joined members: attributes of places still open keep their range and value.
    for (int i = 0; i < member_count; ++i) {
        Attribute* a = attributes.get(i);
        if (a == nullptr || a->type != attribute_numeric) {
            continue;
        }
        a->minimum = 1;
        a->maximum = 70;
        a->int_value = first != nullptr ? first->position() : 0;
    }
    const Attribute* a0 = attributes.get(0);
    if (centre_first && first != nullptr && a0 != nullptr && a0->type == attribute_numeric
        && first->kind() == Slider::Kind::Numeric) {
        // The middle of 1..70 itself: given in engine steps, 35 would land
        // at position 20.
        first->move_to_position(35, true);
    }
}

SheetRelation::ValueChoice SheetRelation::value_choice(int index, double value)
{
    ValueChoice choice;
    if (!prototype_) {
        return choice;
    }
    // The choice is read after select_state() has run, so `current` below is the state that call
    // left behind.
    choice.changed = prototype_->select_state(index, value) != 0;
    // Only index -1 asks for the list of states, and only when the call changed something. Any
    // other index reports `changed` alone.
    if (choice.changed && index == -1) {
        if (const Attribute* a0 = prototype_->get_attributes().get(0)) {
            choice.open_list = true;
            for (int i = 0; i < a0->value_count(); ++i) {
                choice.texts.push_back(a0->value_text(i));
            }
            choice.current = a0->int_value;
        }
    }
    return choice;
}

bool SheetRelation::follow_discrete_member(const Slider& slider)
{
    // Both sides must be discrete: the relation's attribute at the slider's place and the
    // attribute the slider shows now. Otherwise nothing is copied and the caller does not count
    // this relation.
    const int i = index_of_member(&slider);
    const Attribute* theirs = slider.attribute();
    if (i < 0 || !prototype_ || member_kind(i) != attribute_discrete || theirs == nullptr || !theirs->is_discrete()) {
        return false;
    }
    Attribute* mine = prototype_->get_attributes().get(i);
    mine->name = theirs->name;
    mine->value_texts = theirs->value_texts;
    mine->minimum = 0;
    mine->maximum = theirs->maximum;
    // Attribute 0 takes the position whichever place the slider holds, because logical_value()
    // compares it with the first member's slider in a conditional relation.
    if (Attribute* a0 = prototype_->get_attributes().get(0)) {
        a0->int_value = slider.position();
    }
    return true;
}

// --- SheetRelationList --------------------------------------------------------

int SheetRelationList::count_by_formula(const QString& formula) const
{
    return static_cast<int>(std::count_if(relations_.begin(), relations_.end(),
        [&formula](const auto& r) { return is_logical(*r) && formula_is(*r, formula); }));
}

SheetRelation* SheetRelationList::find_by_formula(const QString& formula) const
{
    // n = 0 asks for the first match in list order; null when no logical relation has the formula.
    return nth_where<SheetRelationList, SheetRelation>(
        *this, 0, [&formula](SheetRelation& r) { return is_logical(r) && formula_is(r, formula); });
}

int SheetRelationList::count_connectives() const
{
    // The same test as in nth_connective(), and it must stay the same: a count of 3 then means
    // that 0, 1 and 2 are valid there and 3 gives null.
    return static_cast<int>(std::count_if(
        relations_.begin(), relations_.end(), [](const auto& r) { return !r->computed() && is_connective(*r); }));
}

SheetRelation* SheetRelationList::nth_connective(int n) const
{
    return nth_where<SheetRelationList, SheetRelation>(
        *this, n, [](SheetRelation& r) { return !r.computed() && is_connective(r); });
}

int SheetRelationList::keep_discrete_in_step(const Slider& slider)
{
    // A copy: the index may be rebuilt while the relations follow.
    const std::vector<SheetRelation*> holders = relations_with(&slider);
    int followed = 0;
    for (SheetRelation* r : holders) {
        if (r->follow_discrete_member(slider)) {
            ++followed;
        }
    }
    // One touch() covers all the relations that followed. When none did, the indexes built over
    // the list stay valid.
    if (followed > 0) {
        touch();
    }
    return followed;
}

bool SheetRelationList::is_free(const QRect& rect, const SheetRelation* except) const
{
    return none_overlaps(relations_, rect, except);
}

void SheetRelationList::end_move()
{
    // move_to() captures its anchor on the step that brings move_steps to 1, so without this reset
    // the next drag would go on from the old offset and the relation would jump.
    for (const auto& r : relations_) {
        r->move_steps = 0;
    }
}

void SheetRelationList::zoom_all(int direction)
{
    // Each relation checks its own limits, so one that has reached the end of its range stays put
    // while others still change.
    for (const auto& r : relations_) {
        r->zoom(direction);
    }
}

// --- SheetObjectList ----------------------------------------------------------

SheetObject* SheetObjectList::find_by_file(const QString& path) const
{
    // An empty path would otherwise match a library entity whose source file is empty too.
    if (path.isEmpty()) {
        return nullptr;
    }
    // Both sides are cleaned, so "a/../b" finds "b". Cleaning works on the text alone: a relative
    // and an absolute spelling of one file remain different.
    const QString cleaned = QDir::cleanPath(path);
    for (const auto& o : objects_) {
        if (o->is_library_entity() && QDir::cleanPath(o->prototype()->get_source_file()) == cleaned) {
            return o.get();
        }
    }
    return nullptr;
}

bool SheetObjectList::is_free(const QRect& rect, const SheetObject* except) const
{
    return none_overlaps(objects_, rect, except);
}

void SheetObjectList::end_move()
{
    for (const auto& o : objects_) {
        o->end_move();
    }
}

void SheetObjectList::zoom_all(int direction)
{
    for (const auto& o : objects_) {
        o->zoom(direction);
        for (int i = 0; i < o->sliders().count(); ++i) {
            o->sliders().get(i)->zoom(direction);
        }
    }
}

} // namespace tessary
