/*
 * Keeps the relations of a model sheet: their ordered members, the conditions on their values, the
 * truth of logical relations, and the list that owns them. Place i of a relation is described by
 * attribute i of its own prototype clone, so the order of members carries their roles. A new
 * member passes check(), then attach() sets roles and attributes and adds it. Removal runs through
 * delete_walk(), which also removes the relations that take the removed one as a member. Changes
 * raise two file-wide counters, and relations_with() rebuilds its address index when the member
 * counter has moved on.
 */
#include "model/sheet_relation.h"

#include "model/history_sink.h"
#include "model/sheet_extent.h"
#include "model/sheet_object.h"
#include "platform/language.h"
#include "platform/log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tessary {

namespace {
// Raised before use, so the first relation gets serial 2.
unsigned relation_counter = 1;
// Raised on every change of relations, their members or what the engine
// reads from them, anywhere, so that indexes over a list can tell whether
// they are stale.
unsigned structure_generation = 0;
// Raised only when members or the list change: the member index survives
// edits of conditions and inversion, which a model file applies to every
// relation it loads.
unsigned member_index_generation = 0;

// A change of members is also a change of structure, so both counters rise. Edits of conditions
// and inversion raise the second one alone.
void members_changed()
{
    ++member_index_generation;
    ++structure_generation;
}

// The longest prefix of `s` that reads as a number; 0 when none.
double leading_number(const QString& s)
{
    // Tries the whole text first and drops one character at a time until all that remains is a
    // number: "12ab" fails at lengths 4 and 3 and gives 12 at length 2. The decimal sign is a dot
    // whatever the locale.
    const std::string text = s.trimmed().toStdString();
    for (std::size_t n = text.size(); n > 0; --n) {
        double v = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + n, v);
        if (error == std::errc() && end == text.data() + n) {
            return v;
        }
    }
    return 0;
}

} // namespace

// Whether `from` takes the result of `of`, directly or through relations
// that take results in turn; visits each relation once.
bool takes_result_of(const SheetRelation& from, const SheetRelation& of)
{
    // A worklist instead of recursion. `seen` makes the walk end even when relations already form
    // a loop.
    std::vector<const SheetRelation*> seen;
    std::vector<const SheetRelation*> todo{&from};
    while (!todo.empty()) {
        const SheetRelation* at = todo.back();
        todo.pop_back();
        // Tested before anything else, so a relation counts as taking its own result.
        if (at == &of) {
            return true;
        }
        if (std::find(seen.begin(), seen.end(), at) != seen.end()) {
            continue;
        }
        seen.push_back(at);
        // Follows the relations held as members only; outer_relations points the other way and is
        // not used.
        for (const RelationMember& m : at->members()) {
            if (m.relation != nullptr) {
                todo.push_back(m.relation);
            }
        }
    }
    return false;
}
// relation_kind_of() compares a prototype's name with this text exactly, so changing it changes
// which prototypes become user functions.
QString user_function_name()
{
    return QStringLiteral("Συνάρτηση");
}

RelationKind relation_kind_of(const Prototype& prototype)
{
    // The name is tested first and wins over the number in attribute 0. Without a first attribute,
    // or with a number that is no known kind, the result is None.
    if (prototype.get_name() == user_function_name()) {
        return RelationKind::UserFunction;
    }
    const Attribute* a0 = prototype.get_attributes().get(0);
    return a0 != nullptr ? relation_kind_from_number(a0->type).value_or(RelationKind::None) : RelationKind::None;
}

// --- ConstantControl --------------------------------------------------------

ConstantControl::ConstantControl(int constant_scale)
    : values(scale_values(constant_scale))
{
}

// Takes the control off its slider's watchers, which would otherwise keep a pointer to a destroyed
// control.
ConstantControl::~ConstantControl()
{
    bind(nullptr);
}

// Any scale other than 1, 2 and 3 falls back to {1, 2, 3}. Scale 3 is the one that runs downwards.
std::array<double, 3> ConstantControl::scale_values(int constant_scale)
{
    switch (constant_scale) {
    case 1:
        return {100, 200, 300};
    case 2:
        return {1000, 2000, 3000};
    case 3:
        return {100, 50, 1};
    default:
        return {1, 2, 3};
    }
}

// Out-of-range positions are pulled into 1..3. The 0 that position_at() returns for a miss would
// become 1, so a caller has to sort out misses beforehand.
void ConstantControl::set_position(int p)
{
    position_ = std::clamp(p, 1, 3);
}

// Maps a point to position 1, 2 or 3, or to 0 between them. For a width of 90, `third` is 30: x
// 1..9 gives 1, 24..36 gives 2, 38..89 gives 3, while 10..23 and 37 give 0. In a narrow control
// the ranges can overlap, and the first test that holds decides.
int ConstantControl::position_at(int x, int control_width)
{
    const int third = control_width / 3;
    if (x >= 1 && x <= 9) {
        return 1;
    }
    if (third - 7 < x && x < third + 7) {
        return 2;
    }
    if (third + 7 < x && x < control_width) {
        return 3;
    }
    return 0;
}

