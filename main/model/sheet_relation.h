#pragma once
// SheetRelation: one relation placed on the sheet, with its own clone of a
// relation prototype and its members (object sliders, whole objects or
// other relations); SheetRelationList keeps the sheet's relations and
// applies the attach rules, the delete cascade and detaching.
// ConstantControl is the display-free state of a semi-quantitative
// relation's three-position constant control.

#include "model/slider.h"
#include "prototype/prototype.h"

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tessary {

class SheetObject;
class SheetRelation;
class HistorySink;
class Notifier;

// Relation kinds (attribute 0's type, or the user's function).
enum RelationKind : int {
    relation_semi_quantitative = 1,
    relation_logical = 2,
    relation_link = 3,
    relation_logical_result = 4,
    relation_text = 5,
    relation_user_function = 30,
    relation_functional = 31,
};

// Member kinds beyond the attribute types.
constexpr int member_relation_result = 6;
constexpr int max_relation_members = 10;

// The name of the user-defined function relation.
QString user_function_name();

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
    int member_role(int i) const;
    const RelationMember* member(int i) const;
    bool is_member(const void* p) const { return index_of_member(p) >= 0; }
    int index_of_member(const void* p) const;
    int index_of_role(int role) const;
    // The slider of the member with `role`; null when none.
    Slider* slider_in_role(int role) const;
    bool has_slider_in_role(const Slider* slider, int role) const;
    bool complete() const { return member_count >= members_needed(); }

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
        return kind == relation_semi_quantitative || kind == relation_user_function || kind == relation_functional;
    }

    void move_to(int px, int py, int scroll_x = 0, int scroll_y = 0);
    void place(int x, int y);
    void zoom(int direction);

    int x = 0;
    int y = 0;
    QRect bounds;
    int outer_flag = 0;
    int anchor_dx = 0;
    int anchor_dy = 0;
    int member_count = 0;
    unsigned serial = 0;
    unsigned file_id = 0;
    int selected = 0;
    int move_steps = 0;
    double scale = 1.0;
    double previous_scale = 1.0;
    int width = 0;
    int height = 0;
    double scaled_width = 0;
    double scaled_height = 0;
    int locked_look = 0;
    int computed = 0;
    double computed_value = 0;
    int kind = 0;
    // Relations that take this relation's result as a member (not owned).
    std::vector<SheetRelation*> outer_relations;
    int result_linked = 0;
    int inverted = 0;
    QString serial_text;

private:
    bool logical_value_walk(
        const std::function<bool(const Slider&)>& truth, std::vector<const SheetRelation*>& visited) const;
    void update_bounds();

    std::unique_ptr<Prototype> prototype_;
    std::vector<RelationMember> members_;
    std::unique_ptr<ConstantControl> constant_window_;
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
    // First relation that has `relation` as a member.
    SheetRelation* find_outer_rel(const SheetRelation* relation) const;
    bool same_members_exist(const SheetRelation& relation, const void* candidate) const;

    // The attach rules: tries to attach the target as `relation`'s next
    // member. Only the duplicate refusals show a message.
    AttachOutcome attach(SheetRelation& relation, const RelationMember& target, Notifier& notifier);

    // A slider, or a whole object, goes away.
    void detach_slider(Slider* slider);
    void detach_object(SheetObject* object);
    void update_lock_look(const Slider* slider, bool unlocking);

    // Raised whenever relations or their members change, so that indexes
    // built over the list know when to rebuild.
    unsigned generation() const;
    void touch();
    void set_history(HistorySink* history) { history_ = history; }
    // Tells the owner of a slider (for attach checks on sliders).
    void set_slider_owner_lookup(std::function<SheetObject*(const Slider*)> lookup) { owner_of_ = std::move(lookup); }

private:
    void delete_walk(SheetRelation* relation, std::vector<SheetRelation*>& visiting);
    // Adds the member and keeps the member index up to date.
    void add_indexed(SheetRelation& relation, const RelationMember& target);

    HistorySink* history_;
    std::vector<std::unique_ptr<SheetRelation>> relations_;
    std::function<SheetObject*(const Slider*)> owner_of_;
    std::vector<std::unique_ptr<SheetRelation>>* keep_removed_ = nullptr;
    mutable std::unordered_map<const void*, std::vector<SheetRelation*>> by_member_;
    mutable unsigned by_member_generation_ = ~0U;
};

} // namespace tessary
