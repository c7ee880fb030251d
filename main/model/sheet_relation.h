#pragma once
// SheetRelation: one relation placed on the sheet, with its own clone of a
// relation prototype and its members (object sliders, whole objects or
// other relations); SheetRelationList keeps the sheet's relations and
// applies the attach rules, the delete cascade and detaching.
// ConstantControl is the display-free state of a semi-quantitative
// relation's three-position constant control.

#include "model/member_role.h"
#include "model/relation_kind.h"
#include "model/slider.h"
#include "prototype/prototype.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tessary {

class SheetObject;
class SheetRelation;
class HistorySink;

// Member kinds beyond the attribute types.
constexpr int member_relation_result = 6;
constexpr int max_relation_members = 10;

// The name of the user-defined function relation.
QString user_function_name();
// The kind of a relation made from `prototype`: the user's function by its
// name, else what attribute 0's type names.
RelationKind relation_kind_of(const Prototype& prototype);

// The constant "a" of a semi-quantitative relation: three values chosen
// by a position 1..3, or the slider bound to it.
class ConstantControl final : public SliderWatcher {
public:
    explicit ConstantControl(int constant_scale);
    ~ConstantControl() override;
    ConstantControl(const ConstantControl&) = delete;
    ConstantControl& operator=(const ConstantControl&) = delete;

    // The initial values of a scale (1, 2, 3; anything else gives 1, 2, 3).
    static std::array<double, 3> scale_values(int constant_scale);

    double value() const { return values[static_cast<size_t>(position_ - 1)]; }
    int position() const { return position_; }
    // Positions outside 1..3 are clamped.
    void set_position(int p);
    // The position a press at x (relative to the control) chooses, 0 when none.
    static int position_at(int x, int control_width = 35);
    void bind(Slider* slider);
    Slider* bound_slider() const { return bound_; }
    void on_slider_zone(Slider& slider, int zone) override;

    // Reads a typed value: the last "," becomes ".", then its leading
    // number (0 when none).
    static double parse_value(const QString& typed);

    std::array<double, 3> values{};

private:
    int position_ = 1;
    Slider* bound_ = nullptr;
};

// One attached member: exactly one pointer is set.
struct RelationMember {
    Slider* slider = nullptr;
    SheetObject* object = nullptr;
    SheetRelation* relation = nullptr;
    const void* address() const;
};

// Whether `from` takes the result of `of`, directly or through relations
// that take results in turn.
bool takes_result_of(const SheetRelation& from, const SheetRelation& of);

// Parsed activation / deactivation text: operator 1 ">", 2 ">=", 3 "<",
// 4 "<=", 5 "=", 6 "<>", 0 none.
struct ParsedCondition {
    int op = 0;
    QString number_text;
    double number = 0;
};
ParsedCondition parse_condition(const QString& text);
// Whether v satisfies the condition text; "none" is handled by the caller.
bool condition_text_holds(const QString& text, double v);

class SheetRelation {
public:
    SheetRelation(Prototype* prototype, int x, int y, HistorySink* history = nullptr);
    ~SheetRelation();
    SheetRelation(const SheetRelation&) = delete;
    SheetRelation& operator=(const SheetRelation&) = delete;

    Prototype* prototype() const { return prototype_.get(); }
    int members_needed() const;
    int member_kind(int i) const;
    MemberRole member_role(int i) const;
    const RelationMember* member(int i) const;
    bool is_member(const void* p) const { return index_of_member(p) >= 0; }
    int index_of_member(const void* p) const;
    int index_of_role(MemberRole role) const;
    // The slider of the member with `role`; null when none.
    Slider* slider_in_role(MemberRole role) const;
    bool has_slider_in_role(const Slider* slider, MemberRole role) const;
    bool complete() const { return member_count >= members_needed(); }
    // Whether every member the relation cannot do without is attached: all
    // of them, or all before a constant (role 2), a role-3 member or a
    // further variable of the user's function (roles 8 to 17), which are
    // attached apart or may stay empty.
    bool has_required_members() const;

    // Appends a member as it stands; the attach rules are the list's.
    void add_member(const RelationMember& member, bool from_file);
    void drop_last_member();
    // Leaves member i's place empty (members after it keep their roles).
    void clear_member(int i);
    // The members as they stand, and putting back such a list (undo).
    const std::vector<RelationMember>& members() const { return members_; }
    void restore_members(std::vector<RelationMember> members);