void ConstantControl::bind(Slider* slider)
{
    // Leaves the old slider before watching the new one, so the control is registered with one
    // slider at most. Null just unbinds. The slider is not owned: it must be unbound before it
    // goes away, as detach_slider() does.
    if (bound_ != nullptr) {
        bound_->remove_watcher(this);
    }
    bound_ = slider;
    if (bound_ != nullptr) {
        bound_->add_watcher(this);
    }
}

void ConstantControl::on_slider_zone(Slider&, int zone)
{
    set_position(zone);
}

double ConstantControl::parse_value(const QString& typed)
{
    // The last comma is taken as the decimal sign, so "2,5 cm" becomes "2.5 cm" and reads as 2.5.
    // Text without a leading number gives 0.
    QString s = typed;
    const int comma = static_cast<int>(s.lastIndexOf(QLatin1Char(',')));
    if (comma >= 0) {
        s[comma] = QLatin1Char('.');
    }
    return leading_number(s);
}

// --- conditions -------------------------------------------------------------

ParsedCondition parse_condition(const QString& text)
{
    // Operators are recognised anywhere in the text and the last one found stays; all other
    // characters collect in number_text. ">= 5" gives op 2 and " 5", which reads as 5.
    ParsedCondition c;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A null character stands in at the end of the text, so an operator in last place is read
        // as a single one.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        // Two-character operators must be tested before the single ones: otherwise "<>" would be
        // read as "<" and then ">", and end as op 1 instead of 6. The extra ++i skips the second
        // character.
        if (ch == QLatin1Char('<') && next == QLatin1Char('>')) {
            c.op = 6;
            ++i;
        } else if (ch == QLatin1Char('<') && next == QLatin1Char('=')) {
            c.op = 4;
            ++i;
        } else if (ch == QLatin1Char('=') && next == QLatin1Char('<')) {
            // The dialog offers "=<" for "less or equal".
            c.op = 4;
            ++i;
        } else if (ch == QLatin1Char('<')) {
            c.op = 3;
        } else if (ch == QLatin1Char('>') && next == QLatin1Char('=')) {
            c.op = 2;
            ++i;
        } else if (ch == QLatin1Char('>')) {
            c.op = 1;
        } else if (ch == QLatin1Char('=')) {
            c.op = 5;
        } else {
            c.number_text += ch;
        }
    }
    c.number = leading_number(c.number_text);
    return c;
}

bool condition_text_holds(const QString& text, double v)
{
    const ParsedCondition c = parse_condition(text);
    if (detail_tracing()) {
        trace(0, 0, "EXPRESSION%s", qUtf8Printable(text));
        trace(0, 0, "operatorcode %d on %s loop%d", c.op, qUtf8Printable(c.number_text), 0);
    }
    // The codes are those parse_condition() assigns. Equality and inequality compare doubles
    // exactly, with no tolerance. Any other code makes the condition false.
    switch (c.op) {
    case 1:
        return v > c.number;
    case 2:
        return v >= c.number;
    case 3:
        return v < c.number;
    case 4:
        return v <= c.number;
    case 5:
        return v == c.number;
    case 6:
        return v != c.number;
    default:
        return false;
    }
}

// --- SheetRelation ---------------------------------------------------------

const void* RelationMember::address() const
{
    // The one pointer that identifies a member, used for comparison and as the key of the member
    // index. Null for a cleared place.
    if (slider != nullptr) {
        return slider;
    }
    if (object != nullptr) {
        return object;
    }
    return relation;
}

SheetRelation::SheetRelation(Prototype* prototype, int px, int py, HistorySink* history)
{
    // A serial is used up even when `prototype` is null.
    serial = ++relation_counter;
    serial_text = QString::number(serial);
    if (prototype != nullptr) {
        record_history(history, [&] {
            const QString caption
                = prototype->get_caption().isEmpty() ? prototype->get_name() : prototype->get_caption();
            return text(QStringLiteral("History"), QStringLiteral("Insert Relation")) + QLatin1Char('\t') + caption
                + QLatin1Char('(') + serial_text + QLatin1Char(')');
        });
        // The relation works on its own clone: joining members and resetting sliders rewrite its
        // attributes, and this must not reach the prototype passed in.
        prototype_ = prototype->clone();
        trace(0, 0, "Creating a new relation (%s)!", qUtf8Printable(prototype->get_name()));
    }
    x = clamp_to_sheet(px);
    y = clamp_to_sheet(py);
    if (prototype_) {
        width = prototype_->get_width();
        height = prototype_->get_height();
        kind = relation_kind_of(*prototype_);
        trace(0, 0, "SRELNAME %s ", qUtf8Printable(prototype_->get_name()));
        // Only semi-quantitative relations have a constant control, so add_member() has to test
        // for it before binding.
        if (kind == RelationKind::SemiQuantitative) {
            constant_window_ = std::make_unique<ConstantControl>(prototype_->get_constant_scale());
        }
    }
    // The scaled size must be set before update_bounds(), which takes the rectangle's size from
    // it.
    scaled_width = width;
    scaled_height = height;
    update_bounds();
}

