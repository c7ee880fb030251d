/*
 * Builds the entity model and keeps it consistent while attributes and states are edited. Entity
 * states refer to an attribute state by attribute index and state id, so splitting or deleting
 * states leaves other references intact, whereas deleting an attribute means renumbering the
 * indexes above it. When a state goes, the entity states that include it are dropped first and
 * then a neighbour takes over its range. Refused edits are reported through EditResult or false,
 * and the arguments are checked before the model changes.
 */
#include "entities/entity.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace formwright {

const char* data_type_code(DataType type)
{
    switch (type) {
    case DataType::Integer:
        return "INTEGER";
    case DataType::Real:
        return "REAL";
    case DataType::Boolean:
        return "BOOLEAN";
    case DataType::Char:
        return "CHAR";
    case DataType::String:
        return "STRING";
    case DataType::Eventual:
        return "EVENTUAL";
    case DataType::Discrete:
        return "DISCRETE";
    }
    // Reached for a value outside the enumerators; the switch has no default.
    return "INTEGER";
}

Attribute::Attribute(QString attribute_name)
    : name(std::move(attribute_name))
{
    // With no states yet, split_state ignores the index and creates the first state with id 0 and
    // range 0..0, which is then widened to 0..100.
    split_state(0);
    states.front().start = 0;
    states.front().end = 100;
}

EditResult Attribute::split_state(int i)
{
    if (states.empty()) {
        states.push_back({next_state_id, 0, 0, name + QString::number(next_state_id + 1)});
        ++next_state_id;
        return EditResult::Done;
    }
    if (i < 0 || i >= static_cast<int>(states.size()))
        return EditResult::BadIndex;
    if (static_cast<int>(states.size()) >= max_states_per_attribute)
        return EditResult::TooManyStates;
    // This reference goes stale once the vector grows, so whatever is needed from the old state is
    // computed before the insert.
    const AttributeState& old = states[static_cast<std::size_t>(i)];
    if (old.start == old.end && is_integer())
        return EditResult::SingleValuedState;

    // An INTEGER state 0..100 gives half 50, so the new state is 0..50 and the old one becomes
    // 51..100. For 0..3 half is 1.5, rounded to 2, giving 0..2 and 3..3.
    double half = (old.end - old.start) / 2;
    if (is_integer())
        half = std::nearbyint(half); // ties to even: 0.5 gives 0, 1.5 gives 2
    const double new_start = old.start;
    double new_end = new_start + half;
    if (is_integer() && new_end == old.end)
        new_end = new_start;
    // Neighbouring states do not share a bound: integers step by 1, reals by 0.1. A real state
    // 0..1 becomes 0..0.5 and 0.6..1, while 0..0.1 would need a start of 0.15 and is refused.
    const double old_start = new_end + (is_integer() ? 1.0 : 0.1);
    // A real range narrower than the step would end before it starts.
    if (old_start > old.end)
        return EditResult::WouldInvert;

    AttributeState added{next_state_id, new_start, new_end, name + QString::number(next_state_id + 1)};
    ++next_state_id;
    // The old state is changed before the insert moves it to i + 1. It keeps its id, so entity
    // states that include it now cover just the upper part.
    states[static_cast<std::size_t>(i)].start = old_start;
    states.insert(states.begin() + i, std::move(added));
    return EditResult::Done;
}

void Attribute::append_state()
{
    states.push_back({next_state_id, 0.0, 1.0, QString()});
    ++next_state_id;
}

EditResult Attribute::delete_state_only(int i)
{
    if (i < 0 || i >= static_cast<int>(states.size()))
        return EditResult::BadIndex;
    if (states.size() == 1)
        return EditResult::OnlyState;
    const auto index = static_cast<std::size_t>(i);
    // The last state has no successor, so its predecessor is stretched upwards; otherwise the
    // successor is stretched downwards. With 0..50 and 51..100, deleting either one leaves 0..100.
    if (index + 1 == states.size())
        states[index - 1].end = states[index].end;
    else
        states[index + 1].start = states[index].start;
    states.erase(states.begin() + i);
    return EditResult::Done;
}

