/*
 * Lists every way to pick one state from each attribute of every non-empty subset of an entity's
 * attributes, and ties these combinations to the entity's own states. build_combinations makes one
 * group per subset, and a running index counts through the groups in order. attach_entity_state
 * marks the combinations that an entity state covers; assign_picture goes the other way and turns
 * a chosen combination into a new entity state. Coordinates number attributes and states from 1,
 * while vectors and StateRef count attributes from 0.
 */
#include "entities/combinations.h"

#include "platform/number_format.h"

#include <algorithm>

namespace formwright {

namespace {

QString coordinate_description(const Entity& entity, const Attribute& attribute, const AttributeState& state)
{
    if (entity.is_logical())
        return attribute.type == DataType::Eventual ? QStringLiteral("-") : state.name;
    return QString::fromStdString(tessary::general_number_text(state.start, 10)) + QLatin1Char('-')
        + QString::fromStdString(tessary::general_number_text(state.end, 10));
}

// Appends the group of the attributes in `subset` (0-based indexes).
void add_group(Combinations& result, const Entity& entity, const std::vector<int>& subset)
{
    CombinationGroup group;
    std::int64_t count = 1;
    for (int index : subset) {
        group.attribute_names.append(entity.attributes[static_cast<std::size_t>(index)].name);
        // Two attributes with 2 and 3 states give 6 combinations. The product stays small because
        // build_combinations checks the total before it adds groups.
        count *= result.state_counts[static_cast<std::size_t>(index)];
    }
    group.combinations.reserve(static_cast<std::size_t>(count));
    std::vector<int> choice(subset.size(), 0); // 0-based state per attribute
    for (std::int64_t n = 0; n < count; ++n) {
        Combination combination;
        for (std::size_t k = 0; k < subset.size(); ++k) {
            const Attribute& attribute = entity.attributes[static_cast<std::size_t>(subset[k])];
            const AttributeState& state = attribute.states[static_cast<std::size_t>(choice[k])];
            combination.coordinates.push_back(
                {attribute.name, subset[k] + 1, coordinate_description(entity, attribute, state), choice[k] + 1});
        }
        group.combinations.push_back(std::move(combination));
        // The first attribute of the group varies fastest.
        for (std::size_t k = 0; k < subset.size(); ++k) {
            // Works like an odometer: with 2 and 3 states the choices run (0,0), (1,0), (0,1),
            // (1,1), (0,2), (1,2). A digit still in range ends the step; one that reaches its
            // count returns to 0 and carries into the next.
            if (++choice[k] < result.state_counts[static_cast<std::size_t>(subset[k])])
                break;
            choice[k] = 0;
        }
    }
    result.groups.push_back(std::move(group));
}

} // namespace

int Combinations::total() const
{
    std::size_t sum = 0;
    for (const CombinationGroup& group : groups)
        sum += group.combinations.size();
    return static_cast<int>(sum);
}

Combination* Combinations::at(int i)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is allowed because this object is not const here.
    return const_cast<Combination*>(std::as_const(*this).at(i));
}

const Combination* Combinations::at(int i) const
{
    if (i < 0)
        return nullptr;
    for (const CombinationGroup& group : groups) {
        if (i < static_cast<int>(group.combinations.size()))
            return &group.combinations[static_cast<std::size_t>(i)];
        // Makes the index relative to the next group. With group sizes 2, 3 and 6, index 4 becomes
        // 2 and finds the third entry of the second group.
        i -= static_cast<int>(group.combinations.size());
    }
    return nullptr;
}

std::int64_t count_combinations(const Entity& entity)
{
    // Summing the products over all subsets gives prod(1 + states) - 1.
    std::int64_t product = 1;
    // Each attribute is either left out or in one of its states, hence the factor 1 + states. For
    // 2 and 3 states that is 3 * 4 - 1 = 11, the same as 2 + 3 + 6.
    for (const Attribute& attribute : entity.attributes) {
        product *= 1 + static_cast<std::int64_t>(attribute.states.size());
        // Stopping here keeps the product from overflowing. The capped result only means too many
        // and is not the true count.
        if (product > max_combinations + 1)
            return max_combinations + 1;
    }
    return product - 1;
}