SheetRelation::~SheetRelation()
{
    trace(0, 0, "~CSheetRelation");
}

// Without a prototype no member is needed, and check() answers RelationComplete to every target.
int SheetRelation::members_needed() const
{
    return prototype_ ? std::min(prototype_->get_attributes().count(), max_relation_members) : 0;
}

// Describes place i whether or not a member has joined there: check() asks about the next open
// place this way. 0 when there is no such attribute.
int SheetRelation::member_kind(int i) const
{
    const Attribute* a = prototype_ ? prototype_->get_attributes().get(i) : nullptr;
    return a != nullptr ? a->type : 0;
}

MemberRole SheetRelation::member_role(int i) const
{
    const Attribute* a = prototype_ ? prototype_->get_attributes().get(i) : nullptr;
    return a != nullptr ? role_of(*a) : MemberRole::None;
}

// Members may still be missing as long as the next open place is an optional one: a constant, an
// output maximum or a further variable. Only that next place is looked at. With two members joined
// and a constant as the third place, the relation already has what it requires.
bool SheetRelation::has_required_members() const
{
    if (complete()) {
        return true;
    }
    const MemberRole next = member_role(member_count);
    return next == MemberRole::Constant || next == MemberRole::OutputMaximum || is_further_variable(next);
}

// Points into the member vector, so the result must not be kept across a call that adds, drops or
// restores members.
const RelationMember* SheetRelation::member(int i) const
{
    return i >= 0 && i < member_count ? &members_[static_cast<size_t>(i)] : nullptr;
}

int SheetRelation::index_of_member(const void* p) const
{
    // Cleared places have a null address too. Without this test, a search for null would find
    // them.
    if (p == nullptr) {
        return -1;
    }
    for (int i = 0; i < member_count; ++i) {
        if (members_[static_cast<size_t>(i)].address() == p) {
            return i;
        }
    }
    return -1;
}

// Looks at joined places only and goes by the role the prototype's attribute gives the place, not
// by the role stored in the slider.
int SheetRelation::index_of_role(MemberRole role) const
{
    for (int i = 0; i < member_count; ++i) {
        if (member_role(i) == role) {
            return i;
        }
    }
    return -1;
}

Slider* SheetRelation::slider_in_role(MemberRole role) const
{
    // A role that is not found gives -1, which member() turns into null.
    const RelationMember* m = member(index_of_role(role));
    return m != nullptr ? m->slider : nullptr;
}

bool SheetRelation::has_slider_in_role(const Slider* slider, MemberRole role) const
{
    const int i = index_of_member(slider);
    return i >= 0 && member_role(i) == role;
}

void SheetRelation::add_member(const RelationMember& m, bool from_file)
{
    // At the limit the member is silently dropped and no counter rises. Whether the member fits is
    // not tested here: check() does that.
    if (member_count >= max_relation_members) {
        return;
    }
    const int k = member_kind(member_count);
    // Relies on the slider having its Constant role already, which is why attach() sets the role
    // before it adds the member.
    if (k == attribute_numeric && m.slider != nullptr && m.slider->member_role() == MemberRole::Constant
        && constant_window_) {
        constant_window_->bind(m.slider);
    }
    // The relation's attribute takes over name, texts and range of the slider's discrete
    // attribute, and attribute 0 takes its current position. With `from_file` set, the relation's
    // attributes stay as they are.
    if (k == attribute_discrete && m.slider != nullptr && !from_file) {
        trace(0, 0, "ADDMEMEBER DISCRETE=%d", member_count);
        Attribute* mine = prototype_->get_attributes().get(member_count);
        const Attribute* theirs = m.slider->attribute();
        if (mine != nullptr && theirs != nullptr) {
            mine->name = theirs->name;
            mine->value_texts = theirs->value_texts;
            mine->minimum = 0;
            mine->maximum = theirs->maximum;
            if (Attribute* a0 = prototype_->get_attributes().get(0)) {
                a0->int_value = m.slider->position();
            }
        }
    }
    if (m.relation != nullptr) {
        trace(0, 0, "ADDMEMEBER RELATION :%s",
            m.relation->prototype() ? qUtf8Printable(m.relation->prototype()->get_name()) : "");
    }
    // Brings the vector to exactly member_count entries, so the new member lands at the place
    // whose kind was read above.
    members_.resize(static_cast<size_t>(member_count));
    members_.push_back(m);
    member_count += 1;
    members_changed();
}

void SheetRelation::drop_last_member()
{
    if (member_count > 0) {
        member_count -= 1;
        members_.resize(static_cast<size_t>(member_count));
        members_changed();
    }
}

