/*
 * Pins down how attributes, states and their pictures behave in memory, with no entity files
 * involved. An entity state links a picture to attribute states by attribute position and state
 * id, so each edit that removes or moves those must bring the entity states into line.
 * Combinations are a separate result built from the entity as it stands: the tests edit first,
 * build next and attach pictures last. Neighbouring integer states lie one apart and real states
 * 0.1 apart, which is what the expected bounds rest on.
 */
#include "entities/combinations.h"
#include "entities/entity.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace formwright {
namespace {

using Ranges = std::vector<std::pair<double, double>>;

// Keeps the bounds and leaves out names and ids, so that a whole attribute can be compared with a
// literal list.
Ranges ranges(const Attribute& attribute)
{
    Ranges result;
    for (const AttributeState& state : attribute.states)
        result.emplace_back(state.start, state.end);
    return result;
}

// Builds an attribute with exactly these ranges, in this order and unchecked. A new attribute
// already has one state, so that is cleared first. Clearing the list does not touch next_state_id,
// which is why tests read ids from the states and do not assume that they start at 0.
Attribute numeric(DataType type, Ranges states)
{
    Attribute attribute("A");
    attribute.type = type;
    attribute.states.clear();
    for (auto [start, end] : states) {
        attribute.append_state();
        attribute.states.back().start = start;
        attribute.states.back().end = end;
    }
    return attribute;
}

TEST(EntityModel, NewEntitiesOfEachKind)
{
    const Entity simple = Entity::new_simple("Attr");
    ASSERT_EQ(simple.attributes.size(), 1u);
    const Attribute& first = simple.attributes[0];
    // The number in the name is the attribute counter before it goes up: the first attribute gets
    // 0 and the counter is left at 1. The state name below adds the state's id plus one, so id 0
    // gives "[Attr0]1".
    EXPECT_EQ(first.name, "[Attr0]");
    EXPECT_EQ(first.type, DataType::Integer);
    EXPECT_EQ(first.minimum, "0");
    EXPECT_EQ(first.maximum, "100");
    EXPECT_EQ(first.initial, "0");
    EXPECT_EQ(ranges(first), (Ranges{{0, 100}}));
    EXPECT_EQ(first.states[0].name, "[Attr0]1");
    EXPECT_EQ(simple.attribute_counter, 1);

    const Entity logical = Entity::new_logical("Attr");
    ASSERT_EQ(logical.attributes.size(), 1u);
    EXPECT_EQ(logical.attributes[0].type, DataType::Discrete);
    ASSERT_EQ(logical.attributes[0].eventual_values.size(), 1u);
    EXPECT_EQ(logical.attributes[0].eventual_values[0].colour, 16744576u);
    EXPECT_EQ(logical.attributes[0].eventual_values[0].name, "-");
    EXPECT_EQ(logical.attributes[0].eventual_values[0].value, "1.0");

    const Entity plain = Entity::new_plain();
    EXPECT_TRUE(plain.attributes.empty());
    // Having no attributes is not an error: a result exists and holds zero combinations. An empty
    // result means that the build was refused, as in the test with too many combinations.
    EXPECT_EQ(build_combinations(plain)->total(), 0);

    EXPECT_EQ(simple.guid.size(), 34);
    EXPECT_TRUE(is_valid_guid(simple.guid));
    EXPECT_NE(simple.guid, logical.guid);
}

TEST(EntityModel, SplittingStates)
{
    struct Case {
        DataType type;
        Ranges before;
        int index;
        EditResult result;
        Ranges after;
    };
    // The lower part ends at the start plus half the width, with ties rounded to the even number,
    // and the upper part begins one step later. For 11 to 20 half the width is 4.5, rounded to 4,
    // giving 11 to 15 and 16 to 20. Rounding up would break 0 to 1: the lower part would take both
    // values and the upper one would run from 2 to 1. For the real range 0 to 0.1 the upper part
    // would start at 0.15, past its end.
    const Case cases[] = {
        {DataType::Integer, {{0, 100}}, 0, EditResult::Done, {{0, 50}, {51, 100}}},
        {DataType::Integer, {{0, 3}}, 0, EditResult::Done, {{0, 2}, {3, 3}}}, // 1.5 rounds to 2
        {DataType::Integer, {{0, 1}}, 0, EditResult::Done, {{0, 0}, {1, 1}}}, // 0.5 rounds to 0
        {DataType::Integer, {{5, 6}}, 0, EditResult::Done, {{5, 5}, {6, 6}}},
        {DataType::Integer, {{5, 5}}, 0, EditResult::SingleValuedState, {{5, 5}}},
        {DataType::Real, {{0, 100}}, 0, EditResult::Done, {{0, 50}, {50.1, 100}}},
        {DataType::Integer, {{0, 10}, {11, 20}}, 1, EditResult::Done, {{0, 10}, {11, 15}, {16, 20}}}, // 4.5 rounds to 4
        // A real range narrower than the 0.1 step would invert: refused.
        {DataType::Real, {{0, 0.1}}, 0, EditResult::WouldInvert, {{0, 0.1}}},
        {DataType::Integer, {{0, 10}}, 3, EditResult::BadIndex, {{0, 10}}},
    };
    for (const Case& c : cases) {
        Attribute attribute = numeric(c.type, c.before);
        SCOPED_TRACE(::testing::Message() << "split " << c.index << " of " << c.before.size());
        EXPECT_EQ(attribute.split_state(c.index), c.result);
        // Checked for refusals as well: a split that is not done must leave the bounds as they
        // were.
        EXPECT_EQ(ranges(attribute), c.after);
    }
}

// The new state is put in front and takes the lower part. The attribute starts with id 0,
// "Speed1"; the first split puts id 1 before it and the second puts id 2, "Speed3", at the front.
// Position and id therefore run apart, and a state must be looked up by its id.
TEST(EntityModel, SplitNamesAndIdsComeFromTheCounter)
{
    Attribute attribute("Speed");
    attribute.split_state(0);
    attribute.split_state(0);
    ASSERT_EQ(attribute.states.size(), 3u);
    EXPECT_EQ(attribute.states[0].name, "Speed3");
    EXPECT_EQ(attribute.states[0].id, 2);
    EXPECT_EQ(attribute.states[2].name, "Speed1");
    EXPECT_EQ(attribute.next_state_id, 3);
}

TEST(EntityModel, DeletingStatesAndTheEntityStatesThatUseThem)
{
    const Ranges three{{0, 25}, {26, 50}, {51, 100}};
    // The freed range goes to a neighbour so that no gap is left. Without the middle state the
    // next one starts at 26; without the last one the state before it runs on to 100. Both give
    // the same ranges, so one expectation serves.
    for (int index : {1, 2}) {
        Entity entity = Entity::new_simple("A");
        entity.attributes[0] = numeric(DataType::Integer, three);
        // Ids are taken before the deletion, since positions shift afterwards while ids stay.
        const int doomed = entity.attributes[0].states[static_cast<std::size_t>(index)].id;
        const int kept = entity.attributes[0].states[0].id;
        entity.add_entity_state("a.png", 1).states = {{0, doomed}};
        entity.add_entity_state("b.png", 2).states = {{0, kept}};
        EXPECT_EQ(entity.delete_state(0, index), EditResult::Done);
        EXPECT_EQ(ranges(entity.attributes[0]), (Ranges{{0, 25}, {26, 100}}));
        // "a.png" was tied to the deleted state alone and goes with it; "b.png" uses another state
        // and must remain.
        ASSERT_EQ(entity.entity_states.size(), 1u);
        EXPECT_EQ(entity.entity_states[0].picture_path, "b.png");
        EXPECT_TRUE(entity.users_of({0, doomed}).empty());
    }
    Entity single = Entity::new_simple("A");
    // An attribute keeps at least one state, so deleting its last one is refused and changes
    // nothing.
    EXPECT_EQ(single.delete_state(0, 0), EditResult::OnlyState);
    EXPECT_EQ(single.attributes[0].states.size(), 1u);
}

TEST(EntityModel, DeletingAnAttributeRenumbersTheEntityStates)
{
    Entity entity = Entity::new_simple("A");
    entity.add_property("A");
    entity.add_property("A");
    entity.add_entity_state("first.png", 1).states = {{0, 0}};
    // Entity states refer to attributes by position. Once attribute 0 is gone, position 2 has to
    // become 1, or "third.png" would point past the end; "first.png" used the deleted attribute
    // and is dropped.
    entity.add_entity_state("third.png", 1).states = {{2, 0}};
    EXPECT_TRUE(entity.delete_attribute(0));
    ASSERT_EQ(entity.entity_states.size(), 1u);
    EXPECT_EQ(entity.entity_states[0].states[0].attribute, 1);
    // Three attributes become two and then one. At that point deletion returns false, so this kind
    // of entity does not run out of attributes.
    EXPECT_TRUE(entity.delete_attribute(0));
    EXPECT_FALSE(entity.delete_attribute(0)) << "the last attribute stays";
}

TEST(EntityModel, RepartitioningStates)
{
    struct Case {
        DataType type;
        int count;
        double minimum, maximum;
        EditResult result;
        Ranges after;
    };
    // The states share the range from minimum to maximum: 1 to 10 in three gives 1 to 4, 5 to 7
    // and 8 to 10, with the last one closing at the maximum. Five states cannot share the three
    // values 0, 1 and 2. Four real states in 0 to 0.2 would be 0.05 wide, so the second would
    // start at 0.15 and end at 0.1. After a refusal the default range of 0 to 100 is still there.
    const Case cases[] = {
        {DataType::Integer, 4, 0, 100, EditResult::Done, {{0, 25}, {26, 50}, {51, 75}, {76, 100}}},
        {DataType::Integer, 3, 1, 10, EditResult::Done, {{1, 4}, {5, 7}, {8, 10}}},
        {DataType::Integer, 3, 0, 2, EditResult::Done, {{0, 0}, {1, 1}, {2, 2}}},
        {DataType::Real, 4, 0, 100, EditResult::Done, {{0, 25}, {25.1, 50}, {50.1, 75}, {75.1, 100}}},
        {DataType::Integer, 1, 5, 9, EditResult::Done, {{5, 9}}},
        // More states than values, or real widths below the step: refused.
        {DataType::Integer, 5, 0, 2, EditResult::WouldInvert, {{0, 100}}},
        {DataType::Real, 4, 0, 0.2, EditResult::WouldInvert, {{0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " states in " << c.minimum << ".." << c.maximum);
        Entity entity = Entity::new_simple("A");
        entity.attributes[0].type = c.type;
        entity.add_entity_state("x.png", 1).states = {{0, entity.attributes[0].states[0].id}};
        EXPECT_EQ(entity.repartition_states(0, c.count, c.minimum, c.maximum), c.result);
        const Ranges after = ranges(entity.attributes[0]);
        ASSERT_EQ(after.size(), c.after.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Values such as 25.1 have no exact binary form, so bounds reached by different sums
            // may differ in the last digits.
            EXPECT_NEAR(after[i].first, c.after[i].first, 1e-9);
            EXPECT_NEAR(after[i].second, c.after[i].second, 1e-9);
        }
    }
}

TEST(EntityModel, CombinationsOfThreeAttributes)
{
    Entity entity = Entity::new_simple("A");
    entity.attributes[0].name = "A";
    entity.attributes[0].split_state(0);
    entity.add_property("A").name = "B";
    // The reference is taken from the last add_property, because a further call could move the
    // attributes and leave it dangling.
    Attribute& c = entity.add_property("A");
    c.name = "C";
    c.split_state(0);
    c.split_state(0);

    const auto combinations = build_combinations(entity);
    ASSERT_TRUE(combinations);
    ASSERT_EQ(combinations->groups.size(), 7u);
    // A has 2 states, B has 1 and C has 3. Singles give 2 + 1 + 3 = 6, pairs 2 + 6 + 3 = 11 and
    // the triple 6, together 23. The same follows from (2+1) * (1+1) * (3+1) - 1, where the extra
    // one per attribute stands for leaving it out.
    EXPECT_EQ(combinations->total(), 23);
    EXPECT_EQ(count_combinations(entity), 23);
    // Groups come in order of size and, within a size, in the order of the attributes. Lookups by
    // group index rely on this.
    const QStringList expected_groups[] = {{"A"}, {"B"}, {"C"}, {"A", "B"}, {"A", "C"}, {"B", "C"}, {"A", "B", "C"}};
    for (std::size_t g = 0; g < 7; ++g)
        EXPECT_EQ(combinations->groups[g].attribute_names, expected_groups[g]);

    const CombinationGroup& ac = combinations->groups[4];
    ASSERT_EQ(ac.combinations.size(), 6u);
    // The first attribute of a group runs fastest, and state indexes count from 1. The attribute
    // id is the place in the entity, not in the group, so C has 3 although it comes second here.
    const std::pair<int, int> order[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ac.combinations[i].coordinates[0].state_index, order[i].first);
        EXPECT_EQ(ac.combinations[i].coordinates[1].state_index, order[i].second);
        EXPECT_EQ(ac.combinations[i].coordinates[1].attribute_id, 3);
    }
    // Descriptions of numeric states are their bounds.
    EXPECT_EQ(combinations->groups[0].combinations[0].coordinates[0].description, "0-50");
    EXPECT_EQ(combinations->groups[0].combinations[1].coordinates[0].description, "51-100");
}

TEST(EntityModel, TooManyCombinationsAreRefusedBeforeBuilding)
{
    // With 41 attributes of one state each there are 2^41 - 1 combinations, more than 32 bits can
    // hold. The count has to exceed the limit and not wrap below it, so that the build can refuse
    // before it allocates.
    Entity entity = Entity::new_simple("A");
    for (int i = 0; i < 40; ++i)
        entity.add_property("A");
    EXPECT_GT(count_combinations(entity), max_combinations);
    EXPECT_FALSE(build_combinations(entity));
}

TEST(EntityModel, AnEntityStateCoversTheCombinationsOfItsStates)
{
    Entity entity = Entity::new_simple("A");
    entity.attributes[0].name = "A";
    entity.attributes[0].split_state(0);
    entity.add_property("A").name = "B";
    const int a1 = entity.attributes[0].states[0].id;
    const int a2 = entity.attributes[0].states[1].id;
    const int b1 = entity.attributes[1].states[0].id;
    // Lists both states of A and the one of B, so it covers the pairs (a1, b1) and (a2, b1).
    entity.add_entity_state("ab.png", 42).states = {{0, a1}, {0, a2}, {1, b1}};

    auto combinations = build_combinations(entity);
    attach_all_entity_states(*combinations, entity);
    const CombinationGroup& ab = combinations->groups[2];
    ASSERT_EQ(ab.combinations.size(), 2u);
    for (const Combination& combination : ab.combinations) {
        EXPECT_TRUE(combination.assigned);
        EXPECT_EQ(combination.picture_path, "ab.png");
        EXPECT_EQ(combination.colour, 42u);
    }
    // The first two groups hold A alone and B alone. The entity state involves both attributes, so
    // it must not spread to combinations that use just one of them.
    for (std::size_t g = 0; g < 2; ++g) {
        for (const Combination& combination : combinations->groups[g].combinations)
            EXPECT_FALSE(combination.assigned) << "group " << g;
    }

    QRandomGenerator random(1);
    // The index runs across all groups: 0 and 1 are the two states of A by themselves. The call
    // must update the combinations as well as the entity, so no new build is needed to see the
    // picture. There are 2 + 1 + 2 = 5 combinations, so 99 is out of range and gives -1.
    const int index = assign_picture(entity, *combinations, 0, "a1.png", random_state_colour(random));
    ASSERT_GE(index, 0);
    EXPECT_EQ(combinations->at(0)->picture_path, "a1.png");
    EXPECT_FALSE(combinations->at(1)->assigned);
    EXPECT_EQ(assign_picture(entity, *combinations, 99, "x.png", 0), -1);
}

TEST(EntityModel, RandomColoursStayBelowFullIntensity)
{
    QRandomGenerator random(3);
    QSet<std::uint32_t> seen;
    for (int i = 0; i < 500; ++i) {
        const std::uint32_t colour = random_state_colour(random);
        EXPECT_LT(colour & 0xff, 255u);
        EXPECT_LT((colour >> 8) & 0xff, 255u);
        EXPECT_LT((colour >> 16) & 0xff, 255u);
        EXPECT_EQ(colour >> 24, 0u);
        seen.insert(colour);
    }
    // Guards against a generator that keeps returning the same few colours. A few repeats in 500
    // draws are allowed.
    EXPECT_GT(seen.size(), 400);
}

TEST(EntityModel, GuidShape)
{
    const QString cases[] = {"8D1F2C3A-1B2C-3D4E5F60718293A4B5C6", "8d1f2c3a-1b2c-3d4e5f60718293a4b5c6"};
    for (const QString& guid : cases)
        EXPECT_TRUE(is_valid_guid(guid)) << guid.toStdString();
    // Refused are the empty text, a path, a last part one digit short, a form with a third hyphen,
    // and a slash where a hyphen belongs. The check has to be strict because extracted pictures go
    // into a folder named after the GUID.
    const QString bad[] = {"", "../../etc", "8D1F2C3A-1B2C-3D4E5F60718293A4B5C",
        "8D1F2C3A-1B2C-3D4E-5F60718293A4B5C6D7E8", "8D1F2C3A/1B2C-3D4E5F60718293A4B5C6"};
    for (const QString& guid : bad)
        EXPECT_FALSE(is_valid_guid(guid)) << guid.toStdString();
}

} // namespace
} // namespace formwright