std::optional<Combinations> build_combinations(const Entity& entity)
{
    Combinations result;
    // An entity without attributes gives an empty result, which differs from nullopt, the answer
    // for an entity that cannot be listed.
    if (!entity.has_attributes())
        return result;
    if (entity.attributes.size() > static_cast<std::size_t>(max_attributes)
        || count_combinations(entity) > max_combinations)
        return std::nullopt;
    for (const Attribute& attribute : entity.attributes) {
        // Such an attribute adds nothing to the count above, yet every group containing it would
        // be empty.
        if (attribute.states.empty())
            return std::nullopt;
        result.state_counts.push_back(static_cast<int>(attribute.states.size()));
    }
    const int n = static_cast<int>(entity.attributes.size());
    // Subsets come by size, then in lexicographic order: for three attributes {0}, {1}, {2},
    // {0,1}, {0,2}, {1,2}, {0,1,2}. Running indexes depend on this order.
    for (int size = 1; size <= n; ++size) {
        std::vector<int> subset(static_cast<std::size_t>(size));
        for (int k = 0; k < size; ++k)
            subset[static_cast<std::size_t>(k)] = k;
        while (true) {
            add_group(result, entity, subset);
            // Next subset in lexicographic order.
            int k = size - 1;
            // Position k can hold at most n - size + k. With n = 4, {0,3} has its last position
            // full, so the first is raised and the rest follow it: {1,2}. If all are full, k ends
            // at -1.
            while (k >= 0 && subset[static_cast<std::size_t>(k)] == n - size + k)
                --k;
            if (k < 0)
                break;
            ++subset[static_cast<std::size_t>(k)];
            for (int j = k + 1; j < size; ++j)
                subset[static_cast<std::size_t>(j)] = subset[static_cast<std::size_t>(j - 1)] + 1;
        }
    }
    return result;
}

void attach_entity_state(Combinations& combinations, const Entity& entity, int index)
{
    if (index < 0 || index >= static_cast<int>(entity.entity_states.size()))
        return;
    const EntityState& entity_state = entity.entity_states[static_cast<std::size_t>(index)];
    struct Owned {
        QString owner;
        int state_index;
    };
    std::vector<Owned> owned;
    QStringList owners;
    for (const StateRef& ref : entity_state.states) {
        // References to an attribute or state that no longer resolves are skipped, and the rest
        // still count.
        if (ref.attribute < 0 || ref.attribute >= static_cast<int>(entity.attributes.size()))
            continue;
        const Attribute& attribute = entity.attributes[static_cast<std::size_t>(ref.attribute)];
        const int state_index = attribute.index_of_state_id(ref.state_id);
        if (state_index < 0)
            continue;
        owned.push_back({attribute.name, state_index});
        // Compares with the last name only, so references to the same attribute must stand
        // together to count as one owner.
        if (owners.isEmpty() || owners.back() != attribute.name)
            owners.append(attribute.name);
    }
    for (CombinationGroup& group : combinations.groups) {
        // Equal size plus every name contained means the group has exactly the owners' attributes,
        // provided attribute names are distinct.
        if (group.attribute_names.size() != owners.size())
            continue;
        if (!std::all_of(group.attribute_names.begin(), group.attribute_names.end(),
                [&](const QString& name) { return owners.contains(name); }))
            continue;
        for (Combination& combination : group.combinations) {
            for (Coordinate& coordinate : combination.coordinates) {
                // An entity state may name several states of one attribute, and any of them
                // matches. With A1, A2 and B1, both (A1,B1) and (A2,B1) are assigned.
                coordinate.matched = std::any_of(owned.begin(), owned.end(), [&](const Owned& o) {
                    return o.owner == coordinate.attribute_name && o.state_index + 1 == coordinate.state_index;
                });
            }
            if (std::all_of(combination.coordinates.begin(), combination.coordinates.end(),
                    [](const Coordinate& c) { return c.matched; })) {
                // A later entity state overwrites an earlier one on the same combination, so
                // attach_all_entity_states lets the highest index win. Nothing here clears an
                // assignment.
                combination.assigned = true;
                combination.colour = entity_state.colour;
                combination.picture_path = entity_state.picture_path;
                combination.entity_state = index;
            }
        }
    }
}

void attach_all_entity_states(Combinations& combinations, const Entity& entity)
{
    for (int i = 0; i < static_cast<int>(entity.entity_states.size()); ++i)
        attach_entity_state(combinations, entity, i);
}

int assign_picture(
    Entity& entity, Combinations& combinations, int running_index, const QString& path, std::uint32_t colour)
{
    const Combination* combination = combinations.at(running_index);
    if (!combination)
        return -1;
    // All references are checked and collected before the entity is touched, so a return of -1
    // leaves it unchanged.
    std::vector<StateRef> refs;
    for (const Coordinate& coordinate : combination->coordinates) {
        const int attribute = coordinate.attribute_id - 1;
        if (attribute < 0 || attribute >= static_cast<int>(entity.attributes.size()))
            return -1;
        const auto& states = entity.attributes[static_cast<std::size_t>(attribute)].states;
        if (coordinate.state_index < 1 || coordinate.state_index > static_cast<int>(states.size()))
            return -1;
        refs.push_back({attribute, states[static_cast<std::size_t>(coordinate.state_index - 1)].id});
    }
    entity.add_entity_state(path, colour).states = std::move(refs);
    const int index = static_cast<int>(entity.entity_states.size()) - 1;
    // Marks the new state in the existing list, so the combinations need not be rebuilt.
    attach_entity_state(combinations, entity, index);
    return index;
}

} // namespace formwright