void SheetRelation::clear_member(int i)
{
    if (i >= 0 && i < member_count) {
        // The place stays and member_count does not change, so later members keep their roles.
        // Code that walks the members must expect an entry whose pointers are all null.
        members_[static_cast<size_t>(i)] = RelationMember{};
        members_changed();
    }
}

void SheetRelation::restore_members(std::vector<RelationMember> members)
{
    // Replaces the members as they are given: slider roles, attributes and the constant control
    // are not adjusted here.
    members_ = std::move(members);
    member_count = static_cast<int>(members_.size());
    members_changed();
}

void SheetRelation::toggle_inverted()
{
    // The relation's flag and the prototype's are switched together. The member index is
    // unaffected, so only the structure counter rises.
    inverted_ = !inverted_;
    if (prototype_) {
        prototype_->toggle_inverted();
        ++structure_generation;
    }
}

void SheetRelation::set_activation_condition(const QString& text)
{
    if (prototype_) {
        prototype_->set_has_activation_condition(1);
        prototype_->set_activation_condition(text);
        ++structure_generation; // the engine keeps which relations have conditions
    }
}

void SheetRelation::set_deactivation_condition(const QString& text)
{
    if (prototype_) {
        // Unlike the activation setter, this sets no flag in the prototype.
        prototype_->set_deactivation_condition(text);
        ++structure_generation;
    }
}

bool SheetRelation::condition_holds(double v, int which) const
{
    if (!prototype_) {
        return false;
    }
    // 2 selects the deactivation condition, any other number the activation condition. The text
    // "none" holds for every value, but only as a deactivation condition.
    const QString text = which == 2 ? prototype_->get_deactivation_condition() : prototype_->get_activation_condition();
    if (which == 2 && text == QLatin1String("none")) {
        return true;
    }
    return condition_text_holds(text, v);
}

bool SheetRelation::logical_value(const std::function<bool(const Slider&)>& truth) const
{
    std::vector<const SheetRelation*> visited;
    return logical_value_walk(truth, visited);
}

bool SheetRelation::logical_value_walk(
    const std::function<bool(const Slider&)>& truth, std::vector<const SheetRelation*>& visited) const
{
    // One visited list serves the whole walk. A relation met again counts as false, which ends the
    // recursion if members form a loop.
    if (!prototype_ || std::find(visited.begin(), visited.end(), this) != visited.end()) {
        return false;
    }
    visited.push_back(this);
    // Truth of one place: a slider is judged by `truth`, or by a non-zero position when none is
    // given; a relation by its own logic; an object is true by being there. A missing or cleared
    // place is false.
    const auto member_true = [&](int i) {
        const RelationMember* m = member(i);
        if (m == nullptr) {
            return false;
        }
        if (m->slider != nullptr) {
            return truth ? truth(*m->slider) : m->slider->position() != 0;
        }
        if (m->relation != nullptr) {
            return m->relation->logical_value_walk(truth, visited);
        }
        return m->object != nullptr;
    };
    const QString name = prototype_->get_name();
    // Names are compared exactly, including case, in either language. The second member is
    // evaluated only if the first is true, so it may stay unvisited.
    if (name == QStringLiteral("ΚΑΙ") || name == QStringLiteral("AND")) {
        return member_true(0) && member_true(1);
    }
    if (name == QStringLiteral("Ή") || name == QStringLiteral("OR")) {
        return member_true(0) || member_true(1);
    }
    if (name == QStringLiteral("ΟΧΙ") || name == QStringLiteral("NOT")) {
        // With no member joined yet, member_true() is false and the negation therefore true.
        return !member_true(0);
    }
    if (name == QStringLiteral("ΑΝ") || name == QStringLiteral("IF")) {
        const RelationMember* m = member(0);
        const Attribute* a0 = prototype_->get_attributes().get(0);
        // True while the first member's slider stands at the state held in attribute 0. Anything
        // but a slider in that place gives false.
        return m != nullptr && m->slider != nullptr && a0 != nullptr && a0->int_value == m->slider->position();
    }
    return false;
}

void SheetRelation::update_bounds()
{
    // Fractions of the scaled size are cut off. Must run after each change of position or scaled
    // size, since hit() and is_free() go by these bounds.
    bounds = QRect(x, y, static_cast<int>(scaled_width), static_cast<int>(scaled_height));
}

void SheetRelation::move_to(int px, int py, int scroll_x, int scroll_y)
{
    move_steps += 1;
    py += scroll_y;
    // The first step of a drag stores the distance from pointer to corner. With x = 100, px = 90
    // and scroll_x = 20 it is -10, so a next px of 95 gives 95 + 20 - 10 = 105. end_move() resets
    // the step count for the next drag.
    if (move_steps == 1) {
        anchor_dx = x - px - scroll_x;
        anchor_dy = y - py;
    }
    // Added in long long, so a large sum reaches the clamp instead of overflowing int.
    x = clamp_to_sheet(static_cast<long long>(px) + scroll_x + anchor_dx);
    y = clamp_to_sheet(static_cast<long long>(py) + anchor_dy);
    update_bounds();
}

