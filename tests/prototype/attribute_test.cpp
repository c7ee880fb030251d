/*
 * Exercises a single attribute and the list that owns attributes. Reads outside a table give a
 * neutral answer, such as zero, a placeholder text, -1 or null, while refused writes return false.
 * Cloning is split: plain fields and the probability and colour tables become the copy's own, but
 * states, value texts and the auxiliary list stay shared through pointers. Each test builds its
 * own attributes, so the tests depend on no order among themselves.
 */
#include "prototype/attribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessary {
namespace {

TEST(Attribute, CreatesWithTheDocumentedDefaults)
{
    const Attribute a(attribute_numeric, QStringLiteral("speed"));
    EXPECT_EQ(a.type, attribute_numeric);
    EXPECT_EQ(a.name, "speed");
    EXPECT_EQ(a.minimum, 0);
    EXPECT_EQ(a.maximum, 1.0);
    EXPECT_EQ(a.display_minimum, 0);
    EXPECT_EQ(a.display_maximum, 1.0);
    EXPECT_EQ(a.member_role, -1);
    EXPECT_EQ(a.run_reset, 0);
    // The state table exists from the start, though empty, so states can be added at once; value
    // texts have no table until one is assigned. The check is fatal because the next line
    // dereferences the pointer.
    ASSERT_TRUE(a.states);
    EXPECT_TRUE(a.states->empty());
    EXPECT_FALSE(a.value_texts);
}

// -2.7 becomes -2, where rounding down or to the nearest would give -3. With real_valued set, the
// value is stored unchanged.
TEST(Attribute, SetValueTruncatesTowardZeroUnlessRealValued)
{
    struct Case {
        int real_valued;
        double given;
        double stored;
    };
    for (const Case& c : {Case{0, -2.7, -2.0}, Case{0, 2.7, 2.0}, Case{1, -2.7, -2.7}, Case{1, 0.25, 0.25}}) {
        Attribute a(attribute_numeric, QStringLiteral("v"));
        a.real_valued = c.real_valued;
        a.set_value(c.given);
        EXPECT_EQ(a.value, c.stored) << c.given << " real " << c.real_valued;
    }
}

TEST(Attribute, ValueTextGuardsIndexAndTable)
{
    Attribute a(attribute_discrete, QStringLiteral("colour"));
    a.maximum = 2;
    EXPECT_EQ(a.value_text(1), "-unknown-") << "no table yet";
    a.value_texts = std::make_shared<QStringList>(QStringList{"a", "b", "c"});
    EXPECT_EQ(a.value_text(1), "b");
    EXPECT_EQ(a.value_text(3), "-unknown-");
    EXPECT_EQ(a.value_text(-1), "-unknown-");
    // Index 4 now passes the limit set by the maximum but lies beyond the three texts, so the size
    // of the table has to be checked as well.
    a.maximum = 5; // more values than texts
    EXPECT_EQ(a.value_text(4), "-unknown-");
}

// Values 0 to 100 have a slot each, and a probability may be exactly 0 or 1. NaN needs care
// because its ordered comparisons are false, so a test that only looks for "below 0 or above 1"
// would let it in.
TEST(Attribute, PerValueArraysRefuseOutOfRangeIndicesAndProbabilities)
{
    Attribute a(attribute_discrete, QStringLiteral("dice"));
    EXPECT_TRUE(a.set_probability(0, 0.0));
    EXPECT_TRUE(a.set_probability(100, 1.0));
    EXPECT_FALSE(a.set_probability(101, 0.5));
    EXPECT_FALSE(a.set_probability(-1, 0.5));
    EXPECT_FALSE(a.set_probability(3, 1.5));
    EXPECT_FALSE(a.set_probability(3, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(a.probability(101), 0.0);
    EXPECT_EQ(a.probability(100), 1.0);
    EXPECT_TRUE(a.set_colour(100, 0x00ff00));
    EXPECT_FALSE(a.set_colour(101, 1));
    EXPECT_EQ(a.colour(100), 0x00ff00);
    EXPECT_EQ(a.colour(-5), 0);
}

TEST(Attribute, ProbabilityAndColourOfOneValueAreKeptApart)
{
    Attribute a(attribute_discrete, QStringLiteral("sky"));
    ASSERT_TRUE(a.set_colour(3, 0x123456));
    EXPECT_EQ(a.probability(3), 0.0) << "a colour written gives no probability";
    // Value 7 gets a probability without a colour and value 3 has a colour first, so both orders
    // of filling one value are covered.
    ASSERT_TRUE(a.set_probability(7, 0.25));
    ASSERT_TRUE(a.set_probability(3, 0.5));
    EXPECT_EQ(a.colour(3), 0x123456) << "a probability written keeps the colour";
    EXPECT_EQ(a.colour(7), 0);
    EXPECT_EQ(a.probability(7), 0.25);

    // The clone is made before the source's colour is cleared; with a shared table the copy would
    // read 0 as well.
    const std::unique_ptr<Attribute> copy = a.clone();
    a.set_colour(3, 0);
    EXPECT_EQ(copy->colour(3), 0x123456) << "a clone has tables of its own";
    EXPECT_EQ(copy->probability(3), 0.5);
}

// Values run from 0 to the maximum, so a maximum of 2 counts 3. The count is capped at
// max_value_count, and a negative or NaN maximum or a numeric attribute gives 0.
TEST(Attribute, ValueCountIsLimitedToWhatASliderShows)
{
    Attribute a(attribute_discrete, QStringLiteral("d"));
    a.maximum = 2;
    EXPECT_EQ(a.value_count(), 3);
    a.maximum = 500;
    EXPECT_EQ(a.value_count(), Attribute::max_value_count);
    a.maximum = -1;
    EXPECT_EQ(a.value_count(), 0);
    a.maximum = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(a.value_count(), 0);
    a.type = attribute_numeric;
    a.maximum = 5;
    EXPECT_EQ(a.value_count(), 0);
}

// Both ranges of the numeric attribute contain 10, and the earlier entry wins; 25 lies in neither
// and gives -1.
TEST(Attribute, StateLookupTakesTheFirstMatch)
{
    Attribute a(attribute_numeric, QStringLiteral("level"));
    *a.states = {{-1, 1, 0, 10}, {-1, 2, 10, 20}};
    EXPECT_EQ(a.state_for(10), 1);
    EXPECT_EQ(a.state_for(15), 2);
    EXPECT_EQ(a.state_for(25), -1);

    Attribute d(attribute_discrete, QStringLiteral("colour"));
    *d.states = {{0, 4, 0, 1}, {1, 5, 0, 1}};
    // For a discrete attribute the first field of an entry must match the value: 1 selects state
    // 5. Value 2 has no entry, so it gives -1 although 0.5 lies in both ranges.
    EXPECT_EQ(d.state_for(1, 0.5), 5);
    EXPECT_EQ(d.state_for(2, 0.5), -1);
}

TEST(Attribute, CloneCopiesValuesAndSharesTables)
{
    Attribute a(attribute_discrete, QStringLiteral("colour"));
    a.unit = QStringLiteral("m");
    a.value_texts = std::make_shared<QStringList>(QStringList{"red", "green"});
    a.states->push_back({0, 1, 0, 1});
    a.set_probability(1, 0.5);
    a.run_reset = 1;
    a.text = QStringLiteral("note");

    const std::unique_ptr<Attribute> copy = a.clone();
    EXPECT_EQ(copy->unit, "m");
    EXPECT_EQ(copy->run_reset, 1);
    // These compare pointers, not contents: clone and source hold the same table, so a state added
    // through one is seen by the other.
    EXPECT_EQ(copy->value_texts, a.value_texts);
    EXPECT_EQ(copy->states, a.states);
    EXPECT_EQ(copy->aux_list, a.aux_list);

    copy->set_probability(1, 0.25);
    copy->text = QStringLiteral("changed");
    copy->unit = QStringLiteral("km");
    EXPECT_EQ(a.probability(1), 0.5);
    EXPECT_EQ(a.text, "note");
    EXPECT_EQ(a.unit, "m");
}

TEST(AttributeList, LooksUpByIndexIdAndExactName)
{
    AttributeList list;
    for (int i = 0; i < 3; ++i) {
        // The list takes ownership and hands back a reference to the stored attribute, which is
        // why the id can still be set afterwards.
        Attribute& a = list.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("Speed%1").arg(i)));
        a.id = 10 + i;
    }
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(2)->name, "Speed2");
    EXPECT_EQ(list.get(3), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    EXPECT_EQ(list.find_by_id(11)->name, "Speed1");
    EXPECT_EQ(list.find_by_id(99), nullptr);
    EXPECT_NE(list.find_by_name("Speed0"), nullptr);
    EXPECT_EQ(list.find_by_name("speed0"), nullptr);

    const AttributeList copy = list.clone();
    ASSERT_EQ(copy.count(), 3);
    // The copied list holds attributes of its own, with the ids carried over.
    EXPECT_NE(copy.get(0), list.get(0));
    EXPECT_EQ(copy.get(1)->id, 11);
}

} // namespace
} // namespace tessary