    void toggle_inverted();
    void set_activation_condition(const QString& text);
    void set_deactivation_condition(const QString& text);
    // which = 1 activation, 2 deactivation.
    bool condition_holds(double v, int which) const;
    // AND, OR, NOT and IF by the prototype's name; `truth` tells a slider's
    // truth (default: a discrete position other than 0).
    bool logical_value(const std::function<bool(const Slider&)>& truth = {}) const;

    ConstantControl* constant_control() const { return constant_window_.get(); }
    bool is_computing() const
    {
        return kind == RelationKind::SemiQuantitative || kind == RelationKind::UserFunction
            || kind == RelationKind::Functional;
    }

    void move_to(int px, int py, int scroll_x = 0, int scroll_y = 0);
    void place(int x, int y);
    void zoom(int direction);

    // After members are read from a model file: each numeric member's
    // attribute gets the range 1..70 and member 0's position. With
    // `centre_first` member 0's slider is also moved, as the user would,
    // to the middle position 35 (when attribute 0 is numeric).
    void reset_sliders(bool centre_first);
    // The state chosen on a discrete relation's own value list.
    struct ValueChoice {
        bool changed = false; // the prototype took the state: redraw
        bool open_list = false; // show the value list under the relation
        QStringList texts; // attribute 0's value texts, for the list
        int current = 0; // the row to show selected
    };
    // Hands (index, value) to the prototype's select_state(); with index -1
    // and a taken state the sheet opens the value list described.
    ValueChoice value_choice(int index, double value);
    // Copies a discrete member slider's attribute (name, value texts,
    // range) and position into the member's place; false when the slider
    // is no discrete member of this relation.
    bool follow_discrete_member(const Slider& slider);

    int x = 0;
    int y = 0;
    QRect bounds;
    int anchor_dx = 0;
    int anchor_dy = 0;
    int member_count = 0;
    unsigned serial = 0;
    unsigned file_id = 0;
    int move_steps = 0;
    double scale = 1.0;
    double previous_scale = 1.0;
    int width = 0;
    int height = 0;
    double scaled_width = 0;
    double scaled_height = 0;
    double computed_value = 0;
    RelationKind kind = RelationKind::None;
    // Relations that take this relation's result as a member (not owned).
    std::vector<SheetRelation*> outer_relations;
    QString serial_text;

    bool selected() const { return selected_; }
    void set_selected(bool selected) { selected_ = selected; }
    // A numeric member slider is locked: the relation is drawn grey.
    bool locked_look() const { return locked_look_; }
    void set_locked_look(bool locked) { locked_look_ = locked; }
    // Evaluated in the current step or propagation, or written into the
    // rule text; the connective counters skip such relations.
    bool computed() const { return computed_; }
    void set_computed(bool computed) { computed_ = computed; }
    // The result member is another relation.
    bool result_linked() const { return result_linked_; }
    void set_result_linked(bool linked) { result_linked_ = linked; }
    // Drawn "-"; changed by toggle_inverted().
    bool inverted() const { return inverted_; }

private:
    bool logical_value_walk(
        const std::function<bool(const Slider&)>& truth, std::vector<const SheetRelation*>& visited) const;
    void update_bounds();

    std::unique_ptr<Prototype> prototype_;
    std::vector<RelationMember> members_;
    std::unique_ptr<ConstantControl> constant_window_;
    bool selected_ = false;
    bool locked_look_ = false;
    bool computed_ = false;
    bool result_linked_ = false;
    bool inverted_ = false;
};

// Why an attach was refused.
enum class AttachOutcome {
    Attached,
    RelationComplete, // all members are attached already
    WrongTarget, // the target is not what the member takes
    AlreadyMember,
    ConstantRole, // a constant slider may only become a constant, and back
    DuplicateDiscrete, // message box: one property, one relation
    DuplicateNumeric, // message box: two objects, one relation
    Cycle, // the relation would take its own result
};

class SheetRelationList {
public:
    explicit SheetRelationList(HistorySink* history = nullptr)
        : history_(history)
    {
    }
    ~SheetRelationList();
    SheetRelationList(const SheetRelationList&) = delete;
    SheetRelationList& operator=(const SheetRelationList&) = delete;