void SheetRelation::place(int px, int py)
{
    x = clamp_to_sheet(px);
    y = clamp_to_sheet(py);
    update_bounds();
}

void SheetRelation::zoom(int direction)
{
    // Counts in whole tenths, so that repeated steps gather no rounding error. From 1.0 the scale
    // runs up through 1.2 and 1.4 to 1.6, and down through 0.8 and 0.6 to 0.4. At either end, or
    // for direction 0, nothing changes.
    int tenths = static_cast<int>(std::lround(scale * 10));
    if (tenths > 5 && direction < 0) {
        tenths -= 2;
    } else if (tenths < 15 && direction > 0) {
        tenths += 2;
    } else {
        return;
    }
    previous_scale = scale;
    scale = tenths / 10.0;
    scaled_width = width * scale;
    scaled_height = height * scale;
    // The position scales along with the size, so the layout keeps its proportions. Fractions are
    // cut: x = 101 becomes 121 at scale 1.2 and 100 after going back. place() also rebuilds the
    // bounds, so the scaled sizes must be set by now.
    place(static_cast<int>(std::trunc(x / previous_scale * scale)),
        static_cast<int>(std::trunc(scale * (y / previous_scale))));
}

// --- SheetRelationList -----------------------------------------------------

unsigned SheetRelationList::generation() const
{
    // The counter is shared by all lists: a change in one makes what is kept about another look
    // stale, which costs a rebuild but never leaves old entries in use.
    return structure_generation;
}

void SheetRelationList::touch()
{
    members_changed();
}

unsigned SheetRelationList::member_generation() const
{
    return member_index_generation;
}

SheetRelationList::~SheetRelationList()
{
    remove_all();
}

SheetRelation& SheetRelationList::append(std::unique_ptr<SheetRelation> relation)
{
    // Must be read before touch() raises the counter and before `relation` is moved from.
    // `relation` must not be null.
    const bool indexed = by_member_generation_ == member_generation() && relation->member_count == 0;
    relations_.push_back(std::move(relation));
    touch();
    if (indexed) {
        by_member_generation_ = member_generation(); // a relation without members changes no entry
    }
    // The list holds pointers, so this reference stays valid when the vector grows, until the
    // relation leaves the list.
    return *relations_.back();
}

void SheetRelationList::add_indexed(SheetRelation& relation, const RelationMember& target)
{
    // If the index was up to date before the change, the single new entry is added by hand and the
    // index is marked current again. This saves relations_with() a full rebuild for each member
    // joined. An index that was already stale stays stale.
    const bool indexed = by_member_generation_ == member_generation();
    relation.add_member(target, false);
    touch();
    if (indexed) {
        auto& list = by_member_[target.address()];
        if (list.empty() || list.back() != &relation) {
            list.push_back(&relation);
        }
        by_member_generation_ = member_generation();
    }
}

SheetRelation* SheetRelationList::get(int i) const
{
    return i >= 0 && i < count() ? relations_[static_cast<size_t>(i)].get() : nullptr;
}

bool SheetRelationList::contains(const SheetRelation* relation) const
{
    return std::any_of(relations_.begin(), relations_.end(), [relation](const auto& r) { return r.get() == relation; });
}

SheetRelation* SheetRelationList::hit(int px, int py) const
{
    // Where relations overlap, the one earliest in the list is hit.
    for (const auto& r : relations_) {
        if (r->bounds.contains(px, py)) {
            return r.get();
        }
    }
    return nullptr;
}

SheetRelation* SheetRelationList::find_by_name(const QString& name) const
{
    for (const auto& r : relations_) {
        if (r->prototype() != nullptr && r->prototype()->get_name() == name) {
            return r.get();
        }
    }
    return nullptr;
}

int SheetRelationList::count_by_name(const QString& name) const
{
    return static_cast<int>(std::count_if(relations_.begin(), relations_.end(),
        [&name](const auto& r) { return r->prototype() != nullptr && r->prototype()->get_name() == name; }));
}

SheetRelation* SheetRelationList::relation_containing(const void* p) const
{
    // Any kind of member will do: slider, object or relation. Only the first relation in the index
    // entry is returned.
    const std::vector<SheetRelation*>& found = relations_with(p);
    return found.empty() ? nullptr : found.front();
}

const std::vector<SheetRelation*>& SheetRelationList::relations_with(const void* member) const
{
    // Rebuilds the whole index on the first lookup after a change, so a run of changes costs one
    // rebuild. The result refers into the index: a caller that changes relations while using it
    // needs a copy.
    if (by_member_generation_ != member_generation()) {
        ++member_index_builds_;
        by_member_.clear();
        for (const auto& r : relations_) {
            for (const RelationMember& m : r->members()) {
                if (m.address() != nullptr) {
                    auto& list = by_member_[m.address()];
                    // A relation's members are visited in a row, so comparing with the last entry
                    // is enough to list each relation once per address.
                    if (list.empty() || list.back() != r.get()) {
                        list.push_back(r.get());
                    }
                }
            }
        }
        by_member_generation_ = member_generation();
    }
    // Gives a miss something to refer to, without adding an empty entry to the index.
    static const std::vector<SheetRelation*> none;
    const auto it = by_member_.find(member);
    return it == by_member_.end() ? none : it->second;
}