int Attribute::index_of_state_id(int id) const
{
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

Entity Entity::new_plain()
{
    Entity entity;
    entity.kind = EntityKind::Plain;
    entity.guid = new_guid();
    return entity;
}

Entity Entity::new_simple(const QString& attribute_label)
{
    Entity entity;
    entity.kind = EntityKind::Simple;
    entity.guid = new_guid();
    entity.add_property(attribute_label);
    return entity;
}

Entity Entity::new_logical(const QString& attribute_label)
{
    Entity entity;
    entity.kind = EntityKind::Logical;
    entity.guid = new_guid();
    entity.add_property(attribute_label);
    return entity;
}

// The returned reference points into the attributes vector, so adding or deleting an attribute can
// invalidate it.
Attribute& Entity::add_property(const QString& attribute_label)
{
    const QString attribute_name
        = QStringLiteral("[") + attribute_label + QString::number(attribute_counter) + QStringLiteral("]");
    // The counter is not lowered when an attribute is deleted, so a later default name does not
    // repeat an earlier number.
    ++attribute_counter;
    attributes.emplace_back(attribute_name);
    Attribute& added = attributes.back();
    if (is_logical()) {
        added.type = DataType::Discrete;
        // A logical attribute starts with one default value in place, ready for a switch to
        // EVENTUAL.
        added.eventual_values.emplace_back();
    }
    return added;
}

int Entity::index_of_property(const QString& attribute_name) const
{
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].name == attribute_name)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer is null for an unknown name and lasts until the attributes vector changes.
Attribute* Entity::find_property(const QString& attribute_name)
{
    const int index = index_of_property(attribute_name);
    return index < 0 ? nullptr : &attributes[static_cast<std::size_t>(index)];
}

// The new entity state includes no attribute states yet; the caller fills them in through the
// reference, which the next addition can invalidate.
EntityState& Entity::add_entity_state(QString path, std::uint32_t colour)
{
    entity_states.push_back({std::move(path), colour, {}});
    return entity_states.back();
}

// The indexes come in ascending order and are out of date once an entity state is removed.
std::vector<int> Entity::users_of(StateRef state) const
{
    std::vector<int> users;
    for (std::size_t i = 0; i < entity_states.size(); ++i) {
        const auto& refs = entity_states[i].states;
        if (std::find(refs.begin(), refs.end(), state) != refs.end())
            users.push_back(static_cast<int>(i));
    }
    return users;
}

void Entity::remove_entity_states_with(StateRef state)
{
    std::erase_if(entity_states, [&](const EntityState& entity_state) {
        return std::find(entity_state.states.begin(), entity_state.states.end(), state) != entity_state.states.end();
    });
}

EditResult Entity::delete_state(int attribute, int state_index)
{
    if (attribute < 0 || attribute >= static_cast<int>(attributes.size()))
        return EditResult::BadIndex;
    Attribute& owner = attributes[static_cast<std::size_t>(attribute)];
    if (state_index < 0 || state_index >= static_cast<int>(owner.states.size()))
        return EditResult::BadIndex;
    // Checked before the entity states are touched, since delete_state_only would refuse the last
    // state too late to bring them back.
    if (owner.states.size() == 1)
        return EditResult::OnlyState;
    remove_entity_states_with({attribute, owner.states[static_cast<std::size_t>(state_index)].id});
    return owner.delete_state_only(state_index);
}

bool Entity::delete_attribute(int attribute)
{
    if (attribute < 0 || attribute >= static_cast<int>(attributes.size()) || attributes.size() == 1)
        return false;
    // Must run before the renumbering below: once a reference to attribute 2 has become 1, it
    // could not be told from a reference to the deleted attribute 1.
    std::erase_if(entity_states, [&](const EntityState& entity_state) {
        return std::any_of(entity_state.states.begin(), entity_state.states.end(),
            [&](const StateRef& ref) { return ref.attribute == attribute; });
    });
    for (EntityState& entity_state : entity_states) {
        for (StateRef& ref : entity_state.states) {
            if (ref.attribute > attribute)
                --ref.attribute;
        }
    }
    attributes.erase(attributes.begin() + attribute);
    return true;
}

