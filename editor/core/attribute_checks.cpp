#include "editor/core/attribute_checks.h"

#include "entities/combinations.h"
#include "platform/number_format.h"

#include <algorithm>
#include <cmath>

namespace formwright {

bool is_valid_entity_name(const QString& name)
{
    // Trimming serves only the emptiness test; outer spaces stay in the name and count towards its
    // size. The limit is in bytes, so 63 two-byte letters (126) pass and 64 (128) do not.
    if (name.trimmed().isEmpty() || name.toUtf8().size() > 127)
        return false;
    return std::none_of(name.begin(), name.end(),
        [](QChar c) { return forbidden_name_characters.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

std::optional<double> parse_typed_number(const QString& text)
{
    // The named array must outlive the string_view made from it on the next line.
    const QByteArray bytes = text.toUtf8();
    const auto value = tessary::parse_number_text(std::string_view(bytes.constData(), bytes.size()));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString general_text(double value)
{
    return QString::fromStdString(tessary::general_number_text(value, 10));
}

// The state count is taken from the stored states, so an accepted input handed back unedited
// matches the attribute and asks for no confirmation.
AttributeInput input_of(const Attribute& attribute)
{
    AttributeInput input;
    input.name = attribute.name;
    input.type = attribute.type;
    input.description = attribute.description;
    input.minimum = attribute.minimum;
    input.maximum = attribute.maximum;
    input.initial = attribute.initial;
    input.unit = attribute.unit;
    input.state_count = static_cast<int>(attribute.states.size());
    input.eventual_values = attribute.eventual_values;
    return input;
}

namespace {

bool is_numeric(DataType type)
{
    return type == DataType::Integer || type == DataType::Real;
}

// Counts the combinations the entity would have if attribute `index` had `count` states. The index
// must be valid and the attribute must hold at least one state, because front() is read unchecked.
std::int64_t combinations_with(const Entity& entity, int index, int count)
{
    Entity copy;
    copy.kind = entity.kind;
    copy.attributes = entity.attributes;
    auto& states = copy.attributes[static_cast<std::size_t>(index)].states;
    // Taken by value, since resize may move the vector's storage while it fills the new places
    // with this state.
    const AttributeState first = states.front();
    states.resize(static_cast<std::size_t>(std::max(1, std::min(count, max_states_per_attribute))), first);
    return count_combinations(copy);
}

} // namespace

AttributeCheck check_attribute(const Entity& entity, int index, const AttributeInput& input)
{
    AttributeCheck check;
    if (index < 0 || index >= static_cast<int>(entity.attributes.size())) {
        check.refusal = keys::bad_number;
        return check;
    }
    const Attribute& attribute = entity.attributes[static_cast<std::size_t>(index)];
    if (!is_valid_entity_name(input.name)) {
        check.refusal = keys::invalid_name;
        return check;
    }
    // Logical entities return here, so their minimum, maximum and initial texts are never parsed
    // and no confirmation is requested. If there are both too many values and an unreadable one,
    // bad_number replaces the earlier key.
    if (entity.is_logical()) {
        if (static_cast<int>(input.eventual_values.size()) > max_logical_values)
            check.refusal = keys::too_many_values;
        for (const EventualValue& value : input.eventual_values)
            if (input.type == DataType::Eventual && !parse_typed_number(value.value))
                check.refusal = keys::bad_number;
        return check;
    }
    const auto minimum = parse_typed_number(input.minimum);
    const auto maximum = parse_typed_number(input.maximum);
    const auto initial = parse_typed_number(input.initial);
    if (!minimum || !maximum || !initial || input.state_count < 1) {
        check.refusal = keys::bad_number;
        return check;
    }
    if (*minimum > *maximum) {
        check.refusal = keys::minimum_above_maximum;
        return check;
    }
    const bool integer = input.type == DataType::Integer;
    // An integer range must hold at least one whole number per state: 0.5 to 3.5 holds 1, 2 and 3,
    // so three states fit and four are refused. Otherwise each of several states must be wider
    // than 0.1: 0 to 1 allows nine states (about 0.111 each) but not ten.
    if (input.state_count > max_states_per_attribute
        || (integer && std::floor(*maximum) - std::ceil(*minimum) + 1 < input.state_count)
        || (!integer && input.state_count > 1 && (*maximum - *minimum) / input.state_count <= 0.1)) {
        check.refusal = keys::more_states_than_values;
        return check;
    }
    if (*initial < *minimum || *initial > *maximum) {
        check.refusal = keys::initial_outside;
        return check;
    }
    if (combinations_with(entity, index, input.state_count) > max_combinations) {
        check.refusal = keys::too_many_combinations;
        return check;
    }
    const int current = static_cast<int>(attribute.states.size());
    // Limits are compared as text, so "10" changed to "10.0" counts as a change. With a single
    // state, new limits need no question because there is no division to lose.
    check.needs_confirmation
        = (current > 1 && (input.minimum != attribute.minimum || input.maximum != attribute.maximum))
        || input.state_count != current;
    return check;
}

int apply_attribute(Entity& entity, int index, const AttributeInput& input, bool redivide)
{
    const AttributeCheck check = check_attribute(entity, index, input);
    if (check.refusal != 0)
        return check.refusal;
    // All edits go to a copy, so a refusal found halfway leaves the entity as it was.
    Entity changed = entity;
    Attribute& attribute = changed.attributes[static_cast<std::size_t>(index)];
    // A first state still called after its attribute follows the rename: "Speed1" becomes "Pace1"
    // when "Speed" becomes "Pace". This has to run before attribute.name is overwritten.
    if (attribute.states.front().name == attribute.name + QLatin1Char('1'))
        attribute.states.front().name = input.name + QLatin1Char('1');
    attribute.name = input.name;
    attribute.type = input.type;
    attribute.description = input.description;
    attribute.unit = input.unit;
    if (changed.is_logical()) {
        attribute.eventual_values = input.eventual_values;
        entity = std::move(changed);
        return 0;
    }
    attribute.minimum = input.minimum;
    attribute.maximum = input.maximum;
    attribute.initial = input.initial;
    // Both hold a value here, because check_attribute has already parsed the same texts for
    // entities that are not logical.
    const double minimum = *parse_typed_number(input.minimum);
    const double maximum = *parse_typed_number(input.maximum);
    if (is_numeric(attribute.type) && redivide) {
        if (changed.repartition_states(index, input.state_count, minimum, maximum) != EditResult::Done)
            return keys::more_states_than_values;
    } else {
        // Without a new division only the outer ends move; the inner borders and the number of
        // states stay, and input.state_count is not used.
        attribute.states.front().start = minimum;
        attribute.states.back().end = maximum;
        if (attribute.is_integer())
            for (AttributeState& state : attribute.states) {
                state.start = std::round(state.start);
                state.end = std::round(state.end);
            }
        // New outer limits can pass an inner border: with states 0 to 4 and 5 to 9, a maximum of 3
        // turns the last into 5 to 3, which is refused.
        for (const AttributeState& state : attribute.states)
            if (state.end < state.start)
                return keys::more_states_than_values;
    }
    entity = std::move(changed);
    return 0;
}

StateBounds bounds_of(const Attribute& attribute, int i)
{
    StateBounds bounds;
    const int count = static_cast<int>(attribute.states.size());
    if (i < 0 || i >= count)
        return bounds;
    const auto& state = attribute.states[static_cast<std::size_t>(i)];
    bounds.start = state.start;
    bounds.end = state.end;
    bounds.lower = i > 0 ? attribute.states[static_cast<std::size_t>(i) - 1].start : state.start;
    bounds.upper = i + 1 < count ? attribute.states[static_cast<std::size_t>(i) + 1].end : state.end;
    bounds.start_editable = i > 0;
    bounds.end_editable = i + 1 < count;
    return bounds;
}

BoundsCheck check_state_bounds(const Attribute& attribute, int i, const QString& start_text, const QString& end_text)
{
    BoundsCheck check;
    const StateBounds bounds = bounds_of(attribute, i);
    // The outer ends of the first and last state belong to the attribute's limits, so their text
    // is ignored and the stored value is used.
    auto start = bounds.start_editable ? parse_typed_number(start_text) : std::optional<double>(bounds.start);
    auto end = bounds.end_editable ? parse_typed_number(end_text) : std::optional<double>(bounds.end);
    if (!start || !end) {
        check.refusal = keys::bad_number;
        return check;
    }
    // Whole numbers are rounded before the checks, so what is checked is what is stored.
    if (attribute.is_integer()) {
        start = std::nearbyint(*start);
        end = std::nearbyint(*end);
    }
    if (bounds.start_editable) {
        if (!(*start > bounds.lower))
            check.refusal = keys::start_not_above_lower;
        else if (!(*start < bounds.upper))
            check.refusal = keys::start_not_below_upper;
    }
    // Runs only if the start passed, so the first problem found is the one reported.
    if (check.refusal == 0 && bounds.end_editable) {
        if (!(*end < bounds.upper))
            check.refusal = keys::end_not_below_upper;
        else if (!(*end > bounds.lower))
            check.refusal = keys::end_not_above_lower;
    }
    // Equal ends are accepted, which permits a state of a single value.
    if (check.refusal == 0 && *end < *start)
        check.refusal = keys::end_below_start;
    // Filled in even when a bound is refused; only the bad_number return leaves them at 0.
    check.start = *start;
    check.end = *end;
    return check;
}

void apply_state_bounds(Attribute& attribute, int i, double start, double end)
{
    const int count = static_cast<int>(attribute.states.size());
    if (i < 0 || i >= count)
        return;
    const double step = attribute.is_integer() ? 1.0 : 0.1;
    if (i > 0)
        attribute.states[static_cast<std::size_t>(i - 1)].end = start - step;
    attribute.states[static_cast<std::size_t>(i)].start = start;
    attribute.states[static_cast<std::size_t>(i)].end = end;
    if (i + 1 < count)
        attribute.states[static_cast<std::size_t>(i) + 1].start = end + step;
}

int check_add_state(const Entity& entity, int attribute, int state)
{
    if (attribute < 0 || attribute >= static_cast<int>(entity.attributes.size()))
        return keys::bad_number;
    const Attribute& owner = entity.attributes[static_cast<std::size_t>(attribute)];
    // Tested before the state index, so an eventual attribute gets its own message whatever
    // `state` is.
    if (entity.is_logical() && owner.type == DataType::Eventual)
        return keys::eventual_no_add;
    if (state < 0 || state >= static_cast<int>(owner.states.size()))
        return keys::bad_number;
    if (entity.is_logical() && static_cast<int>(owner.states.size()) >= max_logical_values)
        return keys::too_many_values;
    // Tries the count with one state more, as the new state multiplies with the states of the
    // other attributes.
    if (combinations_with(entity, attribute, static_cast<int>(owner.states.size()) + 1) > max_combinations)
        return keys::too_many_combinations;
    return 0;
}

int check_delete_state(const Entity& entity, int attribute)
{
    if (attribute < 0 || attribute >= static_cast<int>(entity.attributes.size()))
        return keys::bad_number;
    const Attribute& owner = entity.attributes[static_cast<std::size_t>(attribute)];
    if (entity.is_logical() && owner.type == DataType::Eventual)
        return keys::eventual_no_delete;
    // The last state has to stay: combinations_with and apply_attribute read states.front()
    // without testing for an empty list.
    if (owner.states.size() <= 1)
        return keys::only_state;
    return 0;
}

} // namespace formwright