SheetRelation* SheetRelationList::find_outer_rel(const SheetRelation* relation) const
{
    return relation_containing(relation);
}

bool SheetRelationList::same_members_exist(const SheetRelation& relation, const void* candidate) const
{
    // Looks for another relation that holds `candidate` and all members joined so far; it may hold
    // more. If A has joined and B is the candidate, a relation with A, B and C counts. With no
    // members joined, any other relation holding the candidate counts, which is why check() asks
    // about numeric members only from the second one on.
    for (const SheetRelation* other : relations_with(candidate)) {
        if (other == &relation) {
            continue;
        }
        bool all = true;
        for (int i = 0; i < relation.member_count && all; ++i) {
            all = other->is_member(relation.member(i)->address());
        }
        if (all) {
            return true;
        }
    }
    return false;
}

namespace {

// How another relation joins as the next member, when it may.
enum class ResultJoin { None, IntoSemiQuantitative, IntoLogical, AsResultLink };

ResultJoin result_join(const SheetRelation& relation, const SheetRelation& other)
{
    const int n = relation.member_count;
    // A semi-quantitative relation's result may multiply another relation.
    if (relation.kind == RelationKind::SemiQuantitative && relation.member_role(n) == MemberRole::Output
        && other.kind != RelationKind::Functional && other.kind != RelationKind::UserFunction) {
        return ResultJoin::IntoSemiQuantitative;
    }
    // A logical result goes into one outer relation at most this way: a non-empty outer_relations
    // rules out another.
    if (relation.kind == RelationKind::Logical && other.kind == RelationKind::Logical && other.prototype() != nullptr
        && other.prototype()->has_free_result() == 0 && other.outer_relations.empty()) {
        return ResultJoin::IntoLogical;
    }
    if (relation.member_kind(n) == attribute_result_link
        && (other.kind == RelationKind::Logical || other.kind == RelationKind::LogicalResult)) {
        return ResultJoin::AsResultLink;
    }
    return ResultJoin::None;
}

} // namespace

AttachOutcome SheetRelationList::check(const SheetRelation& relation, const RelationMember& target) const
{
    // Changes nothing, so it can be asked before an actual attach(). The tests run from general to
    // specific, and the first that fails gives the outcome.
    const int n = relation.member_count;
    if (n >= relation.members_needed()) {
        return AttachOutcome::RelationComplete;
    }
    if (target.address() == nullptr || target.relation == &relation) {
        return AttachOutcome::WrongTarget;
    }
    if (relation.is_member(target.address())) {
        return AttachOutcome::AlreadyMember;
    }
    const int k = relation.member_kind(n);
    const MemberRole role = relation.member_role(n);

    if (target.relation != nullptr) {
        // If the target already takes this relation's result, joining it would close a loop.
        if (takes_result_of(*target.relation, relation)) {
            return AttachOutcome::Cycle;
        }
        return result_join(relation, *target.relation) != ResultJoin::None ? AttachOutcome::Attached
                                                                           : AttachOutcome::WrongTarget;
    }

    if (target.object != nullptr) {
        const SheetObject::Kind object_kind = target.object->kind();
        const bool fits = k == attribute_object
            && (object_kind == SheetObject::Kind::Picture || object_kind == SheetObject::Kind::Abstract);
        return fits ? AttachOutcome::Attached : AttachOutcome::WrongTarget;
    }

    // The address is not null and neither a relation nor an object is set, so the slider must be.
    const Slider& slider = *target.slider;
    const Attribute* a = slider.attribute();
    if (a == nullptr) {
        return AttachOutcome::WrongTarget;
    }
    // Numeric and discrete places take their own type only. A function member's place takes a
    // numeric property.
    const bool fits = (k == attribute_numeric || k == attribute_discrete)
        ? a->type == k
        : (k == attribute_function_member && a->type == attribute_numeric);
    if (!fits) {
        return AttachOutcome::WrongTarget;
    }
    // The Constant role excludes all others: a constant cannot join in another role, and a slider
    // that has another role cannot become a constant. A slider without a role may become either.
    const MemberRole had = slider.member_role();
    if ((had == MemberRole::Constant && role != MemberRole::Constant)
        || (role == MemberRole::Constant && had != MemberRole::None && had != MemberRole::Constant)) {
        return AttachOutcome::ConstantRole;
    }
    // A discrete property joins one relation only; two numeric properties
    // are joined by one relation only (a single shared input is fine).
    const bool duplicate = (k == attribute_discrete || n > 0) && same_members_exist(relation, &slider);
    if (duplicate && k == attribute_discrete) {
        return AttachOutcome::DuplicateDiscrete;
    }
    // A constant may be shared by relations that otherwise have the same members. The duplicate
    // test has no effect on function members.
    if (duplicate && k == attribute_numeric && slider.member_role() != MemberRole::Constant) {
        return AttachOutcome::DuplicateNumeric;
    }
    return AttachOutcome::Attached;
}

