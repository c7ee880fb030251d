// The checks of the attribute and state dialogs, in their order.

#include "editor/core/attribute_checks.h"

#include <gtest/gtest.h>

namespace formwright {
namespace {

// Pins down which refusal key the attribute and state checks give, and what the apply functions
// change once a check passes. A test builds an Entity, usually takes an AttributeInput from one of
// its attributes with input_of, alters some fields and compares the returned key, where 0 means
// accepted. Accepted input then goes through apply_attribute or apply_state_bounds. The resulting
// states are flattened here into (start, end) pairs, so one assertion compares a whole division
// including its order and count.
std::vector<std::pair<double, double>> ranges(const Attribute& attribute)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& state : attribute.states)
        out.emplace_back(state.start, state.end);
    return out;
}

TEST(AttributeChecks, NamesRefuseSeparatorsAndControlCharacters)
{
    // In "x\x01y" the escape stops at y because y is no hex digit; a letter from a to f in that
    // place would be read as part of the escape.
    for (const char* bad : {"my-truck", "a.b", "", "  ", "a/b", "..", "x\x01y", "50%"})
        EXPECT_FALSE(is_valid_entity_name(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"truck", "Θερμόμετρο", "big truck"})
        EXPECT_TRUE(is_valid_entity_name(QString::fromUtf8(good))) << good;
    // The letter itself is allowed, so only the length of 200 can cause this refusal.
    EXPECT_FALSE(is_valid_entity_name(QString(200, QLatin1Char('a'))));
}

TEST(AttributeChecks, SimpleAttributeChecksInTheDialogsOrder)
{
    const Entity entity = Entity::new_simple(QStringLiteral("Attr"));
    const AttributeInput base = input_of(entity.attributes[0]);
    // Several rows break more than one rule, and the key then shows which check runs first: "a/b"
    // with minimum 5 above maximum 1 gives 130, not 131. Integers 0 to 3 hold four values, so 5
    // states give 134 while 4 states pass. The row with 1000000 states gives 134 although its
    // range has enough integers. The last row shows that a decimal comma is accepted.
    const struct {
        const char* name;
        DataType type;
        const char* minimum;
        const char* maximum;
        const char* initial;
        int count;
        int key;
    } cases[] = {
        {"a/b", DataType::Integer, "5", "1", "0", 1, 130},
        {"speed", DataType::Integer, "5", "1", "0", 1, 131},
        {"speed", DataType::Integer, "0", "3", "0", 5, 134},
        {"speed", DataType::Integer, "0", "100", "101", 1, 132},
        {"speed", DataType::Integer, "abc", "100", "0", 1, 126},
        {"speed", DataType::Real, "nan", "100", "0", 1, 126},
        {"speed", DataType::Real, "0", "inf", "0", 1, 126},
        {"speed", DataType::Real, "0", "0.1", "0", 2, 134},
        {"speed", DataType::Integer, "0", "10000000", "0", 1000000, 134},
        {"speed", DataType::Integer, "0", "3", "0", 4, 0},
        {"speed", DataType::Real, "0,5", "2", "1", 1, 0},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh copy, so a field set for one case cannot leak into the
        // next.
        AttributeInput input = base;
        input.name = QString::fromUtf8(c.name);
        input.type = c.type;
        input.minimum = QString::fromUtf8(c.minimum);
        input.maximum = QString::fromUtf8(c.maximum);
        input.initial = QString::fromUtf8(c.initial);
        input.state_count = c.count;
        EXPECT_EQ(check_attribute(entity, 0, input).refusal, c.key) << c.name << " " << c.minimum << " " << c.count;
    }
}

