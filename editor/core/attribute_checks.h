#pragma once
// The checks of the attribute, state-bounds and state-name dialogs. Each
// check answers with the key of the editor's text that refuses the input,
// or 0 when the input is accepted; the dialogs only show the text.

#include "entities/entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace formwright {

// Characters an entity or library name may not hold: they would break a
// file name on one of the systems the files travel to.
inline const QString forbidden_name_characters = QStringLiteral("\\/:*?\"<>|+-()^.,%");

// Not empty, none of the forbidden characters, no control characters, at
// most 127 bytes in UTF-8 (the link sends names with a one-byte length).
bool is_valid_entity_name(const QString& name);

// Text keys of the checks.
namespace keys {
inline constexpr int invalid_name = 130;
inline constexpr int minimum_above_maximum = 131;
inline constexpr int initial_outside = 132;
inline constexpr int confirm_division = 133;
inline constexpr int more_states_than_values = 134;
inline constexpr int bad_number = 126;
inline constexpr int start_not_above_lower = 121;
inline constexpr int start_not_below_upper = 122;
inline constexpr int end_not_below_upper = 123;
inline constexpr int end_not_above_lower = 124;
inline constexpr int end_below_start = 125;
inline constexpr int only_state = 142;
inline constexpr int single_valued_state = 144;
inline constexpr int eventual_no_add = 128;
inline constexpr int eventual_no_delete = 129;
inline constexpr int too_many_combinations = 186;
inline constexpr int too_many_values = 187;
} // namespace keys

// A number as typed: "," counts as the decimal point; NaN and infinities
// are refused.
std::optional<double> parse_typed_number(const QString& text);

struct AttributeInput {
    QString name;
    DataType type = DataType::Integer;
    QString description;
    QString minimum;
    QString maximum;
    QString initial;
    QString unit;
    int state_count = 1;
    std::vector<EventualValue> eventual_values; // logical entities only
};

// The dialog's fields for an attribute.
AttributeInput input_of(const Attribute& attribute);

struct AttributeCheck {
    int refusal = 0; // text key, 0 when accepted
    bool needs_confirmation = false; // ask key 133 before applying
};

// Checks the input for attribute `index` of `entity`, in the dialog's order.
AttributeCheck check_attribute(const Entity& entity, int index, const AttributeInput& input);

// Stores an accepted input; `redivide` after the user confirmed key 133.
// Returns a refusal key (the entity is then unchanged) or 0.
int apply_attribute(Entity& entity, int index, const AttributeInput& input, bool redivide);

// The editable bounds of state `i` and the limits its neighbours give.
struct StateBounds {
    double start = 0;
    double end = 0;
    double lower = 0; // start of the previous state, own start for the first
    double upper = 0; // end of the next state, own end for the last
    bool start_editable = false;
    bool end_editable = false;
};
StateBounds bounds_of(const Attribute& attribute, int i);

struct BoundsCheck {
    int refusal = 0;
    double start = 0; // rounded for INTEGER attributes
    double end = 0;
};
BoundsCheck check_state_bounds(const Attribute& attribute, int i, const QString& start, const QString& end);
// Moves state i to [start, end]; the neighbours follow.
void apply_state_bounds(Attribute& attribute, int i, double start, double end);

// A number in the general format of the grids and dialogs (10 digits).
QString general_text(double value);

// Refusal key of adding a state after `state` of `attribute`, or 0.
int check_add_state(const Entity& entity, int attribute, int state);
int check_delete_state(const Entity& entity, int attribute);

} // namespace formwright