AttachOutcome SheetRelationList::attach(SheetRelation& relation, const RelationMember& target)
{
    const AttachOutcome outcome = check(relation, target);
    if (outcome != AttachOutcome::Attached) {
        return outcome;
    }
    // The place about to be filled; read now because adding the member raises member_count.
    const int n = relation.member_count;
    Prototype* prototype = relation.prototype();

    if (target.relation != nullptr) {
        SheetRelation& other = *target.relation;
        // Has to be settled before the changes below: it depends on the place's type and on the
        // other relation's outer_relations, and both are about to change.
        const ResultJoin join = result_join(relation, other);
        if (join == ResultJoin::IntoSemiQuantitative || join == ResultJoin::IntoLogical) {
            // The place changes type to show that it now takes a relation's result. A relation
            // joined as a plain result link skips this block, so its outer_relations does not list
            // this one.
            prototype->get_attributes().get(n)->type
                = join == ResultJoin::IntoSemiQuantitative ? member_relation_result : attribute_result_link;
            if (join == ResultJoin::IntoSemiQuantitative) {
                trace(0, 0, "ADD TO LIST OF SREL mselectedrel");
            }
            relation.set_result_linked(true);
            other.outer_relations.push_back(&relation);
        }
        add_indexed(relation, target);
        return AttachOutcome::Attached;
    }
    if (target.object != nullptr) {
        add_indexed(relation, target);
        return AttachOutcome::Attached;
    }

    Slider& slider = *target.slider;
    const Attribute* a = slider.attribute();
    SheetObject* owner = owner_of_ ? owner_of_(&slider) : nullptr;
    record_history(history_,
        text(QStringLiteral("History"), QStringLiteral("connect with")) + QLatin1Char('\t') + a->name + QLatin1Char(':')
            + (owner != nullptr ? owner->display_name() : QString()));
    // Must precede add_indexed(): add_member() binds the constant control only to a slider that
    // already has the Constant role.
    slider.set_member_role(relation.member_role(n));
    if (relation.kind == RelationKind::UserFunction) {
        Attribute* mine = prototype->get_attributes().get(n);
        // The first two places take the property's plain name. Further ones add the owner's serial
        // text to tell equal names apart: "Mass" with "3" becomes "Mass3", on the slider's own
        // attribute as well. With no owner found, nothing is renamed.
        if (n <= 1) {
            mine->name = a->name;
        } else if (owner != nullptr) {
            const QString renamed = a->name + owner->serial_text;
            mine->name = renamed;
            slider.attribute()->name = renamed;
        }
    }
    add_indexed(relation, target);
    return AttachOutcome::Attached;
}

void SheetRelationList::remove(SheetRelation* relation)
{
    // Compares pointers only, so a relation that has already left the list is ignored without
    // being read.
    if (!contains(relation)) {
        return;
    }
    std::vector<SheetRelation*> visiting;
    delete_walk(relation, visiting);
}

void SheetRelationList::delete_walk(SheetRelation* relation, std::vector<SheetRelation*>& visiting)
{
    // Marks the relation before the recursion, so relations that hold each other do not call each
    // other forever.
    visiting.push_back(relation);
    // Sliders that stay in no other relation lose their role.
    for (int i = 0; i < relation->member_count; ++i) {
        Slider* s = relation->member(i)->slider;
        if (s == nullptr) {
            continue;
        }
        // This relation is still in the list and must be left out, or none of its sliders would
        // ever lose a role.
        const bool elsewhere = std::any_of(relations_.begin(), relations_.end(),
            [&](const auto& r) { return r.get() != relation && r->is_member(s); });
        if (!elsewhere) {
            s->set_member_role(MemberRole::None);
        }
    }
    trace(0, 0, "BEVORE FindOuterRel(srel)");
    // The search starts over after each deletion, because the recursion erases from relations_ and
    // would invalidate a running iterator. Relations that hold this one therefore go first and
    // reach keep_removed_ before it.
    for (;;) {
        SheetRelation* outer = nullptr;
        for (const auto& r : relations_) {
            if (r->is_member(relation) && std::find(visiting.begin(), visiting.end(), r.get()) == visiting.end()) {
                outer = r.get();
                break;
            }
        }
        if (outer == nullptr) {
            break;
        }
        trace(0, 0, "DELETE FindOuterRel(srel)");
        delete_walk(outer, visiting);
    }
    trace(0, 0, "AFTER WHILE FindOuterRel(srel)");

    // Looked up only now: the deletions above may have shifted its place.
    const auto it
        = std::find_if(relations_.begin(), relations_.end(), [relation](const auto& r) { return r.get() == relation; });
    if (it == relations_.end()) {
        return;
    }
    // No relation may keep a pointer to the one that goes.
    for (const auto& r : relations_) {
        auto& outer = r->outer_relations;
        outer.erase(std::remove(outer.begin(), outer.end(), relation), outer.end());
    }
    const QString caption = relation->prototype() == nullptr ? QString()
        : relation->prototype()->get_caption().isEmpty()     ? relation->prototype()->get_name()
                                                             : relation->prototype()->get_caption();
    record_history(history_,
        text(QStringLiteral("History"), QStringLiteral("Delete Relation")) + QLatin1Char('\t') + caption
            + QLatin1Char('(') + relation->serial_text + QLatin1Char(')'));
    // Owned here until the function ends, so `relation` outlives the erase. It is then destroyed,
    // unless keep_removed_ takes it over.
    std::unique_ptr<SheetRelation> going = std::move(*it);
    relations_.erase(it);
    touch();
    if (keep_removed_ != nullptr) {
        keep_removed_->push_back(std::move(going));
    }
}

