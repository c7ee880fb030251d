#pragma once
// Combinations of attribute states: every subset of the attributes (by size,
// then in lexicographic order of indexes) forms a group, and every choice of
// one state per attribute of the group forms a combination, the first
// attribute varying fastest. The entity files store one picture per
// combination in exactly this order.

#include "entities/entity.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QRandomGenerator;

namespace formwright {

// Above this a file or a picture table would be unreasonably large; the
// editor refuses edits that would exceed it.
inline constexpr std::int64_t max_combinations = 65535;

struct Coordinate {
    QString attribute_name;
    int attribute_id = 0; // 1-based index among all attributes
    QString description;
    int state_index = 0; // 1-based index of the state in its attribute
    bool matched = false;
};

struct Combination {
    std::vector<Coordinate> coordinates;
    bool assigned = false;
    std::uint32_t colour = 0;
    QString picture_path;
    int entity_state = -1; // index into Entity::entity_states, -1 for none
};

struct CombinationGroup {
    std::vector<Combination> combinations;
    QStringList attribute_names;
};

struct Combinations {
    std::vector<CombinationGroup> groups;
    std::vector<int> state_counts; // per attribute, in attribute order
    int total() const;
    // The combination with running index `i` over all groups, or null.
    Combination* at(int i);
    const Combination* at(int i) const;
};

// The number of combinations the entity has, computed without building them.
std::int64_t count_combinations(const Entity& entity);

// Builds the groups; nullopt when there would be more than max_combinations.
std::optional<Combinations> build_combinations(const Entity& entity);

// Marks every combination covered by entity state `index` as assigned to it.
void attach_entity_state(Combinations& combinations, const Entity& entity, int index);
// Attaches every entity state in list order (after a rebuild).
void attach_all_entity_states(Combinations& combinations, const Entity& entity);

// Gives combination `running_index` its own entity state with `path` and
// returns the entity state's index (-1 for a bad index).
int assign_picture(
    Entity& entity, Combinations& combinations, int running_index, const QString& path, std::uint32_t colour);

} // namespace formwright