TEST(AttributeChecks, RedivisionAsksAndRenamesTheFirstState)
{
    Entity entity = Entity::new_simple(QStringLiteral("Attr"));
    AttributeInput input = input_of(entity.attributes[0]);
    input.name = QStringLiteral("speed");
    input.maximum = QStringLiteral("3");
    input.state_count = 4;
    // Going from the entity's first division to 4 states replaces the existing ones, which the
    // caller must have confirmed.
    EXPECT_TRUE(check_attribute(entity, 0, input).needs_confirmation);
    ASSERT_EQ(apply_attribute(entity, 0, input, true), 0);
    // Four states over the integers 0 to 3 get one value each, so start equals end in each pair.
    EXPECT_EQ(ranges(entity.attributes[0]), (std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(entity.attributes[0].name, QStringLiteral("speed"));

    // A failed check leaves the type as it was.
    input.type = DataType::Real;
    // The maximum is still 3 from above, so an initial value of 7 is refused with 132, and the
    // type change in the same input must not stick.
    input.initial = QStringLiteral("7");
    EXPECT_EQ(apply_attribute(entity, 0, input, true), 132);
    EXPECT_EQ(entity.attributes[0].type, DataType::Integer);
}

TEST(AttributeChecks, TooManyCombinationsAreRefusedBeforeTheyAreBuilt)
{
    Entity entity = Entity::new_simple(QStringLiteral("A"));
    // A new entity already has one attribute, so five more make six, with indexes 0 to 5.
    for (int i = 0; i < 5; ++i)
        entity.add_property(QStringLiteral("A"));
    for (int a = 0; a < 5; ++a)
        ASSERT_EQ(entity.repartition_states(a, 10, 0, 100), EditResult::Done);
    AttributeInput input = input_of(entity.attributes[5]);
    input.name = QStringLiteral("last");
    input.state_count = 10; // 6 attributes x 10 states
    // The group of all six attributes alone would hold 10^6 combinations, so the refusal has to
    // come from counting, not from building them.
    EXPECT_EQ(check_attribute(entity, 5, input).refusal, keys::too_many_combinations);
    // Nothing was applied above, so attribute 5 still has its first states; one more state on
    // attribute 4 is refused all the same.
    EXPECT_EQ(check_add_state(entity, 4, 0), keys::too_many_combinations);
}

TEST(AttributeChecks, StateBoundsMoveTheNeighbours)
{
    Entity entity = Entity::new_simple(QStringLiteral("A"));
    Attribute& attribute = entity.attributes[0];
    ASSERT_EQ(entity.repartition_states(0, 3, 0, 100), EditResult::Done);
    // Sets the division to 0-25, 26-50 and 51-100 by hand, so the expected bounds below don't
    // depend on how repartition_states rounds.
    attribute.states[0].end = 25;
    attribute.states[1].start = 26;
    attribute.states[1].end = 50;
    attribute.states[2].start = 51;
    // All rows move the middle state. A start of 0 would leave state 0 no value and an end of 100
    // would leave state 2 none. The range checks come before the order check: 101 to 60 is also
    // reversed, yet it gives 122 and not 125.
    const struct {
        const char* start;
        const char* end;
        int key;
    } refusals[] = {
        {"0", "60", 121}, {"101", "60", 122}, {"20", "100", 123}, {"20", "-1", 124}, {"40", "30", 125},
        {"x", "30", 126}, {"0.4", "30", 121}, // rounded to 0 before the check
    };
    for (const auto& r : refusals)
        EXPECT_EQ(check_state_bounds(attribute, 1, QString::fromUtf8(r.start), QString::fromUtf8(r.end)).refusal, r.key)
            << r.start << " " << r.end;
    const BoundsCheck ok = check_state_bounds(attribute, 1, QStringLiteral("20"), QStringLiteral("60"));
    ASSERT_EQ(ok.refusal, 0);
    apply_state_bounds(attribute, 1, ok.start, ok.end);
    // Moving the middle state to 20-60 pulls the end of state 0 back to 19 and pushes the start of
    // state 2 to 61, so the integers stay covered without gap or overlap.
    EXPECT_EQ(ranges(attribute), (std::vector<std::pair<double, double>>{{0, 19}, {20, 60}, {61, 100}}));
}

TEST(AttributeChecks, EventualAttributesKeepTheirSingleState)
{
    Entity entity = Entity::new_logical(QStringLiteral("A"));
    // The type is written straight into the field, so the same single-state attribute can be tried
    // under both types.
    entity.attributes[0].type = DataType::Eventual;
    EXPECT_EQ(check_add_state(entity, 0, 0), keys::eventual_no_add);
    EXPECT_EQ(check_delete_state(entity, 0), keys::eventual_no_delete);
    entity.attributes[0].type = DataType::Discrete;
    // There is still just one state, but for a discrete attribute the reason is that it is the
    // last one, so the key differs; adding a state is allowed here.
    EXPECT_EQ(check_delete_state(entity, 0), keys::only_state);
    EXPECT_EQ(check_add_state(entity, 0, 0), 0);
}

} // namespace
} // namespace formwright