    SheetRelation& append(std::unique_ptr<SheetRelation> relation);
    // Deletes the relation and, first, every relation that takes it as a
    // member; no relation keeps a pointer to a deleted one.
    void remove(SheetRelation* relation);
    void remove_all();
    // Takes the relation out as it stands (no cascade, nothing recorded);
    // insert() puts such a relation back at its place.
    std::unique_ptr<SheetRelation> take(SheetRelation* relation);
    void insert(int index, std::unique_ptr<SheetRelation> relation);
    int index_of(const SheetRelation* relation) const;
    // While set, remove() hands the relations it removes over instead of
    // destroying them, so that an undo can put them back.
    void set_keep_removed(std::vector<std::unique_ptr<SheetRelation>>* keep) { keep_removed_ = keep; }
    int count() const { return static_cast<int>(relations_.size()); }
    SheetRelation* get(int i) const;
    bool contains(const SheetRelation* relation) const;
    SheetRelation* hit(int x, int y) const;
    SheetRelation* find_by_name(const QString& name) const;
    int count_by_name(const QString& name) const;
    SheetRelation* relation_containing(const void* p) const;
    // The relations that have `member` as a member. Built
    // once and kept up to date by attach(), so attaching stays cheap on a
    // large sheet; any other change rebuilds it on the next call.
    const std::vector<SheetRelation*>& relations_with(const void* member) const;
    // How often that index was built from scratch (for tests: loading a
    // model or editing conditions must not rebuild it per relation).
    int member_index_builds() const { return member_index_builds_; }
    // First relation that has `relation` as a member.
    SheetRelation* find_outer_rel(const SheetRelation* relation) const;
    bool same_members_exist(const SheetRelation& relation, const void* candidate) const;

    // The attach rules: whether `candidate` may become `relation`'s next
    // member, changing nothing. attach() is check() and, when it says
    // Attached, the attach itself.
    AttachOutcome check(const SheetRelation& relation, const RelationMember& candidate) const;
    AttachOutcome attach(SheetRelation& relation, const RelationMember& target);

    // A slider, or a whole object, goes away.
    void detach_slider(Slider* slider);
    void detach_object(SheetObject* object);
    void update_lock_look(const Slider* slider, bool unlocking);

    // Logical relations (kind 2 or 4) whose formula is `formula` ("IF",
    // "THEN", "ELSE", "AND", ...; letter case aside).
    int count_by_formula(const QString& formula) const;
    SheetRelation* find_by_formula(const QString& formula) const;
    // The connectives AND, OR and NOT not yet computed in this pass.
    int count_connectives() const;
    SheetRelation* nth_connective(int n) const;
    // A discrete slider's attribute changed: every relation that holds it
    // as a discrete member follows. Returns how many followed.
    int keep_discrete_in_step(const Slider& slider);

    // Free places, moves and zoom, as for the sheet's objects. What is
    // selected is the sheet's to know.
    bool is_free(const QRect& rect, const SheetRelation* except = nullptr) const;
    void end_move();
    void zoom_all(int direction);

    // Raised whenever relations or their members change, so that indexes
    // built over the list know when to rebuild.
    unsigned generation() const;
    void touch();
    void set_history(HistorySink* history) { history_ = history; }
    // Tells the owner of a slider (for attach checks on sliders).
    void set_slider_owner_lookup(std::function<SheetObject*(const Slider*)> lookup) { owner_of_ = std::move(lookup); }

private:
    void delete_walk(SheetRelation* relation, std::vector<SheetRelation*>& visiting);
    // Raised only by changes of members or of the list: what the member
    // index depends on.
    unsigned member_generation() const;
    // Adds the member and keeps the member index up to date.
    void add_indexed(SheetRelation& relation, const RelationMember& target);

    HistorySink* history_;
    std::vector<std::unique_ptr<SheetRelation>> relations_;
    std::function<SheetObject*(const Slider*)> owner_of_;
    std::vector<std::unique_ptr<SheetRelation>>* keep_removed_ = nullptr;
    mutable std::unordered_map<const void*, std::vector<SheetRelation*>> by_member_;
    mutable unsigned by_member_generation_ = ~0U;
    mutable int member_index_builds_ = 0;
};

} // namespace tessary
