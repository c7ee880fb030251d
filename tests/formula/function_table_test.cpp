/*
 * Checks the function table on its own and through compiled formulas. The built-in functions come
 * from the one table that FunctionTable::global() returns, and the tests only read it. Tests that
 * add functions make a local table and pass its address to CompiledExpression, so their additions
 * do not reach the other tests. Results are compared with the C++ library or with small
 * hand-worked numbers.
 */
#include "formula/compiled_expression.h"
#include "formula/function_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tessary {
namespace {

TEST(FunctionTable, HoldsTheBuiltinsInTheirOrder)
{
    // Position matters as well as content: the index of a function is its place in this list, so a
    // new function put in the middle would shift those behind it.
    const std::vector<std::pair<std::string, int>> expected
        = {{"acos", 1}, {"asin", 1}, {"atan", 1}, {"ceil", 1}, {"cos", 1}, {"cosh", 1}, {"exp", 1}, {"fabs", 1},
            {"floor", 1}, {"log", 1}, {"log10", 1}, {"sin", 1}, {"sinh", 1}, {"sqrt", 1}, {"tan", 1}, {"tanh", 1},
            {"bubu", 1}, {"zarvo", 1}, {"test4", 4}, {"test2", 2}, {"test3", 3}, {"fact", 1}};
    const FunctionTable& table = FunctionTable::global();
    // Stops the test on a different count, because the loop below uses the positions of the
    // expected list as indexes into the table.
    ASSERT_EQ(table.count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table.name(static_cast<int>(i)), expected[i].first);
        EXPECT_EQ(table.argument_count(static_cast<int>(i)), expected[i].second) << expected[i].first;
    }
}

// Each function, called directly and from a formula, against the C++ result.
TEST(FunctionTable, EveryFunctionComputesItsResult)
{
    // fact cuts 5.99 down to 5 and gives 120, yet -0.5 gives 0 and not 0! = 1, so the sign is
    // judged before the cut. test2 is listed with its larger argument in either place.
    const struct {
        std::string name;
        std::vector<double> arguments;
        double expected;
    } cases[] = {
        {"acos", {0.5}, std::acos(0.5)},
        {"asin", {0.5}, std::asin(0.5)},
        {"atan", {2}, std::atan(2.0)},
        {"ceil", {-1.5}, -1},
        {"ceil", {1.2}, 2},
        {"cos", {1}, std::cos(1.0)},
        {"cosh", {1}, std::cosh(1.0)},
        {"exp", {1}, std::exp(1.0)},
        {"fabs", {-3}, 3},
        {"floor", {-1.5}, -2},
        {"log", {10}, std::log(10.0)},
        {"log10", {1000}, 3},
        {"sin", {1}, std::sin(1.0)},
        {"sinh", {1}, std::sinh(1.0)},
        {"sqrt", {2}, std::sqrt(2.0)},
        {"tan", {1}, std::tan(1.0)},
        {"tanh", {1}, std::tanh(1.0)},
        {"bubu", {4.5}, 9},
        {"zarvo", {4.5}, 45},
        {"test4", {1, 2, 3, 4.5}, 10.5},
        {"test2", {3, 7}, 7},
        {"test2", {7, 3}, 7},
        {"test2", {-0.0, 0.0}, 0.0},
        {"test3", {2, 3, 4}, 24},
        {"fact", {5}, 120},
        {"fact", {5.99}, 120},
        {"fact", {-0.5}, 0},
    };
    const FunctionTable& table = FunctionTable::global();
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(table.call_with(c.name, c.arguments.data(), static_cast<int>(c.arguments.size())), c.expected)
            << c.name;
        // Builds a call such as y=test4(v0,v1,v2,v3). The arguments are variables so that the
        // function is called during evaluation; with plain numbers the compiler could fold the
        // call beforehand.
        std::string formula = "y=" + c.name + "(";
        for (size_t i = 0; i < c.arguments.size(); ++i)
            formula += (i ? ",v" : "v") + std::to_string(i);
        formula += ")";
        CompiledExpression expression(formula);
        ASSERT_TRUE(expression.ok()) << formula;
        for (size_t i = 0; i < c.arguments.size(); ++i)
            expression.set_variable("v" + std::to_string(i), c.arguments[i]);
        EXPECT_DOUBLE_EQ(expression.evaluate(), c.expected) << formula;
    }
    // "b when they are equal": the sign of zero shows which one was taken.
    EXPECT_FALSE(std::signbit(table.call("test2", -0.0, 0.0)));
    // The same pair swapped: the result must be negative this time, so it is really b that is
    // returned and not a fixed positive zero.
    EXPECT_TRUE(std::signbit(table.call("test2", 0.0, -0.0)));
}

// A name may be added twice, but lookup returns the first entry, so twice(4) is 8 and not 12.
// Names must match in full and in case.
TEST(FunctionTable, LooksUpExactNamesFirstMatchFirst)
{
    FunctionTable table;
    EXPECT_TRUE(table.add("twice", 1, [](const double* a) { return 2 * a[0]; }));
    EXPECT_TRUE(table.add("twice", 1, [](const double* a) { return 3 * a[0]; }));
    EXPECT_EQ(table.index_of("twice"), 0);
    EXPECT_EQ(table.index_of("Twice"), -1);
    EXPECT_EQ(table.index_of("twic"), -1);
    EXPECT_DOUBLE_EQ(table.call("twice", 4), 8);
    // A wrong number of arguments and an unknown name both give NaN; neither throws.
    EXPECT_TRUE(std::isnan(table.call("twice", 4, 5)));
    EXPECT_TRUE(std::isnan(table.call("absent", 4)));

    const auto one = [](const double*) { return 1.0; };
    // Refused are an empty name, a function without arguments and one with eight; seven is
    // accepted in the next test.
    EXPECT_FALSE(table.add("", 1, one));
    EXPECT_FALSE(table.add("none", 0, one));
    EXPECT_FALSE(table.add("eight", 8, one));
    // ASSERT_TRUE ends the test when an add fails. With EXPECT_TRUE the count would stop growing
    // and the loop would never end.
    while (table.count() < FunctionTable::max_functions)
        ASSERT_TRUE(table.add("f" + std::to_string(table.count()), 1, one));
    EXPECT_FALSE(table.add("more", 1, one));

    // twice exists only in the local table, so this compiles only if that table is used for the
    // lookup.
    CompiledExpression own("y=twice(x)", &table);
    own.set_variable("x", 5);
    EXPECT_DOUBLE_EQ(own.evaluate(), 10);
}

TEST(FunctionTable, AddedFunctionsWithSevenArguments)
{
    FunctionTable table;
    // Each place has its own weight, so arguments passed in the wrong order change the sum.
    table.add("sum7", 7,
        [](const double* a) { return a[0] + 2 * a[1] + 3 * a[2] + 4 * a[3] + 5 * a[4] + 6 * a[5] + 7 * a[6]; });
    // The inner call fills all seven places while the outer one is still being put together, so it
    // must not overwrite the outer call's first six arguments. The others mix variables, numbers
    // and a sum.
    CompiledExpression expression("y=sum7(a,1,b,(2),a+b,3,sum7(1,1,1,1,1,1,a))", &table);
    ASSERT_TRUE(expression.ok());
    expression.set_variable("a", 1);
    expression.set_variable("b", 2);
    // 1 + 2 + 6 + 8 + 15 + 18 + 7*(27+7)
    EXPECT_DOUBLE_EQ(expression.evaluate(), 1 + 2 + 6 + 8 + 15 + 18 + 7 * 28.0);
}

} // namespace
} // namespace tessary