std::unique_ptr<SheetRelation> SheetRelationList::take(SheetRelation* relation)
{
    const auto it
        = std::find_if(relations_.begin(), relations_.end(), [relation](const auto& r) { return r.get() == relation; });
    if (it == relations_.end()) {
        return nullptr;
    }
    // Members, slider roles and other relations' pointers to it stay untouched, so that insert()
    // can put it back unchanged. The caller has to keep those pointers from being used meanwhile.
    std::unique_ptr<SheetRelation> taken = std::move(*it);
    relations_.erase(it);
    touch();
    return taken;
}

void SheetRelationList::insert(int index, std::unique_ptr<SheetRelation> relation)
{
    if (!relation) {
        return;
    }
    // An index past the end appends: 5 in a list of 3 becomes 3. A negative one inserts at the
    // front.
    const auto at = std::clamp(index, 0, count());
    relations_.insert(relations_.begin() + at, std::move(relation));
    touch();
}

int SheetRelationList::index_of(const SheetRelation* relation) const
{
    const auto it
        = std::find_if(relations_.begin(), relations_.end(), [relation](const auto& r) { return r.get() == relation; });
    return it == relations_.end() ? -1 : static_cast<int>(it - relations_.begin());
}

void SheetRelationList::remove_all()
{
    // Empties the list from the back, recording nothing and handing nothing to keep_removed_.
    // Slider roles are not reset.
    while (!relations_.empty()) {
        relations_.back()->outer_relations.clear();
        relations_.pop_back();
    }
    touch();
}

void SheetRelationList::detach_slider(Slider* slider)
{
    bool changed = true;
    // Each pass handles one relation and starts again, since remove() may erase several relations
    // and the loop's iterator would not survive that. Each pass takes the slider out of at least
    // one place, so the loop ends.
    while (changed) {
        changed = false;
        for (const auto& r : relations_) {
            const int i = r->index_of_member(slider);
            if (i < 0) {
                continue;
            }
            // A relation cannot do without its variables, but it can without a constant: then only
            // the member goes.
            if (slider->member_role() != MemberRole::Constant) {
                remove(r.get());
            } else {
                // The control would otherwise go on watching a slider that is leaving.
                if (ConstantControl* c = r->constant_control(); c != nullptr && c->bound_slider() == slider) {
                    c->bind(nullptr);
                }
                // With three members, a constant at index 2 is dropped and two remain; at index 1
                // its place is cleared and the count stays 3.
                if (i == r->member_count - 1) {
                    r->drop_last_member();
                } else {
                    // Not the last member: leave the place empty rather than
                    // shift the members that follow out of their roles.
                    r->clear_member(i);
                }
                touch();
            }
            changed = true;
            break;
        }
    }
    // Needed after the constant branch, which does not go through remove() and so leaves the role
    // set.
    slider->set_member_role(MemberRole::None);
}

void SheetRelationList::detach_object(SheetObject* object)
{
    // Asked anew each time: remove() may take further relations along, and the index is rebuilt
    // after it.
    while (SheetRelation* r = relation_containing(object)) {
        remove(r);
    }
}

void SheetRelationList::update_lock_look(const Slider* slider, bool unlocking)
{
    for (const auto& r : relations_) {
        if (!r->is_member(slider)) {
            continue;
        }
        // One locked member is enough for the locked look, so locking needs no look at the others.
        if (!unlocking) {
            r->set_locked_look(true);
            continue;
        }
        // On unlocking, the look stays while any numeric member is still locked. `slider` itself
        // is among those tested, so it must already be unlocked when this is called.
        bool locked = false;
        for (int i = 0; i < r->member_count; ++i) {
            const Slider* s = r->member(i)->slider;
            if (s != nullptr && s->kind() == Slider::Kind::Numeric && s->is_locked()) {
                locked = true;
            }
        }
        r->set_locked_look(locked);
    }
}

} // namespace tessary
