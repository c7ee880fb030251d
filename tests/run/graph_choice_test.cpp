// Choosing the sliders of a graph.

#include "model_fixture.h"

#include "run/graph_choice.h"

namespace tessary::testing {
namespace {

using GraphChoiceTest = ModelTest;

// Offers the columns of a six-slider sheet to a choice one by one and checks what it takes. A
// column already chosen, a sixth column and a default-constructed one are refused, and the five
// accepted earlier keep their order.
TEST_F(GraphChoiceTest, EachSliderOnceAndAtMostFive)
{
    entity({{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}, {0, 6, 0}});
    const std::vector<RunColumn> columns = run_columns(sheet);
    ASSERT_EQ(columns.size(), 6u);
    GraphChoice choice(2);
    EXPECT_TRUE(choice.add(columns[0]));
    EXPECT_FALSE(choice.add(columns[0]));
    for (size_t i = 1; i < 5; ++i)
        EXPECT_TRUE(choice.add(columns[i]));
    EXPECT_FALSE(choice.add(columns[5]));
    EXPECT_FALSE(choice.add(RunColumn{}));
    ASSERT_EQ(choice.columns().size(), 5u);
    EXPECT_EQ(choice.columns()[4].slider, columns[4].slider);
    EXPECT_EQ(choice.type(), 2);
}

} // namespace
} // namespace tessary::testing
