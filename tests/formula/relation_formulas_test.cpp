// The formula texts that the built-in relations hand to the engine: every one
// must pass the checker unchanged and evaluate like the same formula in C++.
#include "formula/compiled_expression.h"
#include "formula/expression_checker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tessary {
namespace {

// One formula text with what the engine must report about it and a C++ function that computes the
// same value.
struct RelationCase {
    std::string formula;
    // In order of first appearance, each name once: x^a lists x before a, and y0+(x-x) lists x a
    // single time. The tests compare whole vectors, so order counts.
    std::vector<std::string> variables;
    // The signature is the same for each row, so one loop can call them all; a lambda leaves
    // unnamed the arguments its formula does not use.
    std::function<double(double x, double a, double y0)> native;
};

// Both tests walk this one table, so a formula added here is checked and evaluated without further
// code. The static vector is built on the first call, and the returned reference stays valid
// afterwards.
const std::vector<RelationCase>& relation_cases()
{
    // Negative coefficients are spelled as subtractions from 0, with brackets where precedence
    // would split them. Without brackets x^(0-3) would read as (x^0)-3, which is -2 at x=2 instead
    // of 0.125.
    static const std::vector<RelationCase> cases = {
        // functional relations, default coefficients
        {"y=1*x", {"x"}, [](double x, double, double) { return x; }},
        {"y=1/x", {"x"}, [](double x, double, double) { return 1 / x; }},
        {"y=1*x^2", {"x"}, [](double x, double, double) { return x * x; }},
        {"y=1*x+1", {"x"}, [](double x, double, double) { return x + 1; }},
        {"y=1*x^2+1*x+1", {"x"}, [](double x, double, double) { return x * x + x + 1; }},
        {"y=1*x^3+1*x^2+1*x+1", {"x"}, [](double x, double, double) { return std::pow(x, 3) + x * x + x + 1; }},
        {"y=sqrt(x)", {"x"}, [](double x, double, double) { return std::sqrt(x); }},
        {"y=sin(x)", {"x"}, [](double x, double, double) { return std::sin(x); }},
        {"y=cos(x)", {"x"}, [](double x, double, double) { return std::cos(x); }},
        {"y=tan(x)", {"x"}, [](double x, double, double) { return std::tan(x); }},
        {"y=log(x)", {"x"}, [](double x, double, double) { return std::log(x); }},
        {"y=exp(x)", {"x"}, [](double x, double, double) { return std::exp(x); }},
        {"y=(1*x+1)/(1*x+1)", {"x"}, [](double x, double, double) { return (x + 1) / (x + 1); }},
        {"y=1*x^3", {"x"}, [](double x, double, double) { return std::pow(x, 3); }},
        {"y=x^1", {"x"}, [](double x, double, double) { return x; }},
        // functional relations, negative coefficients
        {"y=0-3*x", {"x"}, [](double x, double, double) { return 0 - 3 * x; }},
        {"y=(0-4)/x", {"x"}, [](double x, double, double) { return -4 / x; }},
        {"y=0-4*x^2", {"x"}, [](double x, double, double) { return 0 - 4 * x * x; }},
        {"y=0-2*x+0-5", {"x"}, [](double x, double, double) { return 0 - 2 * x + 0 - 5; }},
        {"y=0-2*x^2+3*x+0-1", {"x"}, [](double x, double, double) { return 0 - 2 * x * x + 3 * x + 0 - 1; }},
        {"y=2*x^3+0-1*x^2+0*x+5", {"x"},
            [](double x, double, double) { return 2 * std::pow(x, 3) + 0 - x * x + 0 * x + 5; }},
        {"y=(0-2*x+3)/(4*x+0-1)", {"x"}, [](double x, double, double) { return (0 - 2 * x + 3) / (4 * x + 0 - 1); }},
        {"y=0-2*x^3", {"x"}, [](double x, double, double) { return 0 - 2 * std::pow(x, 3); }},
        {"y=x^(0-3)", {"x"}, [](double x, double, double) { return std::pow(x, -3); }},
        {"y=x^(0-2)", {"x"}, [](double x, double, double) { return std::pow(x, -2); }},
        // semi-quantitative relations
        {"y=a*x", {"a", "x"}, [](double x, double a, double) { return a * x; }},
        {"y=a/x", {"a", "x"}, [](double x, double a, double) { return a / x; }},
        {"y=y0+(x-x)", {"y0", "x"}, [](double x, double, double y0) { return y0 + (x - x); }},
        {"y=a-x", {"a", "x"}, [](double x, double a, double) { return a - x; }},
        {"y=a*x^2", {"a", "x"}, [](double x, double a, double) { return a * (x * x); }},
        {"y=a/x^2", {"a", "x"}, [](double x, double a, double) { return a / (x * x); }},
        {"y=a*sqrt(x)", {"a", "x"}, [](double x, double a, double) { return a * std::sqrt(x); }},
        {"y=a*sin(x)", {"a", "x"}, [](double x, double a, double) { return a * std::sin(x); }},
        {"y=a*cos(x)", {"a", "x"}, [](double x, double a, double) { return a * std::cos(x); }},
        {"y=a*log(x)", {"a", "x"}, [](double x, double a, double) { return a * std::log(x); }},
        {"y=a*exp(x)", {"a", "x"}, [](double x, double a, double) { return a * std::exp(x); }},
        {"y=x^a", {"x", "a"}, [](double x, double a, double) { return std::pow(x, a); }},
    };
    return cases;
}

TEST(RelationFormulas, PassTheCheckerUnchangedWithTheirVariables)
{
    for (const RelationCase& c : relation_cases()) {
        // check() runs first, and its 0 means the text was accepted; the results read below are
        // those of that run. A rejected formula ends the test through ASSERT, while the later
        // mismatches are collected.
        ExpressionChecker checker(c.formula);
        ASSERT_EQ(checker.check(), 0) << c.formula;
        EXPECT_EQ(checker.normalised_text(), c.formula);
        EXPECT_EQ(checker.lhs_name(), "y");
        // The left-hand name y is reported apart and must not show up among the variables.
        EXPECT_EQ(checker.variables().names(), c.variables) << c.formula;
        // Compiled from the raw text, not from the checker's output, so both classes must arrive
        // at the same variable order on their own.
        CompiledExpression compiled(c.formula);
        EXPECT_EQ(compiled.variables(), c.variables) << c.formula;
    }
}

TEST(RelationFormulas, EvaluateLikeTheSameFormulaInCpp)
{
    // No x makes a divisor 0 here; division by zero has its own tests.
    const double xs[] = {-2.5, -1.5, 0.3, 0.5, 1, 2, 3.75, 10};
    // The value 0.5 turns x^a into a root, so negative x values give NaN there, while -3 and 2
    // keep it finite.
    const double as[] = {-3, 0.5, 2};
    for (const RelationCase& c : relation_cases()) {
        CompiledExpression compiled(c.formula);
        ASSERT_TRUE(compiled.ok()) << c.formula;
        // Each formula in the table uses x, so its slot is set unconditionally below. The other
        // two names may be absent, which shows as a negative slot and must not reach set_slot().
        const int x = compiled.slot_of("x");
        const int a = compiled.slot_of("a");
        const int y0 = compiled.slot_of("y0");
        for (const double xv : xs) {
            for (const double av : as) {
                compiled.set_slot(x, xv);
                if (a >= 0)
                    compiled.set_slot(a, av);
                // y0 is tied to a instead of having its own loop: the three a values give -21, 3.5
                // and 14.
                if (y0 >= 0)
                    compiled.set_slot(y0, av * 7);
                const double expected = c.native(xv, av, av * 7);
                const double got = compiled.evaluate();
                // NaN is unequal even to itself, so the comparison below would fail for sqrt(-2.5)
                // although both sides agree. Finite results may differ by a few units in the last
                // place, which leaves room for another way of computing a power.
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(got)) << c.formula << " x=" << xv;
                else
                    EXPECT_DOUBLE_EQ(got, expected) << c.formula << " x=" << xv << " a=" << av;
            }
        }
    }
}

} // namespace
} // namespace tessary