// Non-numeric types and a count below 1 are also answered with BadIndex. The attribute's own
// minimum and maximum texts are left as they are.
EditResult Entity::repartition_states(int attribute, int count, double minimum, double maximum)
{
    if (attribute < 0 || attribute >= static_cast<int>(attributes.size()) || count < 1)
        return EditResult::BadIndex;
    Attribute& owner = attributes[static_cast<std::size_t>(attribute)];
    if (owner.type != DataType::Integer && owner.type != DataType::Real)
        return EditResult::BadIndex;
    if (count > max_states_per_attribute)
        return EditResult::TooManyStates;
    const bool integer = owner.is_integer();
    // Too many states for the range would give states that end before they start.
    const double integer_width = std::floor((maximum - minimum + 1) / count);
    // A real state starts 0.1 above its predecessor's end, so with several states each must be
    // wider than 0.1. A single state may have zero width.
    const double real_width = (maximum - minimum) / count;
    if (maximum < minimum || (integer && integer_width < 1) || (!integer && count > 1 && real_width <= 0.1))
        return EditResult::WouldInvert;

    // When the count is unchanged, the states keep their ids and names, and entity states stay
    // attached; only the ranges are rewritten.
    if (count != static_cast<int>(owner.states.size())) {
        // Widening by 1 lets a single-valued first state be split: [5, 5] becomes [4, 5] and then
        // 4..4 and 5..5. The lower half has a fresh id that no entity state includes.
        owner.states.front().start -= 1;
        owner.split_state(0);
        // Going from the back keeps the remaining indexes valid. The ranges that the neighbours
        // take over do not matter, as the loop below sets them anew.
        for (int k = static_cast<int>(owner.states.size()) - 1; k >= 1; --k) {
            remove_entity_states_with({attribute, owner.states[static_cast<std::size_t>(k)].id});
            owner.delete_state_only(k);
        }
        for (int k = 1; k < count; ++k)
            owner.append_state();
    }
    for (int k = 0; k < count; ++k) {
        AttributeState& state = owner.states[static_cast<std::size_t>(k)];
        if (integer) {
            // Width 1 needs its own formula, as the general one would shift each state up by one:
            // 0..3 in four states must give 0, 1, 2, 3.
            if (integer_width == 1) {
                state.start = state.end = minimum + k;
            } else {
                // For 0..100 in four states the width is floor(101 / 4) = 25, giving 1..25,
                // 26..50, 51..75 and 76..100.
                state.start = minimum + integer_width * k + 1;
                state.end = minimum + integer_width * k + integer_width;
            }
        } else {
            state.start = minimum + real_width * k + 0.1;
            state.end = minimum + real_width * k + real_width;
        }
    }
    // The outer bounds are pinned to the limits: the first state above becomes 0..25, and any
    // remainder lost in rounding down goes to the last state.
    owner.states.front().start = minimum;
    owner.states.back().end = maximum;
    return EditResult::Done;
}

QString new_guid()
{
    const QUuid uuid = QUuid::createUuid();
    // Zero padding keeps the length fixed; without it a small field would come out short and
    // is_valid_guid would refuse the text.
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(uuid.data1, 8, 16, QLatin1Char('0'))
                       .arg(uuid.data2, 4, 16, QLatin1Char('0'))
                       .arg(uuid.data3, 4, 16, QLatin1Char('0'));
    for (unsigned char byte : uuid.data4)
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

// Either letter case is accepted, though new_guid writes upper case.
bool is_valid_guid(const QString& guid)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{20}$"));
    return pattern.match(guid).hasMatch();
}

std::uint32_t random_state_colour(QRandomGenerator& random)
{
    // The sum of 0..154 and 0..99 lies in 0..253 and favours middle values over the extremes.
    const auto channel = [&] { return random.bounded(155u) + random.bounded(100u); };
    const std::uint32_t red = channel();
    const std::uint32_t green = channel();
    const std::uint32_t blue = channel();
    // Red is the lowest byte: red 1, green 2, blue 3 give 1 + 512 + 196608 = 197121.
    return red | (green << 8) | (blue << 16);
}

} // namespace formwright
